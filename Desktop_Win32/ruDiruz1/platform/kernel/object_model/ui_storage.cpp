/*
 * Stores dialog definitions, extra controls and grid type definitions, the first two marked with
 * the layer they come from. Dialog lookups go across layers and prefer the lowest origin, while
 * put, set_control_name and clear_layer act within one layer. Inside a layer put keeps dialog ids
 * and names unique, which the lookups rely on for a clear answer.
 */
#include "platform/kernel/object_model/ui_storage.h"

#include <algorithm>

#include "platform/kernel/object_model/q_item.h"

namespace kernel {
namespace {

// Names of different lengths are unequal; only A to Z are folded.
bool same_name(std::string_view a, std::string_view b) noexcept {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return low(x) == low(y);
  });
}

template <class Match>
const CDialogDef* best(const std::vector<std::unique_ptr<CDialogDef>>& dialogs, Match match) noexcept {
  // When definitions of origins 2 and 0 both match, the one of 0 is returned, wherever it stands
  // in the list.
  const CDialogDef* found = nullptr;
  for (const auto& d : dialogs)
    if (match(*d) && (!found || d->origin < found->origin)) found = d.get();
  return found;
}

}  // namespace

const CDialogDef* CUIStorage::GetDialogDef(std::int32_t id) const noexcept {
  // put refuses id 0, so no stored dialog can have it.
  if (id == 0) return nullptr;
  return best(m_dialogs, [id](const CDialogDef& d) { return d.id == id; });
}

const CDialogDef* CUIStorage::GetDialogDef(std::string_view name) const noexcept {
  if (name.empty()) return nullptr;
  return best(m_dialogs, [name](const CDialogDef& d) { return same_name(d.name, name); });
}

// Collects from all layers in stored order. The pointers lead into m_extra, so they must not be
// kept across changes to it.
std::vector<const CControlDef*> CUIStorage::GetExtraControls(std::int32_t dialog_id) const {
  std::vector<const CControlDef*> out;
  for (const Extra& e : m_extra)
    if (e.dialog_id == dialog_id) out.push_back(&e.control);
  return out;
}

bool CUIStorage::put(CDialogDef definition, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (definition.id == 0) return fail("a dialog definition has no id");
  if (definition.name.empty()) return fail("dialog definition " + std::to_string(definition.id) + " has no name");
  // the name is checked against every other definition of the layer, also
  // when one of the same id is replaced
  CDialogDef* same_id = nullptr;
  for (auto& d : m_dialogs) {
    // Another layer may use the same id or name; best() then decides which one is seen.
    if (d->origin != definition.origin) continue;
    if (d->id == definition.id)
      same_id = d.get();
    else if (same_name(d->name, definition.name))
      return fail("the dialog name \"" + definition.name + "\" is taken by definition " + std::to_string(d->id));
  }
  // Replacing assigns into the existing object, so pointers from earlier lookups stay valid but
  // show the new content.
  if (same_id)
    *same_id = std::move(definition);
  else
    m_dialogs.push_back(std::make_unique<CDialogDef>(std::move(definition)));
  return true;
}

// Nothing is checked here: adding the same control twice stores it twice.
void CUIStorage::add_extra_control(std::int32_t dialog_id, CControlDef control, std::uint32_t origin) {
  m_extra.push_back({dialog_id, origin, std::move(control)});
}

bool CUIStorage::set_control_name(std::int32_t dialog_id, std::uint32_t origin, std::int32_t control_id, bool extra,
                                  std::string name) {
  // `extra` picks the one list to search; a control found only in the other list gives false. The
  // new name is stored as given, without a check for duplicates.
  if (extra) {
    for (Extra& e : m_extra)
      if (e.dialog_id == dialog_id && e.origin == origin && e.control.id == control_id) {
        e.control.name = std::move(name);
        return true;
      }
    return false;
  }
  for (auto& d : m_dialogs)
    if (d->id == dialog_id && d->origin == origin)
      for (CControlDef& c : d->controls)
        if (c.id == control_id) {
          c.name = std::move(name);
          return true;
        }
  return false;
}

std::vector<const CDialogDef*> CUIStorage::of_layer(std::uint32_t origin) const {
  std::vector<const CDialogDef*> out;
  for (const auto& d : m_dialogs)
    if (d->origin == origin) out.push_back(d.get());
  return out;
}

std::vector<std::pair<std::int32_t, const CControlDef*>> CUIStorage::extra_of_layer(std::uint32_t origin) const {
  std::vector<std::pair<std::int32_t, const CControlDef*>> out;
  for (const Extra& e : m_extra)
    if (e.origin == origin) out.emplace_back(e.dialog_id, &e.control);
  return out;
}

// Pointers to this layer's dialogs and controls are dead afterwards. Grid type definitions are not
// touched.
void CUIStorage::clear_layer(std::uint32_t origin) {
  std::erase_if(m_dialogs, [origin](const auto& d) { return d->origin == origin; });
  std::erase_if(m_extra, [origin](const Extra& e) { return e.origin == origin; });
}

CGridTypeDef* CUIStorage::findGridTypeDef(std::int32_t grid_type_id, std::string_view context_name) const noexcept {
  // The context name must match exactly, case included, unlike dialog names.
  for (const auto& d : m_grid_types)
    if (d->grid_type_id() == grid_type_id && d->context_name() == context_name) return d.get();
  return nullptr;
}

CGridTypeDef& CUIStorage::add_grid_type_def(std::unique_ptr<CGridTypeDef> definition) {
  // Does not look for an existing definition with the same id and context; findGridTypeDef would
  // go on returning the earlier one.
  m_grid_types.push_back(std::move(definition));
  return *m_grid_types.back();
}

CGridTypeDef& CUIStorage::grid_type_def_for(const qItem& grid_type) {
  const auto id = static_cast<std::int32_t>(grid_type.GetId().number);
  // Later calls for the same number get the definition made by the first, without binding it
  // again.
  if (CGridTypeDef* found = findGridTypeDef(id, "")) return *found;
  auto made = std::make_unique<CGridTypeDef>(id, "");
  // Bound before it is stored, so a lookup cannot meet a definition made here that is still
  // unbound.
  made->bind(grid_type);
  return add_grid_type_def(std::move(made));
}

}  // namespace kernel
