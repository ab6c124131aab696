/*
 * Turns the state of a spreadsheet table into what painting needs: cell values and texts, icons,
 * colours, tree lines, fonts, column layout and paint settings. A cell starts in cell(), which
 * takes the raw value from an accumulator or the sensors matrix, converts it with cell_value_of
 * and then lets the column's expressions decide marks, icon and display text through evaluate. Row
 * numbers passed to the source count from the table's top row, so an index row is reached by
 * adding top_row(). Tree lines, decoded pictures and row fonts are kept between calls, each with
 * its own test for reading them anew. frame_layout and frame_paint_settings stand apart from the
 * source and fill plain structures from a frame.
 */
#include "spreadsheet/window/table_cell_source.h"

#include <algorithm>
#include <sstream>

#include "platform/kernel/presentation/data_columns_builder.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/presentation/sensors_matrix.h"
#include "spreadsheet/window/sheet_script_tools.h"

namespace {

// The result is the text of the definition, not its value: callers evaluate it, parse it or read
// it as a number. Null means that the level has no such expression.
const std::string* expression(const kernel::Column_definition_record& c, int level, int id) {
  return c.get_expression_def(level, id);
}

// Uses the default stream format, so no decimals are padded: 12.0 gives "12" and 2.50 gives "2.5".
std::string number_text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The cell types whose renderer shows an icon whatever "Show icon" says.
bool always_has_icon(Cell_type type) {
  return type == Cell_type::tree || type == Cell_type::ltree || type == Cell_type::icon;
}
// These types show an icon only when the column asks for one. A type in neither this list nor the
// one above gets no icon in cell().
bool may_show_icon(Cell_type type) {
  return type == Cell_type::text || type == Cell_type::combobox || type == Cell_type::dictionary_box ||
         type == Cell_type::font;
}

// Each accessor is dereferenced only under the kind that it belongs to. A reference is looked up
// in the owner's store, so one whose item is not found there becomes an empty variant, as does a
// kind without a case.
variant variant_of(const kernel::Property_value& v, const kernel::qItem& owner) {
  switch (v.kind()) {
    case kernel::Property_kind::i32:
      return variant(static_cast<int>(*v.as_i32()));
    case kernel::Property_kind::number:
      return variant(*v.as_number());
    case kernel::Property_kind::string:
      return variant(vq_string(*v.as_string()));
    case kernel::Property_kind::date:
      return basic_to_variant(basic_value::from_date(v.as_date()->days));
    case kernel::Property_kind::item_ref:
      if (kernel::qItem* target = owner.store().find_item(*v.as_item_ref())) return variant::item(target);
      return variant();
    default:
      return variant();
  }
}

// The text of a Basic result that is a string; false for any other kind.
bool string_result(const variant& v, std::string& out) {
  // The type code is tested first, so a number is never taken for text, and a string variant
  // without a string object also counts as no result.
  const vq_string* s = v.GetTypeCode() == variant::vt_string ? v.GetString() : nullptr;
  if (!s) return false;
  out = s->str();
  return true;
}

}  // namespace

// Looks a picture up by its number and decodes it on first request. The result points into the
// cache, so it must not be kept across a later call: that call clears the cache when the store or
// its change count differs.
const Cell_bitmap* Project_pictures::find(kernel::qStore& store, std::int64_t number) {
  // Any change to the store drops all pictures, since the count does not tell which item changed.
  if (m_store != &store || m_changes != store.change_count()) {
    m_pictures.clear();
    m_store = &store;
    m_changes = store.change_count();
  }
  // The entry is made before the search and starts empty. A number that is missing or fails to
  // decode therefore leaves an empty entry, and later calls return null at once instead of walking
  // the collection again.
  auto [at, fresh] = m_pictures.try_emplace(number);
  if (!fresh) return at->second ? &*at->second : nullptr;
  const kernel::qType* type = store.GetEntityType(type_name);
  if (!type) return nullptr;
  kernel::qCollection pictures(store, *type);
  for (std::int32_t i = 0, n = pictures.GetItemsNo(); i < n; ++i) {
    const kernel::qItem* item = pictures.GetItemAtPos(i);
    kernel::Property_value v;
    // Only a "Number" held as a 32-bit integer can match; items without it are passed over.
    if (!item || !item->get_value("Number", v) || !v.as_i32() || *v.as_i32() != number) continue;
    kernel::Property_value content;
    const kernel::q_binary* bytes = item->get_value("Content", content) ? content.as_binary() : nullptr;
    Cell_bitmap picture;
    // Counts the matching items reached, including those with no content or with content that
    // fails to decode.
    ++m_decodes;
    if (bytes && decode_cell_bitmap(bytes->bytes, picture)) at->second = std::move(picture);
    // The first item with the number decides, even when its content gave no picture; a second one
    // with the same number is not tried.
    break;
  }
  return at->second ? &*at->second : nullptr;
}

