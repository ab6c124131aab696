/*
 * Puts a data layer on the spreadsheet grid: it shows either a sheet of its own cells or one whose
 * rows are the items a collection expression yields. `m_sheet` owns the sheet in both cases, and
 * `m_bound` points into it only while it is a bound one. Collection changes arrive as sensor
 * notifications and lead to `reload_rows`, which evaluates the expression again and resizes
 * `m_cells`, the keeper of the current cell and the selected rows in data coordinates. Key presses
 * change `m_cells` or go through a row editor first, and `show_current_cell` then copies the
 * result into the sheet's focus and selection.
 */
#include "spreadsheet/grid/win/data_grid.h"

#include <algorithm>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/grid/grid_geometry.h"

namespace {

std::unique_ptr<kernel::iSpreadsheet> new_sheet() {
  auto sheet = std::make_unique<kernel::iSpreadsheet>();
  sheet->sheet_attribs.SetHeadersVisible(true);
  sheet->sheet_attribs.SetInterfaceMode(false);
  sheet->SetActiveRange(1, 1, 10, 10);
  return sheet;
}

}  // namespace

// The rows of the grid's own sheet: the cells after them move, and the
// active range takes them in or gives them up.
class Data_grid::Own_rows final : public Data_grid_row_editor {
public:
  explicit Own_rows(Data_grid& grid) : m_grid(grid) {}
  bool insert_rows(int row, int count) override {
    kernel::iSpreadsheet* s = m_grid.sheet();
    // The row must lie in the active range, so rows can be added before any existing row but not
    // after the last. With a range of 1 to 10, inserting 2 at row 4 gives 1 to 12.
    if (!s || m_grid.bound_sheet() || count <= 0 || row < s->GetActiveRangeTop() || row > s->GetActiveRangeBottom())
      return false;
    s->InsertRows(row, count);
    return s->SetActiveRange(s->GetActiveRangeLeft(), s->GetActiveRangeTop(), s->GetActiveRangeRight(),
                             s->GetActiveRangeBottom() + count);
  }
  bool delete_rows(int row, int count) override {
    kernel::iSpreadsheet* s = m_grid.sheet();
    if (!s || m_grid.bound_sheet() || count <= 0 || row < s->GetActiveRangeTop() || row > s->GetActiveRangeBottom())
      return false;
    const int bottom = s->GetActiveRangeBottom();
    // Never deletes past the active range: with the bottom at 10, asking for 5 rows from row 9
    // deletes 2 and leaves the bottom at 8.
    count = std::min(count, bottom - row + 1);
    s->DeleteRows(row, count);
    // the last row stays, emptied
    return s->SetActiveRange(s->GetActiveRangeLeft(), s->GetActiveRangeTop(), s->GetActiveRangeRight(),
                             std::max(bottom - count, s->GetActiveRangeTop()));
  }

private:
  Data_grid& m_grid;
};

