// The split grid control of dialogs and pages (window class
// "VQSplitGridControl"): its area divided into panes, each an XY grid in a
// grid view. Dragging the split box at the top right (bottom left) into the
// area opens a bar and a new row (column) of panes cloned from those there;
// dragging a bar onto its neighbour or the edge takes the row (column)
// between out. The panes of a column scroll sideways together, those of a row
// up and down; each column's bottom pane and each row's rightmost pane carry
// its scroll bar. The wheel scrolls the pane row under it (Shift: the column).
//
// `CVQXYEntityGridControl` (kind 8 of repository dialogs) fills every pane
// through a `CVQXYEntityFactory`: the page layout its data path gives on the
// control's item, drawn as that layout's cells, at a zoom all panes share.
// Ctrl+wheel zooms by 10 around the pointer and runs the zoom action with
// the new zoom as UserInput; the template its definition names gives the
// sensors: 66 the zoom, 67 an option, 68 the zoom action. The factory prints
// a pane's layout onto the printer or into the print preview.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "grids/entity/split_grid_layout.h"
#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/sensor_class.h"
#include "platform/vudure/win/xy_grid.h"
#include "platform/vudure/win/xy_grid_print.h"

class iStore_document;
namespace kernel {
class qItem;
}

inline constexpr char split_grid_control_class[] = "VQSplitGridControl";

// What fills one pane's grid; a new row or column gets clones.
class CSplitPaneFactory {
public:
  virtual ~CSplitPaneFactory() = default;
  [[nodiscard]] virtual std::unique_ptr<CSplitPaneFactory> CloneFactory() const = 0;
  // Binds the factory to its pane's grid and fills it.
  virtual void Init(CVQGrid& grid) = 0;
};

class CSplitGridControl : public CWnd, public CFitDlgControl {
public:
  using Pane_id = Split_grid_layout::Pane_id;
  // Each pane window's extra dialog code: arrows, all keys and characters.
  static constexpr UINT additional_dlg_code = 0x85;

  explicit CSplitGridControl(const iSensor_class* sensor_class = nullptr);
  ~CSplitGridControl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Puts a pane at (column, row): a new grid when none is given, bound to the
  // factory when one is; a pane that was there goes. Answers its key.
  long AddPane(int column, int row, std::unique_ptr<CSplitPaneFactory> factory = nullptr,
               std::unique_ptr<CVQGrid> grid = nullptr);
  [[nodiscard]] CVQGrid* FindPane(int column, int row) const;
  [[nodiscard]] CSplitPaneFactory* FindPaneFactory(int column, int row) const;
  [[nodiscard]] CVQXYGridView* FindPaneView(int column, int row) const;
  [[nodiscard]] int GetRowCount() const noexcept { return m_layout.rows(); }
  [[nodiscard]] int GetColumnCount() const noexcept { return m_layout.columns(); }
  [[nodiscard]] const Split_grid_layout& layout() const noexcept { return m_layout; }
  // Every pane back to the top-left, brought up to date.
  void UpdateAllPanes();
  void DeleteAllPanes();
  void ResetSplitters();
  // The pane of a pane window; false for any other window.
  bool GetPanePosition(HWND window, int& column, int& row) const;
  // A scroll of the panes a scroll-bar code serves: mode 0 by an amount in
  // hundredths of a millimetre, mode 1 to hundredths of a percent of the extent.
  long ScrollPanes(long code, int mode, long amount);
  void ScrollLinkedPanesByLine(HWND pane, std::uint32_t flags);
  long ScrollLinkedPanesByPage(HWND pane, std::uint32_t flags);
  // The grid point a pane shows at its top-left.
  [[nodiscard]] Vu_point PaneOrigin(int column, int row) const;
  // The scroll-bar window of a pane's embedded bar; null when it has none.
  [[nodiscard]] HWND PaneScrollBar(int column, int row, bool horizontal) const;
  void SetScrollBarsOff(bool off, long value);
  [[nodiscard]] bool AreScrollBarsOff() const noexcept { return m_bScrollBarsOff; }
  void SetPaneUIMode(long mode) noexcept { m_nPaneUIMode = mode; }
  [[nodiscard]] long GetPaneUIMode() const noexcept { return m_nPaneUIMode; }
  void SetDragExpressions(std::string can_drag, std::string on_start, std::string on_cancel, std::string can_drop,
                          std::string on_drop);
  [[nodiscard]] const std::string& GetCanDropExpression() const noexcept { return m_sCanDrop; }
  [[nodiscard]] bool IsReady() const noexcept { return m_bReady; }

