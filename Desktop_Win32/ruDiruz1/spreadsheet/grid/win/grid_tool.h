// The grid tool windows: a pop-up that hosts one grid window and behaves as
// a drop-down list. It opens under an anchor rectangle within the work area,
// resizes from the corner opposite the anchor (never below 21 pixels), hands
// keys and clicks to its grid and ends on Enter (or a click on a data row),
// Escape, a press outside it or the application going to the background.
// While it runs modally the application's idle work goes on.
//
// CGridToolForGridItem is the drop-down of a grid cell: it reports the
// outcome to the cell that opened it, which may refuse a modal close, and
// may run modeless, keeping the program's focus propagation locked while it
// is open and deleting itself when it closes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CVQClassicGrid;

// Bits of the tool's option flags.
namespace grid_tool_option {
inline constexpr std::uint32_t search = 0x1;       // the grid's typed search starts with the search text
inline constexpr std::uint32_t modeless = 0x1000;  // the tool runs modeless
}  // namespace grid_tool_option

struct Grid_tool_options {
  std::uint32_t first = 0;  // kept with the options, not read
  std::uint32_t flags = 0;
  std::string search;
};

class CVQGridTool {
public:
  static constexpr const char* class_name = "VQGridTool";
  static constexpr int grid_id = 112;

  explicit CVQGridTool(HWND parent);
  virtual ~CVQGridTool();
  CVQGridTool(const CVQGridTool&) = delete;
  CVQGridTool& operator=(const CVQGridTool&) = delete;

  void SetOptions(const Grid_tool_options& options) { m_options = options; }
  [[nodiscard]] const Grid_tool_options& options() const noexcept { return m_options; }
  void SetAnchorRect(int left, int top, int right, int bottom) { m_anchor = RECT{left, top, right, bottom}; }
  // 0 keeps the placed size.
  void SetListSize(int width, int height) {
    m_list_width = width;
    m_list_height = height;
  }
  // The grid window shown (not owned); made the tool's child when the tool opens.
  void AttachGrid(CVQClassicGrid* grid) noexcept { m_grid = grid; }
  [[nodiscard]] CVQClassicGrid* grid() const noexcept { return m_grid; }

  // Runs the tool until it ends: IDOK with a choice, IDCANCEL without.
  int DoModal();
  // Opens the tool modeless; false when its window could not be made.
  bool Create();
  // Ends the tool: IDOK when taking, IDCANCEL otherwise; true when it ended.
  virtual bool EndChoice(bool take, bool by_mouse);

  [[nodiscard]] HWND hwnd() const noexcept { return m_hwnd; }
  // The edges a resize from the corner moves (the placement's flags).
  [[nodiscard]] int resize_flags() const noexcept { return m_resize_flags; }
  [[nodiscard]] bool running() const noexcept { return m_running; }
  // The tool open now (one at a time), else null.
  [[nodiscard]] static CVQGridTool* open_tool() noexcept;

protected:
  // After the window and its grid are placed: the grid takes the focus.
  virtual void OnInitDialog();
  virtual LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy() {}
  [[nodiscard]] bool is_modeless() const noexcept { return (m_options.flags & grid_tool_option::modeless) != 0; }
  void end_dialog(int result);
  // Destroys the window of a modeless tool.
  void destroy_window();

private:
  bool open_window();
  // A key or a click the hosted grid received: true when the tool took it.
  bool on_grid_message(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK grid_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_parent;
  HWND m_hwnd = nullptr;
  CVQClassicGrid* m_grid = nullptr;
  HWND m_grid_parent = nullptr;  // where the grid window was before the tool took it
  WNDPROC m_grid_proc = nullptr;
  Grid_tool_options m_options;
  RECT m_anchor{};
  int m_list_width = 0, m_list_height = 0;
  int m_resize_flags = 0;
  bool m_running = false;
  int m_result = IDCANCEL;
  bool m_row_pressed = false;  // a press on a data row of the grid, taken when let go there
};

// What a grid-cell tool tells the cell that opened it.
class iGrid_tool_cell {
public:
  virtual ~iGrid_tool_cell() = default;
  // A modal tool wants to close with that outcome: false keeps it open.
  virtual bool QueryCloseDropDown(bool take) = 0;
  // A modeless tool's outcome: a choice taken, the tool left by the mouse
  // without one, or cancelled.
  virtual void OnChoiceSelected(bool by_mouse) = 0;
  virtual void OnDropDownDismissed() = 0;
  virtual void OnDropDownCancelled() = 0;
  // After every closing of a modeless tool, before it goes.
  virtual void OnDropDownClosed() = 0;
  // The cell's view (repainted and given the focus back) and the cell's
  // rectangle in it.
  [[nodiscard]] virtual HWND cell_view() const = 0;
  [[nodiscard]] virtual RECT cell_rect() const = 0;
};

class CGridToolForGridItem final : public CVQGridTool {
public:
  // `cell` may be null (the tool then asks and tells no one).
  CGridToolForGridItem(iGrid_tool_cell* cell, HWND parent);
  ~CGridToolForGridItem() override;
  void SetGraphObject(iGrid_tool_cell* cell) noexcept { m_cell = cell; }
  // On: the program's focus propagation is locked (the value before kept);
  // off, after an on: the kept value comes back.
  void LockFocusPropagation(bool on);
  [[nodiscard]] bool focus_lock_taken() const noexcept { return m_lock_taken; }
  bool EndChoice(bool take, bool by_mouse) override;
  // True while a close runs (a second one is refused).
  [[nodiscard]] static bool closing() noexcept;

protected:
  void OnInitDialog() override;
  LRESULT on_message(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A modeless tool deletes itself once its window is gone.
  void PostNcDestroy() override;

private:
  iGrid_tool_cell* m_cell;
  bool m_lock_taken = false;
  bool m_saved_lock = false;
};

// The cell's drop-down grid in a grid-cell tool over the cell: modal unless
// the options make it modeless. Modal: true when a choice was taken (the
// focused row of the grid); the tool is gone on return. Modeless: true when
// it opened; the cell hears of the outcome and the tool deletes itself.
bool run_grid_cell_tool(iGrid_tool_cell& cell, CVQClassicGrid& grid, const Grid_tool_options& options, int width,
                        int height);
