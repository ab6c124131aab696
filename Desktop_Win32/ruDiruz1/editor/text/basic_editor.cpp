/*
 * Gives Basic source its editing behaviour: key and character handlers change the text through the
 * shared buffer and caret, and bookmarks, breakpoints, completion and browsing hang on the caret's
 * position. An edit of several steps closes the open undo step, switches group undo on and
 * afterwards puts the previous setting back. Completion runs from assist_key through names_request
 * to a job or a direct answer, then to names_answered, which fills the list that choose_name,
 * pre_key_down and before_char act on. The interpreter and the module name may both be unset, and
 * the functions that need them then do nothing or give an empty result. Text rows count from 0
 * while module lines count from 1, so the two are converted wherever they meet.
 */
#include "editor/text/basic_editor.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <memory>

#include "editor/text/basic_browse_levels.h"
#include "editor/text/basic_proc_scanner.h"
#include "editor/text/line_iterator.h"
#include "editor/text/edit_viewer.h"
#include "editor/text/token_combo_presenter.h"
#include "platform/kernel/basic/basic_browse_names.h"
#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/basic/store_vm.h"

bool find_message_source(std::string_view text, std::string& module, int& line) {
  constexpr std::string_view marker = ", line ";
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
    std::size_t digits = at + marker.size();
    int number = 0;
    std::size_t end = digits;
    // Nine digits at most keep the number at 999999999 or below, which fits an int, so the
    // multiplication cannot overflow.
    while (end < text.size() && end - digits < 9 && std::isdigit(static_cast<unsigned char>(text[end])))
      number = number * 10 + (text[end++] - '0');
    if (end == digits || number <= 0) continue;
    std::size_t start = at;
    while (start > 0) {
      const auto c = static_cast<unsigned char>(text[start - 1]);
      if (!std::isalnum(c) && c != '_') break;
      --start;
    }
    // The characters taken backwards must form a name: an empty run, or one that begins with a
    // digit, sends the search on to the next marker.
    if (start == at || std::isdigit(static_cast<unsigned char>(text[start]))) continue;
    module.assign(text.substr(start, at - start));
    line = number;
    return true;
  }
  return false;
}

// Looks at the whole line under the caret rather than the clicked word, so a double click anywhere
// in a message line opens its source. False means that no source was named or that the module
// could not be opened.
bool CBasicEditor::on_double_click_word() {
  int column = 0;
  const SEditTextPart* part = get_text_buffer().find(get_caret().offset(), &column);
  if (!part) return false;
  std::string module;
  int line = 0;
  if (!find_message_source(std::string_view(part->text, static_cast<std::size_t>(part->length)), module, line))
    return false;
  return open_message_source(module, line);
}

bool CBasicEditor::colouring() const { return get_viewer() && get_viewer()->IsSyntaxColouring(); }

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days. Its starting point is
// arbitrary too, which leaves meaning only in the difference of two readings.
std::uint32_t CBasicEditor::immediate_ticks() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Runs the statement line.count times and keeps the value of the last run. The first error
// replaces the value by its text and ends the repetition. Start and commit share one reading here;
// the end is read again after the runs.
Immediate_result CBasicEditor::evaluate_immediate(Viz_interpreter& interpreter, const Immediate_line& line) {
  Immediate_result result;
  result.start = result.commit = result.end = immediate_ticks();
  for (int i = 0; i < line.count; ++i) {
    try {
      // Made inside the loop, so every repetition gets a bound of its own instead of using up what
      // an earlier one left.
      Basic_loop_bound bound(interpreter.runtime(), Basic_debug_session::evaluation_turns);
      result.value = debug_value_text(interpreter.Evaluate(line.statement));
    } catch (const std::exception& e) {
      result.value = e.what();
      break;
    }
  }
  result.end = immediate_ticks();
  return result;
}

bool CBasicEditor::ExecuteImmediateLine() {
  int column = 0;
  const SEditTextPart* part = get_text_buffer().find(get_caret().offset(), &column);
  if (!part) return false;
  // The clamp matters because a negative length converted to size_t would become a huge count.
  const std::string line(part->text, static_cast<std::size_t>(std::max(part->length, 0)));
  const Immediate_line parsed = parse_immediate_line(line);
  if (!parsed.command) return false;
  // Must be asked before the output goes in, since the inserted lines change the line count and
  // the caret's row.
  const bool last = get_caret().row() + 1 >= get_text_buffer().line_count();
  Immediate_result result;
  if (run_immediate_line) result = run_immediate_line(parsed);
  else if (m_interpreter) result = evaluate_immediate(*m_interpreter, parsed);
  std::string out = immediate_output(result);
  // the output under the line: the caret at the line's end, and a new command line when it was the last
  line_end(0);
  if (last) out += "\n?";
  insert_at_caret_step(out);
  // A selection left by the insertion is dropped, unless the caret is set to keep its anchor.
  if (!get_caret().keeps_anchor()) get_caret().set_anchor(-1);
  line_end(0);
  return true;
}

