/*
 * Parses the settings file with a small, strict XML reader and reports its elements through
 * callbacks. Reader makes one pass over the text with a single position, keeps a stack of open
 * element names and collects start and end events. The first error stops it with a message and a
 * line number. read_settings_xml replays the events only after the whole text has parsed, so a
 * caller never acts on part of a broken file. Text and CDATA content is checked or skipped but not
 * reported; only element names and attributes get through.
 */
#include "shell/settings/settings_xml_reader.h"

#include <cstdint>

#include "platform/viz_os/file_names.h"

namespace {

// One tag in document order. Attributes alternate name and value, so their count is even; an end
// event carries none.
struct Event {
  bool start = true;
  std::string name;
  std::vector<std::string> attributes;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Any byte from 0x80 up is taken as part of a name without looking at the character it encodes;
// run has already refused text that is not UTF-8.
bool is_name_start(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}

bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Good for one run, since the position and result are not reset. It holds only a view, so the text
// must outlive it.
class Reader {
public:
  explicit Reader(std::string_view text) : m_text(text) {}

  Settings_xml_result run(std::vector<Event>& events) {
    // The size is tested first, so the scans below never run over an oversized file.
    if (m_text.size() > settings_xml_max_size) return fail("the file is larger than the settings file may be");
    if (m_text.size() >= 2 &&
        ((m_text[0] == '\xFF' && m_text[1] == '\xFE') || (m_text[0] == '\xFE' && m_text[1] == '\xFF')))
      return fail("the file is UTF-16 text; the settings file must be UTF-8");
    for (std::size_t i = 0; i < m_text.size(); ++i) {
      if (m_text[i] == '\0') {
        // Moving the position to the NUL makes fail report the line it is on.
        m_pos = i;
        return fail("the file holds NUL bytes");
      }
    }
    // The converted text is thrown away; the call serves only as a validity test.
    if (!viz_os::utf16_from_utf8(m_text)) return fail("the file is not UTF-8 text");
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;

    // Names of the elements not yet closed, innermost last. Empty means the position is outside
    // the root element.
    std::vector<std::string> open;
    bool root_seen = false;
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (c != '<') {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '<') ++m_pos;
        const std::string_view text = m_text.substr(start, m_pos - start);
        if (open.empty()) {
          for (char t : text)
            if (!is_space(t)) {
              // Only white space may stand outside the root. The position goes back to where this
              // run of text began, so that line is reported.
              m_pos = start;
              return fail(root_seen ? "text after the root element" : "the file is not XML: text before any element");
            }
        } else if (!check_text(text, start)) {
          return m_result;
        }
        continue;
      }
      // The order of these tests matters: comments and CDATA sections also begin with "<!", so
      // they must be recognised before the general case that refuses declarations.
      if (starts("<!--")) {
        // The search starts behind the opening mark, so the dashes of "<!-->" cannot also serve as
        // its end.
        const std::size_t end = m_text.find("-->", m_pos + 4);
        if (end == std::string_view::npos) return fail("a comment is not closed");
        m_pos = end + 3;
      } else if (starts("<?")) {
        const std::size_t end = m_text.find("?>", m_pos + 2);
        if (end == std::string_view::npos) return fail("a processing instruction is not closed");
        m_pos = end + 2;
      } else if (starts("<![CDATA[")) {
        if (open.empty()) return fail("character data outside the root element");
        const std::size_t end = m_text.find("]]>", m_pos + 9);
        if (end == std::string_view::npos) return fail("a CDATA section is not closed");
        m_pos = end + 3;
      } else if (starts("<!")) {
        return fail("document type declarations are not allowed in the settings file");
      } else if (starts("</")) {
        m_pos += 2;
        std::string name;
        if (!read_name(name)) return fail("a closing tag without a name");
        skip_space();
        if (!starts(">")) return fail("the closing tag </" + name + " is not ended by \">\"");
        ++m_pos;
        // The stack is tested for emptiness before back() is used, here and in the message. Tags
        // must close in reverse order and with the same letter case.
        if (open.empty() || open.back() != name)
          return fail(open.empty() ? "</" + name + "> closes no element"
                                   : "</" + name + "> where </" + open.back() + "> was expected");
        open.pop_back();
        events.push_back(Event{false, name, {}});
      } else {
        ++m_pos;
        std::string name;
        if (!read_name(name)) return fail("\"<\" not followed by an element name");
        if (open.empty() && root_seen) return fail("a second root element <" + name + ">");
        Event start{true, name, {}};
        bool empty = false;
        for (;;) {
          // White space is needed before an attribute but not before the end of the tag: <a
          // b="1"/> passes, while <a b="1"c="2"> is malformed.
          const bool spaced = skip_space();
          if (starts("/>")) {
            m_pos += 2;
            empty = true;
            break;
          }
          if (starts(">")) {
            ++m_pos;
            break;
          }
          if (m_pos >= m_text.size()) return fail("the file ends inside the tag <" + name + ">");
          if (!spaced) return fail("the tag <" + name + "> is malformed");
          std::string attribute, value;
          if (!read_name(attribute)) return fail("the tag <" + name + "> is malformed");
          // The step of 2 visits names only, so a value equal to the new name is not taken for a
          // duplicate.
          for (std::size_t a = 0; a < start.attributes.size(); a += 2)
            if (start.attributes[a] == attribute)
              return fail("the attribute \"" + attribute + "\" is given twice in <" + name + ">");
          skip_space();
          if (!starts("=")) return fail("the attribute \"" + attribute + "\" has no value");
          ++m_pos;
          skip_space();
          // read_value has already recorded its own error, so the result is returned as it stands;
          // calling fail again would replace the message.
          if (!read_value(value)) return m_result;
          start.attributes.push_back(std::move(attribute));
          start.attributes.push_back(std::move(value));
        }
        // Tested before the push, so an element may be opened at the maximum depth but not below
        // it. An empty element counts as a level as well.
        if (open.size() >= settings_xml_max_depth)
          return fail("elements are nested more than " + std::to_string(settings_xml_max_depth) + " levels deep");
        root_seen = true;
        events.push_back(std::move(start));
        // <a/> yields a start and an end event like <a></a>, but never goes on the stack because
        // no closing tag will follow.
        if (empty)
          events.push_back(Event{false, name, {}});
        else
          open.push_back(name);
      }
    }
    if (!open.empty()) return fail("the file ends before </" + open.back() + ">: it is truncated");
    if (!root_seen) return fail(m_text.empty() ? "the file is empty" : "the file is not XML: it holds no element");
    return m_result;
  }

private:
  // Counts line breaks up to the current position, so a caller wanting another line reported must
  // move m_pos first. It returns the result so that run can fail in one statement; the bool
  // helpers call it and then return false.
  Settings_xml_result fail(std::string message) {
    m_result.ok = false;
    m_result.message = std::move(message);
    m_result.line = 1;
    for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i)
      if (m_text[i] == '\n') ++m_result.line;
    return m_result;
  }

  // Near the end of the text substr gives a shorter piece, which simply does not match. m_pos must
  // not exceed the size, or substr throws.
  bool starts(std::string_view s) const { return m_text.substr(m_pos, s.size()) == s; }

  bool skip_space() {
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && is_space(m_text[m_pos])) ++m_pos;
    return m_pos != start;
  }

  bool read_name(std::string& name) {
    if (m_pos >= m_text.size() || !is_name_start(m_text[m_pos])) return false;
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && is_name_char(m_text[m_pos])) ++m_pos;
    name.assign(m_text.substr(start, m_pos - start));
    return true;
  }

  // An entity reference at m_pos ("&...;"), appended decoded; false when malformed.
  bool read_entity(std::string& out) {
    // The semicolon may be at most 12 characters after the "&". The longest references needed,
    // such as "&#x10FFFF;", fit, and a stray "&" does not pair with a distant semicolon.
    const std::size_t end = m_text.find(';', m_pos);
    if (end == std::string_view::npos || end - m_pos > 12) {
      fail("a \"&\" that starts no entity");
      return false;
    }
    const std::string_view entity = m_text.substr(m_pos + 1, end - m_pos - 1);
    if (entity == "amp")
      out += '&';
    else if (entity == "lt")
      out += '<';
    else if (entity == "gt")
      out += '>';
    else if (entity == "quot")
      out += '"';
    else if (entity == "apos")
      out += '\'';
    else if (entity.size() >= 2 && entity[0] == '#') {
      const bool hex = entity[1] == 'x';
      std::uint32_t cp = 0;
      const std::string_view digits = entity.substr(hex ? 2 : 1);
      if (digits.empty()) return fail("an empty character reference"), false;
      for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
          v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
          v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
          v = d - 'A' + 10;
        else
          return fail("a malformed character reference"), false;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        // Testing after each digit also prevents overflow: the value is at most 0x10FFFF before
        // the next step, and 16 times that plus 15 still fits in 32 bits.
        if (cp > 0x10FFFF) return fail("a character reference out of range"), false;
      }
      // Zero and the surrogate range D800 to DFFF are refused, as they stand for no character that
      // UTF-8 may encode.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return fail("a character reference to no character"), false;
      viz_os::append_utf8(cp, out);
    } else {
      fail("the unknown entity &" + std::string(entity) + ";");
      return false;
    }
    // Moved only on success. After an error the position still points at the "&", where fail
    // counted the line.
    m_pos = end + 1;
    return true;
  }

  // Appends the decoded value up to the matching quote, so the other kind of quote may appear
  // inside. Each false return comes with an error already recorded, either here or in read_entity.
  bool read_value(std::string& value) {
    if (m_pos >= m_text.size()) return fail("the file ends inside a tag: it is truncated"), false;
    if (m_text[m_pos] != '"' && m_text[m_pos] != '\'') {
      fail("an attribute value without quotes");
      return false;
    }
    const char quote = m_text[m_pos++];
    while (m_pos < m_text.size() && m_text[m_pos] != quote) {
      const char c = m_text[m_pos];
      if (c == '<') return fail("a \"<\" inside an attribute value"), false;
      if (c == '&') {
        if (!read_entity(value)) return false;
        continue;
      }
      value += c;
      ++m_pos;
    }
    if (m_pos >= m_text.size()) return fail("the file ends inside an attribute value"), false;
    ++m_pos;
    return true;
  }

  // Checks the entities in element text and drops what they decode to. read_entity works at m_pos,
  // so the position is moved to each "&" and put back afterwards, leaving run at the end of the
  // text.
  bool check_text(std::string_view text, std::size_t start) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '&') continue;
      const std::size_t saved = m_pos;
      m_pos = start + i;
      std::string ignored;
      if (!read_entity(ignored)) return false;
      m_pos = saved;
    }
    return true;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  Settings_xml_result m_result;
};

}  // namespace

// Either callback may be empty and its events are then passed over. On failure neither has been
// called, and the result carries the message and line.
Settings_xml_result read_settings_xml(std::string_view text, const Settings_xml_events& events) {
  std::vector<Event> parsed;
  Reader reader(text);
  Settings_xml_result result = reader.run(parsed);
  if (!result.ok) return result;
  for (const Event& e : parsed) {
    if (e.start) {
      if (events.start_element) events.start_element(e.name, e.attributes);
    } else if (events.end_element) {
      events.end_element(e.name);
    }
  }
  return result;
}
