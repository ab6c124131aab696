/*
 * Implements the cells of an entity grid: each binds expressions to sensors, draws the values they
 * deliver and writes user input back through a destination expression. The base cell holds the
 * shared path, in which text is converted by TextInput, passed to write and sent to the
 * destination, and the list, check, date and palette cells replace the conversion, the drawing or
 * the way a value is picked. A sensor that fires mostly just invalidates the cell, but a change in
 * a tree row's children refreshes the branch. Tree operations can replace the grid's cells, so
 * those methods copy what they need before calling the factory.
 */
#include "grids/entity/entity_cells.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "grids/entity/column_presentation.h"
#include "grids/entity/entity_item_factory.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/super_lines.h"
#include "spreadsheet/paint/paint_rules.h"

namespace {

// Ids 0 and 1 double as sensor indexes in the calls below, whereas the icon ids are turned into
// indexes by SensorIdToIdx. The tree cell uses 3 and 5 again in a sensor class of its own.
iSensor_id g_value{0};
iSensor_id g_state{1};
iSensor_id g_list_icon{3};
iSensor_id g_list_overlay{5};

// An icon value read: a text is an icon pattern, a number the icon (the
// project's pictures count from 0); none for no value or a text that is no
// pattern.
std::optional<vqgrd::Icon_pattern> icon_value(const variant& v, int size_class) {
  if (v.IsEmpty() || v.IsFlagOn(variant::null_flag)) return std::nullopt;
  vqgrd::Icon_pattern p;
  p.size_class = size_class;
  if (v.GetTypeCode() == variant::vt_string) {
    // PrepareIcons fills the pattern from the text; a number skips this and gives a pattern with
    // the one icon.
    if (!vqgrd::PrepareIcons(v.to_string().str(), size_class, p)) return std::nullopt;
  } else {
    p.icon_id = static_cast<std::int64_t>(cell_whole_number(v));
  }
  return p;
}

// While it lives, the client's statements run with the Basic variable Choice
// holding an item, in the client's one transaction.
class Choice_run final : public iSensor_evaluator {
public:
  Choice_run(CFitClient& client, Basic_sensor_evaluator& basic, kernel::qItem* choice)
      : m_client(client), m_basic(basic), m_choice(choice) {
    iSensor_evaluator* own = client.SensorGetEvaluator();
    // Null is kept when the client merely answers with its controller's evaluator. The destructor
    // then puts null back instead of pinning the controller's evaluator to the client.
    m_previous = own == client.sensor_controller().evaluator() ? nullptr : own;
    client.SensorSetEvaluator(this);
  }
  Choice_run(const Choice_run&) = delete;
  Choice_run& operator=(const Choice_run&) = delete;
  ~Choice_run() override { m_client.SensorSetEvaluator(m_previous); }
  // Reads pass straight through; only statements get Choice.
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) override {
    return m_basic.evaluate(what, result, error);
  }
  bool run(const Sensor_evaluation& what, std::string& error) override {
    return m_basic.run_on_choice(what, m_choice, error);
  }

private:
  // References and a bare pointer: the client, the evaluator and the chosen item have to outlive
  // this object.
  CFitClient& m_client;
  Basic_sensor_evaluator& m_basic;
  kernel::qItem* m_choice;
  iSensor_evaluator* m_previous = nullptr;
};

}  // namespace

bool is_number_column_type(std::int32_t type) {
  return type == column_type::integer || type == column_type::number || type == 5;
}

// The whole text has to be a number once blanks are trimmed: " 12 " gives 12, "12 kg" and a blank
// text give none. With whole set, "12.0" gives the integer 12 and "12.5" gives none. The decimal
// mark is that of the C locale, as strtod reads it.
std::optional<variant> parse_cell_number(std::string_view text, bool whole) {
  std::string t(text);
  const std::size_t b = t.find_first_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  t = t.substr(b, t.find_last_not_of(" \t") - b + 1);
  // strtod reports overflow only through errno, which it does not reset on success, so an old
  // error would otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (errno != 0 || end != t.c_str() + t.size()) return std::nullopt;
  if (whole) {
    if (v != static_cast<double>(static_cast<long>(v)) || v < -2147483648.0 || v > 2147483647.0)
      return std::nullopt;
    return variant(static_cast<int>(v));
  }
  return variant(v);
}

iSensor_class& CEntityGridCell::sensor_class() {
  static iSensor_class c("CEntityListGridItem", nullptr, 1, 2);
  // Initialising a function static runs the lambda once, at the first call, so the sensors are
  // registered before any cell can be given the class.
  static const bool registered = [] {
    auto h = &sensor_member_handler<CEntityGridCell, &CEntityGridCell::OnSensor>;
    c.register_sensor(g_value, 0x448, h);
    c.register_sensor(g_state, 0x48, h);
    return true;
  }();
  (void)registered;
  return c;
}

CEntityGridCell::CEntityGridCell(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                                 Viz_sensor_controller& controller)
    : CEntityGridCell(column, column.Expression, row_item, read_only, controller) {}

// Takes the value expression apart from the column because list and tree cells pass only the value
// part of a longer expression text. The destination falls back to that same part, not to the
// column's full text.
CEntityGridCell::CEntityGridCell(const CEntityFactoryColumn& column, const std::string& value_expression,
                                 kernel::qItem* row_item, bool read_only, Viz_sensor_controller& controller)
    : m_value_expression(value_expression),
      m_given_destination(column.ExpressionDest),
      m_type(column.Type),
      m_destination(column.ExpressionDest.empty() ? value_expression : column.ExpressionDest),
      m_read_only(read_only) {
  // The class comes before the expressions, since those are set by index on the sensors it
  // registers. The list and tree constructors keep the same order when they put their own class in
  // place.
  sensor_set_sensor_class(&sensor_class());
  SetSensorController(&controller);
  SetDataItem(row_item);
  if (is_number_column_type(column.Type)) SetAlignment(2);
  if (column.AlignRight) SetAlignment(2);
  SensorSetExpression_Idx(0, value_expression.empty() ? "self" : value_expression, true);
  // Without an expression the state sensor is not set up, and IsEditable takes its absence to mean
  // that nothing blocks editing.
  if (!column.StateExpression.empty()) SensorSetExpression_Idx(1, column.StateExpression, true);
  // A plain property such as "Name" serves as its own destination and is editable; the item itself
  // cannot be assigned, so "self" and "this" are not.
  SetEditable(!read_only && !m_destination.empty() && m_destination != "self" && m_destination != "this");
}

std::string CEntityGridCell::GetText() { return cell_text(value()); }

// Combines the flag kept by SetEditable with the current state value, so the answer can change
// between calls without anyone touching the flag. The const_cast is needed because reading a
// sensor is not a const operation.
bool CEntityGridCell::IsEditable() const {
  if (!CVQGridItem::IsEditable()) return false;
  // a state of 1 (disabled) or 2 (hidden) makes the cell read-only
  if (get_sensors_container() && get_sensors_container()->get(1))
    return cell_whole_number(const_cast<CEntityGridCell*>(this)->sensor_get_value(1)) == 0;
  return true;
}