// The order of the tests decides what Enter means: a command line runs first, a single-line editor
// swallows the key, a running incremental search just ends, and a text that may not change ignores
// it. These cases return true so that the key counts as handled.
bool CBasicEditor::new_line(int mask) {
  (void)mask;
  if (is_immediate_mode() && ExecuteImmediateLine()) return true;
  if (is_single_line()) return true;
  if (is_incremental_search()) {
    set_incremental_search(false, true, false, true);
    return true;
  }
  if (!is_in_user_input() && !may_modify()) return true;
  Edit_text_buffer& text = get_text_buffer();
  int tabs = 0;
  if (colouring()) {
    int column = 0;
    if (const SEditTextPart* line = text.find(get_caret().offset(), &column)) {
      column = std::clamp(column, 0, line->length);
      while (tabs < column && line->text[tabs] == '\t') ++tabs;
      // Breaking a line in its middle indents the rest one tab deeper. With one leading tab before
      // "x = 1 + 2" and the caret before the "1", tabs goes from 1 to 2; at the line's end it
      // stays 1. A caret still inside the leading tabs, or before a blank, adds nothing.
      if (column < line->length && tabs < column &&
          !std::isspace(static_cast<unsigned char>(line->text[column])))
        ++tabs;
    }
  }
  text.close_undo_step();
  // The line break and its tabs form one undo step. The old setting is kept and put back, so a
  // group already open around this call stays open.
  bool was_group = text.set_group_undo(true);
  // The last argument is true just for the final character of the run: the line break itself when
  // there are no tabs, otherwise the last tab.
  type_char('\n', 0, tabs == 0);
  for (int i = 0; i < tabs; ++i) type_char('\t', 0, i == tabs - 1);
  text.set_group_undo(was_group);
  begin_user_input();
  return true;
}

void CBasicEditor::insert_tab(int mask) {
  Edit_caret& caret = get_caret();
  if (is_incremental_search()) {
    if (!caret.keeps_anchor()) caret.set_anchor(-1);
    set_incremental_search(false, true, false, true);
    return;
  }
  if (!is_in_user_input() && !may_modify()) return;
  get_text_buffer().close_undo_step();
  // A selection counts as lines to indent once its two ends lie on different display rows. Within
  // one row, or without colouring, Tab is typed as a character.
  if (caret.has_selection() && colouring() &&
      row_of_offset(caret.offset(), false) != row_of_offset(caret.anchor(), false)) {
    indent_lines((mask & caret_mask::extend) == 0);
    return;
  }
  type_char('\t', 0, true);
  begin_user_input();
}

void CBasicEditor::quote_key(int mask) {
  if (is_incremental_search()) {
    // During a search the apostrophe belongs to the text searched for, so it is appended there and
    // the search steps at once; the document is not changed.
    set_search_text(vq_string(std::string(search_text().c_str()) + "'"));
    search_step(true);
    return;
  }
  if (!is_in_user_input() && !may_modify()) return;
  get_text_buffer().close_undo_step();
  // Unlike Tab, a selection within a single row is enough here to comment its line.
  if (get_caret().has_selection() && colouring()) comment_lines((mask & caret_mask::extend) == 0);
  else type_char('\'', 0, true);
  begin_user_input();
}

