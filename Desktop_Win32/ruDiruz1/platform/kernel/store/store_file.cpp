/*
 * Turns one store layer into a byte image and back, and does the same for copied items. An image
 * is a checksummed header followed by tagged, length-prefixed sections; the write functions append
 * these to one Byte_writer, and File_reader::read_payload hands them out one by one. References
 * travel as an origin and a number, with origin 0 for the image itself and k for its k-th listed
 * repository. Loading checks the header, reads types, binds the type maps, decodes items, then
 * sets the references that had to wait. Pasting parses into File_content and validates it before
 * it creates items.
 */
#include "platform/kernel/store/store_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/kernel/store/archive_codes.h"
#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/content_archive.h"
#include "platform/kernel/store/ui_definitions_file.h"
#include "platform/viz_os/utf8_text.h"

namespace kernel::store {

namespace {

// check_header_fields compares all eight bytes on a full header, but the first four are enough for
// it to call a short file truncated instead of foreign.
constexpr std::uint8_t magic[8] = {'K', 'A', 'V', 'S', 'T', 'O', 'R', 0x1A};

// Puts the first character in the lowest byte, so tag("INFO") is 0x4F464E49. read_payload relies
// on this when it tests t & 0xFF to see whether a section starts with a lower-case letter. The
// array of five includes the closing zero, so a name of another length does not compile.
constexpr std::uint32_t tag(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) | std::uint32_t(std::uint8_t(t[1])) << 8 |
         std::uint32_t(std::uint8_t(t[2])) << 16 | std::uint32_t(std::uint8_t(t[3])) << 24;
}
// A reader that meets an unknown section with a capital first letter refuses the file. A new
// section that existing readers should pass over therefore needs a lower-case first letter.
constexpr std::uint32_t info_value = tag("INFO");
constexpr std::uint32_t uses_value = tag("USES");
constexpr std::uint32_t type_value = tag("TYPE");
constexpr std::uint32_t tmap = tag("TMAP");
constexpr std::uint32_t item_value = tag("ITEM");
constexpr std::uint32_t root_value = tag("ROOT");
// The types' property pages; lower case, so that a reader without pages skips it.
constexpr std::uint32_t pages_value = tag("tpag");
// The types' extra page entries, skipped the same way.
constexpr std::uint32_t page_extras = tag("tpgx");
// The types' overlay icon expressions, skipped the same way.
constexpr std::uint32_t overlays_value = tag("tovl");
// The types' database indexes, skipped the same way.
constexpr std::uint32_t indexes_value = tag("tidx");

std::string quoted(std::string_view file) { return "\"" + std::string(file) + "\""; }

// --- writing ---

void begin_section(Byte_writer& w, std::uint32_t t, std::size_t& at) {
  // Leaves `at` on the length field, which holds zero until end_section fills it in. The caller
  // keeps `at` unchanged in between.
  w.u32(t);
  at = w.size();
  w.u32(0);
}
// The length counts the body alone, without the tag or the length field. With `at` 36 and a size
// of 50, the body is 50 - 36 - 4 = 10 bytes.
void end_section(Byte_writer& w, std::size_t at) { w.patch_u32(at, static_cast<std::uint32_t>(w.size() - at - 4)); }

using Ref_mapper = bool (*)(void*, Item_id, std::uint32_t&, std::uint32_t&);

// Eight bytes, origin first. The readers' File_ref and their r.count(8) for collections depend on
// this order and size.
void write_ref(Byte_writer& w, std::uint32_t origin, std::uint32_t number) {
  w.u32(origin);
  w.u32(number);
}

// Writes a value; references go through `map` (in-memory id -> file origin and number).
template <class Map>
bool write_value(Byte_writer& w, const Property_value& v, Map& map) {
  // The kind goes first because the readers compare it with the declared kind before they take
  // anything else. When this returns false, the kind byte and perhaps part of a collection are
  // already in the writer, so write_items abandons the whole write.
  w.u8(static_cast<std::uint8_t>(v.kind()));
  switch (v.kind()) {
    case Property_kind::empty:
      return true;
    case Property_kind::i32:
      w.i32(*v.as_i32());
      return true;
    case Property_kind::number:
      w.f64(*v.as_number());
      return true;
    case Property_kind::string:
      // the file keeps strings as UTF-8: text read from an older file is repaired
      if (viz_os::is_utf8(*v.as_string()))
        w.str(*v.as_string());
      else
        w.str(viz_os::utf8_repaired(*v.as_string()));
      return true;
    case Property_kind::date:
      w.f64(v.as_date()->days);
      return true;
    case Property_kind::binary:
      w.u32(static_cast<std::uint32_t>(v.as_binary()->bytes.size()));
      w.raw(v.as_binary()->bytes.data(), v.as_binary()->bytes.size());
      return true;
    case Property_kind::item_ref: {
      // A null reference stays 0, 0 and never reaches `map`. The readers take number 0 as null,
      // which is why they refuse an item numbered 0.
      std::uint32_t o = 0, n = 0;
      if (!v.as_item_ref()->is_null() && !map(*v.as_item_ref(), o, n)) return false;
      write_ref(w, o, n);
      return true;
    }
    case Property_kind::collection: {
      // Elements have no null form: the readers refuse number 0 inside a collection. An empty
      // collection is just its count and passes even with a map that refuses everything.
      w.u32(static_cast<std::uint32_t>(v.as_elements()->ids.size()));
      for (auto id : v.as_elements()->ids) {
        std::uint32_t o = 0, n = 0;
        if (!map(id, o, n)) return false;
        write_ref(w, o, n);
      }
      return true;
    }
  }
  return false;
}

// The writer holds header_size bytes of room, then the payload: the header goes
// into the room when the payload is written.
void begin_file(Byte_writer& w, std::size_t expected_payload) {
  w.reserve(header_size + expected_payload);
  const std::uint8_t room[header_size] = {};
  w.raw(room, header_size);
}

// Must run after the last section, since it measures and checksums everything behind the room. The
// fields take 8 + 2 + 2 + 4 + 8 + 4 + 4 = 32 bytes, and check_header_fields reads them in the same
// order.
void finish_file(Byte_writer& w, Store_file_kind kind) {
  const std::size_t payload = w.size() - header_size;
  Byte_writer h;
  h.raw(magic, 8);
  h.u16(store_format_version);
  h.u16(static_cast<std::uint16_t>(kind));
  h.u32(0);
  h.u64(payload);
  h.u32(crc32(w.data() + header_size, payload));
  // At this point h holds 28 bytes, the payload checksum among them, so this checksum covers
  // everything in the header before itself.
  h.u32(crc32(h.data(), h.size()));
  std::memcpy(w.data(), h.data(), header_size);
}

// Types in an order where every parent comes before its children.
std::vector<const qType*> parent_first(std::vector<const qType*> types) {
  // Counts ancestors: a type without a parent has depth 0, its child 1, its grandchild 2. A parent
  // is always shallower than its child, so sorting by depth is enough, and ids settle the order
  // within one depth. read_types needs this because it passes a parent's name to add_type while it
  // reads.
  auto depth = [](const qType* t) {
    int d = 0;
    for (; t->GetParent(); t = t->GetParent()) ++d;
    return d;
  };
  std::stable_sort(types.begin(), types.end(), [&](const qType* a, const qType* b) {
    int da = depth(a), db = depth(b);
    return da != db ? da < db : a->GetId() < b->GetId();
  });
  return types;
}

// An optional section of the types `has` picks: their count, then each
// type's name followed by what `body` writes of it; nothing when none is picked.
template <class Has, class Body>
void write_type_section(Byte_writer& w, const std::vector<const qType*>& own, std::uint32_t section, Has has,
                        Body body) {
  std::vector<const qType*> with;
  // Keeps the order of `own`, so parents still come before their children in the optional
  // sections.
  for (auto* t : own)
    if (has(*t)) with.push_back(t);
  // With nothing to tell, not even an empty section is written; the readers do not require any of
  // these sections.
  if (with.empty()) return;
  std::size_t at;
  begin_section(w, section, at);
  w.u32(static_cast<std::uint32_t>(with.size()));
  for (auto* t : with) {
    w.str(t->GetName());
    body(*t);
  }
  end_section(w, at);
}

void write_page_extras(Byte_writer& w, const std::vector<const qType*>& own) {
  write_type_section(
      w, own, page_extras, [](const qType& t) { return !t.own_page_extras().empty(); },
      [&](const qType& t) {
        w.u32(static_cast<std::uint32_t>(t.own_page_extras().size()));
        for (const SInterfaceExtraServerInfo& entry : t.own_page_extras()) {
          w.str(entry.expression1);
          w.str(entry.expression2);
          w.str(entry.caption);
          w.i32(entry.order);
          // Bit 0 is keep_item and bit 1 is enabled, so an entry with both gives 3.
          // read_page_extras takes the same bits apart.
          w.u8(static_cast<std::uint8_t>((entry.keep_item ? 1 : 0) | (entry.enabled ? 2 : 0)));
        }
      });
}

// A type's overlay icon expression, and that of its descendants that had
// the one it had (they took it when they were made).
void set_overlay(qStore& store, qType& type, const std::string& expression) {
  // Copied before anything changes, since the loop compares with the old value; the type itself is
  // skipped there and set last. If the type and its child A have "x" while its child B has "y",
  // setting "z" changes the type and A and leaves B alone.
  const std::string before = type.GetOverlayIconExpression();
  for (qType* t : store.resources().types())
    if (t != &type && t->IsKindOf(type) && t->GetOverlayIconExpression() == before)
      t->SetOverlayIconExpression(expression);
  type.SetOverlayIconExpression(expression);
}

// Only the types whose overlay is their own (not the one a parent gives them).
void write_overlays(Byte_writer& w, const std::vector<const qType*>& own) {
  write_type_section(
      w, own, overlays_value,
      [](const qType& t) {
        // When parent and child both have "x", the child is left out; set_overlay hands the
        // expression down again when the parent's entry is read. A child with its own "y" under
        // that parent gets an entry.
        const std::string& e = t.GetOverlayIconExpression();
        return !e.empty() && (!t.GetParent() || t.GetParent()->GetOverlayIconExpression() != e);
      },
      [&](const qType& t) { w.str(t.GetOverlayIconExpression()); });
}

void write_indexes(Byte_writer& w, const std::vector<const qType*>& own) {
  write_type_section(
      w, own, indexes_value, [](const qType& t) { return !t.indexes().empty(); },
      [&](const qType& t) {
        w.u32(static_cast<std::uint32_t>(t.indexes().size()));
        // Field order within an index is kept, as are the indexes' own positions in the list.
        for (const Type_index& index : t.indexes()) {
          w.str(index.name);
          w.u32(static_cast<std::uint32_t>(index.fields.size()));
          for (const std::string& field : index.fields) w.str(field);
        }
      });
}

void write_types(Byte_writer& w, const qStore& store, std::uint32_t origin) {
  std::vector<const qType*> own;
  // Types of other layers are not repeated. A parent that lives in a used repository appears in
  // the file by name only, so that repository has to be loaded before the file is read.
  for (auto* t : store.resources().types())
    if (t->origin() == origin) own.push_back(t);
  own = parent_first(std::move(own));
  std::size_t at;
  begin_section(w, type_value, at);
  w.u32(static_cast<std::uint32_t>(own.size()));
  // Refuses whatever reference it is asked about. Null references and empty collections never
  // reach it. read_types holds defaults to the same rule by passing false for allow_refs.
  auto no_refs = [](Item_id, std::uint32_t&, std::uint32_t&) { return false; };
  for (auto* t : own) {
    w.i32(t->GetId());
    w.str(t->GetName());
    // An empty parent name stands for a type without a parent.
    w.str(t->GetParent() ? t->GetParent()->GetName() : std::string());
    w.u32(t->GetTypeFlags());
    w.str(t->GetIconExpression());
    w.u32(t->GetInstanceId());
    // Inherited properties come back through the parent, so only the type's own are written. With
    // three inherited and two own properties, own_property_begin is 3, property_count is 5, and
    // indexes 3 and 4 go out.
    w.u32(static_cast<std::uint32_t>(t->property_count() - t->own_property_begin()));
    for (std::size_t p = t->own_property_begin(); p < t->property_count(); ++p) {
      const Property_def& def = t->property(p);
      w.str(def.name);
      w.u8(static_cast<std::uint8_t>(def.kind));
      w.u32(def.flags);
      w.str(def.target_type);
      write_value(w, def.default_value, no_refs);
    }
    w.u32(static_cast<std::uint32_t>(t->methods().size()));
    for (auto& m : t->methods()) {
      w.str(m.name);
      w.str(m.procedure);
      w.str(m.module);
    }
  }
  end_section(w, at);
  // These sections name types, and the reader looks each name up among the types it already has.
  // read_payload therefore refuses them ahead of TYPE, and they have to be written after it.
  write_page_extras(w, own);
  write_overlays(w, own);
  write_indexes(w, own);
  std::vector<const qType*> paged;
  for (auto* t : own)
    if (!t->own_pages().empty()) paged.push_back(t);
  if (paged.empty()) return;
  begin_section(w, pages_value, at);
  w.u32(static_cast<std::uint32_t>(paged.size()));
  for (auto* t : paged) {
    w.str(t->GetName());
    w.u32(static_cast<std::uint32_t>(t->own_pages().size()));
    for (const SUserPageInfo& page : t->own_pages()) {
      w.i32(page.page_id);
      w.str(page.name);
      w.i32(page.definition_id);
      w.str(page.text1);
      w.str(page.text2);
      // One bit per mark: a page with sheet and permanent set gives 1 + 8 = 9. The fields carry no
      // names, so their order and widths here and in read_pages must change together.
      w.u8(static_cast<std::uint8_t>((page.sheet ? 1 : 0) | (page.explorer ? 2 : 0) | (page.exact_item ? 4 : 0) |
                                            (page.permanent ? 8 : 0)));
      w.i32(page.order);
      w.i32(page.value);
      w.i32(page.selected_mark);
      w.i32(page.owner_id);
      w.u16(page.word);
    }
  }
  end_section(w, at);
}

// TMAP and ITEM of a list of items; `number_of` gives each item's number in the file.
template <class Item, class Map, class Number>
bool write_items(Byte_writer& w, const std::vector<Item*>& items, Map& map, Number number_of, std::string& error) {
  // Types in order of first appearance, with their position in `index`. Items of types A, A, B, A
  // give the list A, B, and the items then carry type indexes 0, 0, 1, 0.
  std::vector<const qType*> used;
  std::unordered_map<const qType*, std::uint32_t> index;
  // items of one type mostly come in runs
  const qType* last_type = nullptr;
  for (const qItem* item : items) {
    if (&item->GetType() == last_type) continue;
    last_type = &item->GetType();
    // emplace keeps the position of a type seen earlier and reports false, so a type that returns
    // after another run is not listed twice.
    if (index.emplace(last_type, static_cast<std::uint32_t>(used.size())).second) used.push_back(last_type);
  }
  std::size_t at;
  begin_section(w, tmap, at);
  w.u32(static_cast<std::uint32_t>(used.size()));
  for (auto* t : used) {
    w.str(t->GetName());
    w.u32(t->GetInstanceId());
    // Unlike TYPE, this lists inherited properties too, by name and kind. bind_maps matches them
    // by name, so items can still be read when the type's properties stand in another order.
    w.u32(static_cast<std::uint32_t>(t->property_count()));
    for (std::size_t p = 0; p < t->property_count(); ++p) {
      w.str(t->property(p).name);
      w.u8(static_cast<std::uint8_t>(t->property(p).kind));
    }
  }
  end_section(w, at);
  begin_section(w, item_value, at);
  w.u32(static_cast<std::uint32_t>(items.size()));
  last_type = nullptr;
  std::uint32_t type_index = 0;
  for (const qItem* item : items) {
    if (&item->GetType() != last_type) {
      last_type = &item->GetType();
      type_index = index[last_type];
    }
    w.u32(number_of(*item));
    w.u32(type_index);
    w.u32(item->instance_no());
    w.str(item->GetName());
    // Values go out without names, in the order of the type's TMAP entry. The two loops over the
    // properties must agree, or values would be read into the wrong properties.
    for (std::size_t p = 0; p < item->property_count(); ++p) {
      if (!write_value(w, item->raw_property(p), map)) {
        // The property's name comes from the type at the same index. The writer is left with an
        // unfinished ITEM section, and the callers return without running finish_file.
        error = "item " + item->GetDisplayText() + " (" + item->GetType().GetName() + ") property \"" +
                item->GetType().property(p).name + "\" refers to an item outside the saved store";
        return false;
      }
    }
  }
  end_section(w, at);
  return true;
}

// --- reading ---

struct File_ref {
  std::uint32_t origin = 0;
  std::uint32_t number = 0;
};

// A null item_ref and an empty collection both leave `refs` empty, so an empty `refs` means there
// is nothing to resolve. The ids cannot be built here because the file's origins are not yet
// matched to store layers.
struct File_value {
  Property_value value;        // scalars, and the kind for references
  std::vector<File_ref> refs;  // references, in order (one for item_ref)
};

// read_maps fills name, next_instance and properties; bind_maps fills the rest, and `type` is null
// until then.
struct File_type_map {
  std::string name;
  std::uint32_t next_instance = 1;
  std::vector<std::pair<std::string, Property_kind>> properties;
  const qType* type = nullptr;
  // If the file lists b, a and the type declares a, b, c, this is {1, 0}.
  std::vector<int> to_index;  // file property -> type property index
  bool in_order = false;      // to_index is 0, 1, 2, ...
};

// `values` runs parallel to the properties of the type map, not to those of the store's type.
// to_index translates between the two.
struct File_item {
  std::uint32_t number = 0;
  std::uint32_t type_map = 0;
  std::uint32_t instance = 0;
  std::string name;
  std::vector<File_value> values;
};

struct File_content {
  std::string store_name;
  std::uint32_t next_number = 1;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> uses;
  std::vector<File_type_map> maps;
  std::vector<File_item> items;
  // The root item's position in the item list, counted from 1; it is not an item number looked up
  // by value.
  std::uint32_t root = 0;
  bool has_root = false;
  // Loading into a store: the ITEM section is decoded straight into it once
  // every other section is known.
  bool defer_items = false;
  Byte_reader item_body{nullptr, 0};
  bool has_item_body = false;
};

// A reference property of a loaded item, filled once every item exists.
struct Pending_refs {
  // Null while the item is still being built. load_items fills it in once the store has taken the
  // item.
  qItem* item;
  std::uint32_t property;  // of the item's type
  bool collection;
  std::uint32_t first;  // in the flat list of references
  std::uint32_t count;
};

// Decodes sections with or without a store. Without one, the type sections are still parsed and
// checked but change nothing, and items collect in File_content. Once a method has returned false,
// error() holds the text for the refusal.
class File_reader {
public:
  File_reader(std::string_view file) : m_file(file) {}

