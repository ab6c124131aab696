/*
 * Finds, stores, copies and deletes presentation components in a header's current and stored
 * content, falling back on the stored content of base repositories. Searches go by kind and key
 * and read the flags: present marks the version in use, base the one to clone from, and components
 * without present are the saved versions, told apart by entry name. header_put writes separate
 * copies into both arrays, so a later change to the one in use has to be carried to the stored
 * one. Components taken out of an array are handed to header.retire.
 */
#include "platform/kernel/presentation/presentation_library.h"

#include "platform/zoZE010/vq_string.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace kernel {

// Names of different length never match, and two empty names match without a call to the
// collation. That comparison alone decides for the rest, so spellings it treats as equal name the
// same entry.
bool name_key_equals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && (a.empty() || string_collate_fun(a.c_str(), b.c_str()) == 0);
}

namespace {

int find_flagged_index(const Component_array& array, std::uint16_t flag, std::int16_t kind, const std::string& key) {
  // New components are appended, so walking from the end makes the newest match win when several
  // share the kind and key.
  for (int i = static_cast<int>(array.size()) - 1; i >= 0; --i) {
    const Presentation_component& c = *array[static_cast<std::size_t>(i)];
    if ((c.flags & flag) && c.same_key(kind, key)) return i;
  }
  return -1;
}

std::unique_ptr<Presentation_component> cloned_present(const Presentation_component& from) {
  auto copy = from.clone_component();
  // The copy has just been made and belongs to no array, so held is cleared; put_in_array sets it
  // again on insertion. Clearing base keeps a copy taken from a base version from becoming a
  // second base version where it is put.
  copy->flags = static_cast<std::uint16_t>((copy->flags | component_flags::present) &
                                           ~(component_flags::base | component_flags::held));
  return copy;
}

bool is_absent_match(const Presentation_component& c, std::int16_t kind, const std::string& key) {
  return !c.is_present() && c.same_key(kind, key);
}

// The newest saved (not present) component of the kind and key with that entry name; -1 when none.
int find_saved_by_name(const Component_array& array, std::int16_t kind, const std::string& key,
                       const std::string& name) {
  for (int i = static_cast<int>(array.size()) - 1; i >= 0; --i) {
    const Presentation_component& c = *array[static_cast<std::size_t>(i)];
    if (!c.is_present() && c.same_key(kind, key) && name_key_equals(c.entry_name, name)) return i;
  }
  return -1;
}

// Takes stored component i out of the header's content and retires it; false for -1.
bool retire_stored(Presentation_header& header, int i) {
  // Callers pass a search result straight in, so -1 means nothing was found and the header stays
  // unchanged.
  if (i < 0) return false;
  Component_array& stored = header.stored_content();
  // The component is moved out before the erase, because erasing the slot while it still owned the
  // component would destroy it. Held is cleared before the component goes to retire, as it no
  // longer sits in an array.
  auto taken = std::move(stored[static_cast<std::size_t>(i)]);
  stored.erase(stored.begin() + i);
  taken->flags &= static_cast<std::uint16_t>(~component_flags::held);
  header.retire(std::move(taken));
  return true;
}

}  // namespace

int find_present_index(const Component_array& array, std::int16_t kind, const std::string& key) {
  return find_flagged_index(array, component_flags::present, kind, key);
}

int find_base_index(const Component_array& array, std::int16_t kind, const std::string& key) {
  return find_flagged_index(array, component_flags::base, kind, key);
}

std::unique_ptr<Presentation_component> clone_base(const Component_array& array, std::int16_t kind,
                                                   const std::string& key) {
  // Yields null when no version carries the base flag. Otherwise the caller owns a copy that is
  // marked present and no longer base.
  const int i = find_base_index(array, kind, key);
  return i < 0 ? nullptr : cloned_present(*array[static_cast<std::size_t>(i)]);
}

