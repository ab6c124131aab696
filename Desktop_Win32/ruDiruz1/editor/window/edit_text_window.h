// Edit_text_window: a window that shows and edits one text through the
// editor engine. It lends the engine a GDI viewer (font, measuring, painting
// with token colours, the caret), forwards keys, characters, mouse and focus
// messages, and reports the caret position as "Ln r, Col c".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/text/ascii_editor.h"
#include "editor/text/edit_viewer.h"
#include "editor/text/syntax_colours.h"
#include "platform/afx/afxwin.h"

inline constexpr const char* edit_text_window_class = "KavraEditText";

class Edit_text_window;
class Browse_names_window;

class Gdi_edit_viewer : public CEditViewer {
public:
  explicit Gdi_edit_viewer(Edit_text_window& window);
  ~Gdi_edit_viewer() override;
  Gdi_edit_viewer(const Gdi_edit_viewer&) = delete;
  Gdi_edit_viewer& operator=(const Gdi_edit_viewer&) = delete;

  void DrawCaret(int mode) override;
  // A blink tick: the caret turns over unless keys hold it shown.
  void OnCaretTimer() override;
  // Keys hold the caret shown until they are released; a click or the focus coming back lets it blink.
  void hold_caret(bool held) noexcept;
  [[nodiscard]] bool caret_shown() const noexcept { return m_caret_shown; }
  [[nodiscard]] Edit_rect GetViewRect() const override;
  [[nodiscard]] int GetCharHeight() const override { return m_char_height; }
  [[nodiscard]] int GetLineSpacing() const override { return 1; }
  [[nodiscard]] int GetTextExtent(const char* text, int n) const override;
  [[nodiscard]] int GetScrollOffsetX() const override { return m_scroll_x; }
  [[nodiscard]] int GetFirstVisibleLine() const override { return m_first_row; }
  void SetFirstVisibleLine(int row) override { scroll_to_row(row); }
  [[nodiscard]] bool IsWordWrap() const override { return m_word_wrap; }
  void SetWordWrap(bool on) override { m_word_wrap = on; }
  // The text starts after the mark gutter of a module editor and after
  // the line numbers when they show.
  [[nodiscard]] int GetLeftMargin() const override { return 4 + gutter_width(); }
  [[nodiscard]] int gutter_width() const;
  bool RefreshHostFrame() override;
  [[nodiscard]] int GetRightMargin() const override { return 4; }
  [[nodiscard]] int GetTopMargin() const override { return 2; }
  void PublishEditState(int offset, int anchor, int row, int x, int y) override;
  void EnsureCaretVisible() override;
  void Invalidate(int flag) override;
  void NotifyTextChanged() override;
  void SetMessageText(const char* text) override;
  [[nodiscard]] bool IsSyntaxColouring() const override { return m_colouring; }
  // "Go to line...": a modal dialog over the window's top-level window.
  [[nodiscard]] int AskLineNumber(int initial) override;
  // The find box of the main frame's status bar.
  bool OpenFindBox(CISearchController* controller, const char* text) override;
  [[nodiscard]] bool IsShiftDown() const override { return ::GetKeyState(VK_SHIFT) < 0; }
  // The names list (`Browse_names_window`) under the caret, in the animator
  // thread while the editor's browse job runs there: it does not
  // take the keys until Down gives them to it.
  void ShowNameList(const std::vector<std::string>& names, int x, int y) override;
  void CloseNameList() override;
  void FocusNameList() override;
  // The names list's window while it shows, else null.
  [[nodiscard]] HWND names_list() const noexcept;
  // The browse list's levels in their pop-up windows under the caret
  // (`Browse_info_popup`), until they close.
  void ShowBrowseList(Browse_list& list, int x, int y) override;
  // In the animator thread, when the program runs the lists there.
  bool PostBrowseList(std::shared_ptr<Browse_list> list, const std::shared_ptr<Animation_job>& job, int x, int y,
                      std::function<void()> closed) override;
  // The token list is the host window's (Edit_text_window's hooks).
  bool GetHostEvaluationContext(Host_evaluation_context& context) override;
  void EndHostEvaluation() override;
  bool RunTokenList(Token_combo_box_presenter& presenter, Combo_popup_definition& definition, int x, int y) override;