  bool fail(std::string why) {
    // Keeps the first reason, so a later failure cannot cover the actual cause. It returns false
    // so that callers can leave with `return fail(...)`.
    if (m_error.empty()) m_error = quoted(m_file) + ": " + std::move(why);
    return false;
  }
  const std::string& error() const { return m_error; }

  // Reads one value into `out` and puts its references into out.refs instead of the value.
  // `expected` comes from the TYPE or TMAP section; allow_refs is false for type defaults, which
  // may hold only a null reference or an empty collection.
  bool read_value(Byte_reader& r, File_value& out, Property_kind expected, bool allow_refs) {
    auto kind = static_cast<Property_kind>(r.u8());
    if (!r.ok()) return fail("truncated value");
    if (kind != expected)
      return fail("a value of kind " + std::to_string(int(kind)) + " where " + std::string(kind_name(expected)) +
                  " is declared");
    switch (kind) {
      case Property_kind::empty:
        out.value = {};
        break;
      case Property_kind::i32:
        out.value = Property_value(r.i32());
        break;
      case Property_kind::number:
        out.value = Property_value(r.f64());
        break;
      case Property_kind::string:
        out.value = Property_value(r.str());
        break;
      case Property_kind::date:
        out.value = Property_value(q_date{r.f64()});
        break;
      case Property_kind::binary:
        out.value = Property_value(q_binary{r.blob()});
        break;
      case Property_kind::item_ref: {
        // Braces evaluate their parts from left to right, so the origin is read before the number.
        // As arguments of an ordinary call, the two reads could happen in either order.
        File_ref ref{r.u32(), r.u32()};
        out.value = Property_value(Item_id{});
        if (ref.number != 0) {
          if (!allow_refs) return fail("a type default refers to an item");
          out.refs.push_back(ref);
        }
        break;
      }
      case Property_kind::collection: {
        // Eight is the size of one reference.
        std::uint32_t n = r.count(8);
        if (n && !allow_refs) return fail("a type default holds items");
        out.refs.reserve(n);
        for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
          File_ref ref{r.u32(), r.u32()};
          if (ref.number == 0) return fail("a collection holds a null reference");
          out.refs.push_back(ref);
        }
        out.value = Property_value(q_elements{});
        break;
      }
      default:
        return fail("unknown value kind " + std::to_string(int(kind)));
    }
    // Checked before the tests for finite numbers, so that a value cut short is reported as
    // truncated.
    if (!r.ok()) return fail("truncated value");
    if (auto* d = out.value.as_number(); d && !std::isfinite(*d)) return fail("a number that is not finite");
    if (auto* d = out.value.as_date(); d && !std::isfinite(d->days)) return fail("a date that is not finite");
    return true;
  }

