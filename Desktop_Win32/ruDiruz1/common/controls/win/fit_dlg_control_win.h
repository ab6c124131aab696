#pragma once
// The window side of the data-bound control base: the control's window, the
// page and dialog operations over windows, and the creation of a control's
// window from its saved parameters.

#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "platform/afx/afxwin.h"

// The control's window (run-time cast), null when the object is no window.
[[nodiscard]] CWnd* AsWnd(CFitDlgControl& control);
[[nodiscard]] const CWnd* AsWnd(const CFitDlgControl& control);
// The window the control sits in: its window's parent, or the window that
// draws a control without a window of its own; null when none.
[[nodiscard]] HWND control_parent_window(const CFitDlgControl& control);
// The control of a window, null when it is none.
[[nodiscard]] CFitDlgControl* as_fit_dlg_control(CWnd* window);

// Installs the window operations of every control (once, on the UI thread).
void install_control_window_ops();

// The controls a page or user dialog built, in the builder's order; the
// dialogs library answers for its pages. Null when none is installed.
using Page_controls_lookup = bool (*)(CWnd* page, std::vector<CFitDlgControl*>& controls);
void set_page_controls_lookup(Page_controls_lookup lookup) noexcept;
[[nodiscard]] bool get_page_controls(CWnd* page, std::vector<CFitDlgControl*>& controls);

void activate_page_controls(CWnd* page);
void deactivate_page_controls(CWnd* page);
void process_page_timer_groups(CWnd* page);
// Refreshes every control of the page directly, then lets an arranged dialog close the gaps.
void arrange_page_controls(Control_order_list& list, CWnd* page);
[[nodiscard]] bool is_arranged_dialog(CWnd* window);
void relayout_arranged_dialog(CWnd* window);
void set_redraw_deep(CWnd* window, BOOL redraw);
// The child windows of a control's dialog that are controls, masters first;
// every other child is reported in a message box. False without children.
bool FillFromDialog(Control_order_list& list, CFitDlgControl& control);