bool put_in_array(Presentation_header& header, Component_array& array,
                  std::unique_ptr<Presentation_component> component) {
  // The search has to run before the new component is put in, or it would find that component
  // itself. Only a present version is replaced: saved versions of the same kind and key stay where
  // they are. The result tells whether something was replaced.
  const int i = find_present_index(array, component->kind, component->key);
  component->flags |= component_flags::present | component_flags::held;
  if (i < 0) {
    array.push_back(std::move(component));
    return false;
  }
  // The new component takes over the slot of the old one, so the order of the array does not
  // change. The exchange hands the old component to the header in the same step.
  auto& place = array[static_cast<std::size_t>(i)];
  place->flags &= static_cast<std::uint16_t>(~component_flags::held);
  header.retire(std::exchange(place, std::move(component)));
  return true;
}

bool remove_from_array(Presentation_header& header, Component_array& array, const Presentation_component& component) {
  const int i = find_present_index(array, component.kind, component.key);
  // The match must be the very object passed in, not just one with the same kind and key. A copy,
  // or a version that has been replaced since, is therefore refused with false.
  if (i < 0 || array[static_cast<std::size_t>(i)].get() != &component) return false;
  auto taken = std::move(array[static_cast<std::size_t>(i)]);
  array.erase(array.begin() + i);
  taken->flags &= static_cast<std::uint16_t>(~component_flags::held);
  header.retire(std::move(taken));
  return true;
}

Presentation_component* header_put(Presentation_header& header, const Presentation_component& component,
                                   bool* replaced) {
  // Current and stored content each get a clone of their own, and the returned pointer is the one
  // in current content. Changing the component through that pointer does not touch the stored
  // version. A transient component is put into current content only, and replaced reports on
  // current content alone.
  auto copy = component.clone_component();
  Presentation_component* in_use = copy.get();
  const bool r = put_in_array(header, header.current_content(), std::move(copy));
  if (replaced) *replaced = r;
  if (!component.is_transient()) put_in_array(header, header.stored_content(), component.clone_component());
  return in_use;
}

namespace {

// The current-first search without putting anything: the version in use, or
// a copy of what the clone steps would take.
std::unique_ptr<Presentation_component> current_first_copy(Presentation_header& header,
                                                           const Presentation_library& library, std::int16_t kind,
                                                           const std::string& key, Presentation_component** in_use) {
  // The order of the search is: the present version in current content, the header's own base
  // version, the base versions of the base repositories, and last their present versions. The
  // caller tells the outcomes apart by in_use: when it is set, the result is null and nothing was
  // copied. When neither is set, no version was found.
  Component_array& current = header.current_content();
  if (const int i = find_present_index(current, kind, key); i >= 0) {
    *in_use = current[static_cast<std::size_t>(i)].get();
    return nullptr;
  }
  if (auto clone = clone_base(header.stored_content(), kind, key)) return clone;
  const auto bases = library.init_iterator_for_base_repositories_iteration(header.signature());
  // Two separate passes make a base version in any base repository win over a present version in
  // an earlier one.
  for (Presentation_header* base : bases)
    if (auto clone = clone_base(base->stored_content(), kind, key)) return clone;
  for (Presentation_header* base : bases)
    if (const int i = find_present_index(base->stored_content(), kind, key); i >= 0)
      return cloned_present(*base->stored_content()[static_cast<std::size_t>(i)]);
  return nullptr;
}

}  // namespace

Presentation_component* find_or_clone(Presentation_header& header, const Presentation_library& library,
                                      std::int16_t kind, const std::string& key) {
  // A version already in use is returned as it is. Otherwise the lookup changes the header: the
  // clone goes through header_put and so lands in current content and, unless transient, in stored
  // content too. Null means that no version exists anywhere in the search.
  Presentation_component* in_use = nullptr;
  auto clone = current_first_copy(header, library, kind, key, &in_use);
  if (in_use) return in_use;
  return clone ? header_put(header, *clone) : nullptr;
}

std::unique_ptr<Presentation_component> find_copy_of(Presentation_header& header, const Presentation_library& library,
                                                     std::int16_t kind, const std::string& key) {
  // Runs the same search as find_or_clone but puts nothing into the header. The caller owns the
  // result in both cases and may change it freely, since even the version in use is handed out as
  // a copy.
  Presentation_component* in_use = nullptr;
  auto clone = current_first_copy(header, library, kind, key, &in_use);
  return in_use ? cloned_present(*in_use) : std::move(clone);
}

