#include "spreadsheet/presentation/presentation_script.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/transactions/store_server.h"

namespace {

std::atomic<std::uint32_t> g_group_attributes_generation{0};

// A store item, or null for Nothing; anything else is a type mismatch.
kernel::qItem* item_argument(std::string_view member, const basic_value& value) {
  if (value.is_object() && !value.object()) return nullptr;
  if (value.is_object())
    if (auto* item = dynamic_cast<kernel::qItem*>(value.object()->platform_target())) return item;
  throw basic_exeption(basic_error::type_mismatch, std::string(member) + ": the argument must be an item");
}

bool modal_loop_running() {
  const qThread* thread = kernel::current_calling_thread();
  return thread && thread->store_state && thread->store_state->modal_count.load() > 0;
}

}  // namespace

std::uint32_t group_attributes_invalidations() noexcept { return g_group_attributes_generation.load(); }
void invalidate_group_attributes() noexcept { g_group_attributes_generation.fetch_add(1); }

Presentation_script_object::Presentation_script_object(const Presentation_info& info, std::int32_t view_width)
    : m_contract(info.contract), m_view_width(view_width), m_resolver(info.resolver), m_export(info.export_text) {
  if (info.header) {
    m_signature = info.header->signature();
  } else if (info.contract) {
    if (!info.contract->presentation_name.empty())
      m_signature = kernel::Presentation_signature_string(info.contract->presentation_name);
    else if (info.contract->presentation_id != 0)
      m_signature = kernel::Presentation_signature_id(info.contract->presentation_id);
  }
}

void Presentation_script_object::add_host(User_assistance_interface* host) {
  if (host && !has_host(host)) m_hosts.push_front(host);
}

bool Presentation_script_object::has_host(const User_assistance_interface* host) const {
  return std::find(m_hosts.begin(), m_hosts.end(), host) != m_hosts.end();
}

std::optional<Presentation_resolver> Presentation_script_object::resolver() const {
  if (!m_contract || !m_resolver) return std::nullopt;
  return m_resolver();
}

void Presentation_script_object::refresh_hosts(std::uint32_t code) {
  if (modal_loop_running()) {
    std::optional<Presentation_resolver> r = resolver();
    const kernel::General_spreadsheet_presentation_settings* settings = r ? r->get_settings() : nullptr;
    std::int32_t force = 0;
    if (!settings || !settings->get_expression_long(force_refresh_for_modal, force) || force == 0) return;
  }
  for (User_assistance_interface* host : m_hosts) {
    if (!assistance_interface_alive(host)) continue;
    Presentation_info shown;
    if (host->get_presentation_contract(shown) == 1) post_update_command(host, code);
  }
}

bool Presentation_script_object::get_property(std::string_view name, basic_value& out) {
  const Presentation_contract* c = m_contract.get();
  if (basic_names_equal(name, "Name"))
    out = basic_value::from_string(c ? c->presentation_name : std::string());
  else if (basic_names_equal(name, "Id"))
    out = basic_value::from_int(c ? c->presentation_id : 0);
  else if (basic_names_equal(name, "ViewWidth"))
    out = basic_value::from_int(m_view_width);
  else
    return false;
  return true;
}

basic_value Presentation_script_object::signature_value(bool as_text) const {
  if (m_signature && m_signature->kind == kernel::Presentation_signature::by_id)
    return as_text ? basic_value::from_string(std::to_string(m_signature->id)) : basic_value::from_int(m_signature->id);
  if (m_signature && m_signature->kind == kernel::Presentation_signature::by_name)
    return basic_value::from_string(m_signature->name);
  return basic_value::from_string("ERROR");
}

bool Presentation_script_object::call_method(std::string_view name, std::span<basic_value> args,
                                             basic_value& result) {
  using Self = Presentation_script_object;
  using Args = std::span<basic_value>;
  // the collection's root type or name, for a member collection alone
  static constexpr auto source_text = [](Self& self, bool root_type) {
    const Presentation_contract* c = self.m_contract.get();
    std::string text;
    if (c && c->source_kind == Source_kind::member_collection) {
      if (root_type) {
        if (c->root) text = c->root->GetType().GetName();
      } else if (std::optional<Presentation_resolver> r = self.resolver()) {
        text = r->source_collection_name();
      } else {
        text = c->source_collection;
      }
    }
    return basic_value::from_string(std::move(text));
  };
  static constexpr Presentation_member own[] = {
      {"GetRootType", 0, 0, [](Self& self, std::string_view, Args, basic_value& r) { r = source_text(self, true); }},
      {"GetCollectionName", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) { r = source_text(self, false); }},
      {"GetSourceKind", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) {
         const Presentation_contract* c = self.m_contract.get();
         r = basic_value::from_int(c ? static_cast<std::int16_t>(c->source_kind) : -1);
       }},
      {"GetSignatureKind", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) {
         r = basic_value::from_int(self.m_signature ? static_cast<std::int32_t>(self.m_signature->kind) : 0);
       }},
      {"GetSignatureId", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) {
         const bool numeric = self.m_signature && self.m_signature->kind == kernel::Presentation_signature::by_id;
         r = basic_value::from_int(numeric ? self.m_signature->id : 0);
       }},
      {"GetSignatureString", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) { r = self.signature_value(true); }},
      {"GetSignature", 0, 0, [](Self& self, std::string_view, Args, basic_value& r) { r = self.signature_value(false); }},
      {"GetCurrentSpreadsheetWidth", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) { r = basic_value::from_int(self.m_view_width); }},
      {"ExportToString", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& r) {
         r = basic_value::from_string(self.m_contract && self.m_export ? self.m_export() : std::string());
       }},
      {"SetGroupsAttributesHandler", 1, 1,
       [](Self& self, std::string_view name, Args args, basic_value&) {
         kernel::qItem* handler = item_argument(name, args[0]);
         Presentation_contract* c = self.m_contract.get();
         if (!c) return;
         if (std::optional<Presentation_resolver> r = self.resolver())
           r->set_painter_item(handler);
         else
           c->painter_item = kernel::qItem_ptr(handler);
       }},
      {"GetGroupsAttributesHandler", 0, 0,
       [](Self& self, std::string_view, Args, basic_value& result) {
         result = basic_value::nothing();
         const Presentation_contract* c = self.m_contract.get();
         kernel::qItem* handler = c ? c->painter_item.get() : nullptr;
         if (!handler) return;
         Viz_interpreter* interpreter = thread_interpreter();
         Basic_object_binder* binder = interpreter ? interpreter->object_binder() : nullptr;
         if (basic_object_ref bound = binder ? binder->bind(*handler) : nullptr)
           result = basic_value::from_object(bound);
       }},
      {"InvalidateGroupsAttributes", 0, 0,
       [](Self& self, std::string_view, Args, basic_value&) {
         invalidate_group_attributes();
         if (!self.m_contract) return;
         if (std::optional<Presentation_resolver> r = self.resolver()) r->store_group_attributes_flag();
         self.refresh_hosts(presentation_refresh::columns);
       }},
  };
  static const Basic_member_table<Presentation_member::handler_type> members{
      std::span(own), presentation_tree_members(), presentation_component_members()};
  const Presentation_member* member = find_member(members, name, args.size());
  if (!member) return false;
  result = basic_value();
  member->handler(*this, name, args, result);
  return true;
}