// Converts by type code into the plain value that the painter uses. A variant without memory
// returns the default Cell_value, and the null flag is copied apart from the kind, so a null long
// is still an integer that is marked null.
Cell_value cell_value_of(const variant& v) {
  Cell_value c;
  if (!v.HasMemory()) return c;
  c.is_null = v.IsFlagOn(variant::null_flag);
  switch (v.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
      c.kind = Cell_value::Kind::integer;
      c.integer = v.GetLongPayload();
      break;
    // This kind is read through to_long, unlike the plain long kinds above, whose payload is taken
    // directly.
    case variant::vt_long_ref:
      c.kind = Cell_value::Kind::integer;
      c.integer = v.to_long();
      break;
    case variant::vt_bool:
      c.kind = Cell_value::Kind::boolean;
      // Any payload other than 0 becomes 1, so a Basic True of -1 and a plain 1 compare equal
      // afterwards.
      c.integer = v.GetLongPayload() != 0 ? 1 : 0;
      break;
    case variant::vt_item:
      c.kind = Cell_value::Kind::item_reference;
      if (auto* item = dynamic_cast<kernel::qItem*>(v.GetItem())) {
        // Packs both halves of the id into one integer, origin in the upper 32 bits: origin 1 and
        // number 5 give 4294967301. The widening to 64 bits has to come before the shift, or the
        // origin would be lost.
        c.integer = static_cast<std::int64_t>(std::uint64_t{item->GetId().origin} << 32 | item->GetId().number);
        c.text = item->GetDisplayText();
      }
      break;
    case variant::vt_string:
      c.kind = Cell_value::Kind::string;
      if (const vq_string* s = v.GetString()) c.text = s->str();
      break;
    case variant::vt_number:
    case variant::vt_number_22:
      c.kind = Cell_value::Kind::number;
      if (const vq_number* n = v.GetNumber()) c.number = n->GetDouble();
      break;
    case variant::vt_date:
      c.kind = Cell_value::Kind::date;
      if (const vq_date* d = v.GetDate()) c.number = d->GetData();
      break;
    case variant::vt_span:
      c.kind = Cell_value::Kind::span;
      c.integer = v.to_long();
      c.text = cell_value_text(v);
      break;
    default:
      break;  // no value, a memory block
  }
  return c;
}

// For a check box, empty text gives no value at all, which is not the same as false. Other text is
// read as a number: "2" is true, "0" is false, and a word such as "False" reads as 0 and is false
// too. Other cell types keep the text as it is.
Cell_value typed_cell_value(Cell_type cell_type, const std::string& text) {
  if (cell_type == Cell_type::check_box) {
    if (text == "True" || text == "true" || text == "-1") return Cell_value::of_bool(true);
    if (text.empty()) return {};
    return Cell_value::of_bool(std::atoi(text.c_str()) != 0);
  }
  return Cell_value::of_string(text);
}

// Combines accumulator k over the top-level groups only. Returns false and leaves out untouched
// when none of them has a value, so that the caller can tell "no total" from a total of 0.
bool total_of_groups(const std::vector<kernel::Group_record>& groups, kernel::Accumulation kind, std::size_t k,
                     double& out) {
  bool any = false;
  double total = 0;
  for (const kernel::Group_record& g : groups) {
    // Nested groups are skipped because their parent is not -1; adding them to the top-level
    // values would count the same rows twice. A has_value list too short to reach k counts as
    // having the value.
    if (g.parent != -1 || k >= g.values.size() || (k < g.has_value.size() && !g.has_value[k])) continue;
    const double v = g.values[k];
    // The first value seeds the total instead of being combined with 0: for a minimum over 5 and 3
    // the result is 3, where a start at 0 would give 0.
    if (!any)
      total = v;
    else if (kind == kernel::Accumulation::minimum)
      total = std::min(total, v);
    else if (kind == kernel::Accumulation::maximum)
      total = std::max(total, v);
    else
      total += v;
    any = true;
  }
  if (any) out = total;
  return any;
}

