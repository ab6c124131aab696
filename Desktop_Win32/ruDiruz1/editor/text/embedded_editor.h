// Embedded_ascii_editor: the Basic editor that edits a text inside another
// window (an in-place edit of a caption or a cell). It keeps the text it was
// started with for Esc, places the caret in one of four ways when a text is
// loaded, and tells its embedding, through an Ascii_editor_observer, of every
// attempt to move past the text's edges, every change of the number of rows
// and every scroll, so that the embedding can move on, grow its area or end
// the edit. Without an observer it behaves as a CBasicEditor, except that F8
// and the caret timer do nothing.
#pragma once

#include "editor/text/basic_editor.h"
#include "editor/text/edit_viewer.h"
#include "platform/zoZE010/vq_string.h"

// What the embedding hears. Rows are display rows (wrapped rows with word
// wrap); x and y are the caret's pixel point plus the viewer's left and top
// margins. A true answer to an edge report means the embedding handled it:
// the caret does not move.
class Ascii_editor_observer {
public:
  virtual ~Ascii_editor_observer() = default;
  virtual bool on_line_up_at_top(int /*rows_beyond*/, int /*x*/, int /*y*/, int /*flags*/) { return false; }
  virtual bool on_line_down_at_bottom(int /*rows_beyond*/, int /*x*/, int /*y*/, int /*flags*/) { return false; }
  virtual bool on_char_left_at_start(int /*beyond*/) { return false; }
  virtual bool on_char_right_at_end(int /*beyond*/) { return false; }
  // True: the scroll report that may follow is wanted.
  virtual bool on_rows_changed(int /*first_before*/, int /*rows_before*/, int /*rows_after*/) { return false; }
  // The first (or, after typing, the last) visible row moved by delta;
  // rows is the row count after an edit, -1 after a move.
  virtual void on_scrolled(int /*delta*/, int /*rows*/) {}
  // Before every key; true consumes it.
  virtual bool on_editor_key(int /*key*/, int /*repeat*/, int /*mask*/) { return false; }
};

class Embedded_ascii_editor : public CBasicEditor {
public:
  Embedded_ascii_editor() { set_editor_kind(2); }
  ~Embedded_ascii_editor() override = default;

  void set_observer(Ascii_editor_observer* observer) noexcept { m_observer = observer; }
  [[nodiscard]] Ascii_editor_observer* get_observer() const noexcept { return m_observer; }

  void set_source_text(const vq_string& text) { m_source = text; }
  [[nodiscard]] const vq_string& get_source_text() const noexcept { return m_source; }
  // 0 caret at the start, 1 at the end, 2 at a point, 3 at an offset of the
  // text's CR LF form; sets the placement pending.
  void set_caret_placement(int mode) noexcept {
    m_placement = mode;
    m_placement_pending = true;
  }
  [[nodiscard]] int get_caret_placement() const noexcept { return m_placement; }
  void set_placement_pending(bool on) noexcept { m_placement_pending = on; }
  [[nodiscard]] bool is_placement_pending() const noexcept { return m_placement_pending; }

  // Loads a text (no undo steps) and, with an observer, places caret and
  // view by the placement: select_all selects the whole text in modes 0 and
  // 1; x and y (-1: none) give the point of mode 2, offset that of mode 3.
  // A point given moves the caret there in modes 1 and 2, a missing
  // coordinate taken from the view's edge. 0.
  int load_from_source(const vq_string& text, bool select_all, int x, int y, int offset);
  // Back to the source text: the collection of typed text ends without a
  // commit, and the editor is no longer the current input editor (another
  // editor's pending text stays current).
  int reload();

  // The area the viewer draws in (its previous area kept by the viewer):
  // the width is kept; the rectangle's left. Shifting moves the viewer's
  // area by pixels.
  int set_client_rect(const Edit_rect& rect);
  void scroll_client_rect_horz(int delta);
  void scroll_client_rect_vert(int delta);
  [[nodiscard]] int get_width() const noexcept { return m_width; }

  void line_up(int count, int mask) override;
  void line_down(int count, int mask) override;
  void char_right(int count, int mask) override;
  void char_left(int count, int mask) override;
  void delete_char(int mask, bool notify) override;
  void backspace(int mask) override;
  void cut() override;
  bool new_line(int mask) override;
  void insert_tab(int mask) override;
  void paste() override;
  void on_char(int ch, int mask) override;
  void line_home(int mask) override;
  void line_end(int mask) override;
  void select_all() override;
  void undo() override;
  void redo() override;
  bool on_key_down(int key, int repeat, int mask) override;
  // No token list and no blinking of its own.
  void f8_key() override {}
  void on_caret_timer() override {}

  // Ctrl+F without an embedding opens the find box with no text; an
  // embedding keeps its keys.
  void open_find_box_unhosted();
  // The names request (Ctrl+Space, mode 0) is reported as typing is.
  void assist_key(int mode) override;

private:
  // What one operation reports when it is over; operations called by
  // another (a key calling a move) report nothing of their own.
  enum class Report { moved, edited, typed, undone, key };
  class Scope;
  [[nodiscard]] int rows() const { return row_count(); }
  [[nodiscard]] int first_row() const;
  [[nodiscard]] int last_row() const;
  void caret_point(int& x, int& y) const;

  Ascii_editor_observer* m_observer = nullptr;
  vq_string m_source;
  int m_width = 0;
  int m_placement = 1;
  bool m_placement_pending = false;
  int m_depth = 0;
  bool m_reported = false;
};
