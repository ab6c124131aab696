/*
 * Turns the text form of a store into types, items, modules and dialogs inside a qStore, and
 * writes a dialog back in the same form. A line is read through a small cursor, and its first word
 * picks the block method that consumes the lines up to its own end. The block methods share one
 * line index, which each leaves on its closing line for the caller's loop to step past. References
 * between items, and the types that properties point to, are collected on the way and looked up
 * after the last line, so they may name things defined further down. The first error stops the
 * work with file, line and cause; what was added to the store before it is not taken back.
 */
#include "platform/kernel/store/repository_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/zoZE010/civil_date.h"

namespace kernel::store {

namespace {

// The text is a view into the source, so the source must outlive the lines. Numbers start at 1 and
// are the ones error messages show.
struct Line {
  std::size_t number = 0;
  std::string_view text;
};

// Splits at line feeds and drops one carriage return at each line's end, so both line ending
// styles give the same lines. There is one line more than there are line feeds: "a\r\nb\n" gives
// "a", "b" and an empty third line, and an empty text gives one empty line.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t n = 1, start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    // The last line has no line feed after it; npos as the length then takes all that is left.
    std::string_view l = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back({n++, l});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// A cursor over one line's words, strings and symbols.
class Scanner {
public:
  explicit Scanner(std::string_view s) : m_s(s) {}
  // A comment moves the cursor to the end of the line, so a line with nothing but a comment counts
  // as empty for at_end. The scan inside a quoted text does not pass through here, which keeps "#
  // " in quotes as plain text.
  void skip_space() {
    while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t')) ++m_i;
    // "# text" is a comment; "#Name" is a name.
    if (m_i < m_s.size() && m_s[m_i] == '#' && (m_i + 1 == m_s.size() || m_s[m_i + 1] == ' ' || m_s[m_i + 1] == '\t'))
      m_i = m_s.size();
  }
  bool at_end() {
    skip_space();
    return m_i >= m_s.size();
  }
  // Gives the next character after blanks without consuming it, or a zero character at the end of
  // the line, which matches none of the symbols the parser asks for.
  char peek() {
    skip_space();
    return m_i < m_s.size() ? m_s[m_i] : '\0';
  }
  bool accept(char c) {
    if (peek() != c) return false;
    ++m_i;
    return true;
  }
  // Compares the whole next word, not a prefix, and puts the cursor back when it differs. This
  // lets a caller test for an optional word such as "paged" or "in" and go on with the same text.
  bool accept_word(std::string_view w) {
    std::size_t save = m_i;
    if (word() == w) return true;
    m_i = save;
    return false;
  }
  // Letters, digits, "_", "#", "." and "-" (names such as "#UserSettings", numbers).
  std::string_view word() {
    // "+" and ":" are taken too, as exponents (1e+5) and times (T14:30) need them. So a blank must
    // stand before the colon in "item Name : Type"; in "Name: Type" the colon would become part of
    // the name. The result is empty when the next character belongs to no word, for example a
    // quote, "@" or "=", and that character stays unread.
    skip_space();
    std::size_t b = m_i;
    while (m_i < m_s.size() &&
           (std::isalnum(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '_' || m_s[m_i] == '#' ||
            m_s[m_i] == '.' || m_s[m_i] == '-' || m_s[m_i] == '+' || m_s[m_i] == ':'))
      ++m_i;
    return m_s.substr(b, m_i - b);
  }
  // Reads a quoted text and undoes its escapes: \n and \t become a line feed and a tab, and any
  // other escaped character stands for itself, which covers \" and \\. Without an opening quote
  // there is no value and nothing but blanks is consumed.
  std::optional<std::string> string() {
    if (!accept('"')) return std::nullopt;
    std::string out;
    while (m_i < m_s.size() && m_s[m_i] != '"') {
      char c = m_s[m_i++];
      if (c == '\\' && m_i < m_s.size()) {
        char e = m_s[m_i++];
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
      out += c;
    }
    // The line ended before the closing quote. A quoted text cannot run on to the next line.
    if (m_i >= m_s.size()) return std::nullopt;
    ++m_i;
    return out;
  }

private:
  std::string_view m_s;
  std::size_t m_i = 0;
};

// A reference line of an item, kept by item_block until resolve_refs can look its names up. An
// empty collection has no names at all, which differs from the single empty name of a null
// reference.
struct Pending_ref {
  // Held as a plain pointer, so the item has to stay where it is in the store until the references
  // are resolved.
  qItem* item;
  std::size_t property;
  std::vector<std::string> names;  // null reference: {""}
  bool append;
  // Lets an unknown name be reported at the line that used it, though the lookup happens after the
  // whole text was read.
  std::size_t line;
};


// Kind names of the text form; any other kind is written as its number.
constexpr std::pair<std::string_view, int> kind_names[] = {
    {"none", -1},        {"static", 0},        {"edit", 1},       {"grid", 2},        {"check", 3},
    {"radio", 4},        {"button", 5},        {"combo", 6},      {"frame", 7},       {"date", 15},
    {"vsplitter", 20},   {"hsplitter", 21},    {"texteditor", 40}, {"colour", 43},     {"dropbutton", 52}, {"picture", 53}, {"fontstatic", 54},
    {"spreadsheet", 104},
};

// The whole word has to be a number within lo and hi; otherwise the result is false and out keeps
// its value. Base 0 takes the base from the prefix: "31" and "0x1F" are both 31, while "010" is 8.
bool read_number(std::string_view w, long long lo, long long hi, long long& out) {
  if (w.empty()) return false;
  // strtoll needs a terminated string, which a view into the line is not.
  std::string text(w);
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // make a good number fail.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (*end || errno || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The counterpart of Scanner::string: what it writes is read back as the same text. A line feed
// has to be escaped because a quoted text must fit on one line; a"b becomes "a\"b".
std::string quote_source_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// Compiles one source into one store. It keeps references to the store and the error text and a
// view of the file name, so all three must outlive it. The pending lists grow while the blocks are
// read and are used once at the end of run.
class Compiler {
public:
  Compiler(qStore& store, std::uint32_t origin, std::string_view file, std::string& error)
      : m_store(store), m_origin(origin), m_file(file), m_error(error) {}

  // Returns false in every case, so a caller can set the message and leave in one statement. The
  // message has the form file:line: cause.
  bool fail(std::size_t line, std::string what) {
    m_error = std::string(m_file) + ":" + std::to_string(line) + ": " + std::move(what);
    return false;
  }

  // Reads one value of the given kind and leaves the rest of the line to the caller, who has to
  // check that nothing follows. For references and collections out is just an empty placeholder
  // and the names come back in refs, because the items they name may not exist yet.
  bool parse_value(Scanner& s, Property_kind kind, std::size_t line, Property_value& out,
                   std::vector<std::string>& refs) {
    if (kind == Property_kind::string) {
      auto str = s.string();
      if (!str) return fail(line, "a quoted text is expected");
      out = Property_value(std::move(*str));
      return true;
    }
    if (kind == Property_kind::binary) {
      if (!s.accept_word("hex")) return fail(line, "hex \"...\" is expected");
      auto str = s.string();
      // Two digits make one byte, so an odd count is refused before the loop reads in pairs: hex
      // "0aff" gives the bytes 10 and 255.
      if (!str || str->size() % 2) return fail(line, "an even number of hex digits is expected");
      q_binary b;
      for (std::size_t i = 0; i < str->size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(str->data() + i, str->data() + i + 2, v, 16);
        // from_chars stops at the first character that is no digit and still reports success, so
        // "1g" is caught by the end pointer and not by the error code.
        if (r.ec != std::errc() || r.ptr != str->data() + i + 2) return fail(line, "bad hex digits");
        b.bytes.push_back(static_cast<std::uint8_t>(v));
      }
      out = Property_value(std::move(b));
      return true;
    }
    if (kind == Property_kind::date) {
      if (!s.accept_word("date")) return fail(line, "date YYYY-MM-DD is expected");
      std::string w(s.word());
      int y = 0, mo = 0, d = 0, h = 0, mi = 0;
      char t = 0;
      // The count of fields read tells the forms apart: 2024-03-05 gives 3 and leaves the time at
      // midnight, 2024-03-05T14:30 gives 6. A date with half a time, such as 2024-03-05T14, gives
      // 5 and is refused.
      int n = std::sscanf(w.c_str(), "%4d-%2d-%2d%c%2d:%2d", &y, &mo, &d, &t, &h, &mi);
      double days;
      // days gets its value in civil_to_days, the last test, which also refuses days that are not
      // in the calendar.
      if ((n != 3 && n != 6) || (n == 6 && t != 'T') || !civil_to_days(y, mo, d, h, mi, days))
        return fail(line, "bad date \"" + w + "\"");
      out = Property_value(q_date{days});
      return true;
    }
    if (kind == Property_kind::item_ref) {
      if (s.accept_word("null")) {
        // One empty name stands for null. resolve_refs skips it and so ends up with an empty id,
        // and type_block recognises it as an allowed default.
        refs = {""};
      } else {
        if (!s.accept('@')) return fail(line, "@Name or null is expected");
        std::string_view w = s.word();
        if (w.empty()) return fail(line, "an item name is expected after @");
        refs = {std::string(w)};
      }
      out = Property_value(Item_id{});
      return true;
    }
    if (kind == Property_kind::collection) {
      if (!s.accept('[')) return fail(line, "[ @a @b ... ] is expected");
      while (!s.accept(']')) {
        // Commas between names are optional, and one may stand before the closing bracket: "[@a,
        // @b]", "[@a @b]" and "[@a, @b,]" give the same two names.
        s.accept(',');
        if (s.accept(']')) break;
        if (!s.accept('@')) return fail(line, "@Name or ] is expected");
        std::string_view w = s.word();
        if (w.empty()) return fail(line, "an item name is expected after @");
        refs.emplace_back(w);
      }
      out = Property_value(q_elements{});
      return true;
    }
    std::string w(s.word());
    if (w.empty()) return fail(line, "a number is expected");
    if (kind == Property_kind::i32) {
      char* end = nullptr;
      errno = 0;
      long long v = std::strtoll(w.c_str(), &end, 0);
      // The range covers signed and unsigned 32-bit values, so that bit patterns can be written
      // either way. The cast below goes through the unsigned type: 0xFFFFFFFF and -1 both end up
      // as -1.
      if (*end || errno || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
        return fail(line, "bad 32-bit integer \"" + w + "\"");
      out = Property_value(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
      return true;
    }
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    if (*end) return fail(line, "bad number \"" + w + "\"");
    out = Property_value(v);
    return true;
  }

  // Reads "type Name id [: Parent]" and its lines. On entry i is the opening line, on success it
  // is the "end" line. The type is added to the store before its lines are read, since properties,
  // methods and pages are added to it one at a time.
  bool type_block(const std::vector<Line>& lines, std::size_t& i) {
    Scanner s(lines[i].text);
    s.word();
    const std::size_t at = lines[i].number;
    std::string name(s.word());
    std::string id_text(s.word());
    std::string parent;
    if (s.accept(':')) parent = std::string(s.word());
    if (name.empty() || id_text.empty() || !s.at_end()) return fail(at, "type Name id [: Parent] is expected");
    char* end = nullptr;
    long id = std::strtol(id_text.c_str(), &end, 0);
    if (*end || id <= 0 || id > INT32_MAX) return fail(at, "bad type id \"" + id_text + "\"");
    std::string why;
    qType* type = m_store.resources().add_type(static_cast<std::int32_t>(id), name, parent, m_origin, &why);
    if (!type) return fail(at, why);
    for (++i; i < lines.size(); ++i) {
      Scanner l(lines[i].text);
      const std::size_t n = lines[i].number;
      // Blank lines and comment lines are both at their end here.
      if (l.at_end()) continue;
      std::string_view key = l.word();
      // i stays on this line; the loop in run moves past it.
      if (key == "end") return l.at_end() || fail(n, "text after end");
      if (key == "property") {
        Property_def def;
        def.name = std::string(l.word());
        std::string kind_text(l.word());
        if (def.name.empty() || !kind_from_name(kind_text, def.kind))
          return fail(n, "property Name kind: unknown kind \"" + kind_text + "\"");
        if (def.kind == Property_kind::item_ref || def.kind == Property_kind::collection) {
          std::string target(l.word());
          if (target.empty()) return fail(n, "a ref or collection names its type (or any)");
          if (target != "any") {
            // The line number is kept with the name, so that run can check the target once all
            // types are known and still report this line. Two types can therefore refer to each
            // other.
            m_targets.emplace_back(n, target);  // may be defined further down
            def.target_type = target;
          }
        }
        if (l.accept('=')) {
          std::vector<std::string> refs;
          if (!parse_value(l, def.kind, n, def.default_value, refs)) return false;
          // No items can be looked up at this point and a default's names are not kept for later,
          // so just null and the empty collection pass.
          if (!refs.empty() && !(refs.size() == 1 && refs[0].empty())) return fail(n, "a default cannot name items");
        }
        // "paged": the property gets a label and an editor on generated pages
        if (l.accept_word("paged")) def.flags |= property_flag::on_pages;
        if (!l.at_end()) return fail(n, "text after the property");
        // The definition is moved into the type by the next call, so the name needed for the
        // message is copied first.
        std::string pname = def.name;
        if (!type->add_property(std::move(def))) return fail(n, "property \"" + pname + "\" is defined twice");
      } else if (key == "method") {
        Method_def m;
        m.name = std::string(l.word());
        m.procedure = std::string(l.word());
        if (l.accept_word("in")) m.module = std::string(l.word());
        if (m.name.empty() || m.procedure.empty() || !l.at_end()) return fail(n, "method Name procedure [in module]");
        if (!type->add_method(m)) return fail(n, "method \"" + m.name + "\" is defined twice");
      } else if (key == "page") {
        // page id "Name" definition order marks: S sheet, E explorer, X exact item, P permanent, - none
        SUserPageInfo page;
        std::string id_word(l.word());
        auto page_name = l.string();
        std::string def_word(l.word()), order_word(l.word()), marks(l.word());
        char* e1 = nullptr;
        char* e2 = nullptr;
        char* e3 = nullptr;
        const long pid = std::strtol(id_word.c_str(), &e1, 0);
        const long def = std::strtol(def_word.c_str(), &e2, 0);
        const long order = std::strtol(order_word.c_str(), &e3, 0);
        // All fields are read first and tested together, which gives one message with the full
        // form. marks may not be empty, so a page without marks is written with "-", which sets
        // none of the four flags; "SX" sets sheet and exact_item.
        if (id_word.empty() || *e1 || !page_name || def_word.empty() || *e2 || order_word.empty() || *e3 ||
            marks.empty() || !l.at_end() || marks.find_first_not_of("SEXP-") != std::string::npos || pid < INT32_MIN ||
            pid > INT32_MAX || def < INT32_MIN || def > INT32_MAX || order < INT32_MIN || order > INT32_MAX)
          return fail(n, "page id \"Name\" definition order marks (S, E, X, P or -)");
        page.page_id = static_cast<std::int32_t>(pid);
        page.name = std::move(*page_name);
        page.definition_id = static_cast<std::int32_t>(def);
        page.order = static_cast<std::int32_t>(order);
        page.sheet = marks.find('S') != std::string::npos;
        page.explorer = marks.find('E') != std::string::npos;
        page.exact_item = marks.find('X') != std::string::npos;
        page.permanent = marks.find('P') != std::string::npos;
        if (!type->add_page(std::move(page))) return fail(n, "page " + id_word + " is defined twice");
      } else if (key == "extra") {
        // extra order "item" "condition" "caption" marks: K keep the item, D disabled, - none
        SInterfaceExtraServerInfo entry;
        std::string order_word(l.word());
        auto item_text = l.string();
        auto condition = l.string();
        auto caption = l.string();
        std::string marks(l.word());
        char* e = nullptr;
        const long order = std::strtol(order_word.c_str(), &e, 0);
        if (order_word.empty() || *e || !item_text || !condition || !caption || marks.empty() || !l.at_end() ||
            marks.find_first_not_of("KD-") != std::string::npos || order < INT32_MIN || order > INT32_MAX)
          return fail(n, "extra order \"item\" \"condition\" \"caption\" marks (K, D or -)");
        entry.order = static_cast<std::int32_t>(order);
        entry.expression1 = std::move(*item_text);
        entry.expression2 = std::move(*condition);
        entry.caption = std::move(*caption);
        entry.keep_item = marks.find('K') != std::string::npos;
        // The mark is the reverse of the field: an entry is enabled unless D is given, so "-"
        // means enabled and not kept.
        entry.enabled = marks.find('D') == std::string::npos;
        if (!type->add_page_extra(std::move(entry))) return fail(n, "an extra page entry names no item");
      } else if (key == "icon") {
        auto text = l.string();
        if (!text || !l.at_end()) return fail(n, "icon \"expression\"");
        type->SetIconExpression(std::move(*text));
      } else if (key == "overlay") {
        auto text = l.string();
        if (!text || !l.at_end()) return fail(n, "overlay \"expression\"");
        type->SetOverlayIconExpression(std::move(*text));
      } else if (key == "index") {
        // index Name Field [Field ...]: the fields are checked when a database is made
        Type_index index;
        index.name = std::string(l.word());
        // word gives an empty view at the end of the line and also before a character that fits no
        // word. The at_end test below tells the two apart, so a stray symbol is an error and does
        // not just end the list.
        for (std::string_view field = l.word(); !field.empty(); field = l.word()) index.fields.emplace_back(field);
        if (index.name.empty() || index.fields.empty() || !l.at_end()) return fail(n, "index Name Field [Field ...]");
        const std::string iname = index.name;
        if (!type->add_index(std::move(index))) return fail(n, "index \"" + iname + "\" is defined twice");
      } else if (key == "flags" || key == "next_instance") {
        std::string w(l.word());
        char* e = nullptr;
        unsigned long v = std::strtoul(w.c_str(), &e, 0);
        if (w.empty() || *e || v > UINT32_MAX) return fail(n, "bad number \"" + w + "\"");
        if (key == "flags")
          type->SetTypeFlags(static_cast<std::uint32_t>(v));
        else
          type->SetInstanceId(static_cast<std::uint32_t>(v));
      } else {
        return fail(n, "unknown word \"" + std::string(key) + "\" in a type");
      }
    }
    // The lines ran out inside the block. The opening line is reported, as the end of the text
    // would not show which type was left open.
    return fail(at, "type \"" + name + "\" has no end");
  }

  // Reads "item Name : Type", creates the item and sets its properties line by line. Plain values
  // go into the store at once; references wait in m_refs. The type itself is looked up
  // immediately, so it must already be in the store or stand above the item.
  bool item_block(const std::vector<Line>& lines, std::size_t& i) {
    Scanner s(lines[i].text);
    s.word();
    const std::size_t at = lines[i].number;
    std::string name(s.word());
    if (name.empty() || !s.accept(':')) return fail(at, "item Name : Type is expected");
    std::string type_name(s.word());
    if (!s.at_end()) return fail(at, "text after the item's type");
    // "_" marks an item without a name. Since the duplicate check below is skipped for an empty
    // name, a source can hold many of them.
    if (name == "_") name.clear();
    qType* type = m_store.resources().find_type(type_name);
    if (!type) return fail(at, "unknown type \"" + type_name + "\"");
    // Looks just among the items of this origin, so a name that another origin uses is no
    // duplicate here.
    if (!name.empty() && m_store.find_named_item(m_origin, name))
      return fail(at, "item \"" + name + "\" is defined twice");
    qItem* item = m_store.create_item(*type, name, m_origin);
    if (!item) return fail(at, "item \"" + name + "\" cannot be created");
    for (++i; i < lines.size(); ++i) {
      Scanner l(lines[i].text);
      const std::size_t n = lines[i].number;
      if (l.at_end()) continue;
      std::string_view key = l.word();
      if (key == "end") return l.at_end() || fail(n, "text after end");
      int index = type->get_property_index(key);
      if (index < 0) return fail(n, "type \"" + type->GetName() + "\" has no property \"" + std::string(key) + "\"");
      bool append = false;
      // The plus has to be separated from the property name by a blank, since word would otherwise
      // take it as the name's last character: "Parts += [@a]" is read as an append, while
      // "Parts+=" asks for a property called "Parts+".
      if (l.accept('+')) {
        if (!l.accept('=')) return fail(n, "+= is expected");
        append = true;
      } else if (!l.accept('=')) {
        return fail(n, "= is expected after \"" + std::string(key) + "\"");
      }
      const auto p = static_cast<std::size_t>(index);
      const Property_kind kind = type->property(p).kind;
      if (append && kind != Property_kind::collection) return fail(n, "+= is for collections");
      Property_value v;
      std::vector<std::string> refs;
      if (kind == Property_kind::number && l.peek() != '"') {
        if (!parse_value(l, Property_kind::number, n, v, refs)) return false;
      } else if (!parse_value(l, kind, n, v, refs)) {
        return false;
      }
      if (!l.at_end()) return fail(n, "text after the value");
      if (kind == Property_kind::item_ref || kind == Property_kind::collection) {
        // The value itself is dropped here; resolve_refs builds the real one from the names. The
        // line number goes along for its messages.
        m_refs.push_back({item, p, std::move(refs), append, n});
      } else if (!m_store.set_property(*item, p, std::move(v))) {
        return fail(n, "the value does not fit \"" + std::string(key) + "\"");
      }
    }
    return fail(at, "item \"" + name + "\" has no end");
  }

  // Collects the lines up to "end module" as the Source text of a sysModule item. They are not
  // parsed: blank lines, indentation and lines starting with "# " are kept as they are, and each
  // line ends in a line feed whatever the source used.
  bool module_block(const std::vector<Line>& lines, std::size_t& i) {
    Scanner s(lines[i].text);
    s.word();
    const std::size_t at = lines[i].number;
    std::string name(s.word());
    if (name.empty() || !s.at_end()) return fail(at, "module Name is expected");
    // The type comes from the store like any other, so it must be present before the first module
    // is read.
    qType* type = m_store.resources().find_type("sysModule");
    if (!type || type->get_property_index("Source") < 0) return fail(at, "modules need the type sysModule with Source");
    std::string text;
    for (++i; i < lines.size(); ++i) {
      Scanner l(lines[i].text);
      // Both words are needed, so a lone "end" inside the module's code remains part of the text.
      // The words are compared with their case.
      if (l.accept_word("end") && l.accept_word("module") && l.at_end()) {
        // The item is created after the closing line was found, so a module without its end leaves
        // nothing in the store.
        qItem* item = m_store.create_item(*type, name, m_origin);
        if (!item) return fail(at, "module \"" + name + "\" is defined twice");
        m_store.set_property(*item, "Source", Property_value(std::move(text)));
        return true;
      }
      text += lines[i].text;
      text += '\n';
    }
    return fail(at, "module \"" + name + "\" has no end module");
  }

  // "control ID KIND X Y WIDTH HEIGHT", its lines, "end".
  bool control_block(const std::vector<Line>& lines, std::size_t& i, CControlDef& c) {
    // Fills c from the control's lines and leaves i on its "end". Adding c to a dialog is left to
    // the caller, as dialog_block and extra_block put it in different places.
    Scanner s(lines[i].text);
    s.word();
    const std::size_t at = lines[i].number;
    // In the order of the line: id, kind, x, y, width, height. Each is range-checked as a wide
    // number first, so the narrowing casts below lose nothing.
    long long v[6] = {};
    std::string_view id = s.word(), kind = s.word();
    if (!read_number(id, INT32_MIN, INT32_MAX, v[0])) return fail(at, "control ID KIND X Y WIDTH HEIGHT is expected");
    bool named = false;
    // A kind may be given by name or by number: "edit" and "1" mean the same. A number needs no
    // entry in the table, it just has to fit 16 bits.
    for (const auto& [name, code] : kind_names)
      if (kind == name) {
        v[1] = code;
        named = true;
      }
    if (!named && !read_number(kind, INT16_MIN, INT16_MAX, v[1])) return fail(at, "unknown control kind \"" + std::string(kind) + "\"");
    // x and y may be negative; width and height, at places 4 and 5, may not.
    for (int k = 2; k < 6; ++k)
      if (!read_number(s.word(), INT16_MIN, INT16_MAX, v[k]) || (k >= 4 && v[k] < 0))
        return fail(at, "control ID KIND X Y WIDTH HEIGHT is expected");
    if (!s.at_end()) return fail(at, "control ID KIND X Y WIDTH HEIGHT is expected");
    c.id = static_cast<std::int32_t>(v[0]);
    c.kind = static_cast<std::int16_t>(v[1]);
    c.x = static_cast<std::int16_t>(v[2]);
    c.y = static_cast<std::int16_t>(v[3]);
    c.width = static_cast<std::int16_t>(v[4]);
    c.height = static_cast<std::int16_t>(v[5]);
    for (++i; i < lines.size(); ++i) {
      Scanner l(lines[i].text);
      if (l.at_end()) continue;
      const std::size_t n = lines[i].number;
      std::string key(l.word());
      if (key == "end") return l.at_end() ? true : fail(n, "end is expected");
      // Keys that hold text share the handling below through a pointer to their member. For other
      // keys it is null and the line is tried as one of the remaining forms.
      std::string* text = key == "name"      ? &c.name
                          : key == "caption" ? &c.caption
                          : key == "value" ? &c.value_expression
                          : key == "target" ? &c.target_expression
                          : key == "state" ? &c.state_expression
                          : key == "present" ? &c.presentation_code
                                             : nullptr;
      if (text) {
        auto str = l.string();
        if (!str || !l.at_end()) return fail(n, key + " \"text\" is expected");
        // The name is the exception among the texts: it may be given once, and neither be empty
        // nor contain a line feed.
        if (text == &c.name && (!c.name.empty() || str->empty() || str->find('\n') != std::string::npos))
          return fail(n, "a control has one name of one line");
        // A repeated key adds a line to the text, the form write_dialog_source uses for texts of
        // several lines: caption "A" followed by caption "B" gives A and B with a line feed
        // between them.
        if (!text->empty()) *text += '\n';
        *text += *str;
        continue;
      }
      if (key == "property") {
        std::string name(l.word());
        auto str = l.string();
        if (name.empty() || !str || !l.at_end()) return fail(n, "property NAME \"text\" is expected");
        // Pairs are appended as they come, so their order is kept and a repeated name gives a
        // second entry.
        c.properties.emplace_back(std::move(name), std::move(*str));
        continue;
      }
      if (key == "font") {
        // font STYLE COLOUR SIZE "face": a static that paints itself
        long long style = 0, colour = 0, size = 0;
        // The tests run from left to right and each takes the next word, so their order is the
        // order of the words on the line. The limits match the field sizes; a size of 0 is
        // refused.
        if (!read_number(l.word(), 0, 15, style) || !read_number(l.word(), 0, UINT32_MAX, colour) ||
            !read_number(l.word(), 1, 255, size))
          return fail(n, "font STYLE COLOUR SIZE \"face\" is expected");
        auto face = l.string();
        if (!face || !l.at_end()) return fail(n, "font STYLE COLOUR SIZE \"face\" is expected");
        c.font = Control_font{static_cast<std::uint32_t>(style), static_cast<std::uint32_t>(colour),
                              static_cast<std::uint8_t>(size), std::move(*face)};
        continue;
      }
      if (key == "options") {
        // options A B: a text editor's option words
        long long a = 0, b = 0;
        if (!read_number(l.word(), 0, UINT16_MAX, a) || !read_number(l.word(), 0, UINT32_MAX, b) || !l.at_end())
          return fail(n, "options A B is expected");
        c.text_options = Text_control_options{static_cast<std::uint16_t>(a), static_cast<std::uint32_t>(b)};
        continue;
      }
      if (key == "edge") {
        std::string side(l.word());
        // An unknown side gives a null pointer, which the condition below tests before anything
        // else.
        Edge_placement* e = side == "left" ? &c.left : side == "right" ? &c.right : side == "top" ? &c.top
                            : side == "bottom" ? &c.bottom : nullptr;
        long long off = 0, pct = 0, anchor = 0;
        if (!e || !read_number(l.word(), INT16_MIN, INT16_MAX, off) || !read_number(l.word(), 0, 1000, pct) ||
            !read_number(l.word(), INT32_MIN, INT32_MAX, anchor) || !l.at_end())
          return fail(n, "edge left|right|top|bottom OFFSET PERCENT ANCHOR is expected");
        *e = {static_cast<std::int16_t>(off), static_cast<std::uint16_t>(pct), static_cast<std::int32_t>(anchor)};
        continue;
      }
      long long number = 0;
      // The "@" is tried for this key alone. Without it the cursor has not moved past the value
      // and the line goes on to the plain number form below.
      if (key == "grid_type" && l.accept('@')) {
        // a grid definition item of this file, defined above, by its name
        const std::string grid_name(l.word());
        // This lookup is not deferred like the references of items, because the control stores the
        // item's number directly. The grid item therefore has to stand above the dialog.
        const qItem* grid = m_store.find_named_item(m_origin, grid_name);
        if (!grid || !l.at_end()) return fail(n, "grid_type @" + grid_name + ": no such item above");
        c.grid_type_item = static_cast<std::int32_t>(grid->GetId().number);
        continue;
      }
      if (!read_number(l.word(), INT32_MIN, UINT32_MAX, number) || !l.at_end())
        return fail(n, key + " NUMBER is expected");
      // Signed and unsigned spellings meet in one 32-bit pattern: -1 and 4294967295 give the same
      // flags, and a signed field gets -1 from both.
      const auto as_u32 = static_cast<std::uint32_t>(number);
      if (key == "master")
        c.master_id = static_cast<std::int32_t>(as_u32);
      else if (key == "flags")
        c.flags = as_u32;
      else if (key == "data_type")
        c.data_type_id = as_u32;
      else if (key == "user")
        c.user_value = static_cast<std::int32_t>(as_u32);
      else if (key == "grid_type")
        c.grid_type_item = static_cast<std::int32_t>(as_u32);
      else
        return fail(n, "unknown control line \"" + key + "\"");
    }
    return fail(at, "control " + std::to_string(c.id) + " has no end");
  }

  // "dialog NAME ID size WIDTH HEIGHT", its lines and controls, "end dialog".
  bool dialog_block(const std::vector<Line>& lines, std::size_t& i) {
    Scanner s(lines[i].text);
    s.word();
    const std::size_t at = lines[i].number;
    CDialogDef d;
    d.origin = m_origin;
    d.name = std::string(s.word());
    long long id = 0, w = 0, h = 0;
    if (d.name.empty() || !read_number(s.word(), INT32_MIN, INT32_MAX, id) || id == 0 || !s.accept_word("size") ||
        !read_number(s.word(), 0, INT16_MAX, w) || !read_number(s.word(), 0, INT16_MAX, h) || !s.at_end())
      return fail(at, "dialog NAME ID size WIDTH HEIGHT is expected");
    d.id = static_cast<std::int32_t>(id);
    d.width = static_cast<std::int16_t>(w);
    d.height = static_cast<std::int16_t>(h);
    for (++i; i < lines.size(); ++i) {
      Scanner l(lines[i].text);
      if (l.at_end()) continue;
      const std::size_t n = lines[i].number;
      std::string key(l.word());
      // The "end" of each control was already consumed by control_block, so one that arrives here
      // has to close the dialog.
      if (key == "end") {
        if (!l.accept_word("dialog") || !l.at_end()) return fail(n, "end dialog is expected");
        std::string why;
        // The storage can refuse the dialog as a whole, so its reason is reported at the opening
        // line.
        if (!m_store.ui_storage().put(std::move(d), &why)) return fail(at, why);
        return true;
      }
      if (key == "control") {
        CControlDef c;
        // Moves i on to the control's "end"; the loop then continues with the line after it.
        if (!control_block(lines, i, c)) return false;
        d.controls.push_back(std::move(c));
        continue;
      }
      if (key == "code") {
        auto str = l.string();
        if (!str || !l.at_end()) return fail(n, "code \"text\" is expected");
        if (!d.presentation_code.empty()) d.presentation_code += '\n';
        d.presentation_code += *str;
        continue;
      }
      long long a = 0, b = 0;
      // The keys left all start with a number, so it is read before the key is looked at. It is
      // read with the full 32-bit range because type and icon may use it; the narrower limits
      // follow per key.
      if (!read_number(l.word(), INT32_MIN, INT32_MAX, a)) return fail(n, "unknown dialog line \"" + key + "\"");
      if (key == "min") {
        // a was read with the wide range above, so its limits are checked here together with those
        // of b.
        if (!read_number(l.word(), 0, INT16_MAX, b) || a < 0 || a > INT16_MAX || !l.at_end())
          return fail(n, "min WIDTH HEIGHT is expected");
        d.min_width = static_cast<std::int16_t>(a);
        d.min_height = static_cast<std::int16_t>(b);
        continue;
      }
      if (!l.at_end()) return fail(n, key + " NUMBER is expected");
      // The range is part of the test for fixed and arrange, which keeps the narrowing casts from
      // changing a value.
      if (key == "fixed" && a >= 0 && a <= INT16_MAX)
        d.fixed_height = static_cast<std::int16_t>(a);
      else if (key == "type")
        d.entity_type_id = static_cast<std::int32_t>(a);
      else if (key == "icon")
        d.icon_id = static_cast<std::int32_t>(a);
      else if (key == "arrange" && a >= 0 && a <= 255)
        d.arrange_mode = static_cast<std::uint8_t>(a);
      else
        return fail(n, "unknown dialog line \"" + key + "\"");
    }
    return fail(at, "dialog \"" + d.name + "\" has no end dialog");
  }

  // "extra DIALOG-ID", controls, "end extra": controls added to another dialog.
  bool extra_block(const std::vector<Line>& lines, std::size_t& i) {
    // Unlike a dialog, the block is not gathered first: each control goes to the storage as soon
    // as it is read, so those before an error stay there. The dialog id is passed on without a
    // check that such a dialog exists. This is the top-level statement; an "extra" line within a
    // type is handled by type_block.
    Scanner s(lines[i].text);
    s.word();
    const std::size_t at = lines[i].number;
    long long id = 0;
    if (!read_number(s.word(), INT32_MIN, INT32_MAX, id) || !s.at_end()) return fail(at, "extra DIALOG-ID is expected");
    for (++i; i < lines.size(); ++i) {
      Scanner l(lines[i].text);
      if (l.at_end()) continue;
      std::string key(l.word());
      if (key == "end") return l.accept_word("extra") && l.at_end() ? true : fail(lines[i].number, "end extra is expected");
      if (key != "control") return fail(lines[i].number, "control or end extra is expected");
      CControlDef c;
      if (!control_block(lines, i, c)) return false;
      m_store.ui_storage().add_extra_control(static_cast<std::int32_t>(id), std::move(c), m_origin);
    }
    return fail(at, "extra has no end extra");
  }

  // An item of this source comes before one of the same name elsewhere in the store. The result is
  // null when neither lookup finds it.
  qItem* resolve(const std::string& name) {
    if (auto* own = m_store.find_named_item(m_origin, name)) return own;
    return m_store.GetQItem(name);
  }

  // Each line is checked on its own; the values of one property are joined and
  // set once, so a long collection built line by line costs what it holds.
  bool resolve_refs() {
    // The value one property of one item is going to have, gathered over all the lines that set
    // it.
    struct Final {
      qItem* item;
      std::size_t property;
      Property_value value;
    };
    std::vector<Final> finals;
    // One property takes at most one entry, and each entry comes from at least one reference, so
    // the list does not grow past this size.
    finals.reserve(m_refs.size());
    // Maps an item to its entries, so finding a property means a search through that item's
    // entries and not through all of them.
    std::unordered_map<const void*, std::vector<std::size_t>> by_item;  // item -> places in finals
    by_item.reserve(m_refs.size());
    for (auto& r : m_refs) {
      std::vector<Item_id> ids;
      for (auto& name : r.names) {
        // The empty name of a null reference adds no id, which leaves ids empty and gives the
        // empty Item_id below.
        if (name.empty()) continue;
        qItem* target = resolve(name);
        if (!target) return fail(r.line, "unknown item \"@" + name + "\"");
        ids.push_back(target->GetId());
      }
      const Property_kind kind = r.item->GetType().property(r.property).kind;
      Property_value piece = kind == Property_kind::item_ref ? Property_value(ids.empty() ? Item_id{} : ids.front())
                                                             : Property_value(q_elements{ids});
      std::string why;
      // Checks this line's part by itself, so the message has the right line even when a later
      // line replaces the value.
      if (!m_store.value_fits(r.item->GetType(), r.property, piece, &why)) return fail(r.line, why);
      Final* f = nullptr;
      std::vector<std::size_t>& places = by_item[r.item];
      for (std::size_t at : places)
        if (finals[at].property == r.property) f = &finals[at];
      if (!f) {
        places.push_back(finals.size());
        // A new entry starts from the value the item has now, so that "+=" without an earlier "="
        // extends it instead of starting empty.
        finals.push_back({r.item, r.property, r.item->raw_property(r.property)});
        f = &finals.back();
      }
      // "=" throws away what was gathered so far and "+=" adds to it. With "Parts = [@a]" and then
      // "Parts += [@b @c]" the entry ends as a, b, c; another "Parts = [@d]" would leave just d.
      if (kind == Property_kind::item_ref || !r.append) {
        f->value = std::move(piece);
      } else {
        auto& all = f->value.as_elements()->ids;
        all.insert(all.end(), ids.begin(), ids.end());
      }
    }
    // The store is changed after every name was found and every part fitted, so an error above
    // leaves all the references unset.
    for (auto& f : finals) m_store.set_property(*f.item, f.property, std::move(f.value));
    return true;
  }

  // Hands each statement to its block method, which moves i to its last line. A source with no
  // statements succeeds.
  bool run(std::string_view text) {
    auto lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Scanner s(lines[i].text);
      if (s.at_end()) continue;
      std::string_view key = s.word();
      bool ok = true;
      // Skipped without checking the rest of the line, so the header has to be read separately
      // where its errors matter.
      if (key == "store" || key == "uses") continue;  // read by read_source_header
      if (key == "type")
        ok = type_block(lines, i);
      else if (key == "item")
        ok = item_block(lines, i);
      else if (key == "module")
        ok = module_block(lines, i);
      else if (key == "dialog")
        ok = dialog_block(lines, i);
      else if (key == "extra")
        ok = extra_block(lines, i);
      else
        ok = fail(lines[i].number, "unknown statement \"" + std::string(key) + "\"");
      if (!ok) return false;
    }
    // All types of the source are in the store by now. A target may also be a type that was there
    // before this source.
    for (auto& [line, target] : m_targets)
      if (!m_store.resources().find_type(target)) return fail(line, "unknown type \"" + target + "\"");
    // Has to come last: it needs every item of the source to exist.
    return resolve_refs();
  }

private:
  qStore& m_store;
  // Marks what this source adds, and is the first place where item names are looked up.
  std::uint32_t m_origin;
  std::string_view m_file;
  std::string& m_error;
  std::vector<Pending_ref> m_refs;
  // The line and type name of each property target still to be checked.
  std::vector<std::pair<std::size_t, std::string>> m_targets;
};

}  // namespace

// Writes a dialog as the text that dialog_block reads. Lines whose value is 0 or empty are left
// out to keep the text short. With a storage given, the controls added to the dialog follow as a
// separate extra block; a null storage leaves them out.
std::string write_dialog_source(const CDialogDef& d, const CUIStorage* storage) {
  std::string out;
  auto line = [&out](int indent, const std::string& text) {
    out.append(static_cast<std::size_t>(indent), ' ');
    out += text;
    out += '\n';
  };
  // Writes one keyed line for each line of the text, which the reader joins again. "A\nB" under
  // caption gives caption "A" and caption "B".
  auto texts = [&](int indent, std::string_view key, std::string_view text) {
    if (text.empty()) return;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = text.find('\n', start);
      // At the last line end is npos, and npos minus start is still at least the length that is
      // left, so substr takes the rest.
      line(indent, std::string(key) + " " + quote_source_text(text.substr(start, end - start)));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  };
  auto number = [&](int indent, std::string_view key, long long v, long long unset = 0) {
    if (v != unset) line(indent, std::string(key) + " " + std::to_string(v));
  };
  auto control = [&](const CControlDef& c) {
    // The number is the fallback; it is replaced by the name when the table has one, so 1 is
    // written as "edit" and a kind outside the table stays a number the reader accepts.
    std::string kind = std::to_string(c.kind);
    for (const auto& [name, code] : kind_names)
      if (code == c.kind) kind = name;
    line(2, "control " + std::to_string(c.id) + " " + kind + " " + std::to_string(c.x) + " " + std::to_string(c.y) +
                " " + std::to_string(c.width) + " " + std::to_string(c.height));
    texts(4, "name", c.name);
    texts(4, "caption", c.caption);
    texts(4, "value", c.value_expression);
    texts(4, "target", c.target_expression);
    texts(4, "state", c.state_expression);
    texts(4, "present", c.presentation_code);
    number(4, "master", c.master_id);
    number(4, "flags", c.flags);
    number(4, "data_type", c.data_type_id);
    number(4, "user", c.user_value);
    number(4, "grid_type", c.grid_type_item);
    const std::pair<const char*, const Edge_placement*> edges[] = {
        {"left", &c.left}, {"right", &c.right}, {"top", &c.top}, {"bottom", &c.bottom}};
    // An edge equal to a default one is left out, as the reader starts from default edges.
    for (const auto& [side, e] : edges)
      if (*e != Edge_placement{})
        line(4, std::string("edge ") + side + " " + std::to_string(e->offset) + " " + std::to_string(e->percent) + " " +
                    std::to_string(e->anchor));
    // The key is written without quotes, so it has to be a single word in the scanner's sense to
    // be read back; the value may hold any text.
    for (const auto& [key, value] : c.properties) line(4, "property " + key + " " + quote_source_text(value));
    if (c.font)
      line(4, "font " + std::to_string(c.font->style) + " " + std::to_string(c.font->colour) + " " +
                  std::to_string(c.font->size) + " " + quote_source_text(c.font->face));
    if (c.text_options)
      line(4, "options " + std::to_string(c.text_options->a) + " " + std::to_string(c.text_options->b));
    line(2, "end");
  };
  line(0, "dialog " + d.name + " " + std::to_string(d.id) + " size " + std::to_string(d.width) + " " +
              std::to_string(d.height));
  // The reader expects both numbers, so both are written when one of them is set: a width of 200
  // alone gives "min 200 0".
  if (d.min_width || d.min_height) line(2, "min " + std::to_string(d.min_width) + " " + std::to_string(d.min_height));
  number(2, "fixed", d.fixed_height);
  number(2, "type", d.entity_type_id);
  number(2, "icon", d.icon_id);
  number(2, "arrange", d.arrange_mode);
  texts(2, "code", d.presentation_code);
  for (const CControlDef& c : d.controls) control(c);
  line(0, "end dialog");
  if (storage) {
    // The extra controls come after "end dialog" in a block of their own, so that reading the text
    // adds them as extras again and not as the dialog's own controls.
    const auto extra = storage->GetExtraControls(d.id);
    if (!extra.empty()) {
      line(0, "extra " + std::to_string(d.id));
      for (const CControlDef* c : extra) control(*c);
      line(0, "end extra");
    }
  }
  return out;
}

// Turns a date and time into a day count whose fraction is the time of day. False, with days
// unchanged, when a part is out of range or the month does not have that day.
bool civil_to_days(int y, int m, int d, int hour, int minute, double& days) {
  static constexpr int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it is used as an index into the table of lengths.
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The comparison adds 1 for February of a leap year: the limit is 29 in 2024 and in 2000, but 28
  // in 2023 and in 1900.
  if (d > length[m - 1] + (m == 2 && leap)) return false;
  const std::int64_t serial = days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + serial_days_1970;
  // A day has 1440 minutes: 18:00 is 1080 minutes and adds 0.75.
  days = static_cast<double>(serial) + (hour * 60 + minute) / 1440.0;
  return true;
}

// Reads the store and uses lines without needing a store. Lines of other kinds are passed over
// once a store line was seen and are an error before it; uses lines may come first. Names are
// appended to header.uses in their order, and on failure header may already be partly filled.
bool read_source_header(std::string_view text, std::string_view file, Source_header& header, std::string& error) {
  bool seen_store = false;
  for (auto& line : split_lines(text)) {
    Scanner s(line.text);
    if (s.at_end()) continue;
    std::string_view key = s.word();
    auto fail = [&](std::string what) {
      error = std::string(file) + ":" + std::to_string(line.number) + ": " + what;
      return false;
    };
    if (key == "store") {
      std::string kind(s.word());
      if (kind == "repository")
        header.kind = Store_file_kind::repository;
      else if (kind == "project")
        header.kind = Store_file_kind::project;
      else if (kind == "template")
        header.kind = Store_file_kind::template_file;
      else
        return fail("store repository|project|template \"name\" is expected");
      auto name = s.string();
      if (!name || name->empty() || !s.at_end()) return fail("the store needs a quoted file name");
      header.name = std::move(*name);
      seen_store = true;
    } else if (key == "uses") {
      auto name = s.string();
      if (!name || name->empty() || !s.at_end()) return fail("uses \"name.vsr\" is expected");
      header.uses.push_back(std::move(*name));
    } else if (!seen_store) {
      return fail("the source must begin with a store line");
    }
  }
  // Reached when the text has nothing but blank lines, comments and uses lines, so there is no
  // line number to name.
  if (!seen_store) {
    error = std::string(file) + ": no store line";
    return false;
  }
  return true;
}

// Adds everything the source defines to the store, marked with origin. Types and items it takes
// from elsewhere must already be in the store. file is used for messages, and error is set when
// the result is false.
bool compile_source(qStore& store, std::uint32_t origin, std::string_view text, std::string_view file,
                    std::string& error) {
  Compiler c(store, origin, file, error);
  return c.run(text);
}

}  // namespace kernel::store