// Works from the bottom up, since a row's vertical lines depend on what follows it. First the rows
// below the range set up seen, then the range is walked backwards. For levels 1, 2, 2 followed by
// a row of level 1, the middle row gets the line of level 2 and the last row gets none, because
// level 1 closes it. The caller must hold the index lock.
void index_tree_lines(const kernel::Index_set& index, long first, long count, std::vector<Sheet_row_paint>& out) {
  out.assign(static_cast<std::size_t>(std::max<long>(count, 0)), Sheet_row_paint{});
  if (count <= 0) return;
  constexpr int max_level = 63;
  // seen[k]: a row of level k follows before any shallower row
  bool seen[max_level + 2] = {};
  int depths_after = max_level + 1;  // the shallowest level met after the rows so far
  // If there is no row after the range, seen stays all false and the last row keeps its default
  // next_depth.
  kernel::Index_cursor at;
  // after the last row: walk on until a top-level row closes every level
  if (index.locate(first + count, at)) {
    bool first_after = true;
    do {
      const kernel::Tree_data_item* item = at.item();
      // Within this do-while, continue goes to the loop condition, so a row without an item is
      // stepped over and does not end the walk.
      if (!item) continue;
      const int level = std::clamp<int>(item->level, 0, max_level);
      if (first_after) {
        out.back().next_depth = item->level;
        first_after = false;
      }
      // Only a level shallower than all those met so far counts. A row of level 3 that comes after
      // one of level 2 belongs to that later branch and must not draw a line through the range.
      if (level < depths_after) {
        seen[level] = true;
        depths_after = level;
      }
    } while (depths_after > 1 && at.step_next(at));
  }
  std::vector<int> levels(out.size(), 0);
  // The levels are read up front, so the backward pass needs no cursor. A row that cannot be
  // located counts as level 0.
  for (long r = 0; r < count; ++r) {
    kernel::Index_cursor row;
    if (index.locate(first + r, row) && row.item()) levels[static_cast<std::size_t>(r)] = row.item()->level;
  }
  for (long r = count - 1; r >= 0; --r) {
    const int level = std::clamp(levels[static_cast<std::size_t>(r)], 0, max_level);
    Sheet_row_paint& p = out[static_cast<std::size_t>(r)];
    if (r + 1 < count) p.next_depth = levels[static_cast<std::size_t>(r) + 1];
    // Lines start at level 2. Level k up to 31 sets bit 32 - k of the first word, so level 2 is
    // bit 30 and level 31 is bit 1; level 32 goes to bit 31 of the second word and level 63 to its
    // bit 0. max_level keeps the shift from going negative.
    for (int k = 2; k <= level; ++k) {
      if (!seen[k]) continue;
      if (k <= 31)
        p.continuation[0] |= 1u << (32 - k);
      else
        p.continuation[1] |= 1u << (63 - k);
    }
    // this row is the latest of its level; the deeper levels close above it
    seen[level] = true;
    for (int k = level + 1; k <= max_level; ++k) seen[k] = false;
  }
}

// Builds the table sorted by key and with one style per key. The sort comes last because the
// replacement step finds earlier entries by a plain search.
Row_style_table row_style_table(const std::vector<kernel::Row_style_definition>& styles) {
  Row_style_table table;
  for (const kernel::Row_style_definition& d : styles) {
    Row_style s;
    // The level fills the upper byte and the expression set the lower one: level 2 with set 3
    // gives 0x0203. Sorting by key thus orders by level first and by set within a level.
    s.key = static_cast<std::uint16_t>((d.level & 0xFF) << 8 | (d.expression_set & 0xFF));
    s.background = d.has_background ? d.background : transparent_color;
    if (d.has_pen) {
      s.flags |= row_style_flag::pen;
      s.pen_color = d.pen_color;
      s.pen_width = d.pen_width;
      s.pen_style = d.pen_style;
    }
    if (d.has_font) {
      s.flags |= row_style_flag::font;
      s.face = d.face;
      s.points = d.points;
      s.style = d.style;
      s.text_color = d.text_color;
    }
    // a later style of the same key replaces an earlier one
    const auto at =
        std::find_if(table.styles.begin(), table.styles.end(), [&](const Row_style& o) { return o.key == s.key; });
    if (at != table.styles.end())
      *at = std::move(s);
    else
      table.styles.push_back(std::move(s));
  }
  std::sort(table.styles.begin(), table.styles.end(),
            [](const Row_style& a, const Row_style& b) { return a.key < b.key; });
  return table;
}

// The bounds check matters because the table can have columns without a preset record; callers
// treat null as a column with no settings. The pointer leads into the preset itself, not to a
// copy.
const kernel::Column_definition_record* Table_cell_source::column_record(std::int32_t column) const {
  const Presentation_contract* contract = m_table->contract();
  if (!contract || !contract->preset || column < 0 ||
      column >= static_cast<std::int32_t>(contract->preset->columns.size()))
    return nullptr;
  return &contract->preset->columns[static_cast<std::size_t>(column)];
}

const kernel::Tree_data_item* Table_cell_source::row_item(std::int32_t row) const {
  const auto* presenter = m_table->presenter();
  if (!presenter || row < 0 || row >= presenter->visible_rows()) return nullptr;
  return &presenter->row(row).item;
}

// Group rows are tried against the data set's accumulators first. When the column names no
// accumulator for the row's level, k is negative and the value comes from the sensors matrix, as
// it does for data rows.
variant Table_cell_source::sensor_value(std::int32_t column, std::int32_t row) const {
  const auto* presenter = m_table->presenter();
  if (!presenter || row < 0 || row >= presenter->visible_rows() || column < 0) return variant();
  const kernel::Tree_data_item& item = presenter->row(row).item;
  const kernel::Column_definition_record* c = column_record(column);
  const Presentation_contract* contract = m_table->contract();
  // an accumulated value of a group row is a number, or a date when it
  // sums up dates (the earliest start, the latest finish)
  if (c && contract && contract->data_set && item.is_group_entry())
    if (const int k = kernel::column_accumulator_number(
            contract->preset, static_cast<std::size_t>(column),
            expression(*c, item.definition_level, kernel::column_expr::source),
            contract->data_set->collector().column_accumulator_base());
        k >= 0) {
      double v = 0;
      // A group that has no accumulated value shows nothing; it does not fall back to the sensors
      // matrix.
      if (!contract->data_set->get_accumulated_value(item, static_cast<std::size_t>(k), v)) return variant();
      vq_date d;
      if (contract->data_set->accumulator_is_date(static_cast<std::size_t>(k)) && vq_date_from_serial(v, d))
        return variant(d);
      return variant(v);
    }
  const Sensors_matrix& sensors = presenter->sensors();
  const Matrix_sensor_class* k = sensors.sensor_class();
  // a cell beyond the sensors matrix has no value
  if (!k || column >= k->handler_count() || row >= sensors.count()) return variant();
  return sensors.get_cell_value(column, row);
}