// The common way out for typed, picked and toggled values. It checks editability itself, so
// callers that go through it need not; those that run a statement instead make the check on their
// own.
bool CEntityGridCell::write(const variant& input, std::string& error) {
  if (!IsEditable()) {
    error = "the cell cannot be edited";
    return false;
  }
  if (!WriteUserInput(m_destination, input)) {
    // The fallback text makes sure a refusal comes with a message even when the client recorded
    // none.
    error = last_error().empty() ? "the value was not written" : last_error();
    return false;
  }
  InvalidateItem();
  return true;
}

// TextInput is the step that derived cells replace; when it refuses the text, write is not reached
// and the stored value stays.
bool CEntityGridCell::CommitText(std::string_view text, std::string& error) {
  variant input;
  return TextInput(text, input, error) && write(input, error);
}

bool CEntityGridCell::TextInput(std::string_view text, variant& out, std::string& error) {
  if (is_number_column_type(m_type)) {
    // Only an integer column insists on a whole number; the other number types take "2.5" as well.
    const std::optional<variant> number = parse_cell_number(text, m_type == column_type::integer);
    if (!number) {
      error = "\"" + std::string(text) + "\" is not a number";
      return false;
    }
    out = *number;
    return true;
  }
  // Text is kept as typed, blanks included, and an empty text is a valid value here, though a
  // number column refuses it.
  out = variant(std::string(text).c_str());
  return true;
}

void CEntityGridCell::OnSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { InvalidateItem(); }

void CEntityGridCell::SetExpressions(std::string value_expression, std::string destination) {
  m_value_expression = std::move(value_expression);
  m_given_destination = std::move(destination);
  // An empty expression binds the item itself, as in the constructor, but m_value_expression stays
  // empty. choose_destination therefore finds nothing to write to and leaves the cell read-only.
  SensorSetExpression_Idx(0, m_value_expression.empty() ? "self" : m_value_expression, false);
  choose_destination();
}

void CEntityGridCell::SetAlternateDestination(std::string expression) {
  m_alternate_destination = std::move(expression);
  choose_destination();
}

// The first non-empty of given, alternate and value expression wins. With no given destination,
// alternate "Plan.Start" and value "Start", input goes to "Plan.Start". Both setters end here, so
// they may be called in either order.
void CEntityGridCell::choose_destination() {
  m_destination = !m_given_destination.empty()       ? m_given_destination
                  : !m_alternate_destination.empty() ? m_alternate_destination
                                                     : m_value_expression;
  // m_read_only remembers the constructor's argument, so a cell made read-only does not become
  // editable through new expressions.
  SetEditable(!m_read_only && !m_destination.empty() && m_destination != "self" && m_destination != "this");
  InvalidateItem();
}

void CEntityGridCell::Update() {
  // Reading a value binds its sensor again, which would undo Detach while the page is hidden.
  if (m_detached) return;
  sensor_controller().invalidate_all(*this);
  (void)value();
  InvalidateItem();
}

// Drops the sensor bindings but keeps the expressions, which is what lets Reattach bind them again
// by reading.
void CEntityGridCell::Detach() {
  sensor_controller().run_forget_me_for_every_sensor(*this);
  m_detached = true;
}

void CEntityGridCell::Reattach() {
  if (!m_detached) return;
  m_detached = false;
  // a read binds each sensor anew
  (void)value();
  // The state sensor is read only if it was set up. Icon sensors are left to the next drawing,
  // which reads them.
  if (get_sensors_container() && get_sensors_container()->get(1)) (void)sensor_get_value(1);
  InvalidateItem();
}

// Parses the expression text once and passes the parts on, since both the base class and several
// members are initialised from them.
CEntityListGridItem::CEntityListGridItem(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                                         Viz_sensor_controller& controller, bool choices)
    : CEntityListGridItem(column, parse_list_expression_text(column.Expression), row_item, read_only, controller,
                          choices) {}

// A part given in the expression text wins over the column's field of the same meaning. Texts
// count as given when not empty; the context and the presentation type are optionals, so a 0
// written in the expression still wins. A collection in the expression turns the choices on by
// itself, whereas one in the column does so only through the caller's argument.
CEntityListGridItem::CEntityListGridItem(const CEntityFactoryColumn& column, const List_expression_text& parts,
                                         kernel::qItem* row_item, bool read_only, Viz_sensor_controller& controller,
                                         bool choices)
    : CEntityGridCell(column, parts.value, row_item, read_only, controller),
      m_choices_on(choices || !parts.collection.empty()),
      m_allow_none((column.Flags & entity_column_flag::allow_none) != 0),
      m_collection(parts.collection.empty() ? column.Collection : parts.collection),
      m_select_action(parts.select_action.empty() ? column.SelectAction : parts.select_action),
      m_main_column(parts.main_column.empty() ? column.MainColumn : parts.main_column),
      m_new_data_action(parts.new_data_action.empty() ? column.NewDataAction : parts.new_data_action),
      m_combo_columns(column.ComboColumns),
      m_combo_width(column.ComboWidth),
      m_combo_height(column.ComboHeight),
      m_combo_context(parts.combo_context.value_or(column.ComboContext)),
      m_presentation_type(parts.presentation_type.value_or(column.PresentationType)),
      m_icons_shown((column.Flags & entity_column_flag::icons_shown) != 0),
      m_overlay_shown(m_icons_shown) {
  // This class has the base cell's class as its parent, so the value and state expressions set by
  // the base constructor remain valid.
  sensor_set_sensor_class(&list_sensor_class());
  if (!m_icons_shown) return;
  // With no icon expression the value itself is asked for its icon.
  const std::string& icon = column.IconExpression.empty() ? parts.value : column.IconExpression;
  if (!icon.empty()) SensorSetExpression_Idx(SensorIdToIdx(g_list_icon.id), icon, true);
  // The overlay belongs to the row item's type, so a cell without a row item, such as a combo
  // control's, has none.
  if (row_item && !row_item->GetType().GetOverlayIconExpression().empty())
    SensorSetExpression_Idx(SensorIdToIdx(g_list_overlay.id), row_item->GetType().GetOverlayIconExpression(), true);
}

iSensor_class& CEntityListGridItem::list_sensor_class() {
  static iSensor_class c("CEntityListGridItemIcons", &CEntityGridCell::sensor_class(), 1, 2);
  static const bool registered = [] {
    const auto h = &sensor_member_handler<CEntityListGridItem, &CEntityListGridItem::OnIconSensor>;
    c.register_sensor(g_list_icon, 0x248, h);
    c.register_sensor(g_list_overlay, 0x248, h);
    return true;
  }();
  (void)registered;
  return c;
}

void CEntityListGridItem::OnIconSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { InvalidateItem(); }

