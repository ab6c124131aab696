#include "editor/text/token_combo_presenter.h"

#include <vector>

#include "platform/kernel/object_model/q_item.h"

bool Token_combo_box_presenter::evaluate_entries(Combo_popup_definition& d) {
  m_error.clear();
  std::vector<variant> entries;
  kernel::qItem_ptr owner;
  std::string member;
  if (m_script->evaluate_collection(m_collection, m_item, entries, owner, member, m_error)) {
    // a collection lists store items only
    for (const variant& entry : entries)
      if (entry.GetTypeCode() != variant::vt_item || !dynamic_cast<kernel::qItem*>(entry.GetItem())) {
        m_error = "the token collection holds a value that is no item";
        return false;
      }
    d.entries = std::move(entries);
    d.collection_owner = owner;
    d.collection_member = std::move(member);
    d.collection_text = d.collection_owner ? std::string() : m_collection;
    d.collection = variant();
    return true;
  }
  // an item that names rows itself (a tree definition, a collector)
  variant value;
  std::string error;
  if (!m_script->evaluate(m_collection, m_item, value, error) || value.GetTypeCode() != variant::vt_item ||
      !dynamic_cast<kernel::qItem*>(value.GetItem())) {
    if (!error.empty()) m_error = std::move(error);
    if (m_error.empty()) m_error = "the token collection is no collection";
    return false;
  }
  d.entries.clear();
  d.collection = value;
  return true;
}

bool Token_combo_box_presenter::fill_definition(Combo_popup_definition& d) {
  if (!evaluate_entries(d)) return false;
  d.context_item = m_item;
  d.list_kind = Combo_popup_definition::kind_presenter_list;
  d.list_flags |= Combo_popup_definition::item_list | Combo_popup_definition::own_display;
  d.presentation_key = "0__" + m_collection;
  return true;
}

bool Token_combo_box_presenter::list_entries_again(Combo_popup_definition& d) {
  if (d.collection_text.empty()) return false;
  return evaluate_entries(d);
}

bool Token_combo_box_presenter::on_choice(Combo_popup_definition& d) {
  m_error.clear();
  m_script->set_item_variable("choice", d.value_item);
  if (m_action.empty()) return true;
  return m_script->execute(m_action, m_item, nullptr, m_error);
}

std::array<std::int32_t, 2> Token_combo_box_presenter::popup_size(const std::array<std::int32_t, 2>& reported,
                                                                  std::int32_t ratio_x) noexcept {
  if (ratio_x <= 0) return {0, 0};
  const auto pixels = [ratio_x](std::int32_t himetric) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(himetric) * 10000 / ratio_x);
  };
  return {pixels(reported[0]), pixels(reported[1])};
}