// A column that displays the group name: a group headline row shows the value
// of its column 0, another group row nothing, a data row its own value.
variant Table_cell_source::group_row_value(const kernel::Column_definition_record& c, std::int32_t column,
                                           std::int32_t row) const {
  const kernel::Tree_data_item* item = row_item(row);
  if (!c.is_group_name_displayed() || !item || !item->is_group_entry()) return sensor_value(column, row);
  // The call goes through sensor_value and not straight to the matrix, so column 0's own
  // accumulator, if it names one for this level, still takes precedence.
  if (item->flags & kernel::tree_flags::group_value) return sensor_value(0, row);
  return variant();
}

// Runs an expression for an item, or for none when item is null, and returns whether it gave a
// result. With an interpreter the text runs as Basic with the item as its object; without one
// m_evaluator takes it, and that path needs an item. Empty text always fails.
bool Table_cell_source::evaluate(const kernel::qItem* item, const std::string& text, variant& out) {
  out = variant();
  if (text.empty()) return false;
  if (Viz_interpreter* interpreter = m_table->interpreter()) {
    Store_vm vm(*interpreter);
    Store_vm_commander commander(vm);
    const basic_value self =
        item ? Sheet_script_tools(interpreter).item_value(const_cast<kernel::qItem*>(item)) : basic_value::nothing();
    // A failing expression must not stop the painting of the sheet, so a standard exception turns
    // into an empty result and false.
    try {
      return commander.evaluate_ui(out, text, self.is_object() ? self.object() : basic_object_ref());
    } catch (const std::exception&) {
      out = variant();
      return false;
    }
  }
  kernel::Property_value v;
  if (!item || !m_evaluator.evaluate(*item, text, v)) return false;
  out = variant_of(v, *item);
  return true;
}

// Replaces out.display only when an expression succeeds, so the plain text that cell() put there
// remains the fallback. A group row with a number tries the accumulator format first and goes on
// to the ordinary format if that gives no string.
void Table_cell_source::apply_display_expressions(const kernel::Column_definition_record& c,
                                                  const kernel::Tree_data_item& row, const variant& value,
                                                  Sheet_cell_content& out) {
  const unsigned code = value.GetTypeCode();
  const bool number = code == variant::vt_long || code == variant::vt_number || code == variant::vt_number_22;
  // rows with accumulated values: "Acc format expression" over the value's text
  if (row.is_group_entry() && number)
    if (const std::string* e = expression(c, row.definition_level, paint_column_expr::accumulator_format);
        e && !e->empty()) {
      std::string text = *e;
      const std::string v = cell_value_text(value);
      static constexpr std::string_view marker = "accumulator_value";
      // The value's text is put into the expression before it is evaluated: with 12,
      // accumulator_value * 2 becomes 12 * 2. Stepping on by v.size() moves past the inserted
      // text, so the search goes on behind it and the loop ends.
      for (std::size_t at = 0; (at = text.find(marker, at)) != std::string::npos; at += v.size())
        text.replace(at, marker.size(), v);
      variant result;
      std::string shown;
      if (evaluate(nullptr, text, result) && string_result(result, shown)) {
        out.display = shown;
        return;
      }
    }
  if (!number && code != variant::vt_date) return;
  const std::string* format = expression(c, row.definition_level, paint_column_expr::format);
  if (!format || format->empty()) return;
  variant result;
  std::string pattern;
  // The expression yields a pattern, not the finished text; the pattern is then applied to the
  // value. A group row is evaluated without an item, even when it carries one.
  if (!evaluate(row.is_group_entry() ? nullptr : row.item, *format, result) || !string_result(result, pattern)) return;
  try {
    out.display = value.get_formatted_variant(vq_string(pattern)).str();
  } catch (const variant_error&) {}
}

