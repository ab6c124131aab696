/*
 * Computes the parts of a stored dialog that need no window: the plan of its controls and the
 * values their Basic code leaves behind. plan_dialog filters the definitions through
 * yields_control and turns each one it keeps into a control record and a layout record.
 * Control_layout::place then gives the rectangle for a given parent size. The presentation code of
 * a control has to run before its variables are read, and a Basic error in that code comes back as
 * text.
 */
#include "dialogs/definition_walk.h"

#include <charconv>
#include <cmath>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/ui_storage.h"

void Control_layout::place(int cx, int cy, int& l, int& t, int& r, int& b) const noexcept {
  // Integer arithmetic drops fractions: with cx 301, 50 percent and offset 10 the edge lands at
  // 160.
  l = cx * left.percent / 100 + left.offset;
  r = cx * right.percent / 100 + right.offset;
  t = cy * top.percent / 100 + top.offset;
  b = cy * bottom.percent / 100 + bottom.offset;
  // A parent too small for the offsets gives a rectangle of zero width or height, never a negative
  // size.
  if (r < l) r = l;
  if (b < t) b = t;
}

bool yields_control(const kernel::CControlDef& d) noexcept {
  if (d.kind == control_kind::none) return false;
  if (d.kind == control_kind::vertical_splitter || d.kind == control_kind::horizontal_splitter)
    return (d.flags & definition_flags::splitter_exists) != 0;
  return true;
}

Control_definition placed_definition(const kernel::CControlDef& s, Screen_dpi dpi) {
  Control_definition d;
  d.kind = s.kind;
  d.id = s.id;
  d.data_type_id = s.data_type_id;
  d.grid_type_item = s.grid_type_item;
  d.master_id = s.master_id;
  const kernel::Def_rect r = s.GetRect();
  d.left = scale_96dpi(r.left, dpi.x);
  d.top = scale_96dpi(r.top, dpi.y);
  d.right = scale_96dpi(r.right, dpi.x);
  d.bottom = scale_96dpi(r.bottom, dpi.y);
  d.flags = s.flags;
  d.name = s.name;
  d.caption = s.caption;
  d.value_expression = s.value_expression;
  d.target_expression = s.target_expression;
  d.state_expression = s.state_expression;
  d.presentation_code = s.presentation_code;
  d.properties = s.properties;
  if (s.font) d.font = static_rules::Font_record{s.font->style, s.font->colour, s.font->size, s.font->face};
  if (s.text_options) {
    d.text_options_a = s.text_options->a;
    d.text_options_b = s.text_options->b;
  }
  // Looked up in the properties copied above, so it has to come after them.
  d.source_expression = d.property("_ppSourceExpression");
  return d;
}

namespace {

bool placed_at_all(const kernel::Edge_placement& e) noexcept { return e.offset != 0 || e.percent != 0; }

Placed_edge scaled(const kernel::Edge_placement& e, int dpi) noexcept {
  return {e.percent, scale_96dpi(e.offset, dpi), e.anchor};
}

}  // namespace

Control_layout layout_of(const kernel::CControlDef& s, Screen_dpi dpi) {
  Control_layout out;
  out.id = s.id;
  // All offsets and percents being zero means no placement was stored; an anchor alone does not
  // count. The edges then stay zero, so fixed has to be checked before place is used.
  out.fixed = !(placed_at_all(s.left) || placed_at_all(s.right) || placed_at_all(s.top) || placed_at_all(s.bottom));
  if (out.fixed) return out;
  out.left = scaled(s.left, dpi.x);
  out.right = scaled(s.right, dpi.x);
  out.top = scaled(s.top, dpi.y);
  out.bottom = scaled(s.bottom, dpi.y);
  const int h = (s.flags & definition_flags::thin_splitter) ? 1 : 2;
  if (s.kind == control_kind::vertical_splitter) {
    // The far edge is derived before the near one moves. A scaled left offset of 200 gives a bar
    // from 198 to 202, or from 199 to 201 when thin.
    out.right = {out.left.percent, out.left.offset + h, out.left.anchor};
    out.left.offset -= h;
    out.top = {0, 0};
    out.bottom = {100, 0};
  } else if (s.kind == control_kind::horizontal_splitter) {
    out.bottom = {out.top.percent, out.top.offset + h, out.top.anchor};
    out.top.offset -= h;
    // An edge tied to another control keeps its stored place; a free one runs to the parent's
    // border.
    if (s.left.anchor == 0) out.left = {0, 0};
    if (s.right.anchor == 0) out.right = {100, 0};
  }
  return out;
}

Dialog_plan plan_dialog(const kernel::CDialogDef& definition, const kernel::CUIStorage* storage, Screen_dpi dpi) {
  Dialog_plan plan;
  // Extra controls alone make no plan: with an empty definition the storage is not even asked.
  if (definition.controls.empty()) return plan;
  std::vector<const kernel::CControlDef*> all;
  all.reserve(definition.controls.size());
  for (const kernel::CControlDef& c : definition.controls) all.push_back(&c);
  if (storage)
    for (const kernel::CControlDef* c : storage->GetExtraControls(definition.id)) all.push_back(c);
  plan.controls.reserve(all.size());
  plan.layout.reserve(all.size());
  for (const kernel::CControlDef* c : all) {
    if (!yields_control(*c)) {
      ++plan.skipped;
      continue;
    }
    // Both lists grow together, so one index names the same control in each.
    plan.controls.push_back(placed_definition(*c, dpi));
    plan.layout.push_back(layout_of(*c, dpi));
  }
  return plan;
}

std::string presentation_text(Viz_interpreter& interpreter, std::string_view name) {
  const basic_value v = interpreter.GetValue(name);
  if (v.is_empty() || v.is_null()) return {};
  try {
    return v.to_string();
  } catch (const basic_exeption&) {
    return {};
  }
}

std::int32_t presentation_int(Viz_interpreter& interpreter, std::string_view name) {
  const basic_value v = interpreter.GetValue(name);
  if (v.is_empty() || v.is_null() || v.is_object()) return 0;
  if (v.is_string()) {
    const std::string text = v.to_string();
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::int32_t n = 0;
    // A failed parse or an overflow leaves n at 0, while 12px gives 12.
    std::from_chars(text.data() + i, text.data() + text.size(), n);
    return n;
  }
  try {
    const double d = v.to_double();
    // Converting a double outside the 32-bit range is undefined behaviour, so such values,
    // infinities and NaN become 0 first. Otherwise 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) return 0;
    return static_cast<std::int32_t>(std::trunc(d));
  } catch (const basic_exeption&) {
    return 0;
  }
}

std::string run_presentation_code(Viz_interpreter& interpreter, std::string_view code, bool reset) {
  std::string problem;
  auto run = [&](std::string_view text) {
    if (text.empty()) return;
    try {
      interpreter.EvaluateCode(text);
    } catch (const basic_exeption& e) {
      // Only the first error is kept: when _ppReset fails, the code still runs, but an error of
      // its own is dropped.
      if (problem.empty()) problem = e.what();
    }
  };
  if (reset && interpreter.runtime().find_or_load_procedure("_ppReset")) run("_ppReset");
  run(code);
  return problem;
}