  // The section readers take their Byte_reader by value, so they move a copy and leave the
  // caller's position alone. The 8 in count is one option with two empty strings, four bytes of
  // length each.
  bool read_info(Byte_reader r, File_content& c) {
    c.store_name = r.str();
    c.next_number = r.u32();
    std::uint32_t n = r.count(8);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      std::string k = r.str();
      std::string v = r.str();
      c.options.emplace_back(std::move(k), std::move(v));
    }
    // Bytes left over are refused as well as missing ones. A field added to an existing section
    // therefore makes it unreadable for this code, while a new lower-case section is skipped.
    if (!r.ok() || !r.at_end()) return fail("damaged INFO section");
    return true;
  }

  bool read_uses(Byte_reader r, File_content& c) {
    std::uint32_t n = r.count(4);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      c.uses.push_back(r.str());
      // write_clipboard_items puts "(unnamed)" in place of an empty layer name because of this
      // rule.
      if (r.ok() && c.uses.back().empty()) return fail("a repository without a name");
    }
    if (!r.ok() || !r.at_end()) return fail("damaged USES section");
    return true;
  }

  // Parses TYPE and, when a store is given, adds the types to it as it goes. The 24 in count is
  // the size of the six leading fields with empty strings: id, name, parent, flags, icon and
  // instance number.
  bool read_types(Byte_reader r, qStore* store, std::uint32_t origin) {
    std::uint32_t n = r.count(24);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      std::int32_t id = r.i32();
      std::string name = r.str();
      std::string parent = r.str();
      std::uint32_t flags = r.u32();
      std::string icon = r.str();
      std::uint32_t next_instance = r.u32();
      // Leaves before add_type, so a record cut short in these fields creates no type.
      if (!r.ok()) break;
      qType* type = nullptr;
      if (store) {
        std::string why;
        type = store->resources().add_type(id, name, parent, origin, &why);
        if (!type) return fail(why);
        type->SetTypeFlags(flags);
        type->SetIconExpression(std::move(icon));
        type->SetInstanceId(next_instance);
      }
      // 14 is the smallest property: 4 for the name, 1 for the kind, 4 for the flags, 4 for the
      // target type and 1 for the kind byte of the default value.
      std::uint32_t np = r.count(14);
      for (std::uint32_t p = 0; p < np && r.ok(); ++p) {
        Property_def def;
        def.name = r.str();
        def.kind = static_cast<Property_kind>(r.u8());
        def.flags = r.u32();
        def.target_type = r.str();
        if (!r.ok()) break;
        // Checked before the default is read, since read_value uses this kind as the one to
        // expect.
        if (def.kind == Property_kind::empty || def.kind > Property_kind::collection)
          return fail("property \"" + def.name + "\" of type \"" + name + "\" has an unknown kind");
        File_value dv;
        if (!read_value(r, dv, def.kind, false)) return false;
        def.default_value = std::move(dv.value);
        if (type) {
          // `def` is moved into add_property, so the name needed for the message is copied first.
          std::string pname = def.name;
          if (!type->add_property(std::move(def)))
            return fail("type \"" + name + "\" declares property \"" + pname + "\" twice or wrongly");
        }
      }
      std::uint32_t nm = r.count(12);
      for (std::uint32_t m = 0; m < nm && r.ok(); ++m) {
        Method_def def;
        def.name = r.str();
        def.procedure = r.str();
        def.module = r.str();
        if (r.ok() && type && !type->add_method(def))
          return fail("type \"" + name + "\" declares method \"" + def.name + "\" twice or wrongly");
      }
    }
    if (!r.ok() || !r.at_end()) return fail("damaged TYPE section");
    return true;
  }

  bool read_pages(Byte_reader r, qStore* store, std::uint32_t origin) {
    std::uint32_t n = r.count(8);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      std::string name = r.str();
      // Stays null without a store; the fields are then still read so that the section's length
      // can be checked. With a store, pages may be added only to types of the layer being read,
      // not to those of a repository beneath it.
      qType* type = store ? store->resources().find_type(name) : nullptr;
      if (r.ok() && store && (!type || type->origin() != origin))
        return fail("pages of type \"" + name + "\", which the file does not define");
      std::uint32_t np = r.count(31);
      for (std::uint32_t p = 0; p < np && r.ok(); ++p) {
        SUserPageInfo page;
        page.page_id = r.i32();
        page.name = r.str();
        page.definition_id = r.i32();
        page.text1 = r.str();
        page.text2 = r.str();
        // Takes apart the bits write_types packed: 9 gives sheet and permanent. Higher bits are
        // ignored.
        const std::uint8_t marks = r.u8();
        page.sheet = (marks & 1) != 0;
        page.explorer = (marks & 2) != 0;
        page.exact_item = (marks & 4) != 0;
        page.permanent = (marks & 8) != 0;
        page.order = r.i32();
        page.value = r.i32();
        page.selected_mark = r.i32();
        page.owner_id = r.i32();
        page.word = r.u16();
        if (r.ok() && type && !type->add_page(std::move(page)))
          return fail("type \"" + name + "\" has two pages of one id");
      }
    }
    if (!r.ok() || !r.at_end()) return fail("damaged page section");
    return true;
  }

  bool read_page_extras(Byte_reader r, qStore* store, std::uint32_t origin) {
    std::uint32_t n = r.count(8);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      std::string name = r.str();
      qType* type = store ? store->resources().find_type(name) : nullptr;
      if (r.ok() && store && (!type || type->origin() != origin))
        return fail("extra pages of type \"" + name + "\", which the file does not define");
      // 17 is the smallest entry: three empty strings of 4 bytes, the order in 4 and the marks in
      // 1.
      std::uint32_t ne = r.count(17);
      for (std::uint32_t e = 0; e < ne && r.ok(); ++e) {
        SInterfaceExtraServerInfo entry;
        entry.expression1 = r.str();
        entry.expression2 = r.str();
        entry.caption = r.str();
        entry.order = r.i32();
        const std::uint8_t marks = r.u8();
        entry.keep_item = (marks & 1) != 0;
        entry.enabled = (marks & 2) != 0;
        if (r.ok() && type && !type->add_page_extra(std::move(entry)))
          return fail("type \"" + name + "\" has an extra page entry without its item");
      }
    }
    if (!r.ok() || !r.at_end()) return fail("damaged extra page section");
    return true;
  }

  bool read_overlays(Byte_reader r, qStore* store, std::uint32_t origin) {
    std::uint32_t n = r.count(8);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      std::string name = r.str();
      std::string expression = r.str();
      if (!r.ok()) break;
      if (!store) continue;
      qType* type = store->resources().find_type(name);
      if (!type || type->origin() != origin)
        return fail("the overlay icon of type \"" + name + "\", which the file does not define");
      // Also changes descendants that still have the type's old expression. The writer puts
      // parents first, so a descendant with an entry of its own comes later and replaces what it
      // was handed here.
      set_overlay(*store, *type, expression);
    }
    if (!r.ok() || !r.at_end()) return fail("damaged overlay icon section");
    return true;
  }

  bool read_indexes(Byte_reader r, qStore* store, std::uint32_t origin) {
    const std::uint32_t n = r.count(8);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      const std::string name = r.str();
      const std::uint32_t count = r.count(8);
      // Collected first and added only when the type's whole entry has been read, so an entry cut
      // short adds no index.
      std::vector<Type_index> indexes;
      for (std::uint32_t k = 0; k < count && r.ok(); ++k) {
        Type_index index;
        index.name = r.str();
        const std::uint32_t fields = r.count(4);
        for (std::uint32_t f = 0; f < fields && r.ok(); ++f) index.fields.push_back(r.str());
        indexes.push_back(std::move(index));
      }
      if (!r.ok()) break;
      if (!store) continue;
      qType* type = store->resources().find_type(name);
      if (!type || type->origin() != origin)
        return fail("the indexes of type \"" + name + "\", which the file does not define");
      for (Type_index& index : indexes)
        if (!type->add_index(std::move(index))) return fail("type \"" + name + "\" has a damaged index");
    }
    if (!r.ok() || !r.at_end()) return fail("damaged index section");
    return true;
  }

  // Records names and kinds only; nothing is matched with the store until bind_maps. The order of
  // the maps matters, because items name them by position.
  bool read_maps(Byte_reader r, File_content& c) {
    std::uint32_t n = r.count(12);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      File_type_map m;
      m.name = r.str();
      m.next_instance = r.u32();
      std::uint32_t np = r.count(5);
      for (std::uint32_t p = 0; p < np && r.ok(); ++p) {
        std::string pn = r.str();
        auto kind = static_cast<Property_kind>(r.u8());
        if (r.ok() && (kind == Property_kind::empty || kind > Property_kind::collection))
          return fail("property \"" + pn + "\" of type \"" + m.name + "\" has an unknown kind");
        m.properties.emplace_back(std::move(pn), kind);
      }
      c.maps.push_back(std::move(m));
    }
    if (!r.ok() || !r.at_end()) return fail("damaged TMAP section");
    return true;
  }

  // Used when items are not deferred, as for pasting. It needs the maps only for their property
  // kinds, so it works before bind_maps has run.
  bool read_items(Byte_reader r, File_content& c) {
    std::uint32_t n = r.count(16);
    c.items.reserve(n);
    std::unordered_set<std::uint32_t> numbers;
    numbers.reserve(n);
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      File_item item;
      item.number = r.u32();
      item.type_map = r.u32();
      item.instance = r.u32();
      item.name = r.str();
      if (!r.ok()) break;
      if (item.number == 0) return fail("an item without a number");
      // insert reports false for a number already present. References find items by number, so two
      // items with one number would make them ambiguous.
      if (!numbers.insert(item.number).second)
        return fail("item number " + std::to_string(item.number) + " is used twice");
      if (item.type_map >= c.maps.size()) return fail("an item of an unlisted type");
      const auto& map = c.maps[item.type_map];
      // every value takes at least its kind byte: no room is made for values the section cannot hold
      if (map.properties.size() > r.remaining()) return fail("damaged ITEM section");
      item.values.resize(map.properties.size());
      for (std::size_t p = 0; p < map.properties.size(); ++p)
        if (!read_value(r, item.values[p], map.properties[p].second, true)) return false;
      c.items.push_back(std::move(item));
    }
    if (!r.ok() || !r.at_end()) return fail("damaged ITEM section");
    return true;
  }

  // The ITEM section straight into the store's layer: items with their plain
  // values first; references are collected and set by set_references.
  // References to items already read (or of the base repositories) are set at
  // once when they fit; the others wait in `pending` for set_references.
  bool load_items(Byte_reader r, const File_content& c, qStore& store, std::uint32_t origin,
                  const std::vector<std::uint32_t>& layer_of, std::vector<Pending_refs>& pending,
                  std::vector<File_ref>& refs) {
    // 16 is the size of an item's leading fields with an empty name: number, type map, instance
    // and name length. The reservations below rest on this count.
    std::uint32_t n = r.count(16);
    store.reserve_items(origin, n);
    pending.reserve(n);
    refs.reserve(n);
    // The item being read, not yet in the store: given up on any failure.
    struct Started {
      // Gives the item up on any early return between start_loaded_item and the exchange further
      // down, which sets this back to null.
      qItem* item = nullptr;
      ~Started() { qStore::drop_loaded_item(item); }
    } started;
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
      const std::uint32_t number = r.u32();
      const std::uint32_t type_map = r.u32();
      const std::uint32_t instance = r.u32();
      std::string name = r.str();
      if (!r.ok()) break;
      if (number == 0) return fail("an item without a number");
      if (type_map >= c.maps.size()) return fail("an item of an unlisted type");
      const File_type_map& map = c.maps[type_map];
      // Requires bind_maps to have succeeded, since `type` is null before that.
      const qType& type = *map.type;
      started.item = store.start_loaded_item(type, std::move(name), origin, number, instance);
      if (!started.item) return fail("an item of a type of another store");
      // Indexed by the type's property order, not the file's. If the type has three properties and
      // the file lists the first two, in_order is true but 2 differs from 3, so all three get
      // their defaults before the file's values replace two of them.
      Property_value* values = qStore::loaded_values(*started.item);
      // Properties the file does not hold keep their defaults; the others are
      // empty and built in their place.
      if (!map.in_order || map.to_index.size() != type.property_count())
        for (std::size_t p = 0; p < type.property_count(); ++p) values[p] = type.property(p).default_value;
      // The item a reference names when it is there and of the property's type.
      auto resolved = [&](File_ref ref, const qType* target, Item_id& id) {
        // layer_of turns the file's origin into a store layer. An item joins the store only after
        // its values are read, so a reference to a later item, or to the item itself, is not found
        // here and has to wait.
        if (ref.origin >= layer_of.size()) return false;
        id = Item_id{layer_of[ref.origin], ref.number};
        const qItem* referred = store.find_item(id);
        return referred && (!target || referred->GetType().IsKindOf(*target));
      };
      // Marks where this item's waiting references begin, so that the loop at the end fills in
      // exactly those.
      const std::size_t pending_before = pending.size();
      for (std::size_t p = 0; p < map.properties.size(); ++p) {
        const Property_kind expected = map.properties[p].second;
        const auto index = static_cast<std::uint32_t>(map.to_index[p]);
        Property_value& v = values[index];
        const auto kind = static_cast<Property_kind>(r.u8());
        if (!r.ok()) return fail("truncated value");
        if (kind != expected)
          return fail("a value of kind " + std::to_string(int(kind)) + " where " + std::string(kind_name(expected)) +
                      " is declared");
        switch (kind) {
          case Property_kind::i32:
            v = Property_value(r.i32());
            break;
          case Property_kind::number: {
            // A number cut short is left to the check after the switch, which reports it as
            // truncated.
            const double d = r.f64();
            if (!std::isfinite(d) && r.ok()) return fail("a number that is not finite");
            v = Property_value(d);
            break;
          }
          case Property_kind::string:
            v = Property_value(r.str_view());
            break;
          case Property_kind::date: {
            const double d = r.f64();
            if (!std::isfinite(d) && r.ok()) return fail("a date that is not finite");
            v = Property_value(q_date{d});
            break;
          }
          case Property_kind::binary:
            v = Property_value(q_binary{r.blob()});
            break;
          case Property_kind::item_ref: {
            File_ref ref{r.u32(), r.u32()};
            Item_id id;
            // A null reference is final and does not wait. A reference cut short also lands here,
            // but the check after the switch then fails the load.
            if (ref.number == 0 || !r.ok()) {
              v = Property_value(Item_id{});
            } else if (resolved(ref, type.target_of(index), id)) {
              v = Property_value(id);
            } else {
              // The property holds null until read_checked_store_file sets it through
              // set_loaded_value, which also gives the reason when the reference is refused.
              v = Property_value(Item_id{});
              pending.push_back({nullptr, index, false, static_cast<std::uint32_t>(refs.size()), 1});
              refs.push_back(ref);
            }
            break;
          }
          case Property_kind::collection: {
            const std::uint32_t count = r.count(8);
            v = Property_value(q_elements{});
            if (count == 0) break;
            // The references go to the end of `refs` first. With 10 already waiting, a collection
            // of 3 gets first = 10 and takes places 10 to 12.
            const auto first = static_cast<std::uint32_t>(refs.size());
            for (std::uint32_t k = 0; k < count && r.ok(); ++k) {
              File_ref ref{r.u32(), r.u32()};
              if (ref.number == 0) return fail("a collection holds a null reference");
              refs.push_back(ref);
            }
            if (!r.ok()) break;
            const qType* target = type.target_of(index);
            q_elements elements;
            elements.ids.resize(count);
            bool all = true;
            // Stops at the first reference that cannot be resolved. The whole collection then
            // waits, so its elements are set together and in order.
            for (std::uint32_t k = 0; k < count && all; ++k) all = resolved(refs[first + k], target, elements.ids[k]);
            if (all) {
              // Nothing is left to wait for, so the entries just added are taken off again: in the
              // example, `refs` goes back to 10.
              refs.resize(first);
              v = Property_value(std::move(elements));
            } else {
              pending.push_back({nullptr, index, true, first, count});
            }
            break;
          }
          default:
            return fail("unknown value kind " + std::to_string(int(kind)));
        }
        if (!r.ok()) return fail("truncated value");
      }
      // Takes the item out of the guard before the store gets it, so the guard cannot drop an item
      // the store already holds.
      qItem* item = std::exchange(started.item, nullptr);
      if (!store.add_loaded_item(item)) {
        // Tells the two causes apart: an item already found under this id means a repeated number.
        if (store.find_item(Item_id{origin, number}))
          return fail("item number " + std::to_string(number) + " is used twice");
        return fail("item number " + std::to_string(number) + " cannot be created");
      }
      // The item is known to the store only now, so the entries pushed with a null item get it
      // here.
      for (std::size_t k = pending_before; k < pending.size(); ++k) pending[k].item = item;
    }
    if (!r.ok() || !r.at_end()) return fail("damaged ITEM section");
    std::string taken;
    // Names are indexed in one step after all items are in; a name used twice therefore shows up
    // here and not at the item that repeats it.
    if (!store.index_loaded_names(origin, &taken)) return fail("the name \"" + taken + "\" is used twice");
    return true;
  }

  // Splits the payload into sections; TYPE goes straight into the store when given.
  bool read_payload(Byte_reader payload, File_content& c, qStore* store, std::uint32_t origin, bool uses_only) {
    bool seen_info = false, seen_uses = false, seen_type = false, seen_tmap = false, seen_item = false;
    while (!payload.at_end()) {
      // sub moves the payload past the whole body, so a section that nobody reads is skipped by
      // its length alone. One check afterwards covers the tag, the length and the body.
      std::uint32_t t = payload.u32();
      std::uint32_t len = payload.u32();
      Byte_reader body = payload.sub(len);
      if (!payload.ok()) return fail("truncated section");
      // Reports a section met a second time. `seen` is the caller's flag and is set on the first
      // call.
      auto once = [&](bool& seen, const char* what) {
        if (seen) return fail(std::string("two ") + what + " sections");
        seen = true;
        return true;
      };
      if (t == info_value) {
        if (!once(seen_info, "INFO") || !read_info(body, c)) return false;
      } else if (t == uses_value) {
        if (!once(seen_uses, "USES") || !read_uses(body, c)) return false;
        // Stops at the list of repositories; later sections, and the check for INFO at the end,
        // are not reached.
        if (uses_only) return true;
      } else if (t == type_value) {
        if (!once(seen_type, "TYPE")) return false;
        if (!read_types(body, store, origin)) return false;
      } else if (t == pages_value) {
        if (!seen_type) return fail("pages before their types");
        if (!read_pages(body, store, origin)) return false;
      } else if (t == page_extras) {
        if (!seen_type) return fail("extra pages before their types");
        if (!read_page_extras(body, store, origin)) return false;
      } else if (t == overlays_value) {
        if (!seen_type) return fail("overlay icons before their types");
        if (!read_overlays(body, store, origin)) return false;
      } else if (t == indexes_value) {
        if (!seen_type) return fail("indexes before their types");
        if (!read_indexes(body, store, origin)) return false;
      } else if (t == tmap) {
        if (!once(seen_tmap, "TMAP") || !read_maps(body, c)) return false;
      } else if (t == item_value) {
        // Items refer to type maps by position and take their property kinds from them, so they
        // cannot be read first.
        if (!seen_tmap) return fail("items before their type map");
        if (!once(seen_item, "ITEM")) return false;
        if (c.defer_items) {
          // load_items needs maps bound to store types and the list of layers, and both are ready
          // only after the whole payload has been read.
          c.item_body = body;
          c.has_item_body = true;
        } else if (!read_items(body, c)) {
          return false;
        }
      } else if (t == root_value) {
        c.root = body.u32();
        c.has_root = true;
        if (!body.ok() || !body.at_end()) return fail("damaged ROOT section");
      } else if (t == ui_definitions_tag && store) {
        std::string why;
        if (!read_ui_definitions(body, store->ui_storage(), origin, why)) return fail(why);
      } else if (t == ui_control_names_tag && store) {
        std::string why;
        if (!read_ui_control_names(body, store->ui_storage(), origin, why)) return fail(why);
      } else if (Content_archive* archive = store ? find_content_archive(t) : nullptr) {
        Content_descriptor d;
        // Version and flags open the body, in the order write_contents puts them. The archive
        // reads on from there.
        d.version = body.u16();
        d.flags = body.u16();
        if (!body.ok()) return fail("damaged content section");
        // Content that the archive does not call current is passed over without an error; the rest
        // of the file still loads.
        if (archive->check_version(1, d) == content_check::current) {
          std::string why;
          if (!archive->read_content(body, *store, origin, 1, why)) return fail(why);
        }
      } else if ((t & 0xFF) >= 'a' && (t & 0xFF) <= 'z') {
        // optional section of a later version: skipped
      } else {
        // Writes the tag back as text, lowest byte first as tag() packed it. Bytes outside
        // printable ASCII become '?' so that the message stays readable.
        char name[5] = {char(t), char(t >> 8), char(t >> 16), char(t >> 24), 0};
        for (auto& ch : name)
          if (ch && (ch < 32 || ch > 126)) ch = '?';
        return fail(std::string("unknown section \"") + name + "\"");
      }
    }
    // INFO is the one section that must be present. A file without types, maps or items is
    // accepted.
    if (!seen_info) return fail("no INFO section");
    return true;
  }

