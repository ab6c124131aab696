/*
 * Turns the "number=expression" text kept on template items into sensor expressions of a client. A
 * lookup by name or by key yields the item, its whole "Sensors" text is parsed, and only then is
 * the client touched, so a bad line leaves the client as it was. A container holds just a
 * reference to its store and the text of its last error. One shared container is handed out for
 * the main thread's store and replaced when that store changes.
 */
#include "platform/kernel/binding/templates_container.h"

#include <charconv>
#include <optional>

#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/viz_os/text_trim.h"

namespace {

constexpr std::string_view template_type = "sysTemplate";

constexpr std::string_view blanks = " \t\r";

}  // namespace

bool parse_template_sensors(std::string_view text, std::vector<Template_sensor>& out, std::string* error) {
  out.clear();
  std::vector<Template_sensor> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = viz_os::trimmed(text.substr(0, end), blanks);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (line.empty()) continue;
    auto fail = [&](const char* why) {
      if (error) *error = "template sensors, line " + std::to_string(number) + ": " + why;
      return false;
    };
    // Only the first '=' splits the line: "5=a=b" gives sensor 5 the expression "a=b", and "5="
    // gives it an empty one.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("\"number=expression\" is expected");
    const std::string_view id_text = viz_os::trimmed(line.substr(0, eq), blanks);
    Template_sensor s;
    const auto [ptr, ec] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), s.id);
    // from_chars stops at the first character it can't use, so the end pointer must be checked as
    // well to refuse "12x".
    if (id_text.empty() || ec != std::errc() || ptr != id_text.data() + id_text.size() || s.id < 0)
      return fail("the sensor number is not a whole number of 0 or more");
    s.expression = std::string(viz_os::trimmed(line.substr(eq + 1), blanks));
    lines.push_back(std::move(s));
  }
  out = std::move(lines);
  return true;
}

kernel::qItem* CTemplatesContainer::find(std::string_view name) const {
  kernel::qItem* item = m_store.GetQItem(name);
  const kernel::qType* type = m_store.GetEntityType(template_type);
  return item && type && !item->is_deleted() && item->GetType().IsKindOf(*type) ? item : nullptr;
}

// Scans the instances in order and takes the first live one with the key. The stored number is
// signed and compared as unsigned, so a stored -1 answers to key 4294967295.
kernel::qItem* CTemplatesContainer::find(std::uint32_t key) const {
  if (key == 0) return nullptr;
  kernel::qType* type = m_store.GetEntityType(template_type);
  if (!type) return nullptr;
  kernel::qCollection instances(const_cast<kernel::qStore&>(m_store), *type);
  for (std::int32_t i = 0, n = instances.GetItemsNo(); i < n; ++i) {
    kernel::qItem* item = instances.GetItemAtPos(i);
    if (item && !item->is_deleted() && static_cast<std::uint32_t>(item->get_property_i32("Key")) == key) return item;
  }
  return nullptr;
}

std::uint32_t CTemplatesContainer::TemplateNameToId(std::string_view name) const {
  const kernel::qItem* item = find(name);
  return item ? static_cast<std::uint32_t>(item->get_property_i32("Key")) : 0;
}

int CTemplatesContainer::SetSensorsExpression(std::string_view name, CFitClient& client) {
  return set_sensors(find(name), client);
}

int CTemplatesContainer::SetSensorsExpression(std::uint32_t key, CFitClient& client) {
  return set_sensors(find(key), client);
}

int CTemplatesContainer::set_sensors(const kernel::qItem* item, CFitClient& client) {
  m_error.clear();
  if (!item) return 0;
  std::vector<Template_sensor> lines;
  if (!parse_template_sensors(item->get_property_str("Sensors"), lines, &m_error)) {
    m_error = item->GetName() + ": " + m_error;
    return -1;
  }
  int set = 0;
  for (Template_sensor& s : lines)
    if (client.SensorSetExpression(s.id, std::move(s.expression))) ++set;
  return set;
}

CTemplatesContainer* qEngine_resources::get_templates() {
  static std::optional<CTemplatesContainer> templates;
  qThread* thread = kernel::system_main_thread.load();
  const kernel::qStore* store = thread && thread->store_state ? thread->store_state->server().store() : nullptr;
  if (!store) {
    templates.reset();
    return nullptr;
  }
  if (!templates || &templates->store() != store) templates.emplace(*store);
  return &*templates;
}