// The steps build on each other: the value comes first, then the cell type in force, then marks,
// icon and colour that depend on that type, and last the display expressions, which may overwrite
// the plain text. Without a column record only the value and its text are filled in.
void Table_cell_source::cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) {
  out = Sheet_cell_content{};
  const kernel::Column_definition_record* c = column_record(column);
  const kernel::Tree_data_item* item = row_item(row);
  const variant v = c ? group_row_value(*c, column, row) : sensor_value(column, row);
  out.value = cell_value_of(v);
  if (v.HasMemory() && !v.IsEmpty()) out.display = cell_value_text(v);
  if (!c) return;
  const int level = item ? item->definition_level : 0;
  Cell_type type = c->type;
  // a row set's own cell type, for columns whose sets may have one
  if (const Cell_type set_type = c->get_set_cell_type(level);
      set_type != Cell_type::automatic && (c->flags & kernel::column_flag_set_cell_types)) {
    // out.cell_type is written only for an override, while the local type holds the type in force
    // for the tests below.
    out.cell_type = set_type;
    type = set_type;
  }
  // texts that stand for a check box's state
  if (type == Cell_type::check_box && out.value.kind == Cell_value::Kind::string)
    out.value = typed_cell_value(type, out.value.text);
  // This text is read directly as a number and not evaluated: "1" sets the mark, while "0", empty
  // text or a word does not.
  if (const std::string* hash = expression(*c, level, paint_column_expr::hash_when_long);
      hash && std::atoi(hash->c_str()) != 0)
    out.marks |= cell_content_mark::hash_when_long;
  if (c->is_suppress_zero()) out.marks |= cell_content_mark::suppress_zero;
  if (c->is_hidden_on_summary()) out.marks |= cell_content_mark::hide_on_summary;
  if (c->show_icon()) out.marks |= cell_content_mark::show_icon;
  // From here on the row's tree item is needed; a cell without one keeps the value and the column
  // marks set so far.
  if (!item) return;
  if (not_editable(*c, *item)) out.marks |= cell_content_mark::not_editable;
  // option 4 of the data sheet: icons only in columns that show them
  const bool limited = m_table->data_set_sheet().options & sheet_option::limit_icons;
  // A tree cell loses its icon only when both conditions hold, the sheet limits icons and the
  // column does not show them. A text cell needs the column's setting in either case.
  if ((always_has_icon(type) && !(limited && !c->show_icon())) || (may_show_icon(type) && c->show_icon()))
    out.icon = cell_icon(*c, *item);
  if (type == Cell_type::conditional_text || type == Cell_type::conditional_circle) {
    // the interval colour of the value; none keeps the text colour
    std::vector<Colour_interval> intervals;
    const std::string* e = expression(*c, level, paint_column_expr::colour_intervals);
    if (e && parse_colour_intervals(*e, intervals))
      if (const Colour_interval* i = find_colour_interval(intervals, whole_number(out.value)))
        out.text_color = i->colour;
  }
  apply_display_expressions(*c, *item, v, out);
}

// Only rows of store items are tested; "Don't draw not editable mark" wins,
// else the state expression must give a long other than 0.
bool Table_cell_source::not_editable(const kernel::Column_definition_record& c, const kernel::Tree_data_item& row) {
  if (row.is_group_entry() || !row.item) return false;
  const int level = row.definition_level;
  if (const std::string* off = expression(c, level, paint_column_expr::no_not_editable_mark);
      off && std::atoi(off->c_str()) != 0)
    return false;
  const std::string* state = expression(c, level, kernel::column_expr::state);
  variant v;
  // A state expression that is absent or fails leaves the cell without the mark.
  if (!state || !evaluate(row.item, *state, v)) return false;
  const unsigned code = v.GetTypeCode();
  return (code == variant::vt_long || code == variant::vt_long_19 || code == variant::vt_long_21) &&
         v.GetLongPayload() != 0;
}

// A store item: the column's icon expression of the row's level, else the
// icon expression of the item's type; a group headline row (with or without
// the item its level names) the group icon; anything else none.
std::optional<std::int64_t> Table_cell_source::cell_icon(const kernel::Column_definition_record& c,
                                                         const kernel::Tree_data_item& row) {
  if (!row.item || row.is_group_entry()) {
    if (row.is_group_entry() && (row.flags & kernel::tree_flags::group_value)) return group_row_icon;
    return std::nullopt;
  }
  const std::string* e = expression(c, row.definition_level, paint_column_expr::icon);
  // An empty column expression counts as absent, so the type's icon expression applies then as
  // well.
  const std::string& text = e && !e->empty() ? *e : row.item->GetType().GetIconExpression();
  variant v;
  // An empty or null result means no icon; converting it with to_long would turn it into an icon
  // number.
  if (!evaluate(row.item, text, v) || v.IsEmpty() || v.IsFlagOn(variant::null_flag)) return std::nullopt;
  return static_cast<std::int64_t>(v.to_long());
}

// A row outside the presenter's range skips the tree data but is still compared with the current
// row.
Sheet_row_paint Table_cell_source::row_paint(std::int32_t row) {
  Sheet_row_paint p;
  const auto* presenter = m_table->presenter();
  if (presenter && row >= 0 && row < presenter->visible_rows()) {
    read_tree_lines();
    if (static_cast<std::size_t>(row) < m_tree_lines.size()) p = m_tree_lines[static_cast<std::size_t>(row)];
    const kernel::Tree_data_item& item = presenter->row(row).item;
    p.selected = item.flags & kernel::tree_flags::selected;
    // rows without a height of their own carry no number
    p.unnumbered = (item.flags2 & kernel::tree_flags2::no_height) != 0;
  }
  const long current = m_table->current_row();
  // The row is relative to the top row and current_row() is not: with top row 100 and current row
  // 103, row 3 is drawn as selected. A negative current row means that there is none.
  p.selected = p.selected || (current >= 0 && m_table->top_row() + row == current);
  return p;
}