private:
  std::string m_file;
  std::string m_error;
};

Read_result refused(std::string error) {
  Read_result r;
  r.status = Read_status::refused;
  r.error = std::move(error);
  return r;
}

}  // namespace

std::string check_document_failed_text(int code, const std::string& detail) {
  if (code == document_check::newer_system) return "written by a newer version of the program (" + detail + ")";
  return "the document check failed (" + std::to_string(code) + "): " + detail;
}

namespace {

// Binds the type maps of the content to the store's types.
bool bind_maps(File_content& c, const qStore& store, File_reader& reader) {
  // Runs once the types are in the store and before any item is built, for load_items and
  // paste_clipboard_items index through to_index without further checks. A type may come from any
  // loaded layer, since it is looked up by name.
  for (auto& m : c.maps) {
    m.type = store.resources().find_type(m.name);
    if (!m.type) return reader.fail("unknown type \"" + m.name + "\"");
    m.to_index.clear();
    m.in_order = true;
    std::vector<bool> used(m.type->property_count(), false);
    for (auto& [pname, kind] : m.properties) {
      int idx = m.type->get_property_index(pname);
      if (idx < 0) return reader.fail("type \"" + m.name + "\" has no property \"" + pname + "\"");
      // A value is never converted: a property whose declared kind has changed makes the file
      // unreadable here.
      if (m.type->property(static_cast<std::size_t>(idx)).kind != kind)
        return reader.fail("property \"" + pname + "\" of type \"" + m.name + "\" is stored as " +
                           std::string(kind_name(kind)) + " but declared " +
                           std::string(kind_name(m.type->property(static_cast<std::size_t>(idx)).kind)));
      // Two entries for one property would write the same slot twice.
      if (used[static_cast<std::size_t>(idx)]) return reader.fail("property \"" + pname + "\" listed twice");
      used[static_cast<std::size_t>(idx)] = true;
      // Compares with the size before push_back, which is the position this entry is about to
      // take. Indexes 0, 1, 2 keep the flag; 0, 2 clears it at the second entry.
      m.in_order = m.in_order && idx == static_cast<int>(m.to_index.size());
      m.to_index.push_back(idx);
    }
  }
  return true;
}

}  // namespace

