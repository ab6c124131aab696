#pragma once
// The drop-down calendar: a child window holding a year field, a month
// field (each with left and right arrows) and a grid of six weeks of days,
// all owner-drawn components. Arrow keys move the date in the view with the
// focus mark, Tab moves the mark, a press on a day chooses it and closes the
// calendar with result 1, a press outside closes it with result 2. The
// container holds the mouse capture from its layout on and routes every
// press to the view under it. The date drop-down dialog of grid cells holds
// one under the cell.

#include <windows.h>

#include <functional>
#include <memory>

#include "controls/pickers/calendar_view_rules.h"
#include "controls/pickers/win/basic_button.h"
#include "platform/afx/afx_dlg.h"
#include "platform/zoZE010/vq_date.h"

class Dialog_template;

inline constexpr const char* calendar_container_class = "CalendarViewContainer";
inline constexpr const char* days_view_class = "DaysTableView";
inline constexpr const char* month_view_class = "MonthView";
inline constexpr const char* year_view_class = "YearView";

// Registers the four window classes once; false when one failed.
bool register_calendar_view_classes();

class CCalendarViewContainer;

// What the three views share: the owner link, no capture of their own, and
// the base keyboard handler the container hands its keys to.
class CCalendarView : public CCalendarComponent {
public:
  void SetOwnerContainer(CCalendarViewContainer* owner);
  void EnableParts(std::uint16_t mask, bool enable) override;
  bool BeginCapture() override { return false; }
  bool EndCapture() override { return false; }
  // The base handling of a key (arrows and Tab).
  void HandleKey(WPARAM key);
  // Creates the child window of `class_name` at a rectangle of the parent.
  BOOL CreateView(const char* class_name, DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id);
  // The font of the view for a DC (the caller deletes it).
  [[nodiscard]] HFONT CreateViewFont() const;
  [[nodiscard]] bool HoldsFocusMark() const noexcept { return IsPartEnabled(m_nOwnEnableBit); }
  [[nodiscard]] std::uint16_t OwnBit() const noexcept { return m_nOwnEnableBit; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FillSunken(HDC dc, int colour_index);
  CCalendarViewContainer* m_pContainer = nullptr;
};

class CDaysTableView final : public CCalendarView {
public:
  CDaysTableView();
  BOOL Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id);
  void InitDefaultFont() override;
  [[nodiscard]] COLORREF GetFrameColor() const override { return ::GetSysColor(COLOR_ACTIVEBORDER); }
  void DrawArrows(HDC dc) override;
  void DrawBody(HDC dc, const RECT& rc) override;
  void OnLeftArrow() override;
  void OnRightArrow() override;
  void OnUpArrow() override;
  void OnDownArrow() override;
  void HandleLButtonDown(UINT flags, int x, int y) override;
  void HandleLButtonUp(UINT flags, int x, int y) override;
  // Measures the cell from the weekday names; the view's size.
  calendar_view::View_size CalcSize(HDC dc);
  [[nodiscard]] calendar_view::Days_grid Grid() const;
  void RefreshCurrentDay();
  [[nodiscard]] int CurrentDay() const noexcept { return m_nCurrentDay; }
  [[nodiscard]] bool IsArmed() const noexcept { return m_bArmed; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  bool choose_day_at(int x, int y, bool only_this_month);
  int m_nCurrentDay = 1;
  bool m_bArmed = false;
  int m_nCellWidth = 0, m_nCellHeight = 0;
};

class CMonthView final : public CCalendarView {
public:
  CMonthView();
  BOOL Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id);
  void DrawArrows(HDC dc) override;
  void DrawBody(HDC dc, const RECT& rc) override;
  void OnLeftArrow() override;
  void OnRightArrow() override;
  calendar_view::View_size CalcSize(HDC dc);
};

class CYearView final : public CCalendarView {
public:
  CYearView();
  BOOL Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id);
  void DrawArrows(HDC dc) override;
  void DrawBody(HDC dc, const RECT& rc) override;
  void OnLeftArrow() override;
  void OnRightArrow() override;
  calendar_view::View_size CalcSize(HDC dc);
};

class CCalendarViewContainer : public CCalendarComponent {
public:
  CCalendarViewContainer();
  ~CCalendarViewContainer() override;