bool CEntityListGridItem::HasIcon() const noexcept {
  // only a value shown as text leaves room for icons
  switch (m_presentation_type) {
    case presentation_type::colour:
    case presentation_type::super_line:
    case presentation_type::picture:
    case presentation_type::pattern:
    case presentation_type::super_line_start:
    case presentation_type::line:
    case presentation_type::super_line_parts:
      return false;
    default:
      return m_icons_shown;
  }
}

std::optional<vqgrd::Icon_pattern> CEntityListGridItem::icon_pattern() {
  // The expression is checked first because the constructor leaves the sensor without one when the
  // column shows no icons.
  if (!HasIcon() || SensorGetExpression(g_list_icon.id).empty()) return std::nullopt;
  return icon_value(sensor_get_value(SensorIdToIdx(g_list_icon.id)), m_size_class);
}

// 0 stands for no overlay, and Draw skips it.
std::int64_t CEntityListGridItem::GetOverlayIconId() {
  if (!m_overlay_shown || SensorGetExpression(g_list_overlay.id).empty()) return 0;
  const variant v = sensor_get_value(SensorIdToIdx(g_list_overlay.id));
  if (v.IsEmpty() || v.IsFlagOn(variant::null_flag)) return 0;
  return static_cast<std::int64_t>(cell_whole_number(v));
}

Vu_rect CEntityListGridItem::icon_rect(const Vu_rect& cell) {
  const std::optional<vqgrd::Icon_pattern> p = icon_pattern();
  // no comment
  if (!p) return {};
  // at the cell's left, at its top or centred in its height
  const int side = vqgrd::GetIconDimension(p->size_class);
  // A side of 16 in a cell from 10 to 30 gives 10 + 10 - 8 + 1 = 13, so the icon covers 13 to 29.
  const int y = m_vertical_center ? cell.top + cell.height() / 2 - side / 2 + 1 : cell.top;
  return {cell.left, y, cell.left + side, y + side};
}

// The background is painted before the canvas is asked for its drawing surface, so a canvas
// without one still shows an empty cell and not old pixels.
void CEntityListGridItem::draw_super_line(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  canvas.fill(r, focused ? vqgrd::grid_colour::focus : uniform_colour().value_or(vqgrd::grid_colour::window));
  Vu_canvas* drawing = canvas.drawing_canvas();
  if (!drawing) return;
  CSuperLineInfo info;
  const variant v = value();
  if (m_presentation_type == presentation_type::super_line_parts) {
    // the start, line and end parts' ids; an empty list is a plain line
    const Super_line_parts parts = parse_super_line(v.IsEmpty() ? std::string() : cell_text(v));
    info.SetParts(superlines, parts.start, parts.line, parts.end);
  } else {
    // one part's id: the line's, or (the start's mode) the start's
    const std::optional<long> n = drawn_value_number(v);
    // long may be wider than 32 bits. A number that does not fit becomes 0, the id also passed for
    // absent parts, instead of being cut to some other part's id.
    const std::int64_t wide = n ? static_cast<std::int64_t>(*n) : 0;
    const std::int32_t one = wide >= INT32_MIN && wide <= INT32_MAX ? static_cast<std::int32_t>(wide) : 0;
    if (m_presentation_type == presentation_type::super_line)
      info.SetParts(superlines, 0, one, 0);
    else
      info.SetParts(superlines, one, 0, 0);
  }
  const int y = r.top + r.height() / 2;
  // The clip holds the start and end shapes inside the cell. It has to be popped on the way out,
  // or later cells would be drawn through it.
  drawing->push_clip(r);
  info.DrawSuperLine(*drawing, {r.left, y}, {r.right - 1, y});
  drawing->pop_clip();
}

void CEntityListGridItem::draw_picture(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  canvas.fill(r, focused ? vqgrd::grid_colour::focus : uniform_colour().value_or(vqgrd::grid_colour::window));
  const Vu_rect inner{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2};
  // A cell too small for the margins shows its background only.
  if (inner.right <= inner.left || inner.bottom <= inner.top) return;
  // a number that names no picture fills the place in the text colour
  const std::optional<long> n = drawn_value_number(value());
  if (!n || !canvas.picture(inner, *n)) canvas.fill(inner, font_colour().value_or(vqgrd::grid_colour::text));
}

// Goes three ways by presentation type. Super lines and pictures have their own methods and return
// at once; types shown as text take the icon branch; colour, pattern and line are drawn from the
// value as a number at the end.
void CEntityListGridItem::Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  using presentation_type::colour, presentation_type::pattern, presentation_type::line;
  switch (m_presentation_type) {
    case presentation_type::super_line:
    case presentation_type::super_line_start:
    case presentation_type::super_line_parts:
      draw_super_line(canvas, r, focused);
      return;
    case presentation_type::picture:
      draw_picture(canvas, r, focused);
      return;
    default:
      break;
  }
  if (m_presentation_type != colour && m_presentation_type != pattern && m_presentation_type != line) {
    const std::optional<vqgrd::Icon_pattern> icons = icon_pattern();
    const Vu_rect i = icon_rect(r);
    // the icon only whole, inside the cell
    if (!icons || i.right > r.right) {
      // Without an icon, or with too little width for it, the cell is drawn exactly as a plain
      // text cell.
      CEntityGridCell::Draw(canvas, r, focused);
      return;
    }
    canvas.fill(r, focused ? vqgrd::grid_colour::focus : uniform_colour().value_or(vqgrd::grid_colour::window));
    // the text after the icon (its own margin of 3 included)
    draw_text_cell(canvas, {i.right, r.top, r.right, r.bottom}, focused, GetText());
    // The icon comes after the text, and the further icons and the overlay after it, as later
    // drawing covers earlier.
    canvas.icon(i, icons->icon_id);
    for (const vqgrd::SIconDescr& d : icons->list) {
      const int side = vqgrd::GetIconDimension(d.size_class);
      // Offsets count from the first icon's corner, and each icon has its own size. One that would
      // stick out at the cell's left or right is left out whole.
      const Vu_rect over{i.left + d.x, i.top + d.y, i.left + d.x + side, i.top + d.y + side};
      if (over.left >= r.left && over.right <= r.right) canvas.icon(over, d.icon_id);
    }
    // Drawn even when the pattern lists further icons; the tree cell leaves it out then. For an
    // icon from 0 to 16 it covers 6 to 16 both ways.
    if (const std::int64_t overlay = GetOverlayIconId(); overlay != 0)
      canvas.icon({i.right - 10, i.bottom - 10, i.right, i.bottom}, overlay);
    return;
  }
  const std::uint32_t back = focused ? vqgrd::grid_colour::focus : vqgrd::grid_colour::window;
  std::optional<long> number = drawn_value_number(value());
  // pattern 0 is no pattern
  if (m_presentation_type == pattern && number == 0) number.reset();
  if (!number) {
    if (m_presentation_type == pattern)
      canvas.fill(r, back);
    else
      draw_text_cell(canvas, r, focused, "<none>");
    return;
  }
  canvas.fill(r, back);
  // Leaves 3 pixels on each side, so a row 16 high has a figure 10 high; at 6 or less nothing
  // remains and only the background shows.
  const Vu_rect inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
  if (inner.right <= inner.left || inner.bottom <= inner.top) return;
  switch (m_presentation_type) {
    case colour:
      canvas.fill(inner, canvas_colour(*number));
      canvas.frame(inner, vqgrd::grid_colour::text);
      break;
    case pattern:
      // patterns 1 to 6 are the system's hatch styles 0 to 5
      if (*number >= 1 && *number <= 6)
        canvas.hatch(inner, static_cast<int>(*number - 1), vqgrd::grid_colour::text, back);
      // A number above 6 or below 0 draws no hatch, so the cell looks empty though it has a value.
      break;
    default: {
      // a line: the value is its pen style
      const int y = (inner.top + inner.bottom) / 2;
      if (*number >= 0 && *number <= 6)
        canvas.styled_line({inner.left, y}, {inner.right, y}, static_cast<int>(*number), vqgrd::grid_colour::text);
      break;
    }
  }
}