std::string_view kind_text(Store_file_kind kind) noexcept {
  switch (kind) {
    case Store_file_kind::project:
      return "project";
    case Store_file_kind::template_file:
      return "template";
    case Store_file_kind::repository:
      return "repository";
    case Store_file_kind::clipboard_data:
      return "store data";
    case Store_file_kind::clipboard_root:
      return "store root item";
  }
  return "unknown";
}

bool kind_of_extension(std::string_view path, Store_file_kind& kind) noexcept {
  // Only three-letter extensions count: "a.vsp" has its dot at 5 - 4 = 1. `kind` is left as it was
  // when the result is false.
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  auto ext = path.substr(path.size() - 3);
  if (names_equal(ext, "vsp"))
    kind = Store_file_kind::project;
  else if (names_equal(ext, "vst"))
    kind = Store_file_kind::template_file;
  else if (names_equal(ext, "vsr"))
    kind = Store_file_kind::repository;
  else
    return false;
  return true;
}

std::string file_name_of(std::string_view path) {
  // Accepts both separators, and the last one of either sort wins: "a/b\\c.vsp" gives "c.vsp". A
  // path that ends in a separator gives an empty name.
  auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

// Everything of the header but the payload checksum, against the file's real size.
Read_result check_header_fields(const std::uint8_t* head, std::size_t head_size, std::uint64_t file_size,
                                std::string_view file, const Store_file_kind* expected, Header_info& info) {
  const std::string f = quoted(file);
  // head_size may be smaller than file_size, because check_header_prefix passes just the start of
  // a file. Both have to cover a full header.
  if (head_size < header_size || file_size < header_size) {
    const std::size_t have = std::min<std::size_t>(head_size, static_cast<std::size_t>(file_size));
    // Ten bytes that begin like `magic` are reported as truncated, while three bytes are too few
    // to tell and are called not a store file.
    if (have >= 4 && std::memcmp(head, magic, 4) == 0) return refused(f + ": the file is truncated");
    return refused(f + (have == 0 ? ": the file is empty" : ": not a store file"));
  }
  if (std::memcmp(head, magic, 8) != 0) return refused(f + ": not a store file");
  Byte_reader r(head + 8, header_size - 8);
  info.version = r.u16();
  auto kind = r.u16();
  std::uint32_t flags = r.u32();
  std::uint64_t length = r.u64();
  (void)r.u32();
  std::uint32_t header_crc = r.u32();
  // Comes before any field is judged, so a damaged version or length is reported as damage and not
  // as a newer format or a truncated file. The checksum covers all but its own four bytes.
  if (header_crc != crc32(head, header_size - 4)) return refused(f + ": the file header is damaged");
  if (info.version > store_format_version) {
    const std::string detail = "format " + std::to_string(info.version);
    Read_result newer = refused(f + ": " + check_document_failed_text(document_check::newer_system, detail));
    // The code and detail are kept apart from the text, so that a caller can recognise this case
    // without parsing the message.
    newer.check_code = document_check::newer_system;
    newer.check_detail = detail;
    return newer;
  }
  if (kind < 1 || kind > 5) return refused(f + ": unknown kind of store file " + std::to_string(kind));
  info.kind = static_cast<Store_file_kind>(kind);
  // Without an expected kind, values 1 to 3 pass and 4 and 5 are refused; those have to be asked
  // for by name.
  if (expected ? info.kind != *expected : kind > 3)
    return refused(f + ": the file holds a " + std::string(kind_text(info.kind)) +
                   (expected ? ", not a " + std::string(kind_text(*expected)) : std::string()));
  if (flags != 0) return refused(f + ": unknown file flags");
  // For a file of 140 bytes with a 32-byte header the payload is 108 bytes. A header that says 120
  // means a truncated file, one that says 100 means extra bytes.
  if (length != file_size - header_size)
    return refused(f + (length > file_size - header_size ? ": the file is truncated" : ": the file has extra bytes"));
  return {};
}

}  // namespace