// Adds or removes one character at the head of each line the selection touches, then selects those
// lines again. Without a selection the caret's line alone is treated. Adding skips empty lines,
// and removing skips lines that do not begin with the character.
void CBasicEditor::prefix_lines(char ch, bool add) {
  Edit_text_buffer& text = get_text_buffer();
  Edit_caret& caret = get_caret();
  if (text.is_empty()) return;
  const bool keep_anchor = caret.keeps_anchor();
  // A negative anchor means that there is no selection; both ends then fall on the caret, since
  // the maximum below ignores the negative value too.
  const int low = std::min(caret.offset(), caret.anchor() < 0 ? caret.offset() : caret.anchor());
  const int high = std::max(caret.offset(), caret.anchor());
  int first_index = 0;
  int last_index = 0;
  int high_column = 0;
  SEditTextPart* first = text.find(low, nullptr, &first_index);
  SEditTextPart* last = text.find(high, &high_column, &last_index);
  if (high_column == 0 && last_index > first_index) {
    last = last->previous;
    --last_index;
  }
  const int start = text.line_start(first);
  bool was_group = text.set_group_undo(true);
  if (!keep_anchor) caret.set_anchor(-1);
  int caret_at = start;
  if (add) {
    int running = start;
    for (SEditTextPart* line = first;; line = line->next) {
      bool typed = line->length > 0;
      if (typed) text.insert_chars(ch, 1, running);
      // The length is read after the insertion and so counts the new character. With start 10,
      // one-character line ends and the lines "ab" and "cd", running goes 10, 14, 18, and the
      // second insertion lands at 14, the new start of its line.
      running += line->length_with_end();
      if (line == last) break;
    }
    caret_at = running;
  } else {
    int end = text.line_start(last) + last->length;
    // Goes upwards, so a removal never shifts the start of a line still to be treated. End drops
    // by one for each removed character and finishes at the end of the last line's text.
    for (SEditTextPart* line = last;; line = line->previous) {
      if (line->length > 0 && line->text[0] == ch) {
        text.delete_range(text.line_start(line), -1);
        --end;
      }
      if (line == first) break;
    }
    caret_at = end;
  }
  text.set_group_undo(was_group);
  text.close_undo_step();
  // The rows must be laid out anew before the caret is placed, because row_of_offset below reads
  // the layout and the line lengths have changed.
  clear_row_breaks();
  ensure_line_layout();
  const int last_position = std::max(0, text.size() - 1);
  caret_at = std::clamp(caret_at, 0, last_position);
  caret.set_position(caret_at, row_of_offset(caret_at, false), 0);
  // The anchor goes to the first line's start, so the same lines stay selected and the command can
  // be repeated. After adding, the caret normally stands at column 0 of the following line, which
  // the rule for the selection's end leaves out next time.
  if (!keep_anchor) caret.set_anchor(std::clamp(start, -1, last_position));
  if (get_viewer()) get_viewer()->EnsureCaretVisible();
  notify_host(0);
}

void CBasicEditor::set_bookmark(int line, bool flag) {
  CEditWorkspace* workspace = get_edit_workspace();
  // The entry is looked up and not created, so a text without a workspace entry keeps no bookmark
  // and the host is not told.
  SDocWorkspace* entry = workspace ? workspace->GetDocWorkspace(get_workspace_name()) : nullptr;
  if (!entry) return;
  entry->SetBookmark(line == -1 ? get_caret().row() : line, flag);
  notify_host(1);
}

// One pass finds the nearest mark on either side of the caret and the farthest one for wrapping
// round. With marks at 3, 10 and 20 and the caret on 20, forward finds nothing after and wraps to
// 3; backward goes to 10.
void CBasicEditor::go_to_bookmark(bool forward) {
  CEditWorkspace* workspace = get_edit_workspace();
  SDocWorkspace* entry = workspace ? workspace->GetDocWorkspace(get_workspace_name()) : nullptr;
  if (!entry) return;
  const long row = get_caret().row();
  const long last_row = row_count() - 1;
  // This changes the stored bookmarks themselves, so marks beyond the last row are gone for good
  // and not merely skipped.
  std::erase_if(entry->bookmarks, [last_row](long mark) { return mark > last_row; });
  long after = LONG_MAX, before = LONG_MIN, lowest = LONG_MAX, highest = LONG_MIN;
  for (long mark : entry->bookmarks) {
    // A mark on the caret's own row counts for neither side. If it is the sole mark, the target
    // stays -1 and the caret does not move.
    if (mark > row) after = std::min(after, mark), highest = std::max(highest, mark);
    if (mark < row) before = std::max(before, mark), lowest = std::min(lowest, mark);
  }
  long target = -1;
  if (forward) target = after != LONG_MAX ? after : lowest != LONG_MAX ? lowest : -1;
  else target = before != LONG_MIN ? before : highest != LONG_MIN ? highest : -1;
  if (target >= 0) go_to_row(static_cast<int>(target));
  notify_host(1);
}

bool CBasicEditor::on_key_down(int key, int repeat, int mask) {
  // The base class sees the key first; the keys below are reached only when it has not handled
  // them.
  if (Ascii_editor::on_key_down(key, repeat, mask)) return true;
  const bool ctrl = (mask & caret_mask::ctrl) != 0;
  const bool shift = (mask & caret_mask::extend) != 0;
  if (key == editor_key::f9) {
    if (ctrl && shift) notify_host(1);
    else toggle_breakpoint();
    return true;
  }
  if (key != editor_key::f2) return false;
  if (ctrl) set_bookmark(-1, true);
  else go_to_bookmark(!shift);
  return true;
}

// The callbacks given to both jobs hold a plain pointer to this editor, and the jobs are shared
// with whoever runs them. They must be ended before the members go.
CBasicEditor::~CBasicEditor() {
  end_names_job();
  end_levels_job();
}

std::vector<std::string> CBasicEditor::completion_names() {
  std::vector<std::string> names;
  for (const std::string& text : completion_texts())
    for (std::string& name : catalogue_procedure_names(text)) names.push_back(std::move(name));
  return names;
}