// The rows of a bound grid are the elements of its collection: Insert makes
// a new element before the selected row's item (after the last row when none
// is selected there), Delete deletes the row's item from the store. Each is
// one undo step; a refused change leaves the store as it was, its reason in
// `row_edit_error`.
class Data_grid::Bound_rows final : public Data_grid_row_editor {
public:
  explicit Bound_rows(Data_grid& grid) : m_grid(grid) {}
  bool insert_rows(int row, int count) override {
    m_grid.m_row_edit_error.clear();
    if (!m_grid.bound_sheet() || count <= 0) return false;
    kernel::qCollection* c = collection();
    if (!c) return false;
    // Checked before the transaction starts: the new element would belong to the owner's store,
    // and its layer must accept changes.
    if (!c->owner() || !c->element_type() || c->owner()->store().layer(c->owner()->GetId().origin).read_only)
      return refuse("the collection takes no new element");
    // Holds the item rather than its position, since each insertion shifts the position.
    const kernel::qItem_ptr before(m_grid.bound_sheet()->row_item(row));
    const bool ok = in_one_change([&] {
      for (int i = 0; i < count; ++i) {
        if (!c->CreateNewElement()) return refuse("the collection takes no new element");
        // before the selected row's item
        const std::int32_t at = before ? c->GetItemPos(*before) : -1;
        // The new element is taken to be the last one. Inserting two before an item at position 3
        // puts the first at 3, which pushes the item to 4, and the second at 4, so the new
        // elements keep the order they were made in.
        if (at >= 0) c->move(c->GetItemsNo() - 1, at);
      }
      return true;
    });
    // Runs after a refused change too, so the rows shown match what the store holds now.
    m_grid.reload_rows();
    return ok;
  }
  bool delete_rows(int row, int count) override {
    m_grid.m_row_edit_error.clear();
    sheet_grid::Data_grid_sheet* bound = m_grid.bound_sheet();
    if (!bound || count <= 0) return false;
    // The items are gathered before anything is deleted, because row numbers stop matching once
    // the rows reload. Rows without an item are skipped, and a range with none at all fails
    // without a reason text.
    std::vector<kernel::qItem_ptr> items;
    for (int y = row; y < row + count; ++y)
      if (kernel::qItem* item = bound->row_item(y)) items.emplace_back(item);
    if (items.empty()) return false;
    for (const kernel::qItem_ptr& item : items)
      if (item->is_deleted() || item->store().layer(item->GetId().origin).read_only)
        return refuse("the item cannot be deleted");
    const bool ok = in_one_change([&] {
      for (const kernel::qItem_ptr& item : items)
        if (!item->store().delete_item(*item)) return refuse("the item cannot be deleted");
      return true;
    });
    m_grid.reload_rows();
    return ok;
  }

private:
  // Always answers false, so that a caller can record the reason and leave in one statement.
  bool refuse(const char* why) {
    m_grid.m_row_edit_error = why;
    return false;
  }
  // The collection property the grid's rows are the elements of.
  kernel::qCollection* collection() {
    auto* basic = dynamic_cast<Basic_sensor_evaluator*>(m_grid.SensorGetEvaluator());
    if (!basic || m_grid.collection_expression().empty()) return nullptr;
    Sensor_evaluation what;
    what.client = &m_grid;
    what.expression = m_grid.collection_expression();
    what.data_item = m_grid.GetDocItem();
    std::vector<variant> elements;
    kernel::qItem_ptr owner;
    std::string member, error;
    // The evaluation serves here to find the item and the member behind the rows. An expression
    // that yields elements but no owner and member can be shown, yet its rows can't be inserted.
    if (!basic->evaluate_elements(what, elements, error, &owner, &member) || !owner || member.empty()) {
      refuse(error.empty() ? "the rows are no collection of an item" : error.c_str());
      return nullptr;
    }
    return owner->get_collection(member);
  }
  // The change in one transaction, taken back whole when it fails.
  template <class F>
  bool in_one_change(F&& change) {
    // The change needs a thread with store state; when the calling thread has none, the server's
    // main thread stands in for it.
    qThread* thread = kernel::current_calling_thread();
    if ((!thread || !thread->store_state) && m_grid.sensor_controller().server())
      thread = m_grid.sensor_controller().server()->main_thread();
    if (!thread || !thread->store_state) return refuse("the grid has no store to change");
    return kernel::run_as_one_change(*thread, std::forward<F>(change), m_grid.m_row_edit_error);
  }

  Data_grid& m_grid;
};

iSensor_id Data_grid::collection_sensor{1001};

