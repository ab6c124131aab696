/*
 * Turns reports into the text of a report file and back, and loads and saves such files. Reading
 * goes through one Parser: each line is cut into words, and a small state machine takes them as
 * header, page statements or cells and builds a separate report, which replaces the caller's at
 * the very end. Writing builds the whole text in memory first and puts it on disk under a
 * temporary name before the rename. Both directions share one grammar, so a word added to the
 * writer must also be known to the parser, or saved files are refused on loading.
 */
#include "platform/rp_engine/rp_report.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/viz_os/file_names.h"

namespace rp {
namespace {

constexpr std::string_view magic = "KVREPORT";

// One line cut into words; a quoted text is one word with its escapes undone.
struct Line_words {
  std::vector<std::string> words;
  // Grows in step with words, so quoted[i] belongs to words[i]. It lets the parser tell the text
  // "bold" in quotes from the option word bold.
  std::vector<bool> quoted;
};

// Walks the line once: blanks part words, a quote opens a text, anything else starts a bare word.
// Just ASCII bytes are compared, so UTF-8 sequences pass through unchanged. Words are appended, so
// the caller hands over an empty out; on false it may hold the words read so far.
bool split_line(std::string_view line, Line_words& out, std::string& why) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash at the very end of the line has nothing to escape; leaving with closed
          // still false reports the text as not closed.
          if (i >= line.size()) break;
          const char e = line[i++];
          if (e == 'n')
            text += '\n';
          else if (e == '"' || e == '\\')
            text += e;
          else {
            why = "unknown escape in a text";
            return false;
          }
        } else {
          text += d;
        }
      }
      if (!closed) {
        why = "a text is not closed";
        return false;
      }
      // Pushed even when empty, so title "" still has two words and passes the n == 2 test in run.
      out.words.push_back(std::move(text));
      out.quoted.push_back(true);
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') ++i;
    out.words.emplace_back(line.substr(start, i - start));
    out.quoted.push_back(false);
  }
  return true;
}

// The whole word must be one decimal number from low to high, both included. Comparing end with
// the word's end refuses 12x, and from_chars refuses a leading plus or a number too big for 32
// bits. On failure value keeps what it had.
bool read_number(const std::string& word, std::int32_t low, std::int32_t high, std::int32_t& value) {
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc{} || end != word.data() + word.size() || v < low || v > high) return false;
  value = v;
  return true;
}

// The reverse of split_line for one text. A line break has to become a backslash and n, since
// next_line cuts the file at real line breaks before it looks at quotes.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string rect_words(const Rect& r) {
  return std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.width) + ' ' +
         std::to_string(r.height);
}

class Parser {
public:
  Parser(std::string_view text, CReport& into) : m_text(text), m_into(into) {}