// Fills m_items and m_texts side by side: entry i of one belongs to entry i of the other, and
// Choose and TextInput rely on it. Both are cleared first, so without a Basic evaluator there are
// no choices.
void CEntityListGridItem::load_choices() {
  m_items.clear();
  m_texts.clear();
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return;
  std::vector<variant> elements;
  std::string error;
  const std::string& own = m_destination;
  // With a collection the expression's elements are the choices. Without one, the destination is
  // examined as an association, and what it can refer to becomes the choices.
  Sensor_evaluation what{this, m_collection.empty() ? std::string_view(own) : std::string_view(m_collection),
                         GetDocItem()};
  bool ok = false;
  if (m_collection.empty()) {
    kernel::SPropertyInfo info;
    ok = basic->evaluate_association(what, elements, info, error);
    // Once an association has allowed none, the flag stays set for later loads.
    if (ok && (info.flags & kernel::property_flag::none_allowed)) m_allow_none = true;
  } else {
    ok = basic->evaluate_elements(what, elements, error);
  }
  if (m_allow_none) {
    m_items.emplace_back(nullptr);
    m_texts.emplace_back("<none>");
  }
  if (!ok) return;
  std::vector<std::pair<std::string, kernel::qItem_ptr>> found;
  for (const variant& e : elements) {
    auto* item = dynamic_cast<kernel::qItem*>(e.GetItem());
    // Elements that are no items are dropped, as there would be nothing to assign.
    if (item) found.emplace_back(item->GetDisplayText(), item);
  }
  // in the order of their texts, so that typing narrows them to a run
  std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return choice_text_less(a.first, b.first); });
  for (auto& [text, item] : found) {
    m_texts.push_back(std::move(text));
    m_items.push_back(std::move(item));
  }
}

std::unique_ptr<vqgrd::iChoice_search> CEntityListGridItem::BeginChoiceSearch(const std::vector<std::string>& choices) {
  // The flag tells the search whether a text that matches no choice has somewhere to go, namely
  // the new-data action in CommitText.
  return std::make_unique<Typed_search>(choices, !m_new_data_action.empty());
}

std::vector<std::string> CEntityListGridItem::GetChoices() {
  // Loads afresh on each call. Indexes used with GetChosenIndex and Choose refer to the latest
  // load, so an index from before another load may name a different item.
  load_choices();
  return m_texts;
}

int CEntityListGridItem::GetChosenIndex() {
  const variant v = value();
  const auto* current = dynamic_cast<const kernel::qItem*>(v.GetItem());
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == current) return static_cast<int>(i);
  return -1;
}

bool CEntityListGridItem::Choose(int index, std::string& error) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) {
    error = "no such choice";
    return false;
  }
  kernel::qItem* chosen = m_items[static_cast<std::size_t>(index)].get();
  if (m_select_action.empty()) return write(variant::item(chosen), error);
  // The action does not pass through write, so its editability check is repeated here.
  if (!IsEditable()) {
    error = "the cell cannot be edited";
    return false;
  }
  // the statements decide what the choice changes, with Choice holding it
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  // The evaluator is looked up before Choice_run replaces it; afterwards the cast would meet the
  // Choice_run object, which is no Basic_sensor_evaluator.
  if (!basic) {
    error = "the choice has no Basic to run its action";
    return false;
  }
  // Lives to the end of the method, so its destructor puts the earlier evaluator back on the
  // failing return as well.
  const Choice_run scope(*this, *basic, chosen);
  if (!RunStatement(m_select_action, variant::item(chosen))) {
    error = last_error().empty() ? "the choice was not taken" : last_error();
    return false;
  }
  InvalidateItem();
  return true;
}

namespace {
CEntityItemFactory* entity_factory_of(const vqgrd::CVQGridItem& cell) {
  // Null when the cell is in no grid, or in one whose factory is of another kind; the callers take
  // that as "no presentation to edit".
  return cell.GetGrid() ? dynamic_cast<CEntityItemFactory*>(cell.GetGrid()->GetFactory()) : nullptr;
}
}  // namespace

std::optional<std::string> CEntityListGridItem::GetPresentationText() {
  // only a data row's cell of a grid's column, as it may be edited
  if (!IsEditable() || !entity_factory_of(*this) || row() < 0) return std::nullopt;
  return m_value_expression;
}

bool CEntityListGridItem::CommitPresentation(std::string_view text, std::string& error) {
  CEntityItemFactory* factory = entity_factory_of(*this);
  if (!factory) {
    error = "the cell has no presentation to edit";
    return false;
  }
  // the grid makes its cells anew: nothing of this cell is used after the call
  if (factory->SetColumnExpression(column(), text)) return true;
  // The message comes from the factory and not from this cell, which keeps to the rule above on
  // the failing path too.
  error = factory->last_error();
  return false;
}

// A typed text takes one of three ways: one that equals a choice is written as that choice, a
// blank one succeeds without changing anything, and any other is given to the new-data action.
// Without such an action the base method runs, and TextInput refuses unknown texts.
bool CEntityListGridItem::CommitText(std::string_view text, std::string& error) {
  if (!m_choices_on || m_new_data_action.empty()) return CEntityGridCell::CommitText(text, error);
  load_choices();
  for (const std::string& t : m_texts)
    if (t == text) return CEntityGridCell::CommitText(text, error);
  // a text that names no choice goes to the new-data action; none leaves the value
  if (text.find_first_not_of(" \t") == std::string_view::npos) return true;
  // RunStatement bypasses write, so editability is checked here.
  if (!IsEditable()) {
    error = "the cell cannot be edited";
    return false;
  }
  if (!RunStatement(m_new_data_action, variant(std::string(text).c_str()))) {
    error = last_error().empty() ? "the text was not taken" : last_error();
    return false;
  }
  InvalidateItem();
  return true;
}

bool CEntityListGridItem::TextInput(std::string_view text, variant& out, std::string& error) {
  if (!m_choices_on) return CEntityGridCell::TextInput(text, out, error);
  // a reference takes the choice the text names
  load_choices();
  for (std::size_t i = 0; i < m_texts.size() && i < m_items.size(); ++i)
    if (m_texts[i] == text) {
      out = variant::item(m_items[i].get());
      return true;
    }
  error = "\"" + std::string(text) + "\" is none of the choices";
  return false;
}