  // The zoom of the panes (percent) and a wheel zoom over a pane: nothing here.
  [[nodiscard]] virtual long GetZoom() const { return 1; }
  virtual long ZoomByWheel(CVQGrid& grid, std::uint32_t flags, POINT cursor) { return 0; }
  virtual void RecalcLayout();
  void OnStateEvaluated() override;

protected:
  struct Pane {
    std::unique_ptr<CVQGrid> grid;
    std::unique_ptr<CVQXYGridView> view;
    std::unique_ptr<CSplitPaneFactory> factory;
    std::map<long, HWND> bars;  // embedded scroll bars by code
  };
  virtual void AttachPaneFactory(CSplitPaneFactory& factory, CVQGrid& grid);
  virtual void PreparePaneFactory(CSplitPaneFactory& factory, CVQGrid& grid) {}
  [[nodiscard]] virtual std::unique_ptr<CVQGrid> CreatePaneGrid();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] Pane* pane_at(int column, int row) const;
  [[nodiscard]] std::vector<Pane*> all_panes() const;
  // Redraws and re-ranges the panes after their grids changed size.
  void refresh_panes();

  bool m_bReady = false;

private:
  Pane_id clone_pane(Pane_id source);
  void delete_panes(const Split_grid_layout::Removed& ids);
  void make_pane_window(Pane& pane);
  void sync_scroll_bars();
  void set_pane_origin(Pane& pane, std::optional<long> x, std::optional<long> y);
  void update_bar_ranges();
  void paint(HDC dc);
  void begin_drag(POINT at);
  void draw_drag_rects();
  void end_drag(POINT at);
  void on_scroll(bool horizontal, UINT code, HWND bar);
  void on_wheel(WPARAM wParam, LPARAM lParam);
  [[nodiscard]] Pane* pane_of_window(HWND window) const;

  Split_grid_layout m_layout;
  std::map<Pane_id, std::unique_ptr<Pane>> m_panes;
  Pane_id m_nextPane = 1;
  bool m_bScrollBarsOff = false;
  long m_nScrollBarsOffValue = 0;
  long m_nPaneUIMode = 0;
  std::string m_sCanDrag, m_sOnStartDrag, m_sOnCancelDrag, m_sCanDrop, m_sOnDrop;
  // the drag of a splitter: the entries hit and the bars' rectangles drawn on the screen
  bool m_bDragging = false;
  Split_hit m_dragHit;
  std::optional<RECT> m_dragH, m_dragV;
};

// Fills a grid from a page layout item for the control's document: the
// program installs it at start-up. `keep` holds what the cells need as long
// as they live. False, with the reason, when the layout cannot be read.
using Xy_template_filler = std::function<bool(iStore_document* document, kernel::qItem& layout, CVQGrid& grid,
                                              std::shared_ptr<void>& keep, std::string& error)>;
void set_xy_template_filler(Xy_template_filler filler);

class CVQXYEntityGridControl;

// The factory of a pane of the XY entity grid: the page layout of its
// control's data path at the shared zoom.
class CVQXYEntityFactory final : public CSplitPaneFactory {
public:
  CVQXYEntityFactory() = default;
  [[nodiscard]] std::unique_ptr<CSplitPaneFactory> CloneFactory() const override;
  void Init(CVQGrid& grid) override;