// Gathers the caret, the text before it, the names source and the embedding's texts into one
// request that can be handed to a job. When the caret finds no line, the request comes back with
// just the caret set.
Browse_names_request CBasicEditor::names_request() {
  Browse_names_request request;
  request.caret = get_caret().offset();
  int column = 0;
  const SEditTextPart* line = get_text_buffer().find(get_caret().offset(), &column);
  if (!line) return request;
  column = std::clamp(column, 0, line->length);
  // the text the names are asked for: the module's up to the caret; a
  // command line by itself, without its "?" or "!"
  if (is_immediate_mode()) {
    std::string_view own(line->text, static_cast<std::size_t>(column));
    // When the line holds nothing but marks the search gives npos, and the minimum turns that into
    // the whole length, which leaves an empty text.
    own.remove_prefix(std::min(own.find_first_not_of("?!"), own.size()));
    request.before_caret = own;
  } else {
    request.before_caret = get_text_bytes().substr(0, static_cast<std::size_t>(std::max(get_caret().offset(), 0)));
  }
  if (m_interpreter) {
    m_interpreter->runtime().load_all_modules();
    const std::vector<basic_module_ref>& modules = m_interpreter->runtime().modules();
    // taken again only when a module was loaded or compiled anew
    if (!m_names_source || modules != m_source_modules || m_module != m_source_module) {
      m_names_source = make_names_source(modules, m_module);
      m_source_modules = modules;
      m_source_module = m_module;
    }
    request.source = m_names_source;
  }
  request.own_texts = completion_texts();
  return request;
}

// The direct form of the query: it computes the names at once, without a job or a list. After a
// member dot it leaves the lookup to member_completions, which reads the types on the calling
// thread.
std::vector<std::string> CBasicEditor::completions(std::string& word) {
  word.clear();
  Browse_names_request request = names_request();
  if (!get_text_buffer().find(get_caret().offset())) return {};
  Browse_names_result result = Browse_names_job::answer(request, 0);
  if (!result.answer.member) {
    word = result.answer.prefix;
    return std::move(result.answer.names);
  }
  return member_completions(word);
}

std::vector<std::string> CBasicEditor::member_completions(std::string& word) {
  word.clear();
  int column = 0;
  const SEditTextPart* line = get_text_buffer().find(get_caret().offset(), &column);
  if (!line) return {};
  column = std::clamp(column, 0, line->length);
  // after a member dot: the members of the type the expression before it stands for
  int start = column;
  // Walks back over the part of the member already typed. For "obj.na" with the caret at column 6,
  // start becomes 4, the word is "na", and the character at 3 must be the dot.
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(line->text[start - 1])) || line->text[start - 1] == '_'))
    --start;
  word.assign(line->text + start, static_cast<std::size_t>(column - start));
  std::vector<std::string> candidates;
  if (start == 0 || line->text[start - 1] != '.') return {};
  {
    const Expression_type_document* document = type_document();
    if (!document) return {};
    // The text, the browse information and the resolver live together in this block, since the
    // resolver is handed a pointer to the browse information. The candidate names are declared
    // outside it and outlive them.
    const std::string text = get_text_bytes();
    CModuleBrowseInfo browse(text);
    Expression_type_resolver resolver(document);
    resolver.set_browse_info(&browse);
    resolver.set_position_limit(get_caret().offset());
    Ascii_editor_line_iterator it(this, false);
    if (!it.seek(get_caret().offset())) return {};
    const int type_id = resolver.resolve_at_line(it, start, self_type_id(), -1);
    resolver.clear_result();
    const kernel::qType* type = type_id >= 0 ? document->GetEntityType(type_id) : nullptr;
    if (!type) return {};
    candidates = type_member_names(*type);
  }
  const auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> names;
  // Names that differ merely in case count as one, and the first spelling met is kept. The typed
  // word filters before sorting, so an empty word right after the dot lets the whole list through.
  for (std::string& name : candidates)
    if (basic_name_has_prefix(name, word) &&
        std::none_of(names.begin(), names.end(), [&](const std::string& n) { return folded(n) == folded(name); }))
      names.push_back(std::move(name));
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
  return names;
}

// A name at the caret wins if the index knows it. Otherwise, as on a variable or a keyword, the
// procedure around the caret is taken, which needs a module name.
std::size_t CBasicEditor::browse_subject(const Basic_browse_index& index) const {
  int column = 0;
  const SEditTextPart* line = get_text_buffer().find(get_caret().offset(), &column);
  if (line) {
    // the name the caret stands in or right after
    const auto name_char = [&](int i) {
      return std::isalnum(static_cast<unsigned char>(line->text[i])) || line->text[i] == '_';
    };
    column = std::clamp(column, 0, line->length);
    int start = column, end = column;
    while (start > 0 && name_char(start - 1)) --start;
    while (end < line->length && name_char(end)) ++end;
    if (end > start) {
      const std::size_t named = index.find(std::string_view(line->text + start, static_cast<std::size_t>(end - start)));
      if (named != Basic_browse_index::none) return named;
    }
  }
  if (m_module.empty()) return Basic_browse_index::none;
  return index.enclosing(m_module, line_of_position(get_caret().offset()) + 1);
}