// At most 13 pixels square and 4 less than the cell's height, centred both ways. A cell 100 by 17
// at the origin gives size 13 at x 43, y 2; a height of 10 gives size 6, and 4 or less an empty
// mark.
Vu_rect CEntityCheckGridItem::mark_rect(const Vu_rect& cell) noexcept {
  const int size = std::min(13, std::max(0, cell.height() - 4));
  const int x = (cell.left + cell.right - size) / 2, y = (cell.top + cell.bottom - size) / 2;
  return {x, y, x + size, y + size};
}

void CEntityCheckGridItem::Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  canvas.fill(r, focused ? vqgrd::grid_colour::focus : vqgrd::grid_colour::window);
  const Vu_rect m = mark_rect(r);
  canvas.fill(m, vqgrd::grid_colour::window);
  // A grey frame is the only sign that the box cannot be toggled.
  canvas.frame(m, IsEditable() ? vqgrd::grid_colour::text : vqgrd::grid_colour::disabled_text);
  if (cell_whole_number(value())) {
    // the tick: two strokes, three pixels thick
    for (int i = 0; i < 3; ++i) {
      // The fixed offsets suit the full 13-pixel mark: the strokes run from (3, 5) to (5, 7) and
      // on to (10, 3), each repeated one pixel lower twice.
      canvas.line({m.left + 3, m.top + 5 + i}, {m.left + 5, m.top + 7 + i}, vqgrd::grid_colour::text);
      canvas.line({m.left + 5, m.top + 7 + i}, {m.right - 3, m.top + 3 + i}, vqgrd::grid_colour::text);
    }
  }
}

// Clicks and keys have no error argument, so a refusal is kept in m_error. It is cleared first so
// that a message from an earlier attempt does not remain after a success.
bool CEntityCheckGridItem::toggle() {
  m_error.clear();
  return write(variant(toggled_check(value())), m_error);
}

bool CEntityCheckGridItem::OnClick(Vu_point p, const Vu_rect& cell) {
  // The click point counts from the cell's corner, so the mark is worked out for a cell moved to
  // (0, 0).
  const Vu_rect m = mark_rect({0, 0, cell.width(), cell.height()});
  if (!contains(m, p)) return false;
  // The click counts as handled even if the write is refused; the reason is then in m_error.
  toggle();
  return true;
}

bool CEntityCheckGridItem::OnKey(int key) {
  if (key != ' ') return false;
  toggle();
  return true;
}

// Accepts any text: empty, "0", "False" and "false" are off, everything else is on. The comparison
// is exact, so "FALSE" is on.
bool CEntityCheckGridItem::TextInput(std::string_view text, variant& out, std::string& /*error*/) {
  const bool on = !text.empty() && text != "0" && text != "False" && text != "false";
  out = variant(on);
  return true;
}

bool CEntityDateGridItem::TextInput(std::string_view text, variant& out, std::string& error) {
  const std::optional<variant> date = parse_cell_date(text);
  if (!date) {
    // refused: the stored date stays as it was
    error = "\"" + std::string(text) + "\" is not a date";
    return false;
  }
  out = *date;
  return true;
}

vq_date CEntityDateGridItem::GetPickerDate() {
  const variant v = value();
  // Covers both a value that is no date and a date that is null; the picker then starts at the
  // present moment.
  if (const vq_date* d = v.GetDate(); d && !d->IsNull()) return *d;
  return vq_date::Now();
}

bool CEntityDateGridItem::ChooseDate(const vq_date& date, std::string& error) {
  // A null date is refused, so picking cannot clear the stored value.
  if (date.IsNull()) {
    error = "no date was picked";
    return false;
  }
  return write(variant(date), error);
}

void CEntityPaletteGridItem::Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  canvas.fill(r, focused ? vqgrd::grid_colour::focus : vqgrd::grid_colour::window);
  const std::uint32_t rgb = canvas_colour(cell_whole_number(value()));
  // The swatch is 24 wide where there is room: a cell 60 wide has it from 3 to 27 and the text
  // from 29. At a width of 20 it shrinks to 14, from 3 to 17.
  const Vu_rect swatch{r.left + 3, r.top + 3, r.left + 3 + std::min(24, r.width() - 6), r.bottom - 3};
  canvas.fill(swatch, rgb);
  canvas.frame(swatch, vqgrd::grid_colour::text);
  draw_text_cell(canvas, {swatch.right + 2, r.top, r.right, r.bottom}, focused, GetText());
}

namespace {
// An empty expression counts as the item itself because the base cell binds "self" for it.
bool shows_self(const std::string& e) { return e.empty() || e == "self" || e == "this"; }
}  // namespace

namespace {
// Ids 3 and 5 also occur in the list cell's class. The two classes are siblings under the base
// cell's class, so the numbers do not meet; 0 and 1 are left to the parent.
iSensor_id g_children{2};
iSensor_id g_icon{3};
iSensor_id g_type_icon{4};
iSensor_id g_overlay{5};
}  // namespace

// Works out horizontal offsets from the cell's left edge; box_rect, icon_rect, Draw and OnClick
// all use them, so what is drawn and what is clicked agree. At depth 3 with boxes and no flat
// flag, the box column starts at indent + 2 steps and the icon at indent + 3 steps. Text follows
// the icon's room plus 3.
Tree_cell_layout tree_cell_layout(const Tree_view_info& view, std::uint32_t flags, int indent, bool has_icon,
                                  int icon_width) {
  Tree_cell_layout l;
  const int steps = (flags & tree_flag::flat ? 0 : std::max(0, view.depth - 1)) + (flags & tree_flag::box ? 1 : 0);
  const int x0 = CEntityTreeGridItem::step * steps;
  l.box_left = indent + CEntityTreeGridItem::step * std::max(0, view.depth - 1);
  l.icon_left = x0 + indent;
  int room = 0;
  // Room is kept even for a row without an icon, so that texts of one depth line up, unless
  // no_icon_room is set.
  if (flags & tree_flag::icon) room = has_icon || !(flags & tree_flag::no_icon_room) ? icon_width : 0;
  l.text_left = std::max(0, x0 + indent + room + 3);
  return l;
}

iSensor_class& CEntityTreeGridItem::tree_sensor_class() {
  static iSensor_class c("CEntityTreeGridItem", &CEntityGridCell::sensor_class(), 1, 4);
  static const bool registered = [] {
    // The children sensor has its own handler because a change there alters the grid's rows,
    // whereas an icon change only needs this cell redrawn.
    c.register_sensor(g_children, 0x488,
                      &sensor_member_handler<CEntityTreeGridItem, &CEntityTreeGridItem::OnChildrenSensor>);
    c.register_sensor(g_icon, 0x248, &sensor_member_handler<CEntityTreeGridItem, &CEntityTreeGridItem::OnIconSensor>);
    c.register_sensor(g_type_icon, 0x248,
                      &sensor_member_handler<CEntityTreeGridItem, &CEntityTreeGridItem::OnIconSensor>);
    c.register_sensor(g_overlay, 0x248,
                      &sensor_member_handler<CEntityTreeGridItem, &CEntityTreeGridItem::OnIconSensor>);
    return true;
  }();
  (void)registered;
  return c;
}