Read_result check_header_prefix(std::span<const std::uint8_t> head, std::uint64_t file_size, std::string_view file,
                                const Store_file_kind* expected, Header_info& info) {
  return check_header_fields(head.data(), head.size(), file_size, file, expected, info);
}

Read_result check_header(std::span<const std::uint8_t> bytes, std::string_view file, const Store_file_kind* expected,
                         Header_info& info) {
  // Has to succeed first: it proves that the span holds a full header, which the reads at offset
  // 24 below depend on.
  Read_result fields = check_header_fields(bytes.data(), bytes.size(), bytes.size(), file, expected, info);
  if (!fields.ok()) return fields;
  std::uint32_t payload_crc = 0;
  // Puts the payload checksum together from offset 24, after 8 + 2 + 2 + 4 + 8 bytes, lowest byte
  // first.
  for (int i = 0; i < 4; ++i) payload_crc |= std::uint32_t{bytes[24 + static_cast<std::size_t>(i)]} << (8 * i);
  if (payload_crc != crc32(bytes.data() + header_size, bytes.size() - header_size))
    return refused(quoted(file) + ": the file is damaged (checksum mismatch)");
  Read_result result;
  // Reported only after the checksum has matched, so a damaged old file is refused instead of
  // being offered for conversion. `info` is filled in either case.
  if (info.version < store_format_version) {
    result.status = Read_status::needs_conversion;
    result.error = quoted(file) + ": an older format";
  }
  return result;
}