// Accepts a caret right after a complete header and refuses it elsewhere. In "Sub Foo(a)" it must
// stand behind the closing bracket: before the bracket the depth is 1, and before "(a)" there is
// text after the caret.
std::size_t CBasicEditor::header_subject(const Basic_browse_index& index) const {
  int column = 0;
  const SEditTextPart* line = get_text_buffer().find(get_caret().offset(), &column);
  if (!line || m_module.empty()) return Basic_browse_index::none;
  const int number = line_of_position(get_caret().offset()) + 1;
  const std::size_t s = index.enclosing(m_module, number);
  // The enclosing procedure is also found from within its body, so its first line must be the
  // caret's own line.
  if (s == Basic_browse_index::none || index.symbols()[s].line != number) return Basic_browse_index::none;
  column = std::clamp(column, 0, line->length);
  const std::string_view before(line->text, static_cast<std::size_t>(column));
  const std::string_view after(line->text + column, static_cast<std::size_t>(line->length - column));
  // nothing but blanks or a comment after the caret
  const std::size_t rest = after.find_first_not_of(" \t\r\n");
  if (rest != std::string_view::npos && after[rest] != '\'') return Basic_browse_index::none;
  // the header's name before the caret, and its parameter list closed
  int depth = 0;
  for (const char c : before) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
  if (depth != 0) return Basic_browse_index::none;
  const std::string name = index.name_of(s);
  for (std::size_t at = 0; at + name.size() <= before.size(); ++at) {
    if (!basic_names_equal(before.substr(at, name.size()), name)) continue;
    const auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // The name must stand as a whole word: for "Foo", the beginning of "FooBar" does not count,
    // and the search moves on.
    const bool starts = at == 0 || !name_char(before[at - 1]);
    const bool ends = at + name.size() == before.size() || !name_char(before[at + name.size()]);
    if (starts && ends) return s;
  }
  return Basic_browse_index::none;
}

vq_string CBasicEditor::get_tooltip_text(int /*x*/, int /*y*/) {
  if (!m_interpreter || !get_caret().has_selection()) return vq_string();
  const vq_string selected = get_selected_text();
  const std::string text(selected.c_str());
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return vq_string();
  // While Basic is held at a stop the value comes from the debug session; the interpreter is not
  // asked to evaluate anew.
  if (m_interpreter->IsDebugModeLocked()) {
    Basic_debug_session* session = Basic_debug_session::of(*m_interpreter);
    if (!session || !session->stopped()) return vq_string();
    return vq_string(session->data_tip(text).c_str());
  }
  try {
    Basic_loop_bound bound(m_interpreter->runtime(), Basic_debug_session::evaluation_turns);
    const basic_value value = m_interpreter->Evaluate(text);
    return vq_string(value.to_string().c_str());
  } catch (const std::exception&) {
    return vq_string();  // no value, no tip
  }
}

void CBasicEditor::assist_key(int mode) {
  if ((mode == 1 || mode == 2 || mode == 4) && get_viewer() && m_interpreter && !is_incremental_search()) {
    m_interpreter->runtime().load_all_modules();
    // Shared rather than local, because the levels posted to the job go on using the index after
    // this call has returned.
    const auto index = std::make_shared<const Basic_browse_index>(m_interpreter->runtime());
    const std::size_t subject = mode == 4 ? header_subject(*index) : browse_subject(*index);
    if (subject == Basic_browse_index::none) return;
    auto levels = std::make_shared<Basic_browse_levels>(index, mode, subject);
    auto target = std::make_shared<Browse_target>();
    levels->go_to = [target](const std::string& module, int line) { *target = {module, line}; };
    const Edit_caret& caret = get_caret();
    // while the program runs the animator thread, the levels show there and the
    // text goes on taking its messages; the target is read once they closed
    if (browse_job_starter() && !m_interpreter->IsDebugModeLocked()) {
      end_levels_job();
      auto job = std::make_shared<Browse_levels_job>();
      // When posting fails, control falls through to the list shown directly below, with the same
      // levels and target.
      if (get_viewer()->PostBrowseList(levels, job, caret.x(), caret.y() + get_row_height(), [this, target] {
            m_levels_job.reset();
            go_to_browse_target(*target);
          })) {
        m_levels_job = std::move(job);
        return;
      }
    }
    get_viewer()->ShowBrowseList(*levels, caret.x(), caret.y() + get_row_height());
    go_to_browse_target(*target);
    return;
  }
  if (mode != 0 || !get_viewer() || is_incremental_search()) return;
  // names are asked for after Ctrl+Space, where the text is read as Basic:
  // coloured, or a command line
  if (remembered_assist_mask() == 0) return;
  if (!get_viewer()->IsSyntaxColouring() && !is_immediate_mode()) return;
  if (!get_text_buffer().find(get_caret().offset())) {
    close_names();
    return;
  }
  Browse_names_request request = names_request();
  // while Basic is held at a stop the debugger's loop holds the main thread's
  // other messages, the answers among them: the names are answered here then
  const bool held = m_interpreter && m_interpreter->IsDebugModeLocked();
  if (held) end_names_job();
  if (const Browse_job_starter& start = browse_job_starter(); start && !held) {
    // an open job takes the request and answers it on its next pass
    if (m_job && !m_job->is_closed()) {
      m_job->request(std::move(request));
      return;
    }
    end_names_job();
    // The callback is set before the job starts, so that no answer can arrive without a receiver.
    // The request is copied here, not moved, because it is still needed if the starter refuses the
    // job.
    auto job = std::make_shared<Browse_names_job>();
    job->on_answer = [this](const Browse_names_result& result) { names_answered(result); };
    job->request(request);
    if (start(job)) {
      m_job = std::move(job);
      return;
    }
    // The refused job must not call back; the answer is worked out at once instead.
    job->on_answer = nullptr;
  }
  names_answered(Browse_names_job::answer(request, 0));
}