Presentation_component* refresh_from_base(Presentation_header& header, const Presentation_library& library,
                                          std::int16_t kind, const std::string& key) {
  // Here base versions come before the version in use, the reverse of find_or_clone, so an
  // existing current version is replaced as soon as a base version is found. Without one the
  // current version is kept, and the present versions of the base repositories serve only when
  // there is no current version either.
  if (auto clone = clone_base(header.stored_content(), kind, key)) return header_put(header, *clone);
  const auto bases = library.init_iterator_for_base_repositories_iteration(header.signature());
  for (Presentation_header* base : bases)
    if (auto clone = clone_base(base->stored_content(), kind, key)) return header_put(header, *clone);
  Component_array& current = header.current_content();
  if (const int i = find_present_index(current, kind, key); i >= 0) return current[static_cast<std::size_t>(i)].get();
  for (Presentation_header* base : bases)
    if (const int i = find_present_index(base->stored_content(), kind, key); i >= 0)
      return header_put(header, *cloned_present(*base->stored_content()[static_cast<std::size_t>(i)]));
  return nullptr;
}

// --- expand lookup ---

CE_Lookup_key* CE_Lookup::get_element(std::int32_t type_code, const Item_id& id) {
  // The pointer leads into the keys vector, so it is valid only until a key is added or removed.
  for (CE_Lookup_key& k : keys)
    if (k.type_code == type_code && k.id == id) return &k;
  return nullptr;
}

void CE_Lookup::expand(const CE_Lookup_key& key) {
  // A new key is added with the flags it came with, while a known key keeps its own and only gains
  // open. The element is fetched again after push_back because the vector may have moved its
  // storage.
  CE_Lookup_key* element = get_element(key.type_code, key.id);
  if (!element) {
    keys.push_back(key);
    element = &keys.back();
  }
  element->flags |= CE_Lookup_key::open;
}

void CE_Lookup::collapse(const CE_Lookup_key& key) {
  CE_Lookup_key* element = get_element(key.type_code, key.id);
  if (!element) return;
  // Only the open bit is cleared. A key with other flags left stays in the list, and one with none
  // left is erased, its position worked out from its distance to the start of the vector.
  // Collapsing an unknown key does nothing.
  element->flags &= static_cast<std::uint8_t>(~CE_Lookup_key::open);
  if (element->flags == 0) keys.erase(keys.begin() + (element - keys.data()));
}

// --- auto-collector instructions ---

Auto_collector_instructions* find_or_clone_auto_collector_instructions(Presentation_header& header,
                                                                       const Presentation_library& library,
                                                                       const std::string& tree_key) {
  // A component found under this key but of another type gives null here, although find_or_clone
  // may already have put it into the header.
  return dynamic_cast<Auto_collector_instructions*>(
      find_or_clone(header, library, component_kind::auto_collector, tree_key));
}

Auto_collector_instructions* put_auto_collector_instructions(Presentation_header& header,
                                                             const Auto_collector_instructions& instructions) {
  // The static cast relies on clone_component returning an object of the same type as the one it
  // copies.
  return static_cast<Auto_collector_instructions*>(header_put(header, instructions));
}

bool put_auto_collector_instructions_in_array(Presentation_header& header, Component_array& array,
                                              std::unique_ptr<Auto_collector_instructions> instructions) {
  return put_in_array(header, array, std::move(instructions));
}

std::unique_ptr<Presentation_component> find_presentation_record_copy(const Component_array& records, std::int16_t kind,
                                                                      const std::string& key) {
  // Looks for the present version, whereas clone_base looks for the base one; both hand out a copy
  // marked present.
  const int i = find_present_index(records, kind, key);
  return i < 0 ? nullptr : cloned_present(*records[static_cast<std::size_t>(i)]);
}