// Reads the lines for all visible rows at once, because each row's lines depend on the rows after
// it. The flag is set before the checks, so a table without a contract or presenter is not tried
// again on every row.
void Table_cell_source::read_tree_lines() {
  if (m_tree_lines_read) return;
  m_tree_lines_read = true;
  const Presentation_contract* contract = m_table->contract();
  const auto* presenter = m_table->presenter();
  if (!contract || !contract->data_set || !presenter) return;
  kernel::Index_set& index = contract->data_set->get_active_set();
  // Held for the whole of index_tree_lines, whose cursors walk the index and read its items.
  Tree_data_read_lock hold(nullptr, &index.lock());
  index_tree_lines(index, m_table->top_row(), presenter->visible_rows(), m_tree_lines);
}

// A caption that starts with '@' is an expression; the rest of it is evaluated without an item.
// When that fails, the text of v is returned and not the raw caption.
std::string Table_cell_source::column_title(std::int32_t column) {
  std::string caption = m_table->column_title(column);
  if (caption.empty() || caption.front() != '@') return caption;
  variant v;
  evaluate(nullptr, caption.substr(1), v);
  return cell_value_text(v);
}

std::uint32_t Table_cell_source::column_sort_flags(std::int32_t column) {
  const kernel::Column_definition_record* c = column_record(column);
  return c ? c->flags & (column_sort_flag::sorted | column_sort_flag::descending) : 0;
}

// Three answers are possible: nullopt when the column names no accumulator, an empty string when
// it names one but no top-level group has a value, and otherwise the total as text.
std::optional<std::string> Table_cell_source::summary_value(std::int32_t column) {
  const kernel::Column_definition_record* c = column_record(column);
  const Presentation_contract* contract = m_table->contract();
  if (!c || !contract || !contract->data_set) return std::nullopt;
  // the source expression of the lowest level that names an accumulator
  kernel::iData_set& set = *contract->data_set;
  int k = -1;
  for (const auto& [key, text] : c->expressions)
    if (key.second == kernel::column_expr::source &&
        (k = kernel::column_accumulator_number(contract->preset, static_cast<std::size_t>(column), &text,
                                               set.collector().column_accumulator_base())) >= 0)
      break;
  if (k < 0) return std::nullopt;
  const auto& accumulators = set.collector().definition().accumulators;
  if (k < 0 || static_cast<std::size_t>(k) >= accumulators.size()) return std::nullopt;
  double total = 0;
  if (!total_of_groups(set.groups(), accumulators[static_cast<std::size_t>(k)].kind, static_cast<std::size_t>(k),
                       total))
    return std::string();
  return number_text(total);
}

// Copies the expression texts without evaluating them and returns whether any was defined. Fields
// with no expression keep what the caller had in them.
bool Table_cell_source::column_font(std::int32_t column, std::int32_t level, bool group, Column_font_settings& out) {
  const kernel::Column_definition_record* c = column_record(column);
  if (!c) return false;
  const int first = group ? paint_column_expr::group_font_face : paint_column_expr::font_face;
  // The order must match the expression ids, which run on from first: index 0 is the face, index 7
  // the background. Moving an entry would put a setting into the wrong field.
  std::string* fields[] = {&out.face,      &out.size,      &out.bold,       &out.italic,
                           &out.underline, &out.alignment, &out.text_color, &out.background};
  bool any = false;
  for (int i = 0; i < 8; ++i)
    if (const std::string* e = expression(*c, level, first + i)) {
      *fields[i] = *e;
      any = true;
    }
  return any;
}

std::int32_t Table_cell_source::store_ticket() {
  // The mask keeps the lower 31 bits, so the ticket is never negative however large the count
  // grows; 0 also stands for having no store.
  return m_store ? static_cast<std::int32_t>(m_store->change_count() & 0x7FFFFFFF) : 0;
}

// Writes text and row only when it returns true, that is, while a search is on and the found row
// lies among the rows on view. With top row 40 and found row 43 the answer is row 3.
bool Table_cell_source::search_state(std::string& text, std::int32_t& row) {
  const long found = m_table->search_found_row();
  if (!m_table->searching() || found < 0) return false;
  const long visible = found - m_table->top_row();
  if (visible < 0 || visible >= m_table->rows().row_count()) return false;
  text = m_table->current_search_text();
  row = static_cast<std::int32_t>(visible);
  return true;
}

// Without a presenter no width is wanted, and offer_text_width below then drops what it is given.
bool Table_cell_source::wants_text_width(std::int32_t row) {
  const auto* presenter = m_table->presenter();
  return presenter && presenter->wants_tree_text_width(row);
}

void Table_cell_source::offer_text_width(std::int32_t row, std::int32_t width) {
  if (auto* presenter = m_table->presenter()) presenter->offer_tree_text_width(row, width);
}

const Cell_bitmap* Table_cell_source::picture(std::int64_t number) {
  return m_store ? m_pictures->find(*m_store, number) : nullptr;
}

// Changes the preset record in place, so whatever reads the same preset, such as column_record,
// sees the new type at once.
void Table_cell_source::set_column_cell_type(std::int32_t column, Cell_type type) {
  const Presentation_contract* contract = m_table->contract();
  if (!contract || !contract->preset || column < 0 ||
      column >= static_cast<std::int32_t>(contract->preset->columns.size()))
    return;
  contract->preset->columns[static_cast<std::size_t>(column)].type = type;
}