CEntityTreeGridItem::CEntityTreeGridItem(const CEntityFactoryColumn& column, kernel::qItem* row_item, bool read_only,
                                         Viz_sensor_controller& controller, CEntityItemFactory& factory,
                                         const Tree_view_info& view, int arrow_options)
    : CEntityTreeGridItem(column, parse_tree_expression_text(column.Expression), row_item, read_only, controller,
                          factory, view, arrow_options) {}

// Settles three cases of where input goes. A cell showing the item itself writes only to an
// explicit destination; one with a value but no destination writes to the full expression text;
// with both, the base constructor's choice stands.
CEntityTreeGridItem::CEntityTreeGridItem(const CEntityFactoryColumn& column, const Tree_expression_text& parts,
                                         kernel::qItem* row_item, bool read_only, Viz_sensor_controller& controller,
                                         CEntityItemFactory& factory, const Tree_view_info& view, int arrow_options)
    : CEntityGridCell(column, shows_self(column.Expression) ? column.Expression : parts.value, row_item, read_only,
                      controller),
      m_factory(factory),
      m_view(view),
      m_options(arrow_options),
      m_self(shows_self(column.Expression)) {
  if (m_self) {
    // the item itself: editable only through a destination of its own
    m_destination = column.ExpressionDest;
    SetEditable(!read_only && !m_destination.empty());
  } else if (column.ExpressionDest.empty()) {
    // the value written, then the statements after it
    m_destination = parts.full();
    SetEditable(!read_only && !m_destination.empty());
  }
  sensor_set_sensor_class(&tree_sensor_class());
  if (!factory.tree_children().empty() && row_item) {
    // the number of children, and any change among them, is followed
    const std::int32_t index = SensorIdToIdx(g_children.id);
    // Counting through ".Count" lets the sensor follow the collection without this cell holding
    // the children.
    SensorSetExpression_Idx(index, factory.tree_children() + ".Count", true, true);
  }
  // the column's icon, else the one the item's type gives itself
  std::string icon = column.IconExpression;
  std::string own = row_item ? row_item->GetType().GetIconExpression() : std::string();
  // When the cell shows the item and the column names no icon, the type's icon expression takes
  // the column's place. exchange leaves own empty, so the same expression is not bound to a second
  // sensor.
  if (icon.empty() && m_self) icon = std::exchange(own, {});
  if (!icon.empty()) SensorSetExpression_Idx(SensorIdToIdx(g_icon.id), std::move(icon), true);
  // the item's own icon stands in where the column's gives none
  if (!own.empty()) SensorSetExpression_Idx(SensorIdToIdx(g_type_icon.id), std::move(own), true);
  if (row_item && !row_item->GetType().GetOverlayIconExpression().empty())
    SensorSetExpression_Idx(SensorIdToIdx(g_overlay.id), row_item->GetType().GetOverlayIconExpression(), true);
}


// Tries the column's icon first and the type's after it. The second is reached both when the
// column has no icon expression and when that expression currently yields no icon.
std::optional<vqgrd::Icon_pattern> CEntityTreeGridItem::icon_pattern() const {
  auto* self = const_cast<CEntityTreeGridItem*>(this);
  if (!SensorGetExpression(g_icon.id).empty())
    if (auto p = icon_value(self->sensor_get_value(SensorIdToIdx(g_icon.id)), m_size_class)) return p;
  if (!SensorGetExpression(g_type_icon.id).empty())
    return icon_value(self->sensor_get_value(SensorIdToIdx(g_type_icon.id)), m_size_class);
  return std::nullopt;
}

std::optional<std::int64_t> CEntityTreeGridItem::icon_id() const {
  const std::optional<vqgrd::Icon_pattern> p = icon_pattern();
  if (!p) return std::nullopt;
  return p->icon_id;
}

std::int64_t CEntityTreeGridItem::overlay_icon_id() const {
  if (!(m_flags & tree_flag::overlay) || SensorGetExpression(g_overlay.id).empty()) return 0;
  const variant v = const_cast<CEntityTreeGridItem*>(this)->sensor_get_value(SensorIdToIdx(g_overlay.id));
  if (v.IsEmpty() || v.IsFlagOn(variant::null_flag)) return 0;
  return static_cast<std::int64_t>(cell_whole_number(v));
}

int CEntityTreeGridItem::icon_side() const {
  const std::optional<vqgrd::Icon_pattern> p = icon_pattern();
  // Without an icon the cell's own size class is used, so the room kept for it has a definite
  // width.
  return vqgrd::GetIconDimension(p ? p->size_class : m_size_class);
}

void CEntityTreeGridItem::OnIconSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { InvalidateItem(); }

Vu_rect CEntityTreeGridItem::icon_rect(const Vu_rect& cell) const {
  // Says where an icon would go, not that there is one; Draw asks icon_pattern for that.
  if (!(m_flags & tree_flag::icon) || m_view.depth == 0) return {};
  const int x = cell.left + layout().icon_left;
  const int side = icon_side();
  const int y = (cell.top + cell.bottom) / 2 - side / 2;
  return {x, y, x + side, y + side};
}

int CEntityTreeGridItem::children_count() {
  const std::int32_t index = SensorIdToIdx(g_children.id);
  // -1 says the children are not followed, which differs from 0, a followed item without children.
  if (m_factory.tree_children().empty() || !SensorIsValid_Idx(index)) return -1;
  // an item whose type has no such member has none, as when the rows are read
  return static_cast<int>(cell_whole_number(sensor_get_value(index)));
}

void CEntityTreeGridItem::OnChildrenSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // the grid makes its cells anew: nothing of this cell is used after the call
  CEntityItemFactory& factory = m_factory;
  kernel::qItem* item = GetDocItem();
  const int r = row();
  // The row may hold another item by the time the sensor fires; refreshing by number alone would
  // then reload a stranger's branch. Item and row are read before the call, as the cell may not
  // survive it.
  if (item && factory.doc_port().item_at(r) == item) (void)factory.RefreshBranch(r);
}

std::string CEntityTreeGridItem::GetText() {
  // For a value expression the base text applies; for the item itself, its display text is used,
  // and a cell without an item is blank.
  if (!m_self) return CEntityGridCell::GetText();
  kernel::qItem* item = GetDocItem();
  return item ? item->GetDisplayText() : std::string();
}

Vu_rect CEntityTreeGridItem::box_rect(const Vu_rect& cell) const {
  if (m_view.state == node_state::leaf || !(m_flags & tree_flag::box) || m_view.depth == 0) return {};
  // The lines run 7 pixels into the box column. Starting 4 before that, the 9-pixel box covers
  // offsets 3 to 11 and has its middle on the line.
  const int x = cell.left + layout().box_left + 7 - 4;
  const int y = (cell.top + cell.bottom) / 2 - 4;
  return {x, y, x + 9, y + 9};
}