namespace {
// The contents of the registered archives that the layer has, each a section of its tag.
void write_contents(Byte_writer& w, const qStore& store, std::uint32_t origin) {
  for (Content_archive* archive : content_archives()) {
    Content_descriptor d;
    if (archive->describe_version(0, d) != 1) continue;
    // Remembers the place before the tag. The archive decides only while writing whether it has
    // content for this layer; if not, truncate removes the tag, length, version and flags already
    // written.
    const std::size_t mark = w.size();
    std::size_t at;
    begin_section(w, archive->tag(), at);
    w.u16(d.version);
    w.u16(d.flags);
    if (archive->write_content(w, store, origin, 1))
      end_section(w, at);
    else
      w.truncate(mark);
  }
}
}  // namespace

bool write_store_layer(const qStore& store, std::uint32_t origin, Store_file_kind kind, std::vector<std::uint8_t>& out,
                       std::string& error) {
  // Writes into a buffer of its own, so `out` keeps its old bytes when the write fails.
  Byte_buffer bytes;
  if (!write_store_layer(store, origin, kind, bytes, error)) return false;
  out.assign(bytes.bytes().begin(), bytes.bytes().end());
  return true;
}

bool write_store_layer(const qStore& store, std::uint32_t origin, Store_file_kind kind, Byte_buffer& out,
                       std::string& error) {
  if (origin >= store.layer_count()) {
    error = "no such store layer";
    return false;
  }
  const Store_layer& info = store.layer(origin);
  // in-memory layer -> file origin (0 the file itself, k the k-th used repository)
  std::vector<std::uint32_t> file_origin(store.layer_count(), UINT32_MAX);
  // If layer 0 is written and uses "extra" (layer 2) and then "base" (layer 1), the table becomes
  // 0, 2, 1. Layers that are not used keep UINT32_MAX, and `map` refuses references to them.
  file_origin[origin] = 0;
  for (std::size_t k = 0; k < info.uses.size(); ++k) {
    int li = store.find_layer(info.uses[k]);
    if (li >= 0 && static_cast<std::uint32_t>(li) != origin)
      file_origin[static_cast<std::size_t>(li)] = static_cast<std::uint32_t>(k + 1);
  }
  Byte_writer w(out);
  // About what an item of a few properties takes; the writer grows past it when needed.
  begin_file(w, 64 * store.item_count(origin) + 4096);
  std::size_t at;
  begin_section(w, info_value, at);
  w.str(info.name);
  w.u32(info.next_number);
  w.u32(static_cast<std::uint32_t>(info.options.size()));
  for (const auto& [key, value] : info.options) {
    w.str(key);
    w.str(value);
  }
  end_section(w, at);
  begin_section(w, uses_value, at);
  w.u32(static_cast<std::uint32_t>(info.uses.size()));
  for (auto& u : info.uses) w.str(u);
  end_section(w, at);
  write_types(w, store, origin);
  const auto items = store.items_of_layer(origin);
  // Item numbers are kept as they are and only the layer is translated, so an item has the same
  // number after loading. A false result makes write_items fail with a message that names the item
  // and property.
  auto map = [&](Item_id id, std::uint32_t& o, std::uint32_t& n) {
    if (id.origin >= file_origin.size() || file_origin[id.origin] == UINT32_MAX) return false;
    o = file_origin[id.origin];
    n = id.number;
    return true;
  };
  if (!write_items(
          w, items, map, [](const qItem& i) { return i.GetId().number; }, error))
    return false;
  write_ui_definitions(w, store.ui_storage(), origin);
  write_ui_control_names(w, store.ui_storage(), origin);
  // Archive contents go into projects and templates only; a repository is written without them.
  if (kind == Store_file_kind::project || kind == Store_file_kind::template_file) write_contents(w, store, origin);
  finish_file(w, kind);
  return true;
}

Read_result read_uses(std::span<const std::uint8_t> bytes, std::string_view file, std::vector<std::string>& uses) {
  Header_info info;
  Read_result check = check_header(bytes, file, nullptr, info);
  if (!check.ok()) return check;
  return read_checked_uses(bytes, file, uses);
}

Read_result read_checked_uses(std::span<const std::uint8_t> bytes, std::string_view file,
                              std::vector<std::string>& uses) {
  // The header itself is taken as already checked by the caller; the size is tested again because
  // the payload starts at header_size.
  if (bytes.size() < header_size) return refused(quoted(file) + ": the file is truncated");
  File_reader reader(file);
  File_content c;
  if (!reader.read_payload(Byte_reader(bytes.data() + header_size, bytes.size() - header_size), c, nullptr, 0, true))
    return refused(reader.error());
  uses = std::move(c.uses);
  return {};
}

Read_result read_store_file(qStore& store, std::span<const std::uint8_t> bytes, std::string_view file,
                            const Store_file_kind* expected, std::uint32_t origin) {
  Header_info info;
  Read_result check = check_header(bytes, file, expected, info);
  if (!check.ok()) return check;
  return read_checked_store_file(store, bytes, file, info, origin);
}

// Expects `info` from a successful header check of the same bytes. What was read before a refusal
// stays in the store, since nothing here takes it back.
Read_result read_checked_store_file(qStore& store, std::span<const std::uint8_t> bytes, std::string_view file,
                                    const Header_info& info, std::uint32_t origin) {
  if (bytes.size() < header_size) return refused(quoted(file) + ": the file is truncated");
  // Numbers and names come from the file as they are, so they must not meet items already in the
  // layer.
  if (origin >= store.layer_count() || store.item_count(origin) != 0)
    return refused(quoted(file) + ": the store layer to read into is not empty");
  // All registered archives are told before the payload is read, whether or not the file has a
  // section for them.
  for (Content_archive* archive : content_archives()) archive->begin_read(store, origin);
  File_reader reader(file);
  File_content c;
  c.defer_items = true;
  // Types come before the rest is bound, so the layer's uses are set first.
  if (!reader.read_payload(Byte_reader(bytes.data() + header_size, bytes.size() - header_size), c, &store, origin,
                           false))
    return refused(reader.error());
  // Maps a file origin to a store layer: slot 0 is the layer being read and slot k + 1 belongs to
  // the k-th repository. It is the reverse of file_origin in write_store_layer.
  std::vector<std::uint32_t> layer_of(c.uses.size() + 1, origin);
  for (std::size_t k = 0; k < c.uses.size(); ++k) {
    int li = store.find_layer(c.uses[k]);
    if (li < 0 || static_cast<std::uint32_t>(li) == origin)
      return refused(quoted(file) + ": the repository \"" + c.uses[k] + "\" it is built on is not loaded");
    layer_of[k + 1] = static_cast<std::uint32_t>(li);
  }
  if (!bind_maps(c, store, reader)) return refused(reader.error());
  Store_layer& layer = store.layer(origin);
  layer.uses = c.uses;
  layer.options = c.options;
  layer.kind = static_cast<std::uint8_t>(info.kind);
  // Counters are only ever raised. With 7 in the store, a file that says 12 makes it 12 and one
  // that says 5 leaves it, so a number already given out is not given out again.
  for (auto& m : c.maps)
    if (m.next_instance > m.type->GetInstanceId()) const_cast<qType*>(m.type)->SetInstanceId(m.next_instance);
  // First the items with their plain values, then the references among them.
  std::vector<Pending_refs> pending;
  std::vector<File_ref> refs;
  if (c.has_item_body && !reader.load_items(c.item_body, c, store, origin, layer_of, pending, refs))
    return refused(reader.error());
  std::vector<Item_id> ids;
  for (const Pending_refs& p : pending) {
    ids.clear();
    ids.reserve(p.count);
    for (std::uint32_t k = 0; k < p.count; ++k) {
      // `first` and `count` select this property's stretch of the flat list. The origin is tested
      // here because load_items lets one out of range wait instead of refusing it.
      const File_ref ref = refs[p.first + k];
      if (ref.origin >= layer_of.size())
        return refused(quoted(file) + ": a reference names repository " + std::to_string(ref.origin) +
                       ", which the file does not list");
      ids.push_back(Item_id{layer_of[ref.origin], ref.number});
    }
    // A single reference was stored with a count of 1, so front() exists.
    Property_value v = p.collection ? Property_value(q_elements{ids}) : Property_value(ids.front());
    std::string why;
    if (!store.set_loaded_value(*p.item, p.property, std::move(v), &why))
      return refused(quoted(file) + ": item " + p.item->GetDisplayText() + ": " +
                     (why.empty() ? "bad reference" : why));
  }
  if (c.next_number > layer.next_number) layer.next_number = c.next_number;
  return {};
}