  // The window (style plus WS_CHILD, WS_VISIBLE, WS_CLIPCHILDREN,
  // WS_TABSTOP), then its layout; false when the window cannot be made.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Creates, places and sizes the views and takes the mouse capture.
  bool LayoutViews();
  void SetDate(const vq_date& date);
  [[nodiscard]] const vq_date& GetDate() const noexcept { return m_date; }
  // Stores the code and sends WM_CLOSE (wParam the code) to the parent;
  // 0 without a parent. 1 a day was chosen, 2 cancelled.
  virtual LRESULT CloseWithResult(int code);
  [[nodiscard]] int GetResult() const noexcept { return m_nResult; }
  // Moves the date and redraws the views it changed; a move out of the
  // platform's dates is refused with a beep.
  void ShiftDate(calendar_view::Unit unit, long count);
  [[nodiscard]] int FirstWeekdayOfMonth() const noexcept { return calendar_view::first_weekday_of_month(m_date); }
  [[nodiscard]] bool IsFocusInside() const;
  // The view under a container point, the point made the view's.
  CCalendarView* HitTestView(POINT& point);
  [[nodiscard]] const Calendar_owner_state* GetOwnerState() const override { return &m_state; }
  [[nodiscard]] COLORREF GetFrameColor() const override;
  [[nodiscard]] SIZE GetSize() const noexcept { return m_size; }
  [[nodiscard]] std::uint16_t FocusMark() const noexcept { return m_nEnableMask & 0x0E; }

  void EnableParts(std::uint16_t mask, bool enable) override;
  void DrawArrows(HDC dc) override;
  void MoveFocus(bool backwards) override;
  bool BeginCapture() override { return false; }
  bool EndCapture() override { return false; }
  void HandleLButtonDown(UINT flags, int x, int y) override;
  void HandleLButtonUp(UINT flags, int x, int y) override;

  CDaysTableView& days() noexcept { return m_days; }
  CMonthView& month() noexcept { return m_month; }
  CYearView& year() noexcept { return m_year; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The focus went elsewhere: close with the stored result.
  virtual void OnFocusLost();
  void give_focus_mark(CCalendarView& view);

  vq_date m_date;
  int m_nResult = calendar_view::result_none;

private:
  CDaysTableView m_days;
  CMonthView m_month;
  CYearView m_year;
  bool m_bFocusMoved = false;
  Calendar_owner_state m_state;
  SIZE m_size{0, 0};
};

// The modal drop-down of a date cell: a borderless dialog holding only the
// calendar, under the cell with its right edge on the cell's (above it when
// there is no room below in the main window). A day, Enter or a double
// click accepts (IDOK); Escape, a press outside or the loss of the focus
// cancels (IDCANCEL). The owner may refuse each end.
class CDateCmbDlg : public CDialog {
public:
  static constexpr UINT template_id = 266;
  static constexpr int calendar_id = 117;
  // Asked before the dialog ends: 1 accept, 0 cancel; false keeps it open.
  using Close_query = std::function<bool(int accept)>;

  explicit CDateCmbDlg(CWnd* parent = nullptr);
  ~CDateCmbDlg() override;
  INT_PTR DoModal() override;
  void SetAnchorRect(int left, int top, int right, int bottom) noexcept { m_anchor = {left, top, right, bottom}; }
  void SetDate(const vq_date& date) { m_calendar.SetDate(date); }
  [[nodiscard]] const vq_date& GetDate() const noexcept { return m_calendar.GetDate(); }
  void SetCloseQuery(Close_query query) { m_query = std::move(query); }
  [[nodiscard]] CCalendarViewContainer& calendar() noexcept { return m_calendar; }
  // The dialog's top-left corner for its size, the anchor and the main window.
  [[nodiscard]] static POINT place(SIZE size, const RECT& anchor, const RECT& main_window) noexcept;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // Ends with 1 or 2 unless the owner refuses; true when it ended.
  bool end_with(int accept);
  CCalendarViewContainer m_calendar;
  RECT m_anchor{0, 0, 0, 0};
  SIZE m_size{0, 0};
  Close_query m_query;
  std::unique_ptr<Dialog_template> m_template;
  bool m_bEnded = false;
};

// Runs the date drop-down under a cell (screen pixels) on `date`; true with
// the chosen date when accepted.
bool run_date_drop_down(HWND owner, const RECT& screen_cell, vq_date& date);