void CBasicEditor::go_to_browse_target(const Browse_target& target) {
  if (target.line <= 0) return;
  // the list is gone before the text moves (another module's page may replace this editor)
  m_browse_target = target;
  // A place in this module moves the caret, with the 1-based line turned into a row; another
  // module is opened through the embedding, which takes the line as it is.
  if (basic_names_equal(target.module, m_module)) go_to_row(target.line - 1);
  else open_message_source(target.module, target.line);
}

void CBasicEditor::end_levels_job() {
  if (!m_levels_job) return;
  m_levels_job->close();
  m_levels_job.reset();
}

// Receives answers from the job as well as direct ones, so it must cope with a caret or a request
// that has moved on since the question was asked.
void CBasicEditor::names_answered(const Browse_names_result& result) {
  std::string word = result.answer.prefix;
  std::vector<std::string> names = result.answer.names;
  if (result.answer.member) {
    // the members are the store's: looked up here, for the caret as it is
    if (result.caret != get_caret().offset()) return;  // a later answer follows
    names = member_completions(word);
  }
  if (names.empty()) {
    // nothing for an earlier request: the answer to a later one follows
    if (m_job && result.number != m_job->requested()) return;
    close_names();
    return;
  }
  m_names = std::move(names);
  m_names_word = std::move(word);
  m_names_caret = result.caret;
  m_names_open = true;
  // The new number makes a choice reported for an earlier list fail the test in names_result.
  ++m_names_serial;
  if (!get_viewer()) return;
  const Edit_caret& caret = get_caret();
  get_viewer()->ShowNameList(m_names, caret.x(), caret.y() + get_row_height());
}

void CBasicEditor::end_names_job() {
  if (!m_job) return;
  // The callback goes first, so that closing the job brings no further answer to this editor.
  m_job->on_answer = nullptr;
  m_job->close();
  m_job.reset();
}

void CBasicEditor::close_names() {
  // Done even when no list is open, since an answer still pending would otherwise open one later.
  end_names_job();
  if (!m_names_open) return;
  m_names_open = false;
  if (get_viewer()) get_viewer()->CloseNameList();
}

void CBasicEditor::choose_name(std::size_t row) {
  if (!m_names_open) return;
  // The name is written only if the caret still stands where the names were asked for and the row
  // exists; in the other cases the list just closes.
  const bool current = m_names_caret == get_caret().offset() && row < m_names.size();
  const std::string name = current ? m_names[row] : std::string();
  const std::string word = m_names_word;
  close_names();
  if (current) write_name(name, word);
}

void CBasicEditor::names_result(std::uint32_t serial, int row) {
  if (!m_names_open || serial != m_names_serial) return;
  if (row >= 0) choose_name(static_cast<std::size_t>(row));
  else close_names();
}

namespace {
// The cast is needed because isalnum is undefined for negative values, which a plain char above
// 127 may have.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
}  // namespace

