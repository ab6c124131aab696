// The window side of the kernel's spreadsheets: the one object the kernel
// asks about grid windows. It keeps the registry of the grids, each known by
// the model it shows and with a pending dirty cell range that the
// document's idle flushes, answers for the grid in edit mode and queues the
// structural changes the kernel makes while a cell is edited.
#pragma once

#include <vector>

#include "platform/kernel/presentation/spreadsheet.h"

namespace sheet_grid {

// A structural change waiting for the end of an edit: kinds 1 and 4 shift
// cells, 2 inserts columns, 3 rows, 5 deletes columns, 6 rows and resumes
// the edit, 7 resumes the edit at a cell.
struct Sheet_op {
  int kind = 0;
  int op[6] = {};
  friend bool operator==(const Sheet_op&, const Sheet_op&) = default;
};

class iSheet_grid_window;

// The grid's part of the registry.
struct Sheet_win_communicator : kernel::Spreadsheet_communicator {
  iSheet_grid_window* grid = nullptr;
};

// What the window side asks of a grid window.
class iSheet_grid_window {
public:
  virtual ~iSheet_grid_window() = default;
  [[nodiscard]] virtual kernel::iSpreadsheet* GetSpreadsheet() = 0;
  // The window exists and shows.
  [[nodiscard]] virtual bool is_live_and_visible() const = 0;
  [[nodiscard]] virtual int first_visible_column() const = 0;
  [[nodiscard]] virtual int first_visible_row() const = 0;
  // Makes the cell the first visible, repaints and brings the bars up to date.
  virtual void SetFirstVisibleCell(int column, int row) = 0;
  virtual void SetFocusCell(int column, int row) = 0;
  virtual void EnsureFocusVisible() = 0;
  virtual void RepaintCells(const kernel::Sheet_area& cells) = 0;
  // True when a text edit runs; the edited cell then.
  virtual bool IsEditingCell(int& column, int& row) = 0;
  virtual void EndCellEdit(bool keep_focus) = 0;
  virtual void BeginCellEdit(int column, int row, int value) = 0;
  // Keeps a structural change for the end of the running edit.
  virtual void queue_op(const Sheet_op& op) = 0;
  // The grid's data now comes from the item.
  virtual void rebind_item(kernel::qItem* item) = 0;
  [[nodiscard]] virtual Sheet_win_communicator& communicator() = 0;
};

// The single in-place text editor.
class iSheet_cell_editor {
public:
  virtual ~iSheet_cell_editor() = default;
  [[nodiscard]] virtual int column() const = 0;
  [[nodiscard]] virtual int row() const = 0;
  virtual void set_store_flag(bool flag) = 0;
  [[nodiscard]] virtual iSheet_grid_window* owner() const = 0;
};

// The grid in edit mode and the active in-place editor (null for none).
extern iSheet_grid_window* editing_grid;
extern iSheet_cell_editor* active_cell_editor;

class Spreadsheet_win_interface final : public kernel::Spreadsheet_interface {
public:
  // The process's one object; its address is the kernel's interface.
  static Spreadsheet_win_interface& instance();

  bool is_editing() override;
  int edited_column() override;
  int edited_row() override;
  void end_edit() override;
  int has_cell_editor() override;
  void set_editor_store_flag(bool flag) override;
  void queue_shift_cells(int a, int b, int c, int d, int e) override;
  void queue_insert_columns(int a, int b) override;
  void queue_insert_rows(int a, int b) override;
  void queue_shift_cells_2(int a, int b, int c, int d, int e) override;
  void queue_delete_columns(int a, int b) override;
  void queue_delete_rows(int a, int b, int c, int d, int e) override;
  int queue_edit_at(int a, int b, int c) override;
  void request_cell_edit(kernel::iSpreadsheet* model, int x, int y, int value) override;
  void scroll_to(kernel::iSpreadsheet* model, int column, int row) override;
  int get_first_visible_row(kernel::iSpreadsheet* model) override;
  int get_first_visible_column(kernel::iSpreadsheet* model) override;
  int invalidate_all(kernel::iSpreadsheet* model, bool ensure_visible) override;
  void rebind_item(kernel::iSpreadsheet* model, kernel::qItem* item) override;
  int invalidate_range(kernel::iSpreadsheet* model, int left, int top, int right, int bottom, int ignored) override;

  // The registry, kept by the grids as their models come and go.
  void register_grid(Sheet_win_communicator& c);
  void unregister_grid(Sheet_win_communicator& c);
  // Keeps the registration of a grid in step with the model it shows now.
  void update_registration(Sheet_win_communicator& c, kernel::iSpreadsheet* model);
  [[nodiscard]] int registry_size() const { return static_cast<int>(m_registry.size()); }
  [[nodiscard]] Sheet_win_communicator* entry(int index) const;

  // Starts the pending edit request (the document's idle).
  void start_cell_edit();
  void repaint_dirty_ranges();
  // Ends the suspension, then repaints (the document's late idle).
  void repaint_dirty_ranges_and_reset();
  void flush_edits(int) {}

  // While above 0 the range notifications are ignored; the kernel raises it.
  int suspend_count = 0;

private:
  [[nodiscard]] iSheet_grid_window* editing() const;
  [[nodiscard]] iSheet_grid_window* first_shown(kernel::iSpreadsheet* model) const;
  void queue(const Sheet_op& op);

  std::vector<Sheet_win_communicator*> m_registry;
  struct Edit_request {
    Sheet_win_communicator* target = nullptr;
    int x = 0, y = 0, value = 0;
  } m_request;
};

}  // namespace sheet_grid