Auto_collector_instructions* find_pattern_collection_instructions(Presentation_header& pattern,
                                                                  const Presentation_library& library,
                                                                  const std::string& tree_key) {
  // For a pattern, present versions come before base versions: first the one in use, then the
  // pattern's own stored one, then those of the base repositories, and only then the base versions
  // there. find_or_clone goes through the base repositories the other way round, so the two can
  // settle on different versions of the same key.
  constexpr std::int16_t kind = component_kind::auto_collector;
  Component_array& current = pattern.current_content();
  if (const int i = find_present_index(current, kind, tree_key); i >= 0)
    return dynamic_cast<Auto_collector_instructions*>(current[static_cast<std::size_t>(i)].get());
  // what is found is taken into the pattern's current content
  const auto take = [&](std::unique_ptr<Presentation_component> found) -> Auto_collector_instructions* {
    // The type is checked before ownership is released, so a component of another type is freed
    // with found and the search ends with null. A match goes into current content only; unlike
    // header_put, this leaves the pattern's stored content unchanged.
    auto* code = dynamic_cast<Auto_collector_instructions*>(found.get());
    if (!code) return nullptr;
    (void)found.release();
    put_auto_collector_instructions_in_array(pattern, current, std::unique_ptr<Auto_collector_instructions>(code));
    return code;
  };
  if (auto own = find_presentation_record_copy(pattern.stored_content(), kind, tree_key)) return take(std::move(own));
  const auto bases = library.init_iterator_for_base_repositories_iteration(pattern.signature());
  for (Presentation_header* base : bases)
    if (auto record = find_presentation_record_copy(base->stored_content(), kind, tree_key))
      return take(std::move(record));
  for (Presentation_header* base : bases)
    if (auto clone = clone_base(base->stored_content(), kind, tree_key)) return take(std::move(clone));
  return nullptr;
}

// --- absent versions ---

int find_next_absent_index(const Component_array& array, int start, std::int16_t kind, const std::string& key) {
  // The search begins after start, so passing -1 begins at index 0 and passing the last match, say
  // 2, goes on at 3. Unlike the searches for a single version, it runs forward, oldest entry
  // first.
  for (int i = std::max(start + 1, 0); i < static_cast<int>(array.size()); ++i)
    if (is_absent_match(*array[static_cast<std::size_t>(i)], kind, key)) return i;
  return -1;
}

std::string string_list_item(const Component_array& array, int index) {
  if (index < 0 || index >= static_cast<int>(array.size())) return "BAAD INDEX";
  return array[static_cast<std::size_t>(index)]->entry_name;
}

Saved_preset_enumerator::Saved_preset_enumerator(Presentation_header* header, const Presentation_library& library,
                                                 std::int16_t kind, std::string key)
    : m_array(header ? &header->stored_content() : nullptr),
      m_header(header),
      m_library(&library),
      m_kind(kind),
      m_key(std::move(key)) {}

bool Saved_preset_enumerator::scan() {
  // The array is null when the enumerator was made without a header or has finished. Otherwise
  // m_index moves on to the next saved version, or becomes -1 when the array has no more.
  if (!m_array) return false;
  m_index = find_next_absent_index(*m_array, m_index, m_kind, m_key);
  return m_index >= 0;
}

bool Saved_preset_enumerator::next() {
  // The states are 0 before the first match, 1 in the header's own stored content, 2 in the base
  // repositories and 3 at the end. State 3 is final, so further calls keep returning false and
  // leave the released walk alone.
  if (m_state == 3) return false;
  if (scan()) {
    if (m_state == 0) m_state = 1;
    return true;
  }
  Presentation_header* reached = nullptr;
  // State 2 means the walk is already open and only has to move on. In state 0 or 1 the header's
  // own content is exhausted, or there is no header, so the walk is opened and its first
  // repository is read with current(), as next() would step past it.
  if (m_state != 2) {
    // into the base repositories
    m_library->init_iterator_for_base_repositories_iteration(m_walk, m_header ? &m_header->signature() : nullptr);
    reached = m_walk.has_items() ? m_walk.current() : nullptr;
    if (reached) m_state = 2;
  } else {
    reached = m_walk.next();
  }
  // Repositories without a match are passed over in this loop. The index goes back to -1 for each,
  // because scan() continues after m_index and would otherwise skip the first entries of the new
  // array.
  while (reached) {
    m_array = &reached->stored_content();
    m_index = -1;
    if (scan()) return true;
    reached = m_walk.next();
  }
  m_state = 3;
  m_array = nullptr;
  m_walk.release();
  return false;
}