bool write_clipboard_items(const qStore& store, const std::vector<const qItem*>& items, Store_file_kind kind,
                           std::vector<std::uint8_t>& out, std::string& error) {
  // Numbers the copied items from 1 in the order given, since 0 means null in a reference. The
  // value returned by emplace also catches an item listed twice.
  std::unordered_map<Item_id, std::uint32_t, Item_id_hash> local;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!local.emplace(items[i]->GetId(), static_cast<std::uint32_t>(i + 1)).second) {
      error = "an item is copied twice";
      return false;
    }
  // Other items are named by layer: the file's uses are the store's layers, by name.
  Byte_writer w;
  begin_file(w, 64 * items.size() + 4096);
  std::size_t at;
  begin_section(w, info_value, at);
  w.str(store.layer(0).name);
  // The items take 1 to n, so n + 1 is the next free number. No options are written, hence the
  // zero count after it.
  w.u32(static_cast<std::uint32_t>(items.size() + 1));
  w.u32(0);
  end_section(w, at);
  begin_section(w, uses_value, at);
  w.u32(static_cast<std::uint32_t>(store.layer_count()));
  // All layers are listed in store order, so layer l is always origin l + 1 in the data. No TYPE
  // section is written: the types have to exist by name where the data is pasted.
  for (std::size_t l = 0; l < store.layer_count(); ++l)
    w.str(store.layer(l).name.empty() ? "(unnamed)" : store.layer(l).name);
  end_section(w, at);
  auto map = [&](Item_id id, std::uint32_t& o, std::uint32_t& n) {
    // A reference between copied items becomes origin 0 with the new number, so the pasted copies
    // refer to each other. Any other keeps its number: item 42 of layer 0 becomes origin 1, number
    // 42.
    if (auto it = local.find(id); it != local.end()) {
      o = 0;
      n = it->second;
    } else {
      o = id.origin + 1;
      n = id.number;
    }
    return true;
  };
  if (!write_items(
          w, items, map, [&](const qItem& i) { return local[i.GetId()]; }, error))
    return false;
  if (kind == Store_file_kind::clipboard_root && !items.empty()) {
    begin_section(w, root_value, at);
    // The root is always the first item of the list. The paste reads this as a position counted
    // from 1.
    w.u32(1);
    end_section(w, at);
  }
  finish_file(w, kind);
  out = w.copy();
  return true;
}

Read_result paste_clipboard_items(qStore& store, const std::vector<std::uint8_t>& bytes, std::string_view source_name,
                                  Store_file_kind kind, std::vector<qItem*>& created) {
  // Cleared before any check, so the list is empty after a refusal.
  created.clear();
  Header_info info;
  Read_result check = check_header(bytes, source_name, &kind, info);
  if (!check.ok()) return check;
  if (store.layer(0).read_only) return refused(quoted(source_name) + ": the document is read-only");
  File_reader reader(source_name);
  File_content c;
  // No store is passed, so reading the payload cannot change the document; items and references
  // stay in `c` until they have been checked.
  if (!reader.read_payload(Byte_reader(bytes.data() + header_size, bytes.size() - header_size), c, nullptr, 0, false))
    return refused(reader.error());
  if (!bind_maps(c, store, reader)) return refused(reader.error());
  // Has to be settled here, as the rotation at the end uses c.root - 1 as an offset without
  // another test.
  if (c.has_root && (c.root == 0 || c.root > c.items.size()))
    return refused(quoted(source_name) + ": the root item is missing");
  // -1 marks a repository that is not open here. That alone is no error; the paste is refused only
  // if a reference needs it. Slot 0 stays -1 because origin 0 is looked up in `local`.
  std::vector<int> layer_of(c.uses.size() + 1, -1);
  for (std::size_t k = 0; k < c.uses.size(); ++k) layer_of[k + 1] = store.find_layer(c.uses[k]);
  std::unordered_map<std::uint32_t, std::size_t> local;
  for (std::size_t i = 0; i < c.items.size(); ++i) local.emplace(c.items[i].number, i);
  // Check everything before the first item is made.
  for (auto& fi : c.items) {
    const File_type_map& m = c.maps[fi.type_map];
    for (std::size_t p = 0; p < fi.values.size(); ++p) {
      const auto index = static_cast<std::size_t>(m.to_index[p]);
      const Property_def& def = m.type->property(index);
      // A null target puts no restriction on the type of the items the property takes.
      const qType* target = def.target_type.empty() ? nullptr : store.resources().find_type(def.target_type);
      for (auto ref : fi.values[p].refs) {
        const qType* referred = nullptr;
        if (ref.origin == 0) {
          auto it = local.find(ref.number);
          if (it == local.end())
            return refused(quoted(source_name) + ": a reference to an item that is not in the data");
          // The referred item does not exist yet, so its type is taken from the data.
          referred = c.maps[c.items[it->second].type_map].type;
        } else {
          int li = ref.origin < layer_of.size() ? layer_of[ref.origin] : -1;
          qItem* item = li < 0 ? nullptr : store.find_item(Item_id{static_cast<std::uint32_t>(li), ref.number});
          if (!item)
            return refused(quoted(source_name) + ": item \"" + fi.name + "\" refers to an item of \"" +
                           (ref.origin < c.uses.size() + 1 ? c.uses[ref.origin - 1] : std::string("?")) +
                           "\" that is not open here");
          referred = &item->GetType();
        }
        if (target && !referred->IsKindOf(*target))
          return refused(quoted(source_name) + ": property \"" + def.name + "\" takes items of \"" + target->GetName() +
                         "\"");
      }
    }
  }
  // Names stay only where they are free in the document.
  std::vector<qItem*> made(c.items.size());
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const File_item& fi = c.items[i];
    std::string name = fi.name;
    // A taken name is dropped and the item is pasted without one; a clash does not refuse the
    // paste.
    if (!name.empty() && store.find_named_item(0, name)) name.clear();
    made[i] = store.create_item(*c.maps[fi.type_map].type, std::move(name), 0);
    if (!made[i]) {
      // Takes back the items made so far, newest first. Slots not yet reached are null and are
      // skipped.
      for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (*it) store.delete_item(**it);
      return refused(quoted(source_name) + ": the items cannot be created");
    }
  }
  // Values are set in a second pass, when all items exist, so pasted items can refer to later ones
  // or to each other in a circle.
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    File_item& fi = c.items[i];
    const File_type_map& m = c.maps[fi.type_map];
    for (std::size_t p = 0; p < fi.values.size(); ++p) {
      auto& fv = fi.values[p];
      const auto index = static_cast<std::size_t>(m.to_index[p]);
      // No references means a plain value, a null reference or an empty collection. The last two
      // are not set, and the property keeps what create_item gave it.
      if (fv.refs.empty()) {
        if (const auto text = fv.value.as_string(); text && !viz_os::is_utf8(*text))
          fv.value = Property_value(viz_os::utf8_repaired(*text));  // pasted text is UTF-8 as the file's
        if (!fv.value.as_item_ref() && !fv.value.as_elements())
          store.set_property(*made[i], index, std::move(fv.value));
        continue;
      }
      std::vector<Item_id> ids;
      // The checks above have found a local item or an open layer for each reference, so neither
      // lookup can miss here.
      for (auto ref : fv.refs)
        ids.push_back(ref.origin == 0 ? made[local[ref.number]]->GetId()
                                      : Item_id{static_cast<std::uint32_t>(layer_of[ref.origin]), ref.number});
      store.set_property(
          *made[i], index,
          fv.value.as_item_ref() ? Property_value(ids.front()) : Property_value(q_elements{std::move(ids)}));
    }
  }
  // Moves the root to the front and keeps the others in order. With root 3, the items a, b, c, d
  // become c, a, b, d.
  if (c.has_root) std::rotate(made.begin(), made.begin() + (c.root - 1), made.begin() + c.root);
  created = std::move(made);
  return {};
}

}  // namespace kernel::store
