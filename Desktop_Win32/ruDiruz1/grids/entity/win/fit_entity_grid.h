// The entity grid window: a grid window over its own entity item factory,
// the rows of the factory's data source evaluated on the grid's item. Date
// cells open the pop-up calendar; colour cells the palette drop-down over the
// document's colours, or the colour picker where the document has none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grids/entity/entity_item_factory.h"
#include "grids/entity/grid_key_rules.h"
#include "spreadsheet/window/table_cell_source.h"

class Calendar_ctrl;
class CColorManager;
class Color_ctrl;
class Choice_tool_session;
#include "platform/vqgrd/win/classic_grid.h"

// A colour cell's pick under the cell (screen pixels): the palette drop-down
// over the colours when there are some and the program gave one, else the
// colour picker made in `popup`. Not shown when neither could open.
struct Colour_cell_pick {
  bool shown = false;
  bool chosen = false;
  std::uint32_t colour = 0;
};
[[nodiscard]] Colour_cell_pick pick_cell_colour(HWND grid, const RECT& screen_cell, std::uint32_t current,
                                                std::uint32_t modes, CColorManager* colours,
                                                std::unique_ptr<Color_ctrl>& popup);

class CFitEntityGrid final : public CVQClassicGrid {
public:
  explicit CFitEntityGrid(std::unique_ptr<CEntityItemFactory> factory);
  ~CFitEntityGrid() override;
  [[nodiscard]] CEntityItemFactory& factory() noexcept { return *m_factory; }
  // Loads the columns and the rows; the load's problems stay in the factory's report.
  void Open();
  // The pop-up pickers of date and colour cells, made on first use; null
  // before the window is created.
  Calendar_ctrl* calendar_popup();
  Color_ctrl* colour_popup();
  // The colours palette cells offer (the document's; null: none).
  void SetColourManager(CColorManager* manager) noexcept { m_pColourManager = manager; }
  // The palette drop-down palette cells open (the colour cell's modes: bit 1
  // the user's palette, bit 0 locked); true with the colour chosen. Without
  // one, or without colours, they open the colour picker.
  using Palette_drop_down = bool (*)(HWND grid, const RECT& screen_cell, CColorManager& colours, std::uint32_t modes,
                                     std::uint32_t& colour);
  static void SetPaletteDropDown(Palette_drop_down open) noexcept;

  // Shows the factory's rows as they are now (after a filter or a sort).
  void Refresh() { after_rows_changed(-1); }
  // The row actions of keys and menu commands on the focused row; each
  // change to the store is one undo step. False when nothing was done (the
  // reason in last_error()).
  bool AddElement(int mode);
  // "&New element" of a tree row: a child of its item, focused.
  bool AddChildElement();
  bool DeleteCurrentElement();
  // The focused row on the clipboard: the store's formats and the row as
  // tab-separated text, in one opening of the clipboard.
  bool CopyRows();
  bool CutRows();
  bool PasteRows();
  // Copies of rows dragged from a grid (this one or another) after the row.
  bool DropRows(const std::vector<kernel::qItem*>& items, int after_row);
  // "&Sort by...": the rows ordered by the columns the user chose.
  bool SortByDialog();
  // "&Filter/Find...": the rows whose item the condition holds for, or the
  // focus on the next (previous) such row; a condition Basic cannot
  // evaluate leaves the rows as they were.
  bool FilterFindDialog();
  // "Find Item...": the focus on the next row whose item's text holds the text typed.
  bool FindItemDialog();
  // Whether the focused row's item becomes the item the program works on
  // while the grid has the focus (on by default); off in a panel that shows
  // the pages of that item, which would leave the grid's page.
  void SetFocusTracking(bool on) noexcept { m_bTrackFocus = on; }
  [[nodiscard]] bool GetFocusTracking() const noexcept { return m_bTrackFocus; }
  // The window that had the focus before the grid took it last (through a
  // grid host: the window before the host); null when none.
  [[nodiscard]] HWND focus_came_from() const noexcept { return m_hFocusFrom; }
  // Ctrl+Up and Ctrl+Down: the focus on the first row of the header, data
  // or footer zone, in the focused column; false when the grid has no such
  // zone to jump to.
  bool JumpToZone(Grid_zone zone);
  // Whether the grid lets its rows go (its page shows another item): an
  // edit open in a cell is written first; true when no editor stays open,
  // false when the edit was refused (the editor and its text stay).
  bool CanUnlink();
  // The grid of the choices a list cell shows in its grid tool (a cell whose
  // column gives the drop-down's columns), while the tool is open; else null.
  [[nodiscard]] CFitEntityGrid* choice_grid() const;

protected:
  bool RunPicker(vqgrd::CVQGridItem& item, const Vu_rect& cell) override;
  // A list cell whose column gives the drop-down's columns: its choices in a
  // grid tool under the cell, one column per entry, modal when opened by a
  // key or the button, modeless with the typed search when opened by typing.
  bool RunChoiceTool(vqgrd::CVQGridItem& item, const Vu_rect& cell, char typed) override;
  // The key macros, then the entity grid's own keys (Enter, Delete, F3, F4,
  // the clipboard's keys); the others go on to the grid.
  bool PreKeyDown(UINT key) override;
  // The row double-click action, when the dialog gives one, instead of the cell's editor.
  bool PreDoubleClick(int row) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  friend class Choice_tool_session;
  // The grid's own handling of a message, before the focus tracking.
  LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // The rows are read anew: the layout, the scroll bar and the focus follow.
  void after_rows_changed(int focus_row);
  // While the grid holds the keyboard focus, the item of its focused row is
  // the one the program's item commands and bars work on (the focus
  // activator's); told on focus gain and on each move to another item.
  void track_focus(bool gained);
  // While the grid holds the focus on a row of an item, it is the window of
  // its store's item cursor.
  void note_cursor();
  // The document whose item cursor the grid may hold: its factory's, else
  // its control's; the one it held the cursor of last.
  [[nodiscard]] iStore_document* cursor_document() const;
  iStore_document* m_pCursorDocument = nullptr;
  kernel::Item_id m_tracked_item;
  HWND m_hFocusFrom = nullptr;
  bool m_bTrackFocus = true;
  bool refused();
  // The dragged row let go at a point of this window: dropped on the grid
  // under it, or as a copy on the table under it or on a window of another
  // running instance.
  void drop_at(POINT client);

  // A row pressed with Ctrl: dragged once the mouse moves 3 pixels.
  int m_drag_row = -1;
  POINT m_drag_from{};
  bool m_dragging = false;

  std::unique_ptr<CEntityItemFactory> m_factory;
  std::unique_ptr<Choice_tool_session> m_choice_tool;  // the choices shown last in a grid tool
  Project_pictures m_pictures;  // the tree cells' icons
  std::string m_find_item_text;  // the text "Find Item..." looked for last
  std::unique_ptr<Calendar_ctrl> m_calendar;
  std::unique_ptr<Color_ctrl> m_colours;
  CColorManager* m_pColourManager = nullptr;
};