bool CBasicEditor::GetTokenAtCaret(int& start, int& caret, int& end, std::string& text) const {
  caret = start = end = get_caret().offset();
  text.clear();
  int column = 0;
  const SEditTextPart* line = const_cast<CBasicEditor*>(this)->get_text_buffer().find(caret, &column);
  if (!line) return true;
  column = std::clamp(column, 0, line->length);
  int first = column, last = column;
  while (first > 0 && name_char(line->text[first - 1])) --first;
  while (last < line->length && name_char(line->text[last])) ++last;
  // Columns become offsets relative to the caret. In "x = count + 1" on a line starting at 100,
  // with the caret at 107 before the "n", start is 104 and end 109; the text is "count + 1", the
  // rest of the line and not the name alone.
  start = caret - (column - first);
  end = caret + (last - column);
  text.assign(line->text + first, static_cast<std::size_t>(line->length - first));
  return true;
}

bool CBasicEditor::CompleteToken(int from, int to, std::string_view text) {
  if (!is_in_user_input() && !may_modify()) return false;
  from = std::clamp(from, 0, std::max(get_text_buffer().size() - 1, 0));
  // An end before the start is raised to it, so a reversed range turns into an insertion that
  // removes nothing.
  to = std::clamp(to, from, std::max(get_text_buffer().size() - 1, 0));
  Edit_text_buffer& buffer = get_text_buffer();
  buffer.close_undo_step();
  const bool was_group = buffer.set_group_undo(true);
  set_caret_offset(to);
  // The range is made the selection and the first character typed replaces it. An empty text types
  // nothing, hence the separate deletion below.
  get_caret().set_anchor(to > from ? from : -1);
  if (text.empty() && to > from) delete_char(0, true);
  for (std::size_t i = 0; i < text.size(); ++i) type_char(text[i], 0, i + 1 == text.size());
  buffer.set_group_undo(was_group);
  buffer.close_undo_step();
  return true;
}

void CBasicEditor::write_name(const std::string& name, const std::string& word) {
  if (name.empty() || (!is_in_user_input() && !may_modify())) return;
  (void)word;
  // the whole name at the caret is replaced by the chosen one
  int start = 0, caret = 0, end = 0;
  std::string rest;
  // The range is read again at the caret and reaches past it: choosing "Caption" with the caret
  // after "ca" in "caption" replaces all seven characters and leaves no "ption" behind.
  GetTokenAtCaret(start, caret, end, rest);
  CompleteToken(start, end, name);
  begin_user_input();
}

// True means that the key is used up by the list; false lets the editor go on with it, whether the
// list was closed or not.
bool CBasicEditor::pre_key_down(int key, int /*repeat*/, int /*mask*/) {
  if (!m_names_open) return false;
  switch (key) {
    case editor_key::enter:
      choose_name(0);
      return true;
    case editor_key::escape:
      close_names();
      return true;
    case editor_key::down:
      if (get_viewer()) get_viewer()->FocusNameList();
      return true;
    case 16:   // Shift
    case 32:   // Space (Ctrl+Space asks again)
    case 188:  // ,
    case 190:  // .
    case 46:
    case 95:
      // The list must stay open for these keys: before_char needs it open to write the first name
      // when the space, comma or dot arrives as a character.
      return false;
    default:
      // letters and digits go on into the word
      if ((key >= 65 && key <= 90) || (key >= 97 && key <= 122) || (key >= 48 && key <= 57)) return false;
      // Backspace, Right and every other key close the list and do their own work
      close_names();
      return false;
  }
}

void CBasicEditor::before_char(int ch) {
  if (!m_names_open) return;
  if (ch == ' ' || ch == '(' || ch == ')' || ch == ',' || ch == '.') {
    // the first name goes in before the character
    choose_name(0);
  }
}

void CBasicEditor::after_char(int ch) {
  if (is_incremental_search()) return;
  const unsigned char c = static_cast<unsigned char>(ch);
  // Asking again is cheap to call here, because assist_key returns at once until Ctrl+Space has
  // been remembered.
  if (std::isalnum(c) || c == '.' || c == '_') assist_key(0);
}

// The token travels through an interpreter variable: the variable is emptied, the chosen row's
// action fills it, and its text is read back and inserted in braces.
void CBasicEditor::f8_key() {
  CEditViewer* viewer = get_viewer();
  Host_evaluation_context context;
  if (!viewer || !viewer->GetHostEvaluationContext(context)) return;
  // the host's mark is taken back whatever becomes of the list
  struct Evaluation_end {
    CEditViewer* viewer;
    bool done = false;
    void end() {
      if (!done) viewer->EndHostEvaluation();
      done = true;
    }
    // Covers the early returns below. The paths that notify the host call end themselves first, so
    // the evaluation is over by then, and the flag keeps the destructor from ending it twice.
    ~Evaluation_end() { end(); }
  } evaluation{viewer};
  Viz_interpreter* basic = context.interpreter ? context.interpreter : m_interpreter;
  if (!basic || !context.script) return;
  int x = 0;
  int y = 0;
  get_caret_point(x, y, nullptr, get_caret().at_row_end());
  ++x;
  // Without this, closing the list unchosen would insert the token left by an earlier choice.
  basic->SetValue(token_string_variable, basic_value::from_string(std::string()));
  if (context.collection.empty()) return;
  Token_combo_box_presenter presenter(*context.script);
  presenter.set_expressions(context.collection, context.action);
  presenter.set_context_item(context.item);
  Combo_popup_definition definition;
  if (!presenter.fill_definition(definition)) return;
  if (viewer->RunTokenList(presenter, definition, x, y)) (void)presenter.on_choice(definition);
  std::string token;
  try {
    const basic_value value = basic->GetValue(token_string_variable);
    if (!value.is_empty()) token = value.to_string();
  } catch (const std::exception&) {
    token.clear();  // a value with no text is no token
  }
  if (token.empty()) {
    evaluation.end();
    notify_host(0);
    return;
  }
  if (!is_in_user_input() && !may_modify()) return;
  if (!get_caret().keeps_anchor()) get_caret().set_anchor(-1);
  if (insert_at_caret_step("{" + token + "}") > 0) begin_user_input();
  viewer->EnsureCaretVisible();
  evaluation.end();
  notify_host(0);
}