// Resolves the font of a row through m_row_fonts. Returns null when the row has no item or there
// are no row styles, in which case the caller has to use its own font.
const Row_font_record* Table_cell_source::row_font(std::int32_t row, std::uint32_t mode, std::int32_t logpixels_y,
                                                   std::int32_t zoom) {
  const Presentation_contract* contract = m_table->contract();
  const kernel::Tree_data_item* item = row_item(row);
  if (!contract || !contract->data_set || !item) return nullptr;
  Cell_font_cache& cache = *m_row_fonts;
  const auto& styles = contract->data_set->collector().definition().row_styles;
  // The address of the style list tells whether the cached table still belongs to this data set.
  // The resolved row fonts are emptied along with it, since they were derived from the previous
  // styles.
  if (cache.styles_source != &styles || !cache.styles) {
    cache.owned_styles = row_style_table(styles);
    cache.styles = &cache.owned_styles;
    cache.styles_source = &styles;
    cache.row_fonts.resize(0);
  }
  if (cache.styles->styles.empty()) return nullptr;
  const Table_view_settings& view = m_table->view_settings();
  cache.grouping_amount = view.grouping_amount;
  cache.summaries_background_mode = view.summaries_background_mode;
  // The cache gets a pointer to its own ticket, so the value must be renewed before each resolve
  // for a change in the store to become visible.
  cache.ticket = store_ticket();
  cache.store_ticket = &cache.ticket;
  Cell_font_row font_row;
  font_row.flags = item->flags & (kernel::tree_flags::has_children | kernel::tree_flags::group_value);
  font_row.level = item->level;
  // Keeps the lower eight bits, the same part of the set number that row_style_table puts into a
  // key.
  font_row.expression_set = static_cast<std::uint8_t>(item->definition_level);
  Row_grouping grouping;
  if (tree_row_grouping(*contract->data_set, *item, grouping)) font_row.group_values.assign(grouping.keys.size(), true);
  Cell_font_context context{&cache, logpixels_y, zoom};
  return context.cell_font_resolve(&font_row, mode);
}

// Gives the column's value for each store item directly below a row. For a row of level 1 followed
// by levels 2, 3, 2, 1 it takes the two rows of level 2, passes over level 3 and stops at the last
// row.
std::vector<std::string> Table_cell_source::sample_values(std::int32_t column, std::int32_t row) {
  std::vector<std::string> values;
  const kernel::Column_definition_record* c = column_record(column);
  const Presentation_contract* contract = m_table->contract();
  if (!c || !contract || !contract->data_set || row < 0) return values;
  kernel::Index_set& index = contract->data_set->get_active_set();
  // The two lists are filled in step: texts[i] is the source expression for children[i] and may be
  // null.
  std::vector<const kernel::qItem*> children;
  std::vector<const std::string*> texts;
  {
    Tree_data_read_lock hold(nullptr, &index.lock());
    kernel::Index_cursor at;
    if (!index.locate(m_table->top_row() + row, at) || !at.item()) return values;
    const int level = at.item()->level;
    // the row's children: the following rows one level deeper, up to the next row of its level
    while (at.step_next(at)) {
      const kernel::Tree_data_item* child = at.item();
      if (!child || child->level <= level) break;
      if (child->level != level + 1 || !child->item) continue;
      children.push_back(child->item);
      texts.push_back(expression(*c, child->definition_level, kernel::column_expr::source));
    }
  }
  // evaluated with the index released: Basic may read the store
  for (std::size_t i = 0; i < children.size(); ++i) {
    variant v;
    if (!texts[i] || !evaluate(children[i], *texts[i], v)) {
      // A child without a result still adds an empty string, so the values stay in the order and
      // number of the children.
      values.emplace_back();
      continue;
    }
    values.push_back(cell_value_text(v));
  }
  return values;
}