std::string Saved_preset_enumerator::current_name() const {
  // The texts with question marks stand for a cursor that is not on an entry: "?" before the first
  // match and "?!" after the end. They are no preset names, so read a name only after next() has
  // returned true.
  switch (m_state) {
    case 0:
      return "?";
    case 1:
    case 2:
      return m_array ? string_list_item(*m_array, m_index) : std::string("BAAD INDEX");
    case 3:
      return "?!";
    default:
      return "?*?";
  }
}

Presentation_component* Saved_preset_enumerator::current() const {
  // Gives null unless the cursor stands on an entry. The pointer still belongs to the stored
  // content it was found in.
  if ((m_state != 1 && m_state != 2) || !m_array || m_index < 0 || m_index >= static_cast<int>(m_array->size()))
    return nullptr;
  return (*m_array)[static_cast<std::size_t>(m_index)].get();
}

int remove_current_versions(Presentation_header& header, const Presentation_library& library,
                            const std::vector<std::pair<std::int16_t, std::string>>& keys) {
  // All keys are resolved before anything is removed. A key with no current version is first
  // cloned into the header and then removed again, so it counts as well; keys found nowhere are
  // left out of the count.
  std::vector<Presentation_component*> found;
  for (const auto& [kind, key] : keys)
    if (Presentation_component* c = find_or_clone(header, library, kind, key)) found.push_back(c);
  int removed = 0;
  for (Presentation_component* c : found) removed += remove_auto_collector_instructions(header, *c) ? 1 : 0;
  return removed;
}

bool remove_auto_collector_instructions(Presentation_header& header, const Presentation_component& component) {
  // The component is still read after remove_from_array has given it to retire, so this relies on
  // retire keeping the object alive. The result covers current content only, and the stored
  // version is looked up even when that removal was refused.
  const bool removed = remove_from_array(header, header.current_content(), component);
  if (!component.is_transient()) {
    // the stored version is a copy of its own: take the present one of the key
    retire_stored(header, find_present_index(header.stored_content(), component.kind, component.key));
  }
  return removed;
}

bool delete_named_auto_collector_instructions(Presentation_header& header, std::int16_t kind, const std::string& key,
                                              const std::string& name) {
  Component_array& stored = header.stored_content();
  // The name alone picks the newest entry of the kind and key; the present flag is not looked at.
  // A present version with that entry name is therefore matched too, which delete_saved_by_name
  // would pass over.
  for (int i = static_cast<int>(stored.size()) - 1; i >= 0; --i) {
    const Presentation_component& c = *stored[static_cast<std::size_t>(i)];
    if (c.same_key(kind, key) && name_key_equals(c.entry_name, name)) {
      auto taken = std::move(stored[static_cast<std::size_t>(i)]);
      stored.erase(stored.begin() + i);
      header.retire(std::move(taken));
      return true;
    }
  }
  return false;
}

// --- columns presets: named variants and templates ---

int find_column_preset_by_name(const Component_array& array, const std::string& key, const std::string& entry) {
  return find_saved_by_name(array, component_kind::columns_preset, key, entry);
}

namespace {

bool delete_saved_by_name(Presentation_header& header, std::int16_t kind, const std::string& key,
                          const std::string& name) {
  // Only saved versions can match, so the stored version of the component in use is never deleted
  // by its name.
  return retire_stored(header, find_saved_by_name(header.stored_content(), kind, key, name));
}

bool is_initial_name(const std::string& name) {
  // Callers save a preset of this name as the base version, the one that clone_base, and through
  // it find_or_clone and refresh_from_base, picks up when a component is fetched by key.
  constexpr std::string_view initial = "Initial";
  return name_key_equals(name, std::string(initial));
}

}  // namespace