namespace {
// Dotted, as branch lines are drawn: every other pixel.
void dotted(vqgrd::iGrid_canvas& canvas, Vu_point from, Vu_point to) {
  // Handles vertical and horizontal lines, with the ends in either order. From y 0 to 5 it sets
  // dots at 0, 2 and 4.
  if (from.x == to.x)
    for (int y = std::min(from.y, to.y); y < std::max(from.y, to.y); y += 2)
      canvas.line({from.x, y}, {from.x, y + 1}, vqgrd::grid_colour::disabled_text);
  else
    for (int x = std::min(from.x, to.x); x < std::max(from.x, to.x); x += 2)
      canvas.line({x, from.y}, {x + 1, from.y}, vqgrd::grid_colour::disabled_text);
}
}  // namespace

// Paints in layers: background, branch lines, box, icon, text. The box is filled, which hides the
// lines passing behind it.
void CEntityTreeGridItem::Draw(vqgrd::iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  canvas.fill(r, focused ? vqgrd::grid_colour::focus : uniform_colour().value_or(vqgrd::grid_colour::window));
  const Tree_cell_layout l = layout();
  const int cy = (r.top + r.bottom) / 2;
  if (m_view.depth > 0 && (m_flags & tree_flag::lines)) {
    // the lines of the ancestors that have siblings still to come
    for (int level = 0; level < m_view.depth - 1 && level < 32; ++level)
      if (m_view.level_lines & (1U << static_cast<unsigned>(level))) {
        // Bit 0 of level_lines belongs to the outermost level. The mask has 32 bits, hence the
        // bound in the loop, as a larger shift is undefined.
        const int x = r.left + m_indent + step * level + 7;
        dotted(canvas, {x, r.top}, {x, r.bottom});
      }
    const int bx = r.left + l.box_left + 7;
    if (m_view.box_lines & tree_line::up) dotted(canvas, {bx, r.top}, {bx, cy});
    if (m_view.box_lines & tree_line::down) dotted(canvas, {bx, cy}, {bx, r.bottom});
    if (m_view.state == node_state::expanded) {
      // on to the children's boxes, below the item's icon
      const int ix = r.left + l.icon_left + 7;
      dotted(canvas, {bx, cy}, {ix, cy});
      dotted(canvas, {ix, cy}, {ix, r.bottom});
    } else if (m_view.box_lines & tree_line::right) {
      dotted(canvas, {bx, cy}, {r.left + l.text_left - 2, cy});
    }
  }
  const Vu_rect b = box_rect(r);
  if (b.right > b.left) {
    canvas.fill(b, vqgrd::grid_colour::window);
    canvas.frame(b, vqgrd::grid_colour::disabled_text);
    const int bcy = (b.top + b.bottom) / 2, cx = (b.left + b.right) / 2;
    // The horizontal stroke makes a minus; a collapsed row adds the vertical one for a plus.
    canvas.line({b.left + 2, bcy}, {b.right - 2, bcy}, vqgrd::grid_colour::text);
    if (m_view.state == node_state::collapsed)
      canvas.line({cx, b.top + 2}, {cx, b.bottom - 2}, vqgrd::grid_colour::text);
  }
  if (const std::optional<vqgrd::Icon_pattern> icons = icon_pattern()) {
    const Vu_rect i = icon_rect(r);
    // only whole, inside the cell
    if (i.right > i.left && i.right <= r.right) {
      canvas.icon(i, icons->icon_id);
      // the pattern's further icons over it, each in its own size
      for (const vqgrd::SIconDescr& d : icons->list) {
        const int side = vqgrd::GetIconDimension(d.size_class);
        const Vu_rect over{i.left + d.x, i.top + d.y, i.left + d.x + side, i.top + d.y + side};
        if (over.left >= r.left && over.right <= r.right) canvas.icon(over, d.icon_id);
      }
      // else the item type's overlay, in the icon's lower right corner
      if (const std::int64_t overlay = icons->list.empty() ? overlay_icon_id() : 0; overlay != 0)
        canvas.icon({i.right - 10, i.bottom - 10, i.right, i.bottom}, overlay);
    }
  }
  // the row's text colour, else the grid's
  const std::uint32_t ink =
      font_colour().value_or(IsEditable() || m_self ? vqgrd::grid_colour::text : vqgrd::grid_colour::disabled_text);
  // The ink chosen above is grey for a value that cannot be edited, but a cell showing the item
  // itself keeps the normal colour although it is often not editable.
  canvas.text({r.left + l.text_left, r.top, r.right - 3, r.bottom}, GetText(), ink, 0);
}

bool CEntityTreeGridItem::GetHelperText(int cell_width, const Text_measure& measure, std::string& text) {
  std::string shown = GetText();
  // Offers the full text only when it does not fit the cell. With nothing to show or no way to
  // measure, it answers false and leaves text untouched.
  if (shown.empty() || !measure || cell_width >= GetNeededXSize(measure(shown))) return false;
  text = std::move(shown);
  return true;
}

bool CEntityTreeGridItem::toggle() {
  // the grid makes its cells anew: nothing of this cell is used after the call
  CEntityItemFactory& factory = m_factory;
  const int r = row();
  (void)factory.ToggleNode(r);
  return true;
}

bool CEntityTreeGridItem::OnClick(Vu_point p, const Vu_rect& cell) {
  // An empty box means a leaf or a tree without boxes, and the click is left to others.
  if (box_rect(cell).right <= box_rect(cell).left) return false;
  // the box's whole column of the row
  const int left = layout().box_left;
  // The point counts from the cell's corner, so cell.left plays no part. Only x is tested, which
  // makes the target one step wide and the full row high.
  if (p.x < left || p.x >= left + step) return false;
  return toggle();
}

bool CEntityTreeGridItem::OnDoubleClick(Vu_point /*p*/, const Vu_rect& /*cell*/) {
  // opens or closes the row wherever it is clicked; a leaf takes it and does nothing
  if (m_view.state == node_state::leaf || !(m_flags & tree_flag::box)) return true;
  return toggle();
}

bool CEntityTreeGridItem::OnKey(int key) {
  CEntityItemFactory& factory = m_factory;
  const int r = row();
  switch (key) {
    case '+':
    case 0x6B:  // the keypad's plus
      // The key is taken only if the row was collapsed and did open; otherwise false lets it go on
      // to other handling. The state is read before the call that may replace the cell.
      return m_view.state == node_state::collapsed && factory.ExpandNode(r);
    case '-':
    case 0x6D:  // the keypad's minus
      return m_view.state == node_state::expanded && factory.CollapseNode(r);
    default:
      return false;
  }
}