  void SetEvaluator(CVQXYEntityGridControl* control) noexcept { m_pControl = control; }
  void SetTemplateEnvironment(long mode, std::string template_name, std::string data_path);
  [[nodiscard]] const std::string& data_path() const noexcept { return m_sDataPath; }
  // Fills the grid again from the layout of the moment.
  void InitServers();
  [[nodiscard]] CVQGrid* grid() const noexcept { return m_pGrid; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_sError; }
  // Zooms the grid (percent); with an anchor the pane keeps that point of it
  // where it shows. Answers the anchor in the zoomed grid.
  POINT change_zoom(long zoom, int mode, const POINT* anchor);
  void OnZoomChanged(long zoom, bool source);
  [[nodiscard]] long zoom() const noexcept { return m_nZoom; }
  [[nodiscard]] int last_zoom_mode() const noexcept { return m_nLastZoomMode; }
  // Prints the pane's layout laid out for the paper: 0 through the print
  // dialog onto the printer, 1 into the print preview. False when nothing printed.
  bool Print(long argument);
  // The print of the layout onto a target.
  Grid_print_result PrintTo(Print_page_target& target, const std::string& title);

private:
  [[nodiscard]] kernel::qItem* layout_item();
  bool fill(CVQGrid& grid, std::shared_ptr<void>& keep);
  void apply_zoom(CVQGrid& grid) const;

  CVQXYEntityGridControl* m_pControl = nullptr;
  CVQGrid* m_pGrid = nullptr;
  long m_nMode = 0;
  std::string m_sTemplate, m_sDataPath;
  long m_nZoom = 100;
  int m_nLastZoomMode = 0;
  std::vector<int> m_widths, m_heights;  // the layout's at 100 %
  std::shared_ptr<void> m_keep;
  std::string m_sError;
};

class CVQXYEntityGridControl : public CSplitGridControl {
public:
  static iSensor_class& sensor_class();
  static iSensor_id zoom_sensor;    // 66
  static iSensor_id option_sensor;  // 67
  static iSensor_id action_sensor;  // 68

  explicit CVQXYEntityGridControl(const iSensor_class* sensor_class = nullptr);
  ~CVQXYEntityGridControl() override;

  // The mode and template the pane factories get, and the data path that
  // gives their layout on the control's item; the template's sensors become
  // the control's.
  void SetDataPath(long mode, const std::string& template_name, const std::string& data_path);
  [[nodiscard]] const std::string& template_name() const noexcept { return m_sTemplate; }
  [[nodiscard]] const std::string& data_path() const noexcept { return m_sDataPath; }
  [[nodiscard]] long GetZoom() const override { return m_nZoom; }
  [[nodiscard]] bool GetOption();
  void SetZoom(long zoom, bool source, CVQXYEntityFactory* source_factory);
  long ZoomByWheel(CVQGrid& grid, std::uint32_t flags, POINT cursor) override;
  void RecalcLayout() override;
  // The control's item, on which the data path and the sensors are evaluated.
  [[nodiscard]] kernel::qItem* context_item() const { return GetDocItem(); }
  [[nodiscard]] int zoom_actions() const noexcept { return m_nZoomActions; }

  bool OnSensorChanged() override;
  void OnSensorInvalid(int flags) override;
  void OnSensorValid(int mode) override;
  void on_data_server_changed() override;
  void SetHidden(bool) override {}
  void OnPageActivated() override {}

protected:
  void AttachPaneFactory(CSplitPaneFactory& factory, CVQGrid& grid) override;
  void PreparePaneFactory(CSplitPaneFactory& factory, CVQGrid& grid) override;

private:
  void OnZoomSensorChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  [[nodiscard]] std::optional<long> read_zoom_sensor();
  void run_zoom_action(long zoom);
  // Pane (0, 0) when there is none, else every pane filled anew.
  void reread();
  void create_pane_factories();

  long m_nZoom = 100;
  long m_nMode = 0;
  std::string m_sTemplate, m_sDataPath;
  int m_nZoomActions = 0;
};

// The time-location entity grid of the active page of the explorer showing
// an item: the first such control among the page's child windows prints
// through the factory of its pane (0, 0). False when the explorer, page,
// control, pane or factory is missing.
bool print_page_xy_grid(HWND active_page, long argument);
// The first time-location grid among a page's child windows brings every
// pane back to its grid's top-left; false when the page has none.
bool reset_page_split_grid(HWND page);