bool store_named_copy(Presentation_header& header, const Presentation_component& component, const std::string& name,
                      bool as_base) {
  // A transient component is not stored, and false is returned just as for a name that was new.
  // The result says only whether an older copy of that name was replaced.
  if (component.is_transient()) return false;
  Component_array& stored = header.stored_content();
  // The previous base version loses its flag but stays stored under its name. This comes before
  // the new copy is added, so that the copy takes over as the base version.
  if (as_base)
    if (const int b = find_base_index(stored, component.kind, component.key); b >= 0)
      stored[static_cast<std::size_t>(b)]->flags &= static_cast<std::uint16_t>(~component_flags::base);
  const bool deleted = delete_saved_by_name(header, component.kind, component.key, name);
  auto copy = component.clone_component();
  copy->entry_name = name;
  // Present is cleared because that is what makes the entry a saved version: with it, the copy
  // would be taken for the stored version of the component in use and be missed by the searches by
  // name. Base is set afresh from as_base, whatever the source carried.
  copy->flags = static_cast<std::uint16_t>((copy->flags & ~(component_flags::present | component_flags::base)) |
                                           component_flags::held | (as_base ? component_flags::base : 0));
  stored.push_back(std::move(copy));
  return deleted;
}

bool store_column_preset_copy(Presentation_header& header, const Column_preset_definition& preset,
                              const std::string& entry, bool as_base) {
  return store_named_copy(header, preset, entry, as_base);
}

std::unique_ptr<Presentation_component> load_named_copy(Presentation_header& header,
                                                        const Presentation_library* library, std::int16_t kind,
                                                        const std::string& key, const std::string& name) {
  const auto copy_from = [&](const Component_array& array) -> std::unique_ptr<Presentation_component> {
    const int i = find_saved_by_name(array, kind, key, name);
    return i < 0 ? nullptr : cloned_present(*array[static_cast<std::size_t>(i)]);
  };
  // The header's own copy wins over one of the same name in a base repository. Without a library
  // only the header is searched. The copy keeps its entry name and is not put into the header.
  if (auto copy = copy_from(header.stored_content())) return copy;
  if (!library) return nullptr;
  Repository_presentations_iterator walk;
  library->init_iterator_for_base_repositories_iteration(walk, &header.signature());
  for (Presentation_header* base = walk.has_items() ? walk.current() : nullptr; base; base = walk.next())
    if (auto copy = copy_from(base->stored_content())) return copy;
  return nullptr;
}

namespace {

template <class T>
std::unique_ptr<T> named_copy_as(std::unique_ptr<Presentation_component> found) {
  // The cast is tried while found still owns the component, so one of another type is freed and
  // null returned. On success the entry name is cleared, as the copy is meant for use and is no
  // longer a saved entry.
  auto* typed = dynamic_cast<T*>(found.get());
  if (!typed) return nullptr;
  (void)found.release();
  std::unique_ptr<T> out(typed);
  out->entry_name.clear();
  return out;
}

}  // namespace

std::unique_ptr<General_spreadsheet_presentation_settings> load_named_general_settings(
    Presentation_header& header, const Presentation_library* library, const std::string& number,
    const std::string& name) {
  return named_copy_as<General_spreadsheet_presentation_settings>(
      load_named_copy(header, library, component_kind::general_settings, number, name));
}

std::unique_ptr<Auto_collector_instructions> load_named_auto_collector_instructions(Presentation_header& header,
                                                                                   const Presentation_library* library,
                                                                                   const Collector_key& key,
                                                                                   const std::string& name) {
  return named_copy_as<Auto_collector_instructions>(
      load_named_copy(header, library, component_kind::auto_collector, key.tree_key, name));
}

void refresh_named_auto_collector_instructions(Presentation_header& header, const Auto_collector_instructions& current,
                                               const std::string& name) {
  // Saving again under the same name replaces the older copy; the initial name also makes it the
  // base version.
  store_named_copy(header, current, name, is_initial_name(name));
}

Preset_key Preset_key::from_text(const std::string& text) {
  // A number counts as the id only when everything before the first slash is digits or minus
  // signs. "12/Sales" gives id 12 and name "Sales", and "12/a/b" gives the name "a/b". "Sales/12",
  // "/x" and "12" have no such number and become the name as a whole, with the id left at its
  // default.
  const std::size_t slash = text.find('/');
  Preset_key key;
  if (slash == std::string::npos || slash == 0 || text.find_first_not_of("-0123456789") < slash) {
    key.name = text;
    return key;
  }
  key.id = std::atoi(text.c_str());
  key.name = text.substr(slash + 1);
  return key;
}