bool CEntityTreeGridItem::BuildContextMenu(std::vector<vqgrd::Grid_menu_entry>& menu, const vqgrd::Grid_hit& where,
                                           bool by_mouse) {
  if (!CVQGridItem::BuildContextMenu(menu, where, by_mouse)) return false;
  // the entries act on the focused row, as the grid's own do
  const int focused = GetGrid() ? GetGrid()->focus_row() : row();
  const CEntityItemFactory::Row_entries entries = m_factory.RowEntries(focused);
  const vqgrd::Grid_menu_entry own[] = {
      {tree_cell_menu::cut, "Cut\tCtrl+X", entries.cut},
      {tree_cell_menu::copy, "Copy\tCtrl+C", entries.copy},
      {tree_cell_menu::paste, "Paste\tCtrl+V", entries.paste},
      {tree_cell_menu::delete_item, "Delete\tDel", entries.remove},
  };
  // Id 0 marks a separator. Starting as true for an empty menu or one that already ends in a
  // separator avoids a leading or doubled one.
  bool separated = menu.empty() || menu.back().id == 0;
  for (const vqgrd::Grid_menu_entry& e : own) {
    // the grid's own clipboard entries stand
    if (std::any_of(menu.begin(), menu.end(), [&](const vqgrd::Grid_menu_entry& m) { return m.id == e.id; })) continue;
    // Runs at most once, before the first entry really added; if the base menu has all four, no
    // separator appears.
    if (!separated) menu.push_back({0, {}});
    separated = true;
    menu.push_back(e);
  }
  // a child of the row's item, and the row's branch opened or closed
  const Entity_row_port::Row* r = m_factory.doc_port().row(focused);
  // A focus on no data row counts as a leaf, which disables both Expand and Collapse.
  const int state = r ? r->state : node_state::leaf;
  if (!menu.empty() && menu.back().id != 0) menu.push_back({0, {}});
  menu.push_back({tree_cell_menu::new_element, "&New element\tF3", m_factory.CanCreateChild(focused)});
  menu.push_back({tree_cell_menu::expand, "Expand", state == node_state::collapsed});
  menu.push_back({tree_cell_menu::collapse, "Collapse", state == node_state::expanded});
  return true;
}

bool CEntityTreeGridItem::OnArrowKey(int key, bool shift) {
  constexpr int left = 0x25, right = 0x27;
  // The options hold one bit per key: 0x1 left and 0x2 right, and four bits higher, 0x10 and 0x20,
  // the same keys with Shift.
  const int plain = key == left ? 0x1 : 0x2;
  if (key != left && key != right) return false;
  // A key that is not enabled is reported as not handled, so it keeps its usual meaning in the
  // grid.
  if (!(m_options & (shift ? plain << 4 : plain))) return false;
  CEntityItemFactory& factory = m_factory;
  const int r = row();
  if (key == left) {
    // an open row closes; a closed one or a leaf goes to its parent
    if (m_view.state == node_state::expanded) {
      (void)factory.CollapseNode(r);
      return true;
    }
    const int parent = factory.doc_port().parent_of(r);
    if (parent >= 0) (void)factory.FocusTreeRow(parent);
    // A top-level row has no parent to go to, but the key is still taken.
    return true;
  }
  // a closed row opens; an open one goes to its first child; a leaf takes the key
  if (m_view.state == node_state::collapsed)
    (void)factory.ExpandNode(r);
  else if (m_view.state == node_state::expanded)
    (void)factory.FocusTreeRow(r + 1);
  return true;
}

// Picks the cell class from the column's type and presentation; what differs among the list cells
// is the argument that turns the choices on.
std::unique_ptr<vqgrd::CVQGridItem> make_entity_cell(const CEntityFactoryColumn& column, kernel::qItem* row_item,
                                                     bool read_only, Viz_sensor_controller& controller) {
  const bool reference = column.Type == column_type::reference || (column.Flags & entity_column_flag::reference);
  switch (cell_kind_of(column.Type, column.PresentationType)) {
    case Cell_kind::palette:
      return std::make_unique<CEntityPaletteGridItem>(column, row_item, read_only, controller);
    case Cell_kind::date:
      return std::make_unique<CEntityDateGridItem>(column, row_item, read_only, controller);
    case Cell_kind::check:
      return std::make_unique<CEntityCheckGridItem>(column, row_item, read_only, controller);
    case Cell_kind::right_value_list: {
      // No choices are asked for here, yet the cell still gets them if its expression text names a
      // collection.
      auto cell = std::make_unique<CEntityListGridItem>(column, row_item, read_only, controller, false);
      cell->SetAlignment(2);
      return cell;
    }
    case Cell_kind::value_list:
      // Only a collection brings choices here; being a reference is not enough, unlike in the
      // default case.
      return std::make_unique<CEntityListGridItem>(column, row_item, read_only, controller, !column.Collection.empty());
    default:
      return std::make_unique<CEntityListGridItem>(column, row_item, read_only, controller,
                                                   reference || !column.Collection.empty());
  }
}

iSensor_class& CEntityHeaderRowGridItem::sensor_class() {
  static iSensor_class c("CEntityHeaderRowGridItem", nullptr, 1, 1);
  static const bool registered = [] {
    c.register_sensor(g_value, 0x448,
                      &sensor_member_handler<CEntityHeaderRowGridItem, &CEntityHeaderRowGridItem::OnSensor>);
    return true;
  }();
  (void)registered;
  return c;
}

// The cell evaluates on the grid's item, as a header row has no row item. The expression may be
// null, which leaves the cell blank and its sensor without an expression.
CEntityHeaderRowGridItem::CEntityHeaderRowGridItem(CEntityItemFactory& factory, int col, int fixed_row,
                                                   const std::string* expression, kernel::qItem* grid_item,
                                                   Viz_sensor_controller& controller)
    : m_factory(factory), m_col(col), m_fixed_row(fixed_row), m_expression(expression ? *expression : "") {
  sensor_set_sensor_class(&sensor_class());
  SetSensorController(&controller);
  SetDataItem(grid_item);
  SetUniformColor(vqgrd::grid_colour::header);
  SetEditable(!factory.IsReadOnly());
  if (!m_expression.empty()) SensorSetExpression_Idx(0, value_expression_of(m_expression), true);
}

std::string CEntityHeaderRowGridItem::GetText() {
  // Asks m_expression and not the sensor, so a cell whose expression was emptied is blank at once,
  // whatever the sensor last held.
  return m_expression.empty() ? std::string() : cell_text(sensor_get_value(0));
}

// The typed text becomes the cell's expression, not its value: it is stored whole, and the part
// value_expression_of picks from it is evaluated for display.
bool CEntityHeaderRowGridItem::CommitText(std::string_view text, std::string& error) {
  if (!IsEditable()) {
    error = "the cell cannot be edited";
    return false;
  }
  m_expression = std::string(text);
  if (!m_expression.empty()) SensorSetExpression_Idx(0, value_expression_of(m_expression), true);
  // The factory gets the full text under the column and fixed row. This cell is still used after
  // the call, unlike after the tree's operations.
  m_factory.SetCellExpression(m_col, m_fixed_row, m_expression);
  InvalidateItem();
  return true;
}

void CEntityHeaderRowGridItem::OnSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { InvalidateItem(); }