  // The states go from header to body, to in_page and back for each page, and to done at "end
  // report". An error returns at once, with m_into untouched.
  bool run(std::string& error) {
    CReport report;
    report.pages.clear();
    enum { header, body, in_page, done } state = header;
    Page page;
    while (next_line()) {
      // Blank and comment lines both arrive without words, so they may stand anywhere, even before
      // the header; reading words[0] below relies on this check.
      if (m_words.words.empty()) continue;
      const std::string& head = m_words.words[0];
      const std::size_t n = m_words.words.size();
      if (state == header) {
        if (head != magic || n != 2 || m_words.quoted[0]) return fail(error, "This is not a report file.", false);
        std::int32_t format = 0;
        if (!read_number(m_words.words[1], 1, 1'000'000, format)) return fail(error, "the format number is not valid");
        // Tested before any further statement is read, so a newer file gets this message and not a
        // complaint about its first unknown word. With report_format 1, format 2 ends here.
        if (format > report_format) {
          error = "The report was written by a newer version of the program (format " + std::to_string(format) +
                  "; this one reads format " + std::to_string(report_format) + ") and is not opened.";
          return false;
        }
        state = body;
      } else if (state == done) {
        return fail(error, "text after the end of the report");
      } else if (state == body) {
        if (head == "title" && n == 2 && m_words.quoted[1]) {
          report.title = m_words.words[1];
        } else if (head == "paper" && n == 3) {
          if (!read_number(m_words.words[1], 1, max_coordinate, report.paper_width) ||
              !read_number(m_words.words[2], 1, max_coordinate, report.paper_height))
            return fail(error, "the paper size is not valid");
        } else if (head == "page") {
          // A fresh page drops the repeat and cells of the one before. A bare page statement has n
          // == 1 and keeps Repeat::once.
          page = Page{};
          if (n == 3 && m_words.words[1] == "repeat") {
            page.repeat = Repeat::count;
            if (!read_number(m_words.words[2], 0, max_coordinate, page.repeat_value))
              return fail(error, "the repeat count is not valid");
          } else if (n == 3 && m_words.words[1] == "graphic") {
            page.repeat = Repeat::graphic;
            if (!read_number(m_words.words[2], 0, INT32_MAX, page.repeat_value))
              return fail(error, "the graphic number is not valid");
          } else if (n != 1) {
            return fail(error, "unknown page statement");
          }
          state = in_page;
        } else if (head == "end" && n == 2 && m_words.words[1] == "report") {
          state = done;
        } else {
          return fail(error, "unknown statement \"" + head + "\"");
        }
      } else {  // in_page
        if (head == "end" && n == 2 && m_words.words[1] == "page") {
          report.pages.push_back(std::move(page));
          page = Page{};
          state = body;
          continue;
        }
        Cell cell;
        if (!read_cell(cell, error)) return false;
        page.cells.push_back(std::move(cell));
      }
    }
    if (state == header) return fail(error, "This is not a report file.", false);
    // Catches a file cut short even where each remaining line reads well, for example one that
    // stops right after an "end page".
    if (state != done) return fail(error, "the file ends before \"end report\"");
    // The one place where the caller's report changes, after the last check. Writing to m_into any
    // earlier would leave a half-read report behind on failure.
    m_into = std::move(report);
    return true;
  }

private:
  bool next_line() {
    // A position equal to the size still yields one last, empty line; size + 1 marks the end. For
    // 9 bytes closed by a line break the positions go 0, 9, 10, and run skips the empty line at 9.
    if (m_pos > m_text.size()) return false;
    const std::size_t end = m_text.find('\n', m_pos);
    const std::string_view line =
        m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos);
    m_pos = end == std::string_view::npos ? m_text.size() + 1 : end + 1;
    ++m_line;
    m_words = {};
    std::size_t first = line.find_first_not_of(" \t\r");
    // Comments are sorted out before split_line, because a single quote mark in one would
    // otherwise count as an unclosed text.
    if (first != std::string_view::npos && line[first] == '#') return true;
    if (!split_line(line, m_words, m_split_error)) {
      // The failed line becomes one marker word that matches no statement, so run refuses it in
      // any state. Past the header, fail recognises the marker and gives the reason from
      // m_split_error.
      m_words = {};
      m_words.words.push_back("\x01");  // an unparsable line
      m_words.quoted.push_back(false);
    }
    return true;
  }

  bool fail(std::string& error, const std::string& why, bool damaged = true) {
    if (!damaged) {
      error = why;
      return false;
    }
    const std::string reason = m_words.words.size() == 1 && m_words.words[0] == "\x01" ? m_split_error : why;
    error = "The report file is damaged (line " + std::to_string(m_line) + ": " + reason + ") and is not opened.";
    return false;
  }

  // The words from at to at + 3 are the numbers; a short line fails before any is indexed. For a
  // line cell the last two are its far end, left in width and height for read_cell to convert.
  bool read_rect(std::size_t at, Rect& r, bool line_cell) {
    const auto& w = m_words.words;
    if (w.size() < at + 4) return false;
    const std::int32_t low = line_cell ? -max_coordinate : 0;
    return read_number(w[at], 0, max_coordinate, r.left) && read_number(w[at + 1], 0, max_coordinate, r.top) &&
           read_number(w[at + 2], low, max_coordinate, r.width) &&
           read_number(w[at + 3], low, max_coordinate, r.height);
  }

  bool read_cell(Cell& cell, std::string& error) {
    const auto& w = m_words.words;
    const auto& q = m_words.quoted;
    const std::string& head = w[0];
    if (head == "text") {
      cell.kind = Report_cell_kind::text;
    } else if (head == "frame") {
      cell.kind = Report_cell_kind::frame;
    } else if (head == "line") {
      cell.kind = Report_cell_kind::line;
    } else if (head == "graphic") {
      cell.kind = Report_cell_kind::graphic;
    } else {
      return fail(error, "unknown cell \"" + head + "\"");
    }
    if (!read_rect(1, cell.rect, cell.kind == Report_cell_kind::line)) return fail(error, "the cell's place is not valid");
    if (cell.kind == Report_cell_kind::line) {
      // stored as a start and a run; the file gives both ends
      const std::int32_t x2 = cell.rect.width, y2 = cell.rect.height;
      if (x2 < 0 || y2 < 0) return fail(error, "the cell's place is not valid");
      cell.rect.width = x2 - cell.rect.left;
      cell.rect.height = y2 - cell.rect.top;
    }
    bool has_text = false, has_number = false;
    // Word 0 is the kind and 1 to 4 the numbers, so options start at 5, in any order. An option
    // with a value steps i once more to consume it; "size" as the last word fails the i + 1 test
    // and ends as an unknown word.
    for (std::size_t i = 5; i < w.size(); ++i) {
      const std::string& word = w[i];
      if (q[i]) {
        if (cell.kind != Report_cell_kind::text || has_text) return fail(error, "a text where none belongs");
        cell.text = word;
        has_text = true;
      } else if (word == "size" && cell.kind == Report_cell_kind::text && i + 1 < w.size()) {
        if (!read_number(w[++i], 1, 100'000, cell.size)) return fail(error, "the text size is not valid");
      } else if (word == "bold" && cell.kind == Report_cell_kind::text) {
        cell.bold = true;
      } else if ((word == "left" || word == "center" || word == "right") && cell.kind == Report_cell_kind::text) {
        cell.align = word == "left" ? Align::left : word == "center" ? Align::center : Align::right;
      } else if (word == "width" && (cell.kind == Report_cell_kind::frame || cell.kind == Report_cell_kind::line) &&
                 i + 1 < w.size()) {
        if (!read_number(w[++i], 0, 10'000, cell.pen)) return fail(error, "the pen width is not valid");
      } else if (word == "number" && cell.kind == Report_cell_kind::graphic && i + 1 < w.size()) {
        if (!read_number(w[++i], 0, INT32_MAX, cell.number)) return fail(error, "the graphic number is not valid");
        has_number = true;
      } else {
        return fail(error, "unknown word \"" + word + "\" in a cell");
      }
    }
    if (cell.kind == Report_cell_kind::text && !has_text) return fail(error, "a text cell without its text");
    if (cell.kind == Report_cell_kind::graphic && !has_number) return fail(error, "a graphic cell without its number");
    return true;
  }

  std::string_view m_text;
  CReport& m_into;
  std::size_t m_pos = 0;
  std::size_t m_line = 0;
  Line_words m_words;
  std::string m_split_error;
};

}  // namespace

// Defaults such as size 400 or width 0 are written out too, so a saved file does not lean on the
// defaults in Cell for them.
std::string format_report(const CReport& report) {
  std::string out = std::string(magic) + ' ' + std::to_string(report_format) + '\n';
  out += "title " + quote(report.title) + '\n';
  out += "paper " + std::to_string(report.paper_width) + ' ' + std::to_string(report.paper_height) + '\n';
  for (const Page& page : report.pages) {
    out += "page";
    if (page.repeat == Repeat::count) out += " repeat " + std::to_string(page.repeat_value);
    if (page.repeat == Repeat::graphic) out += " graphic " + std::to_string(page.repeat_value);
    out += '\n';
    for (const Cell& c : page.cells) {
      switch (c.kind) {
        case Report_cell_kind::text:
          out += "  text " + rect_words(c.rect) + " size " + std::to_string(c.size) + (c.bold ? " bold" : "") +
                 (c.align == Align::left ? " left " : c.align == Align::center ? " center " : " right ") +
                 quote(c.text);
          break;
        case Report_cell_kind::frame:
          out += "  frame " + rect_words(c.rect) + " width " + std::to_string(c.pen);
          break;
        case Report_cell_kind::line:
          out += "  line " + std::to_string(c.rect.left) + ' ' + std::to_string(c.rect.top) + ' ' +
                 std::to_string(c.rect.left + c.rect.width) + ' ' + std::to_string(c.rect.top + c.rect.height) +
                 " width " + std::to_string(c.pen);
          break;
        case Report_cell_kind::graphic:
          out += "  graphic " + rect_words(c.rect) + " number " + std::to_string(c.number);
          break;
      }
      out += '\n';
    }
    out += "end page\n";
  }
  out += "end report\n";
  return out;
}

bool parse_report(std::string_view text, CReport& report, std::string& error) {
  return Parser(text, report).run(error);
}

int CReport::LoadReport(const std::string& utf8_name, std::string& error) {
  std::string text;
  switch (viz_os::read_small_file(utf8_name, text, max_report_file)) {
    case viz_os::Small_file::read:
      break;
    case viz_os::Small_file::missing:
      error = "The report file " + utf8_name + " was not found.";
      return 0;
    case viz_os::Small_file::too_large:
      error = viz_os::too_large_message("report file", utf8_name, max_report_file);
      return 0;
    case viz_os::Small_file::failed:
      error = "The report file " + utf8_name + " could not be read.";
      return 0;
  }
  // The file's text is a local string that outlives the parser's view of it, so *this can be the
  // target.
  return parse_report(text, *this, error) ? 1 : 0;
}

bool CReport::SaveReport(const std::string& utf8_name, std::string& error) const {
  const auto target = viz_os::path_from_utf8(utf8_name);
  const auto temp = viz_os::path_from_utf8(utf8_name + ".tmp");
  if (!target || !temp) {
    error = "The report's file name is not valid.";
    return false;
  }
  const std::string text = format_report(*this);
  std::FILE* f = viz_os::open_file(utf8_name + ".tmp", "wb");
  if (!f) {
    error = "The report file " + utf8_name + " could not be written.";
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered bytes may reach the disk as late as fclose, so a full disk can show up here and the
  // result counts as much as the write's. Closing also has to come before the remove or rename,
  // which Windows can refuse for an open file.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(*temp, ec);
    error = "The report file " + utf8_name + " could not be written.";
    return false;
  }
  // The target is first touched here, when the temporary file is complete and closed; an existing
  // file of that name is replaced.
  std::filesystem::rename(*temp, *target, ec);
  if (ec) {
    std::filesystem::remove(*temp, ec);
    error = "The report file " + utf8_name + " could not be replaced.";
    return false;
  }
  return true;
}

}  // namespace rp