Column_preset_definition* put_column_preset(Presentation_header& header, const Column_preset_definition& preset) {
  return static_cast<Column_preset_definition*>(header_put(header, preset));
}

General_spreadsheet_presentation_settings* put_general_settings(Presentation_header& header,
                                                                const General_spreadsheet_presentation_settings& settings) {
  return static_cast<General_spreadsheet_presentation_settings*>(header_put(header, settings));
}

Column_templates_definition* put_column_templates(Presentation_header& header,
                                                  const Column_templates_definition& templates) {
  return static_cast<Column_templates_definition*>(header_put(header, templates));
}

bool save_named_preset(Presentation_header& header, const Column_preset_definition& preset,
                       const Auto_collector_instructions* instructions,
                       const General_spreadsheet_presentation_settings* settings, const std::string& name,
                       std::string& error) {
  // An empty name and one made only of spaces and tabs are both refused. These checks come before
  // the first store, so a refused save leaves the header unchanged; error is written only on
  // failure.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    error = "A preset needs a name.";
    return false;
  }
  if (preset.is_transient()) {
    error = "This preset cannot be saved.";
    return false;
  }
  const bool initial = is_initial_name(name);
  store_named_copy(header, preset, name, initial);
  // Instructions and settings are saved under the preset's name so that the three can be loaded
  // together. A null one is skipped, and an older copy of it under that name then stays.
  if (instructions) store_named_copy(header, *instructions, name, initial);
  if (settings) store_named_copy(header, *settings, name, initial);
  return true;
}

bool delete_named_preset(Presentation_header& header, const Preset_key& key, const Collector_key& tree,
                         const std::string& settings_number, const std::string& name) {
  // The columns preset decides: when it is not found, nothing else is deleted. The instructions
  // and settings may be missing, so their results are ignored.
  if (!delete_saved_by_name(header, component_kind::columns_preset, key.text(), name)) return false;
  delete_saved_by_name(header, component_kind::auto_collector, tree.tree_key, name);
  delete_saved_by_name(header, component_kind::general_settings, settings_number, name);
  return true;
}

namespace {

std::unique_ptr<Column_preset_definition> named_variant_copy(const Component_array& array, const std::string& key,
                                                             const std::string& entry) {
  const int i = find_column_preset_by_name(array, key, entry);
  if (i < 0) return nullptr;
  auto copy = cloned_present(*array[static_cast<std::size_t>(i)]);
  return std::unique_ptr<Column_preset_definition>(static_cast<Column_preset_definition*>(copy.release()));
}

}  // namespace

std::unique_ptr<Column_preset_definition> copy_pattern_column_presets(Presentation_header& header,
                                                                      Presentation_header& pattern,
                                                                      const Presentation_library& library) {
  const std::string key = column_preset_key(0, {});
  std::unique_ptr<Column_preset_definition> result;
  // The cursor supplies the names, first from the pattern and then from its base repositories.
  // Each variant is then looked up again by name, which picks the newest one where an array holds
  // several.
  Saved_preset_enumerator cursor(&pattern, library, component_kind::columns_preset, key);
  std::vector<std::string> seen;
  while (cursor.next()) {
    const std::string name = cursor.current_name();
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;  // a name already carried
    seen.push_back(name);
    // the pattern's own variant first, then the base repositories'
    auto variant = named_variant_copy(pattern.stored_content(), key, name);
    if (!variant)
      for (Presentation_header* base : library.init_iterator_for_base_repositories_iteration(pattern.signature()))
        if ((variant = named_variant_copy(base->stored_content(), key, name))) break;
    if (!variant) continue;
    // The saved copy gets its name from store_column_preset_copy, so the variant itself can go
    // without one. The store works on a clone, which leaves the first variant free to be moved out
    // as the result.
    variant->entry_name.clear();
    store_column_preset_copy(header, *variant, name);
    if (!result) result = std::move(variant);
  }
  copy_pattern_column_templates(header, pattern, library);
  return result;
}

