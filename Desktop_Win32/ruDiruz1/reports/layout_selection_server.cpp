/*
 * Translates a data index into one of the editor's properties and forwards reads and writes to the
 * editor, keeping no copy of a value, so a read reflects the selection at that moment.
 */
#include "reports/layout_selection_server.h"

namespace {

using Property = Report_layout_editor::Property;

bool property_of(std::int32_t index, Property& out) {
  if (index < Layout_selection_server::left || index > Layout_selection_server::last) return false;
  // Must list the properties in the order of Entry, since the index less `left` picks the element:
  // width is 3, so it takes by_entry[2].
  constexpr Property by_entry[] = {Property::left, Property::top, Property::width,
                                   Property::height, Property::text, Property::number};
  out = by_entry[index - Layout_selection_server::left];
  return true;
}

}  // namespace

bool Layout_selection_server::OnDataInfo(std::int32_t index, CFitDataInfo& info) {
  Property p{};
  if (!property_of(index, p)) return false;
  info.SetEnabled(m_editor.has_property(p));
  info.SetReadOnly(false);
  return true;
}

bool Layout_selection_server::OnGetData(std::int32_t index, variant& out) {
  Property p{};
  if (!property_of(index, p)) return false;
  out = variant(m_editor.property_text(p).c_str());
  return true;
}

bool Layout_selection_server::OnSetData(std::int32_t index, const variant& value, std::string& error) {
  Property p{};
  if (!property_of(index, p)) {
    error = "no such property";
    return false;
  }
  std::string text;
  try {
    // An empty variant becomes empty text, and the editor decides whether the property accepts it.
    text = value.IsEmpty() ? std::string() : value.to_string().str();
  } catch (const std::exception&) {
    error = "the value is not a text";
    return false;
  }
  // On refusal the editor's reason stays in `error` and on_change is not called.
  if (!m_editor.set_property(p, text, error)) return false;
  if (on_change) on_change();
  return true;
}
