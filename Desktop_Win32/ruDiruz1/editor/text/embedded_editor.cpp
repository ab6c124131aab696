/*
 * Runs an editor inside a larger surface and tells an observer how each operation changed its rows
 * or scrolled it. The overridden operations open a Scope, which notes the visible rows and the row
 * count, let CBasicEditor do the work, and compare when the Scope ends. Caret moves that would
 * leave the text are first offered to the observer, which may take them over. Loading replaces the
 * text, drops the undo steps and, with an observer set, places caret and view by m_placement.
 * Without an observer nothing is reported.
 */
#include "editor/text/embedded_editor.h"

#include <algorithm>
#include <utility>

#include "editor/text/edit_text_buffer.h"
#include "editor/text/edit_viewer.h"

// The state an operation starts from, and its report when it is over. Only
// the outermost operation reports; a key's own report comes only when no
// operation it called reported.
class Embedded_ascii_editor::Scope {
public:
  Scope(Embedded_ascii_editor& editor, Report kind)
      : m_editor(editor),
        m_kind(kind),
        m_active(editor.m_observer && (kind == Report::key || editor.m_depth == 0)),
        m_first(editor.first_row()),
        m_last(editor.last_row()),
        m_rows(editor.rows()) {
    if (!m_active) return;
    // A key starts a level of its own: with the depth at 0, the operations it calls count as
    // outermost and can report. The old depth and reported flag are kept and restored at the end.
    if (kind == Report::key) {
      m_saved = editor.m_depth;
      editor.m_depth = 0;
      m_reported_before = std::exchange(editor.m_reported, false);
    } else {
      ++editor.m_depth;
    }
  }
  ~Scope() {
    if (!m_active) return;
    Embedded_ascii_editor& e = m_editor;
    if (m_kind == Report::key) {
      const bool inner = e.m_reported;
      e.m_depth = m_saved;
      e.m_reported = m_reported_before || inner;
      if (!inner) report();
      return;
    }
    // The depth drops before the report, so an operation the observer starts from its callback can
    // report in its turn.
    --e.m_depth;
    if (report()) e.m_reported = true;
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

private:
  bool report() {
    Embedded_ascii_editor& e = m_editor;
    // Read again here, because the observer may have been removed while the operation ran.
    Ascii_editor_observer* observer = e.m_observer;
    if (!observer) return false;
    const int first = e.first_row();
    const int rows = e.rows();
    // A pure move cannot change the row count, so only a shift of the first visible row matters,
    // and -1 stands in place of the count.
    if (m_kind == Report::moved) {
      if (first == m_first) return false;
      observer->on_scrolled(first - m_first, -1);
      return true;
    }
    // An edit that leaves the row count alone reports nothing, even if the view scrolled.
    if (rows == m_rows) return false;
    // The observer answers false to stop here, and no scroll call follows; the change still counts
    // as reported.
    const bool go_on = observer->on_rows_changed(m_first, m_rows, rows);
    if (!go_on) return true;
    switch (m_kind) {
      case Report::typed:
        // Typing is followed by the last visible row: if it goes from 9 to 10 while the rows grow
        // from 10 to 11, the call is on_scrolled(1, 11).
        if (const int last = e.last_row(); last != m_last) observer->on_scrolled(last - m_last, rows);
        break;
      case Report::undone:
        // Undo and redo report a scroll only when they added rows.
        if (first != m_first && rows > m_rows) observer->on_scrolled(first - m_first, rows);
        break;
      case Report::key:
        if (first != m_first) observer->on_scrolled(first - m_first, rows);
        break;
      default: break;
    }
    return true;
  }

  Embedded_ascii_editor& m_editor;
  Report m_kind;
  bool m_active;
  int m_first, m_last, m_rows;
  int m_saved = 0;
  bool m_reported_before = false;
};

int Embedded_ascii_editor::first_row() const {
  const CEditViewer* viewer = get_viewer();
  return viewer ? viewer->GetFirstVisibleLine() : 0;
}

int Embedded_ascii_editor::last_row() const {
  const CEditViewer* viewer = get_viewer();
  return viewer ? viewer->GetLastVisibleLine() : 0;
}

void Embedded_ascii_editor::caret_point(int& x, int& y) const {
  get_caret_point(x, y, nullptr, get_caret().at_row_end());
  if (const CEditViewer* viewer = get_viewer()) {
    x += viewer->GetLeftMargin();
    y += viewer->GetTopMargin();
  }
}

int Embedded_ascii_editor::load_from_source(const vq_string& text, bool select_all, int x, int y, int offset) {
  Content content;
  content.text = text;
  content.force_reload = true;
  content.reset_view = true;
  content.notify = false;
  set_content(content);
  // Without this, undo could reach back past the load into the previous text.
  get_text_buffer().free_undo_queue();
  if (!m_observer) return 0;
  Edit_caret& caret = get_caret();
  // The last caret position is one below the size: 5 for a size of 6, and 0 for an empty buffer.
  const int last = std::max(0, get_text_buffer().size() - 1);
  const auto place = [&](int at, int anchor) {
    caret.set_position(at, row_of_offset(at, false), 0);
    if (!caret.keeps_anchor()) caret.set_anchor(anchor);
  };
  CEditViewer* viewer = get_viewer();
  if (text.GetLength() == 0) {
    place(0, 0);
  } else {
    switch (m_placement) {
      // Selecting all puts the anchor at the far end from the caret: caret 0 and anchor last here,
      // the reverse in placement 1.
      case 0: place(0, select_all ? last : 0); break;
      case 1:
        place(last, select_all ? 0 : last);
        if (viewer) viewer->EnsureCaretVisible();
        break;
      case 2: place_caret_at_point(x, y, 0); break;
      // An offset outside the new text is clamped into it, and the anchor stays where it was.
      case 3: place(std::clamp(external_to_internal_offset(offset), 0, last), caret.anchor()); break;
      default: break;
    }
  }
  refresh_caret_position();
  if (!viewer) return 0;
  const Edit_rect view = viewer->GetViewRect();
  // At least one row, so the sums below hold for a view lower than a single row.
  const int page = std::max(viewer->GetPageLines(view), 1);
  const bool point = x != -1 || y != -1;
  switch (m_placement) {
    case 0: viewer->SetFirstVisibleLine(0); break;
    // The page that ends with the last visible row: for row 19 and 10 rows a page, row 10 comes
    // first.
    case 1: viewer->SetFirstVisibleLine(std::max(0, viewer->GetLastVisibleLine() - page + 1)); break;
    case 2:
      if (!point) {
        // Makes the caret's row the last whole one: caret row 25 with 10 rows a page shows rows 16
        // to 25.
        viewer->SetFirstVisibleLine(std::max(0, caret.row() - page + 1));
        return 0;
      }
      break;
    default: break;
  }
  if (point) {
    // a missing coordinate is the view's edge (its far edge when the caret goes to the end)
    const int width = std::max(0, view.right - view.left);
    const int height = std::max(0, view.bottom - view.top);
    if (x == -1) x = m_placement == 1 ? width : 0;
    if (y == -1) y = m_placement == 1 ? std::max(0, height - 1) : 0;
    // A given point decides the caret last, whatever the placement, and only after the first row
    // is set, since scrolling changes which row lies under it.
    place_caret_at_point(x, y, 0x10000);
  }
  return 0;
}

// Goes back to the text in m_source; edits made since are lost together with their undo steps.
int Embedded_ascii_editor::reload() {
  // nothing typed here counts; another editor's text waiting to be committed
  // stays current, or it would never be committed
  set_in_user_input(false);
  if (get_current_input_editor() == this) set_current_input_editor(nullptr);
  return load_from_source(m_source, false, -1, -1, -1);
}

int Embedded_ascii_editor::set_client_rect(const Edit_rect& rect) {
  if (CEditViewer* viewer = get_viewer()) viewer->SetViewRect(rect);
  // The width is kept even without a viewer. The two scroll methods below shift both edges alike,
  // so it stays right after them.
  m_width = rect.right - rect.left;
  return rect.left;
}

void Embedded_ascii_editor::scroll_client_rect_horz(int delta) {
  CEditViewer* viewer = get_viewer();
  if (!viewer) return;
  Edit_rect rect = viewer->GetViewRect();
  rect.left += delta;
  rect.right += delta;
  viewer->SetViewRect(rect);
}

void Embedded_ascii_editor::scroll_client_rect_vert(int delta) {
  CEditViewer* viewer = get_viewer();
  if (!viewer) return;
  Edit_rect rect = viewer->GetViewRect();
  rect.top += delta;
  rect.bottom += delta;
  viewer->SetViewRect(rect);
}

void Embedded_ascii_editor::line_up(int count, int mask) {
  Scope scope(*this, Report::moved);
  // Only an unmodified key can leave the text. From row 2, going up 5 passes 5 - 2 = 3 rows to the
  // observer; if it returns true the caret stays, otherwise the base class moves it.
  if (m_observer && mask == 0 && get_caret().row() - count < 0) {
    int x = 0, y = 0;
    caret_point(x, y);
    if (m_observer->on_line_up_at_top(count - get_caret().row(), x, y, 0)) return;
  }
  CBasicEditor::line_up(count, mask);
}

void Embedded_ascii_editor::line_down(int count, int mask) {
  Scope scope(*this, Report::moved);
  // Rows count from 0, so 0 here is already one row past the end: row 8 of 10 going down 3 gives
  // 1, and the observer gets 2.
  if (const int beyond = count + get_caret().row() - rows(); m_observer && mask == 0 && beyond >= 0) {
    int x = 0, y = 0;
    caret_point(x, y);
    if (m_observer->on_line_down_at_bottom(beyond + 1, x, y, 0)) return;
  }
  CBasicEditor::line_down(count, mask);
}

void Embedded_ascii_editor::char_right(int count, int mask) {
  Scope scope(*this, Report::moved);
  // The last position is size - 1, so reaching the size is one step beyond: offset 5 of size 6
  // moving right by 1 passes 1.
  if (const int beyond = count + get_caret().offset() - get_text_buffer().size();
      m_observer && mask == 0 && beyond >= 0 && m_observer->on_char_right_at_end(beyond + 1))
    return;
  CBasicEditor::char_right(count, mask);
}

void Embedded_ascii_editor::char_left(int count, int mask) {
  Scope scope(*this, Report::moved);
  // Offset 0 is still inside the text, so this test needs more than 0 and passes the number on
  // unchanged: offset 2 moving left by 5 gives 3.
  if (const int beyond = count - get_caret().offset();
      m_observer && mask == 0 && beyond > 0 && m_observer->on_char_left_at_start(beyond))
    return;
  CBasicEditor::char_left(count, mask);
}

void Embedded_ascii_editor::line_home(int mask) {
  Scope scope(*this, Report::moved);
  CBasicEditor::line_home(mask);
}

void Embedded_ascii_editor::line_end(int mask) {
  Scope scope(*this, Report::moved);
  CBasicEditor::line_end(mask);
}

void Embedded_ascii_editor::select_all() {
  Scope scope(*this, Report::moved);
  CBasicEditor::select_all();
}

void Embedded_ascii_editor::delete_char(int mask, bool notify) {
  // This kind reports a changed row count but no scroll.
  Scope scope(*this, Report::edited);
  CBasicEditor::delete_char(mask, notify);
}

void Embedded_ascii_editor::backspace(int mask) {
  Scope scope(*this, Report::edited);
  CBasicEditor::backspace(mask);
}

void Embedded_ascii_editor::cut() {
  Scope scope(*this, Report::edited);
  CBasicEditor::cut();
}

bool Embedded_ascii_editor::new_line(int mask) {
  Scope scope(*this, Report::typed);
  // The base call finishes before the scope ends, so the report already sees the new row.
  return CBasicEditor::new_line(mask);
}

void Embedded_ascii_editor::insert_tab(int mask) {
  Scope scope(*this, Report::typed);
  CBasicEditor::insert_tab(mask);
}

void Embedded_ascii_editor::paste() {
  Scope scope(*this, Report::typed);
  CBasicEditor::paste();
}

void Embedded_ascii_editor::on_char(int ch, int mask) {
  Scope scope(*this, Report::typed);
  CBasicEditor::on_char(ch, mask);
}

void Embedded_ascii_editor::undo() {
  Scope scope(*this, Report::undone);
  CBasicEditor::undo();
}

void Embedded_ascii_editor::redo() {
  Scope scope(*this, Report::undone);
  CBasicEditor::redo();
}

void Embedded_ascii_editor::assist_key(int mode) {
  // Other modes open no scope here, so only the operations they call can report.
  if (mode != 0) {
    CBasicEditor::assist_key(mode);
    return;
  }
  Scope scope(*this, Report::typed);
  CBasicEditor::assist_key(0);
}

void Embedded_ascii_editor::open_find_box_unhosted() {
  if (!m_observer) open_find_box(vq_string());
}

bool Embedded_ascii_editor::on_key_down(int key, int repeat, int mask) {
  // The observer sees the key before any scope opens; a key it takes goes no further and causes no
  // key report.
  if (m_observer && m_observer->on_editor_key(key, repeat, mask)) return true;
  if (key == 'F' && mask == caret_mask::ctrl) {
    if (!pre_key_down(key, repeat, mask)) open_find_box_unhosted();
    // Ctrl+F counts as handled even when an observer keeps the find box shut, so the base class
    // does not get it.
    return true;
  }
  Scope scope(*this, Report::key);
  return CBasicEditor::on_key_down(key, repeat, mask);
}