// Fills both results from scratch. The columns come first, because the widths summed there decide
// the data area further down.
void frame_layout(Spreadsheet_frame& frame, Sheet_column_set& columns, Sheet_layout_settings& s) {
  Spreadsheet_table& table = frame.table();
  const Sheet_paint_geometry g = frame.paint_geometry();
  columns = Sheet_column_set{};
  const Presentation_contract* contract = table.contract();
  const kernel::Column_preset_definition* preset = contract ? contract->preset : nullptr;
  // the columns locked at the sides and those that scroll between them
  const Column_bands bands = frame.column_bands();
  // The band exists only when its first column lies strictly inside the table; 0 or the column
  // count both mean that there is none.
  const bool right_band = bands.first_right_band > 0 && bands.first_right_band < table.column_count();
  std::int32_t width = 0, left = 0, right = 0;
  for (int c = 0; c < table.column_count(); ++c) {
    Sheet_column column;
    column.width = table.column_width(c);
    // Defaults for a column without a preset record: the first is the tree, the others are text.
    column.cell_type = c == 0 ? Cell_type::tree : Cell_type::text;
    if (preset && c < static_cast<int>(preset->columns.size())) {
      const kernel::Column_definition_record& record = preset->columns[static_cast<std::size_t>(c)];
      column.cell_type = record.type;
      column.flags = record.flags;
      column.visible = record.is_visible();
      column.resizing_locked = record.resizing_locked;
      column.group_name_displayed = record.is_group_name_displayed();
    }
    // Hidden columns are stored too, so that an index here is always the table's column number;
    // they are only left out of the width sums.
    columns.columns.push_back(column);
    if (!column.visible) continue;
    if (c < bands.first_scrolling)
      left += column.width;
    else if (right_band && c >= bands.first_right_band)
      right += column.width;
    else
      width += column.width;
  }
  columns.first_scrolling = bands.first_scrolling;
  columns.first_right_band = right_band ? bands.first_right_band : 0;
  columns.tree = -1;
  for (int c = 0; c < table.column_count(); ++c)
    if (columns.columns[static_cast<std::size_t>(c)].cell_type == Cell_type::tree ||
        columns.columns[static_cast<std::size_t>(c)].cell_type == Cell_type::ltree) {
      columns.tree = c;
      break;
    }
  columns.last_scrolling = right_band ? bands.first_right_band - 1 : table.column_count() - 1;

  // pixels to layout units at the frame's zoom
  const auto units_x = [&](std::int32_t px) {
    // The product is formed in 64 bits so that a large pixel value cannot overflow, and the
    // divisor is at least 1. With a ratio of 100 and a zoom of 200, 300 pixels become 150 units.
    return static_cast<std::int32_t>(std::int64_t{px} * g.zoom.ratio.x / std::max(1, g.zoom.zoom));
  };
  const auto units_y = [&](std::int32_t px) {
    return static_cast<std::int32_t>(std::int64_t{px} * g.zoom.ratio.y / std::max(1, g.zoom.zoom));
  };
  s = Sheet_layout_settings{};
  s.zoom = g.zoom.zoom;
  s.header_extent = g.header_extent;
  s.view_width = units_x(std::max(0, g.view.width()));
  s.view_height = units_y(std::max(0, g.view.height()));
  s.left_band_extent = left;
  s.right_band_extent = right;
  // a right band stands at the view's end: the data area ends where it starts
  s.data_width = right_band ? std::max(0, s.view_width - left - right) : std::max(width, s.view_width - left);
  s.data_height = std::max(0, s.view_height - s.header_extent);
  // columns scrolled out on the left: the data columns move left by them
  s.column_offset = -units_x(g.scroll_x);
  const long current = table.current_row() - table.top_row();
  s.current_row =
      table.current_row() >= 0 && current < table.rows().row_count() ? static_cast<std::int32_t>(current) : -1;
  // A column is marked as current only during a search; -1 stands for none.
  s.current_column = table.searching() && table.search_column() < table.column_count() ? table.search_column() : -1;
}

// Translates the table's view settings into paint flags. A custom value is copied only when its
// mask bit is set, and the flag set beside it tells the painter to use it.
void frame_paint_settings(Spreadsheet_frame& frame, Sheet_paint_settings& out) {
  out = Sheet_paint_settings{};
  const Spreadsheet_table& table = frame.table();
  const Table_view_settings& view = table.view_settings();
  out.flags = 0;
  if (any(view.painter_flags & Painter_display::navigation_lines)) out.flags |= paint_setting::tree_lines;
  if (any(view.painter_flags & Painter_display::not_editable_mark)) out.flags |= paint_setting::not_editable_marks;
  if (any(view.painter_flags & Painter_display::tree_icons)) out.flags |= paint_setting::tree_icons;
  const Default_cell_style& style = view.default_style;
  if (style.mask & 0x1) {
    out.flags |= paint_setting::custom_row_lines;
    out.row_lines = {style.group1_option, style.group1_value1, style.group1_value2, style.group1_value3};
  }
  if (style.mask & 0x2) {
    out.flags |= paint_setting::custom_column_lines;
    out.column_lines = {style.group2_option, style.group2_value1, style.group2_value2, style.group2_value3};
  }
  // Has to follow the two custom line blocks: it switches both kinds of lines off, and in the
  // other order a style with its own lines would turn them on again.
  if (!any(view.painter_flags & Painter_display::grid_lines)) {
    // hidden grid lines: neither row nor column lines
    out.flags |= paint_setting::custom_row_lines | paint_setting::custom_column_lines;
    out.row_lines.on = out.column_lines.on = 0;
  }
  if (style.mask & 0x4) {
    out.flags |= paint_setting::custom_band_colour;
    out.band_colour = style.further_value;
  }
  // The same mask also says which font fields were given. The fields are copied below regardless,
  // so font_given must be consulted before one of them is used.
  out.font_given = style.mask & (font_given::face | font_given::size | font_given::bold | font_given::italic |
                                 font_given::underline | font_given::text_color | font_given::background);
  out.font_face = style.font_name;
  out.font_points = style.font_size;
  out.font_style = style.font_style;
  out.font_text_color = style.font_color;
  out.font_background = style.background_color;
  out.bold_summary_lines = view.summary_lines_bold;
  const Data_set_spreadsheet& sheet = table.data_set_sheet();
  out.limit_icons = sheet.options & sheet_option::limit_icons;
  out.tracked_column = sheet.tracked_column;
  // the rows shown start at the presenter's top row
  out.numbering_base = static_cast<std::int32_t>(std::min<long>(table.top_row(), INT32_MAX));
}