iSensor_class& Data_grid::sensor_class() {
  static iSensor_class c("Data_grid", &CSpreadsheetGrid::sensor_class(), 1, 1, 0);
  // A static initializer, so the sensor is registered once, on the first call, however many grids
  // are made.
  static const bool registered = [] {
    c.register_sensor(collection_sensor, 0x408,
                      &sensor_member_handler<Data_grid, &Data_grid::OnCollectionChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

Data_grid::Data_grid() : CSpreadsheetGrid(&sensor_class()), m_sheet(new_sheet()) {
  SetSpreadsheet(m_sheet.get());
  m_cells.set_size(10, 10);
}

Data_grid::~Data_grid() {
  // From here on Insert and Delete find no row editor, even if messages still arrive while the
  // window is taken down.
  m_row_editor = nullptr;
  // The window goes before the sheet it shows.
  CommitTextEdit();
  SetSpreadsheet(nullptr);
  if (m_hWnd) DestroyWindow();
}

void Data_grid::recreate_sheet() {
  std::unique_ptr<kernel::iSpreadsheet> fresh = new_sheet();
  // The grid is switched to the new sheet before the assignment below frees the old one, so it
  // never points at a deleted sheet.
  SetSpreadsheet(fresh.get());
  m_sheet = std::move(fresh);
  m_bound = nullptr;
}

// Hidden columns and those without a source get no sheet column, so sheet columns number the shown
// ones only: if the second of three is hidden, the third becomes sheet column 2.
void Data_grid::bind_columns() {
  std::vector<sheet_grid::Data_grid_source_column> shown;
  for (const sheet_grid::Data_grid_column& c : m_columns)
    if (c.visible && !c.source.empty()) shown.push_back(c.source_column());
  set_source_columns(std::move(shown));
}

void Data_grid::SetColumnWidth(int column, int width) {
  CSpreadsheetGrid::SetColumnWidth(column, width);
  // Grid column 1 is shown column 0. The width is kept in the record as well, since the sheet's
  // own columns are replaced on rebinding.
  if (sheet_grid::Data_grid_column* record = sheet_grid::shown_column(m_columns, column - 1)) record->width = width;
}

// Builds a complete new bound sheet, attaches it and only then frees the old one. Its rows stay
// empty until `reload_rows` runs. The two handlers capture this grid, which owns the sheet that
// holds them.
void Data_grid::set_source_columns(std::vector<sheet_grid::Data_grid_source_column> columns) {
  auto bound = std::make_unique<sheet_grid::Data_grid_sheet>();
  bound->set_columns(std::move(columns));
  // a watched value that changed repaints its cell
  bound->set_change_handler([this](int x, int y) { RepaintCells({x, y, x + 1, y + 1}); });
  // a list column's items, from its expression on the row's item
  bound->set_elements_source([this](const std::string& expression, kernel::qItem& self,
                                    std::vector<kernel::qItem_ptr>& items, std::string& error) {
    auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
    if (!basic) {
      error = "no evaluator";
      return false;
    }
    Sensor_evaluation what;
    what.client = this;
    what.expression = expression;
    what.data_item = &self;
    std::vector<variant> elements;
    if (!basic->evaluate_elements(what, elements, error)) return false;
    for (const variant& e : elements)
      if (auto* item = dynamic_cast<kernel::qItem*>(e.GetItem())) items.emplace_back(item);
    return true;
  });
  m_bound = bound.get();
  SetSpreadsheet(bound.get());
  m_sheet = std::move(bound);
  m_cells.set_size(m_bound->column_count(), 0);
  // the rows follow the collection: its count, and every change it reads
  if (!m_collection.empty())
    SensorSetExpression(collection_sensor.id, "(" + m_collection + ").Count", false, true);
}

// Evaluates the collection again and hands the items to the bound sheet; a grid with its own cells
// is left alone. If the evaluation fails, the grid ends up with no rows and the reason in
// `m_rows_error`. Elements that aren't items are dropped, so there may be fewer rows than
// elements.
void Data_grid::reload_rows() {
  if (!m_bound) return;
  std::vector<kernel::qItem_ptr> rows;
  m_rows_error.clear();
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!m_collection.empty() && basic) {
    Sensor_evaluation what;
    what.client = this;
    what.expression = m_collection;
    what.data_item = GetDocItem();
    std::vector<variant> elements;
    if (basic->evaluate_elements(what, elements, m_rows_error)) {
      rows.reserve(elements.size());
      for (const variant& e : elements)
        if (auto* item = dynamic_cast<kernel::qItem*>(e.GetItem())) rows.emplace_back(item);
    }
  } else if (!m_collection.empty()) {
    m_rows_error = "no evaluator";
  }
  // without a row type of their own the columns take their kinds from the rows'
  const kernel::qType* rows_type = rows.empty() ? nullptr : &rows.front()->GetType();
  // The first row's type speaks for all of them. `m_rows_type` remembers it, so the columns are
  // set again only when that type changes, and an empty result keeps the kinds found before.
  if (!m_row_type && rows_type && rows_type != m_rows_type && !m_columns.empty()) {
    m_rows_type = rows_type;
    std::vector<sheet_grid::Data_grid_source_column> shown;
    for (sheet_grid::Data_grid_column& c : m_columns) {
      sheet_grid::apply_row_type(c, rows_type);
      if (c.visible && !c.source.empty()) shown.push_back(c.source_column());
    }
    m_bound->set_columns(std::move(shown));
  }
  m_bound->set_rows(std::move(rows));
  m_cells.set_size(m_bound->column_count(), m_bound->row_count());
  (void)SensorGetValue(collection_sensor.id);  // the count read now is what later changes are told against
  if (m_hWnd) {
    // Keeps the scroll position on an existing row: at row 40 with 12 rows left it goes to 12, and
    // with none left to 1.
    SetFirstVisibleCell(first_visible_column(), std::min(first_visible_row(), std::max(m_bound->row_count(), 1)));
    UpdateScrollBars();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

bool Data_grid::OnSensorChanged() {
  const bool answer = CSpreadsheetGrid::OnSensorChanged();
  reload_rows();
  return answer;
}

void Data_grid::OnCollectionChanged(std::int32_t, std::int32_t, std::uint32_t mask, std::int32_t) {
  // A zero mask carries no change, so the rows aren't read again for it.
  if (mask != 0) reload_rows();
}

void Data_grid::PaintCells(HDC dc, const RECT& paint) {
  // the rows in view hold sensors, and only they
  if (m_bound) m_bound->show_rows(view().first_visible_row, sheet_grid::visible_row_count(*m_bound, view()) + 1);
  CSpreadsheetGrid::PaintCells(dc, paint);
}

void Data_grid::set_current_cell(int column, int row) {
  // `GetKeyState` is negative while the key is down, so the last argument tells whether Ctrl is
  // held.
  m_cells.set_current_cell(column, row, ::GetKeyState(VK_CONTROL) < 0);
  show_current_cell();
}

void Data_grid::move(void (sheet_grid::Data_grid_cells::*step)(bool)) {
  (m_cells.*step)(::GetKeyState(VK_CONTROL) < 0);
  show_current_cell();
}

// Makes the sheet's focus and selection follow `m_cells`. Selection 0 is the current cell alone,
// and `selection_top_row` relies on it; the areas for several selected rows come after it. Does
// nothing when the current cell isn't a data cell.
void Data_grid::show_current_cell() {
  kernel::iSpreadsheet* s = GetSpreadsheet();
  if (!s || !m_cells.is_data_cell(m_cells.column(), m_cells.row())) return;
  const int x = m_cells.column() + 1, y = m_cells.grid_row(m_cells.row()) + 1;
  SetFocusCell(x, y);
  while (s->selections.size() > 1) s->RemoveSelection(1);
  s->SetSelectedArea(x, y, x, y, 0);
  // the other selected rows, whole, one area for each run of them
  sheet_grid::Data_grid_cells ordered = m_cells;
  // Sorts a copy, because finding runs needs ascending rows while `m_cells` must keep its own
  // order.
  ordered.sort_selection();
  const std::vector<int>& rows = ordered.selected_rows();
  const int right = std::max(s->GetActiveRangeRight(), 1);
  // Rows 2, 3, 4 and 7 give two areas, one for 2 to 4 and one for 7. A single selected row adds
  // none, as the current cell already marks it.
  for (std::size_t i = 0; rows.size() > 1 && i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    s->SetSelectedArea(1, m_cells.grid_row(rows[i]) + 1, right, m_cells.grid_row(rows[j]) + 1,
                       static_cast<int>(s->selections.size()));
    i = j + 1;
  }
  if (m_hWnd) {
    EnsureFocusVisible();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

void Data_grid::edit_own_rows() {
  if (!m_own_rows) m_own_rows = std::make_unique<Own_rows>(*this);
  m_row_editor = m_own_rows.get();
}

void Data_grid::edit_bound_rows() {
  if (!m_bound_rows) m_bound_rows = std::make_unique<Bound_rows>(*this);
  m_row_editor = m_bound_rows.get();
}

// Answers a sheet row, counted from 1, or -1 when there is no row editor or nothing is selected;
// the two callers rely on that to use `m_row_editor` without testing it.
int Data_grid::selection_top_row() {
  kernel::iSpreadsheet* s = GetSpreadsheet();
  const kernel::CCalcSpreadsheetSelectionData* selection = s ? s->get_selection(0) : nullptr;
  if (!m_row_editor || !selection || selection->area.empty()) return -1;
  return selection->area.top;
}

bool Data_grid::insert_row_at_selection() {
  const int row = selection_top_row();
  if (row < 0 || !m_row_editor->insert_rows(row, 1)) return false;
  kernel::iSpreadsheet* s = GetSpreadsheet();
  // `m_cells` counts rows from 0, so the sheet row is lowered by one before it is turned into a
  // data row.
  const int data_row = m_cells.data_row(row - 1);
  m_cells.row_inserted(data_row);
  // the new row is the current one, in the focused column
  m_cells.set_current_cell(std::max(s->GetSelectionFocusedX(0) - 1, 0), data_row, false);
  show_current_cell();
  return true;
}

bool Data_grid::delete_row_at_selection() {
  const int row = selection_top_row();
  if (row < 0 || !m_row_editor->delete_rows(row, 1)) return false;
  kernel::iSpreadsheet* s = GetSpreadsheet();
  // Told only after the row editor succeeded, so a refused deletion leaves the current cell and
  // the selection as they were. The placement below then uses the current row that `row_deleted`
  // left.
  m_cells.row_deleted(m_cells.data_row(row - 1));
  m_cells.place(std::max(s->GetSelectionFocusedX(0) - 1, 0), m_cells.row());
  show_current_cell();
  return true;
}

void Data_grid::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  const bool plain = ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_MENU) >= 0;
  // Only with no edit running: inside an open editor these keys belong to the text and go on to
  // the base class.
  if ((key == VK_INSERT || key == VK_DELETE) && plain && m_row_editor && edit_state() == edit_none) {
    // the model sees the key first
    if (offer_key(static_cast<int>(key))) return;
    if (key == VK_INSERT)
      insert_row_at_selection();
    else
      delete_row_at_selection();
    // The key counts as handled even when the row change was refused.
    return;
  }
  CSpreadsheetGrid::HandleKeyDown(key, repeat, flags);
}

LRESULT Data_grid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Message 1026: the editor's navigation keys move the current cell, in a
  // text column (a grid of its own cells has only those).
  if (message == navigation_message) {
    int column = 0, row = 0;
    const UINT key = static_cast<UINT>(wParam & 0xFF);
    // the last edited cell is the current one, wherever the focus went to it
    IsEditingCell(column, row);
    if (column > 0 && row > 0) {
      int data_column = column - 1, data_row = row - 1;
      m_cells.to_data(data_column, data_row);
      m_cells.place(data_column, data_row);
    }
    const sheet_grid::Data_grid_column* current = sheet_grid::shown_column(m_columns, m_cells.column());
    // A column without a record is treated as text, which covers a grid that shows its own cells.
    const bool text = !current || current->value_kind == sheet_grid::column_kind::text;
    if (text && (key == VK_RETURN || key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN)) {
      // The edit ends before the move, so the value is stored for the cell it was typed in.
      EndCellEdit(false);
      // a refused value keeps its editor, and the cell
      if (edit_state() != edit_none) return 1;
      switch (key) {
        case VK_LEFT: move_previous(); break;
        case VK_UP: move_up(); break;
        case VK_DOWN: move_down(); break;
        // Return and Right both go to the next cell.
        default: move_next(); break;
      }
    }
    // The message is answered with 1 even when the key moved nothing.
    return 1;
  }
  return CSpreadsheetGrid::WindowProc(message, wParam, lParam);
}