void copy_pattern_column_templates(Presentation_header& header, Presentation_header& pattern,
                                   const Presentation_library& library) {
  // The pattern's templates are taken as a copy, so the search leaves the pattern unchanged. When
  // there are none, the header is not touched either.
  auto from = find_copy_of(pattern, library, component_kind::column_templates, "0");
  if (!from) return;
  // The header's templates are fetched, or created empty, and the pattern's columns are added
  // after those already there. Duplicates are not filtered, so a second call appends the columns
  // again.
  auto* templates =
      dynamic_cast<Column_templates_definition*>(find_or_clone(header, library, component_kind::column_templates, "0"));
  if (!templates)
    templates = static_cast<Column_templates_definition*>(header_put(header, Column_templates_definition{}));
  const auto& add = static_cast<const Column_templates_definition&>(*from).columns;
  templates->columns.insert(templates->columns.end(), add.begin(), add.end());
  // the stored version follows the one in use
  if (!templates->is_transient())
    if (const int i = find_present_index(header.stored_content(), templates->kind, templates->key); i >= 0)
      static_cast<Column_templates_definition&>(*header.stored_content()[static_cast<std::size_t>(i)]).columns =
          templates->columns;
}

std::vector<std::string> saved_column_preset_names(Presentation_header& header, const Presentation_library* library,
                                                   const std::string& key) {
  std::vector<std::string> names;
  const auto add = [&](const Component_array& array) {
    for (int i = find_next_absent_index(array, -1, component_kind::columns_preset, key); i >= 0;
         i = find_next_absent_index(array, i, component_kind::columns_preset, key)) {
      const std::string& name = array[static_cast<std::size_t>(i)]->entry_name;
      // a base repository's spelling of a name listed already is the same preset
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return name_key_equals(n, name); }))
        names.push_back(name);
    }
  };
  // The header comes first, so its spelling of a name is the one listed. Without a library the
  // list holds the header's names only.
  add(header.stored_content());
  if (library)
    for (Presentation_header* base : library->init_iterator_for_base_repositories_iteration(header.signature()))
      add(base->stored_content());
  return names;
}

std::unique_ptr<Column_preset_definition> load_named_column_preset(Presentation_header& header,
                                                                   const Presentation_library* library,
                                                                   const std::string& key, const std::string& name) {
  // Unlike the loaders built on named_copy_as, this one leaves the entry name on the copy it
  // returns.
  auto copy = load_named_copy(header, library, component_kind::columns_preset, key, name);
  auto* preset = dynamic_cast<Column_preset_definition*>(copy.get());
  if (!preset) return nullptr;
  (void)copy.release();
  return std::unique_ptr<Column_preset_definition>(preset);
}

bool save_named_column_preset(Presentation_header& header, const Column_preset_definition& preset,
                              const std::string& name, std::string& error) {
  // Saves the columns alone: the null instructions and settings are skipped, while the checks of
  // the name and the rule for the initial name still apply.
  return save_named_preset(header, preset, nullptr, nullptr, name, error);
}

bool delete_saved_column_preset(Presentation_header& header, const std::string& key, const std::string& name) {
  // Deletes the columns preset only; instructions and settings saved under the same name stay,
  // unlike with delete_named_preset.
  return delete_saved_by_name(header, component_kind::columns_preset, key, name);
}

Stored_content_snapshot::Stored_content_snapshot(const Presentation_header& header) {
  // The snapshot holds clones, so later changes to the header's components do not reach it.
  for (const auto& c : header.stored()) m_copies.push_back(c->clone_component());
}

void Stored_content_snapshot::restore(Presentation_header& header) const {
  Component_array& stored = header.stored_content();
  // Everything stored now is retired, including what was added after the snapshot. Moving the
  // components out leaves null slots, which clear() drops before the array is filled again.
  for (auto& c : stored) header.retire(std::move(c));
  stored.clear();
  // Clones are put back instead of the copies themselves, so the same snapshot can be restored
  // more than once.
  for (const auto& c : m_copies) stored.push_back(c->clone_component());
}

}  // namespace kernel