void CBasicEditor::toggle_breakpoint() {
  if (!m_interpreter || m_module.empty()) return;
  // the module's line, not the display row: wrapped rows would move it
  m_interpreter->runtime().switch_breakpoint(m_module, line_of_position(get_caret().offset()) + 1);
  notify_host(1);
}

void CBasicEditor::text_lines_moved(int line, int dropped, int delta) {
  if (m_interpreter && !m_module.empty())
    m_interpreter->runtime().move_breakpoint_lines(m_module, line + 1, dropped, delta);
}

std::vector<int> CBasicEditor::breakpoint_lines() const {
  std::vector<int> rows;
  if (!m_interpreter || m_module.empty()) return rows;
  for (const Basic_breakpoint& b : m_interpreter->runtime().breakpoints())
    if (b.line > 0 && basic_names_equal(b.module, m_module)) rows.push_back(b.line - 1);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A line marked from outside comes first. Otherwise the stack is searched from its back, and the
// first frame of this module decides, even if its line is not positive and the result is -1.
// Frames of other modules are passed over.
int CBasicEditor::execution_line() const {
  if (get_current_line() >= 0) return get_current_line();
  if (!m_interpreter || m_module.empty()) return -1;
  const Basic_runtime& runtime = m_interpreter->runtime();
  if (!runtime.is_stopped()) return -1;
  const auto& frames = runtime.call_stack();
  for (std::size_t i = frames.size(); i-- > 0;)
    if (frames[i]->module && basic_names_equal(frames[i]->module->name, m_module))
      return frames[i]->line > 0 ? frames[i]->line - 1 : -1;
  return -1;
}

// The entry's bookmarks are not relied on to be in order, so they are sorted here. Rows beyond the
// text can still appear, as go_to_bookmark is what removes them.
std::vector<int> CBasicEditor::bookmark_rows() const {
  std::vector<int> rows;
  if (const SDocWorkspace* entry = get_doc_workspace())
    for (long row : entry->bookmarks) rows.push_back(static_cast<int>(row));
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CBasicEditor::show_line_numbers(bool on) {
  // The setting is written through CreateDocWorkspace, while the readers merely look the entry up
  // and take a missing one as off.
  if (CEditWorkspace* workspace = get_edit_workspace()) workspace->CreateDocWorkspace(get_workspace_name())->ShowLineNumbers(on);
  if (get_viewer() && get_viewer()->RefreshHostFrame()) notify_host(1);
}

bool CBasicEditor::shows_line_numbers() const {
  const SDocWorkspace* entry = get_doc_workspace();
  return entry && entry->show_line_numbers;
}

void CBasicEditor::set_show_symbol_lines(bool on) {
  if (CEditWorkspace* workspace = get_edit_workspace()) workspace->CreateDocWorkspace(get_workspace_name())->ShowSymbolLines(on);
  if (get_viewer()) get_viewer()->Invalidate(1);
}

bool CBasicEditor::show_symbol_lines() const {
  const SDocWorkspace* entry = get_doc_workspace();
  // The global switch shows the lines even where the text's own entry has them off, but neither
  // has an effect without syntax colouring.
  return colouring() && ((entry && entry->show_symbol_lines) || g_bShowSymbolLinesGlobal);
}

bool CBasicEditor::on_command(int id) {
  switch (id) {
    case show_symbol_lines_command:
      if (get_viewer()) set_show_symbol_lines(!show_symbol_lines());
      return true;
    case show_line_numbers_command: show_line_numbers(!return_false()); return true;
    case global_symbol_lines_command:
      g_bShowSymbolLinesGlobal = !g_bShowSymbolLinesGlobal;
      notify_host(1);
      return true;
    default: return Ascii_editor::on_command(id);
  }
}