  // Paints the gutter: bookmarks, breakpoints and line numbers.
  void paint_gutter(HDC dc, int height, int pitch);
  // Paints the text area into a device context (the window's or any other).
  void Paint(HDC dc, const RECT& area);
  [[nodiscard]] Edit_colour text_colour() const noexcept { return m_text_colour; }
  // The font the text is drawn and measured in; false (the font kept) when
  // no font can be made of the description.
  bool set_font(const LOGFONTA& font);
  [[nodiscard]] HFONT font() const noexcept { return m_font; }
  // The colour of plain text, and the background (the window colour until set).
  void set_text_colour(Edit_colour colour);
  void set_back_colour(Edit_colour colour);
  [[nodiscard]] bool has_back_colour() const noexcept { return m_has_back_colour; }
  [[nodiscard]] Edit_colour back_colour() const noexcept { return m_back_colour; }
  // Lines marked as differing (by line index, non-zero marked) get a
  // coloured background.
  void set_line_marks(std::vector<int> marks);
  // The line (0-based) drawn highlighted; -1 none.
  void SetHighlightedLine(int line);
  [[nodiscard]] int highlighted_line() const noexcept { return m_highlighted_line; }
  [[nodiscard]] const std::vector<int>& line_marks() const noexcept { return m_line_marks; }
  // Called when the first row shown changes; scroll_to_row shows a row
  // first without calling it.
  std::function<void(int)> on_first_row_changed;
  void scroll_to_row(int row);
  // Rows of the text: display rows with word wrap, else lines.
  [[nodiscard]] int row_total() const;
  // Whole rows the text area shows.
  [[nodiscard]] int page_rows() const;
  // Scrolls the view by rows, the caret left where it is; tells
  // on_first_row_changed when the first row moved.
  void scroll_rows(int delta);
  // Scrolls the text to a pixel offset from its left edge.
  void scroll_to_x(int x);
  void set_colouring(bool on) noexcept { m_colouring = on; }

private:
  Edit_text_window& m_window;
  std::unique_ptr<Browse_names_window> m_names;
  bool m_names_on_animator = false;  // the names list shows in the animator thread
  HFONT m_font = nullptr;
  HDC m_measure_dc = nullptr;
  int m_char_height = 16;
  int m_tab_stop = 32;
  int m_first_row = 0;
  int m_scroll_x = 0;
  Edit_colour m_text_colour = 0x000000;
  Edit_colour m_back_colour = 0xFFFFFF;
  bool m_has_back_colour = false;
  bool m_colouring = true;
  bool m_word_wrap = false;
  int m_highlighted_line = -1;
  bool m_caret_shown = true;
  bool m_caret_held = false;
  std::vector<int> m_line_marks;
};

class Edit_text_window : public CWnd {
public:
  // The editor is the window's own unless one is given.
  explicit Edit_text_window(std::unique_ptr<Ascii_editor> editor = nullptr);
  ~Edit_text_window() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, LPCSTR title = "");
  [[nodiscard]] Ascii_editor& editor() noexcept { return *m_editor; }
  [[nodiscard]] Gdi_edit_viewer& viewer() noexcept { return *m_viewer; }

  // Loads a text: not undoable, caret at the start.
  void load_text(const std::string& text);

  // Called with "Ln r, Col c" after every caret move; without it the text
  // goes to the position pane of the main frame's status bar while the
  // window has the focus (and again when it gets it).
  std::function<void(const std::string&)> on_status;
  // Called with the status line's message ("Incremental Search: ...", or
  // empty); without it the message goes to the main frame's status line.
  std::function<void(const std::string&)> on_message;
  // Called after the first change of the text and every later one.
  std::function<void()> on_changed;
  [[nodiscard]] const std::string& status_text() const noexcept { return m_status; }

  void set_status(std::string text);

  // The scroll bars of a window made with WS_VSCROLL or WS_HSCROLL: set
  // from the rows shown and the caret's text width; a bar with nothing to
  // scroll is hidden. The wheel scrolls the rows.
  void update_scroll_bars();

  // The editor's tip for the point where the mouse rests (the data tip of
  // a Basic text): a small pop-up beside the pointer, gone when the mouse
  // moves on or leaves, a key or a click comes, or the focus goes.
  [[nodiscard]] HWND data_tip() const noexcept { return m_tip; }
  void show_data_tip(int x, int y);
  void hide_data_tip();

  // True when `next`, the window taking the focus, is still the editor's:
  // its names list, a window below this one (the token list) or one of the
  // browse list's windows while they show.
  [[nodiscard]] bool focus_stays_with_editor(HWND next) const;

  // The token list of F8: a plain window has none. A host that has one
  // gives its context, ends the evaluation and shows the filled list at an
  // anchor (screen pixels).
  virtual bool host_evaluation_context(Host_evaluation_context& /*context*/) { return false; }
  virtual void end_host_evaluation() {}
  virtual bool run_token_list(Token_combo_box_presenter& /*presenter*/, Combo_popup_definition& /*definition*/,
                              const RECT& /*anchor*/) {
    return false;
  }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void set_scroll_bars(bool on) noexcept { m_scroll_bars = on; }
  // The horizontal bar shows for a text of 2000 lines or more; a host that
  // tracks its text's caret shows it for any text.
  [[nodiscard]] virtual bool tracks_caret() const { return false; }
  // A host that draws a margin of its own beside the text has no gutter.
  [[nodiscard]] virtual bool draws_own_margin() const { return false; }
  // The names list went away (chosen, closed, or the focus gone elsewhere from it).
  virtual void names_list_closed() {}
  // The context menu: the host's entries come first; a command the host
  // runs does not go to the editor.
  virtual void add_host_menu_entries(HMENU /*menu*/) {}
  virtual bool run_host_menu_command(int /*id*/) { return false; }

private:
  friend class Gdi_edit_viewer;
  static int key_mask(LPARAM flags);
  void on_scroll(int bar, int code, int count);
  void show_context_menu(int x, int y);
  std::unique_ptr<Ascii_editor> m_editor;
  std::unique_ptr<Gdi_edit_viewer> m_viewer;
  std::string m_status;
  bool m_scroll_bars = false;
  bool m_updating_bars = false;
  HWND m_tip = nullptr;
  POINT m_tip_at{};
  bool m_tracking_mouse = false;
  bool m_browsing = false;  // the browse list's windows show
  int m_vertical_shown[3] = {-1, -1, -1};    // end, page and position last set
  int m_horizontal_shown[3] = {-1, -1, -1};
};
