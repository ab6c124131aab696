/*
 * Turns the dialogs and controls of one layer into bytes and back, as one section for the
 * definitions and a second for control names. Each writer puts out a tag, a length patched in at
 * the end and then the records, or nothing when the layer has none to write. The readers take only
 * the body and must use it up exactly. Fields carry no marks of their own, so a writer and its
 * reader must keep the same order and widths. Names are attached to controls already in the
 * storage, so the definitions have to be read first.
 */
#include "platform/kernel/store/ui_definitions_file.h"

#include <string>
#include <vector>

#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/store/byte_io.h"

#include <optional>
#include <string_view>

namespace kernel::store {
namespace {

// The least bytes a control record takes: its numbers and empty texts.
constexpr std::size_t control_record_min = 4 + 4 + 2 + 8 + 4 + 4 + 4 * 8 + 4 + 4 + 5 * 4 + 4;
// In writing order: id, name length, three sizes, two ids, two least sizes, arrange mode, code
// length and control count, 35 bytes in all. A field added to the dialog record must be added here
// too.
constexpr std::size_t dialog_record_min = 4 + 4 + 6 + 8 + 4 + 1 + 4 + 4;

// Takes 8 bytes, which control_record_min counts four times. The signed offset goes through an
// unsigned word and is cast back on reading: -5 is stored as 65531 and returns as -5.
void write_edge(Byte_writer& w, const Edge_placement& e) {
  w.u16(static_cast<std::uint16_t>(e.offset));
  w.u16(e.percent);
  w.i32(e.anchor);
}

Edge_placement read_edge(Byte_reader& r) {
  Edge_placement e;
  e.offset = static_cast<std::int16_t>(r.u16());
  e.percent = r.u16();
  e.anchor = r.i32();
  return e;
}

// A control's font rides as one more named text under a key no source can
// give (names are words), so files without one read as they always did.
constexpr std::string_view font_key = "\x01" "font";

// The result is raw bytes in a string and may hold zeros, so it must be handled by its length and
// not as a C string.
std::string packed_font(const Control_font& f) {
  Byte_writer w;
  w.u32(f.style);
  w.u32(f.colour);
  w.u8(f.size);
  w.str(f.face);
  return std::string(w.bytes().begin(), w.bytes().end());
}

// Bytes left over count as damage just as missing ones do; the empty result makes read_control
// raise its damaged flag.
std::optional<Control_font> unpacked_font(const std::string& text) {
  Byte_reader r(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  Control_font f;
  f.style = r.u32();
  f.colour = r.u32();
  f.size = r.u8();
  f.face = r.str();
  if (!r.ok() || !r.at_end()) return std::nullopt;
  return f;
}

// A text editor's options record rides the same way.
constexpr std::string_view text_options_key = "\x01" "text";

std::string packed_text_options(const Text_control_options& o) {
  Byte_writer w;
  w.u16(o.a);
  w.u32(o.b);
  return std::string(w.bytes().begin(), w.bytes().end());
}

// Accepts exactly the 6 bytes that packed_text_options writes.
std::optional<Text_control_options> unpacked_text_options(const std::string& text) {
  Byte_reader r(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  Text_control_options o;
  o.a = r.u16();
  o.b = r.u32();
  if (!r.ok() || !r.at_end()) return std::nullopt;
  return o;
}

// The control's name is not written here, because write_ui_control_names stores it in its own
// section.
void write_control(Byte_writer& w, const CControlDef& c) {
  w.i32(c.id);
  w.u32(c.data_type_id);
  w.u16(static_cast<std::uint16_t>(c.kind));
  for (std::int16_t v : {c.x, c.y, c.width, c.height}) w.u16(static_cast<std::uint16_t>(v));
  w.i32(c.master_id);
  w.u32(c.flags);
  for (const Edge_placement* e : {&c.left, &c.right, &c.top, &c.bottom}) write_edge(w, *e);
  w.i32(c.user_value);
  w.i32(c.grid_type_item);
  for (const std::string* s :
       {&c.caption, &c.value_expression, &c.target_expression, &c.state_expression, &c.presentation_code})
    w.str(*s);
  // The font and the options are stored as extra key and value pairs, so the count must include
  // them: three properties and a font give 4. Otherwise the reader would take the font's key for
  // the start of the next record.
  w.u32(static_cast<std::uint32_t>(c.properties.size() + (c.font ? 1 : 0) + (c.text_options ? 1 : 0)));
  for (const auto& [key, value] : c.properties) {
    w.str(key);
    w.str(value);
  }
  if (c.font) {
    w.str(std::string(font_key));
    w.str(packed_font(*c.font));
  }
  if (c.text_options) {
    w.str(std::string(text_options_key));
    w.str(packed_text_options(*c.text_options));
  }
}

// damaged is only ever set here, never cleared, so one flag can serve a whole run of controls.
CControlDef read_control(Byte_reader& r, bool& damaged) {
  CControlDef c;
  c.id = r.i32();
  c.data_type_id = r.u32();
  c.kind = static_cast<std::int16_t>(r.u16());
  for (std::int16_t* v : {&c.x, &c.y, &c.width, &c.height}) *v = static_cast<std::int16_t>(r.u16());
  c.master_id = r.i32();
  c.flags = r.u32();
  for (Edge_placement* e : {&c.left, &c.right, &c.top, &c.bottom}) *e = read_edge(r);
  c.user_value = r.i32();
  c.grid_type_item = r.i32();
  for (std::string* s :
       {&c.caption, &c.value_expression, &c.target_expression, &c.state_expression, &c.presentation_code})
    *s = r.str();
  // A pair takes at least 8 bytes, the lengths of two empty texts.
  const std::uint32_t n = r.count(8);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
    std::string key = r.str();
    std::string value = r.str();
    // The reserved keys are kept out of properties; otherwise the next write would store the font
    // twice.
    if (key == font_key) {
      c.font = unpacked_font(value);
      // The value has a reader of its own, so a bad font leaves r in order and would go unnoticed
      // without this flag.
      if (!c.font) damaged = true;
      continue;
    }
    if (key == text_options_key) {
      c.text_options = unpacked_text_options(value);
      if (!c.text_options) damaged = true;
      continue;
    }
    c.properties.emplace_back(std::move(key), std::move(value));
  }
  return c;
}

}  // namespace

void write_ui_definitions(Byte_writer& w, const CUIStorage& storage, std::uint32_t origin) {
  const auto dialogs = storage.of_layer(origin);
  const auto extra = storage.extra_of_layer(origin);
  // A layer may only add controls to dialogs and define none itself, so both lists must be empty
  // to skip the section.
  if (dialogs.empty() && extra.empty()) return;
  w.u32(ui_definitions_tag);
  const std::size_t at = w.size();
  w.u32(0);
  w.u32(static_cast<std::uint32_t>(dialogs.size()));
  for (const CDialogDef* d : dialogs) {
    w.i32(d->id);
    w.str(d->name);
    for (std::int16_t v : {d->width, d->height, d->fixed_height}) w.u16(static_cast<std::uint16_t>(v));
    w.i32(d->entity_type_id);
    w.i32(d->icon_id);
    for (std::int16_t v : {d->min_width, d->min_height}) w.u16(static_cast<std::uint16_t>(v));
    w.u8(d->arrange_mode);
    w.str(d->presentation_code);
    w.u32(static_cast<std::uint32_t>(d->controls.size()));
    for (const CControlDef& c : d->controls) write_control(w, c);
  }
  w.u32(static_cast<std::uint32_t>(extra.size()));
  for (const auto& [dialog_id, control] : extra) {
    w.i32(dialog_id);
    write_control(w, *control);
  }
  // The length leaves out the tag and itself: with the tag at byte 0 and a body of 40 bytes, at is
  // 4 and the size 48, so 48 - 4 - 4 = 40.
  w.patch_u32(at, static_cast<std::uint32_t>(w.size() - at - 4));
}

// Dialogs enter the storage one by one, so those read before a failure are already there when this
// returns false.
bool read_ui_definitions(Byte_reader r, CUIStorage& storage, std::uint32_t origin, std::string& why) {
  bool damaged = false;  // a control's font record that does not read
  const std::uint32_t n = r.count(dialog_record_min);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
    CDialogDef d;
    d.origin = origin;
    d.id = r.i32();
    d.name = r.str();
    for (std::int16_t* v : {&d.width, &d.height, &d.fixed_height}) *v = static_cast<std::int16_t>(r.u16());
    d.entity_type_id = r.i32();
    d.icon_id = r.i32();
    for (std::int16_t* v : {&d.min_width, &d.min_height}) *v = static_cast<std::int16_t>(r.u16());
    d.arrange_mode = r.u8();
    d.presentation_code = r.str();
    const std::uint32_t nc = r.count(control_record_min);
    d.controls.reserve(nc);
    for (std::uint32_t k = 0; k < nc && r.ok(); ++k) d.controls.push_back(read_control(r, damaged));
    // Stops before put, so that a half-read dialog does not reach the storage.
    if (!r.ok() || damaged) break;
    // Here the storage gives the reason in why, and it is returned unchanged.
    if (!storage.put(std::move(d), &why)) return false;
  }
  const std::uint32_t ne = r.ok() ? r.count(4 + control_record_min) : 0;
  for (std::uint32_t i = 0; i < ne && r.ok(); ++i) {
    const std::int32_t dialog_id = r.i32();
    CControlDef c = read_control(r, damaged);
    // Damage found earlier also blocks these additions, even if the reader itself is still in
    // order.
    if (r.ok() && !damaged) storage.add_extra_control(dialog_id, std::move(c), origin);
  }
  if (!r.ok() || !r.at_end() || damaged) {
    why = "damaged dialog definition section";
    return false;
  }
  return true;
}

void write_ui_control_names(Byte_writer& w, const CUIStorage& storage, std::uint32_t origin) {
  struct Named {
    std::int32_t dialog_id, control_id;
    bool extra;
    const std::string* name;
  };
  // Collected first because the count precedes the records and an empty list means no section. The
  // entries point at names inside the storage and are used only during this call.
  std::vector<Named> named;
  for (const CDialogDef* d : storage.of_layer(origin))
    for (const CControlDef& c : d->controls)
      if (!c.name.empty()) named.push_back({d->id, c.id, false, &c.name});
  for (const auto& [dialog_id, control] : storage.extra_of_layer(origin))
    if (!control->name.empty()) named.push_back({dialog_id, control->id, true, &control->name});
  if (named.empty()) return;
  w.u32(ui_control_names_tag);
  const std::size_t at = w.size();
  w.u32(0);
  w.u32(static_cast<std::uint32_t>(named.size()));
  for (const Named& n : named) {
    w.i32(n.dialog_id);
    w.i32(n.control_id);
    // Tells a dialog's own control from one the layer adds to a dialog, so the reader knows which
    // list to search.
    w.u8(n.extra ? 1 : 0);
    w.str(*n.name);
  }
  w.patch_u32(at, static_cast<std::uint32_t>(w.size() - at - 4));
}

bool read_ui_control_names(Byte_reader r, CUIStorage& storage, std::uint32_t origin, std::string& why) {
  const std::uint32_t n = r.count(4 + 4 + 1 + 4);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
    const std::int32_t dialog_id = r.i32();
    const std::int32_t control_id = r.i32();
    const std::uint8_t extra = r.u8();
    std::string name = r.str();
    // Leaves a cut-off record to the damage message below instead of reporting a control that was
    // never fully read.
    if (!r.ok()) break;
    // The writer puts out only 0 or 1 and skips empty names, so other values are refused before
    // the storage is asked.
    if (extra > 1 || name.empty() || !storage.set_control_name(dialog_id, origin, control_id, extra == 1, std::move(name))) {
      why = "control names section names no control of dialog " + std::to_string(dialog_id);
      return false;
    }
  }
  if (!r.ok() || !r.at_end()) {
    why = "damaged control names section";
    return false;
  }
  return true;
}

}  // namespace kernel::store
