#include "platform/kernel/presentation/presentation_library.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace kernel {

const std::string* General_spreadsheet_presentation_settings::get_expression_def(int n) const {
  auto it = expressions.find(n);
  return it == expressions.end() ? nullptr : &it->second;
}

bool General_spreadsheet_presentation_settings::get_expression_long(int n, std::int32_t& out) const {
  const std::string* e = get_expression_def(n);
  if (!e) return false;
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(e->data(), e->data() + e->size(), v);
  out = ec == std::errc() ? v : 0;
  return true;
}

const std::string* Column_definition_record::get_expression_def(int level, int id) const {
  auto it = expressions.find({level, id});
  if (it == expressions.end()) it = expressions.find({-1, id});
  return it == expressions.end() ? nullptr : &it->second;
}

Presentation_component* Presentation_header::find(std::int16_t kind, const std::string& entry) const {
  for (const auto* list : {&m_current, &m_stored})
    for (const auto& c : *list)
      if (c->kind == kind && (entry.empty() || c->entry_name == entry)) return c.get();
  return nullptr;
}

Presentation_component* Presentation_header::put(const Presentation_component& component) {
  return header_put(*this, component);
}

bool Presentation_header::remove(std::int16_t kind, const std::string& entry) {
  bool any = false;
  for (auto* list : {&m_current, &m_stored})
    for (auto it = list->begin(); it != list->end();) {
      if ((*it)->kind == kind && (entry.empty() || (*it)->entry_name == entry)) {
        retire(std::move(*it));
        it = list->erase(it);
        any = true;
      } else {
        ++it;
      }
    }
  return any;
}

void Presentation_header::fill_current_content_array_if_needed() {
  if (m_filled) return;
  m_filled = true;
  for (const auto& c : m_stored) {
    if (!c->is_present()) continue;  // named variants stay where they are
    bool there = false;
    for (const auto& d : m_current) there |= d->same_key(*c);
    if (!there) {
      m_current.push_back(c->clone_component());
      m_current.back()->flags |= component_flags::held;
    }
  }
}

// --- the stored text ---
//
//   columns                         a columns preset; then column lines
//   column TEXT "Name" 3000         cell type, name, width
//   expr 1 "self.Name"              an expression of the last column: id, text
//   expr 2 1 "self.Name"            the same for one tree level: level, id, text
//   settings                        the general settings; then setting lines
//   setting 0 "Gantt"               expression number, text
//   row_height 500
//   collect Activity Activities     row type and the root's collection ("-": instances)
//   group "self.Location.Name"      one group level
//   sum "Duration"                  an accumulator: sum, count, min, max
//   expand 1                        auto expand level
//   none "<none>"
//   format 1010 10019               the auto code's format and number

namespace {

struct Line_reader {
  std::string_view rest;
  bool word(std::string& out) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) return false;
    out.clear();
    if (rest.front() == '"') {
      rest.remove_prefix(1);
      while (!rest.empty() && rest.front() != '"') {
        if (rest.front() == '\\' && rest.size() > 1) rest.remove_prefix(1);
        out += rest.front();
        rest.remove_prefix(1);
      }
      if (rest.empty()) return false;  // unterminated
      rest.remove_prefix(1);
      return true;
    }
    while (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
      out += rest.front();
      rest.remove_prefix(1);
    }
    return true;
  }
  bool number(int& out) {
    std::string w;
    if (!word(w)) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
  }
  bool done() {
    std::string w;
    return !word(w);
  }
};

int cell_type_from(const std::string& name) {
  if (name == "TEXT") return cell_type::text;
  if (name == "TREE") return cell_type::tree;
  if (name == "NUMBERING") return cell_type::numbering;
  if (name == "ICON") return cell_type::icon;
  if (name == "LTREE") return cell_type::ltree;
  int n = 0;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  return ec == std::errc() && p == name.data() + name.size() ? n : -1;
}

}  // namespace

bool parse_presentation(const std::string& text, Presentation_header& out, std::string& error) {
  Column_preset_definition columns;
  General_spreadsheet_presentation_settings settings;
  Auto_collector_instructions collector;
  bool has_columns = false, has_settings = false, has_collector = false;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const char* what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Line_reader r{line};
    std::string key;
    if (!r.word(key) || key.starts_with("#")) continue;
    if (key == "columns") {
      has_columns = true;
    } else if (key == "column") {
      std::string type, name;
      int width = 0;
      if (!r.word(type) || !r.word(name) || !r.number(width) || !r.done()) return fail("column: type, name and width");
      const int t = cell_type_from(type);
      if (t < 0) return fail("unknown cell type");
      columns.columns.push_back({name, t, 0, width, true, {}});
      has_columns = true;
    } else if (key == "hidden") {
      if (columns.columns.empty() || !r.done()) return fail("hidden: after a column");
      columns.columns.back().visible = false;
    } else if (key == "expr") {
      if (columns.columns.empty()) return fail("expr before any column");
      int a = 0, b = 0;
      std::string textv;
      if (!r.number(a)) return fail("expr: id");
      Line_reader save = r;
      if (r.number(b)) {  // "expr level id text"
        if (!r.word(textv) || !r.done()) return fail("expr: text");
        columns.columns.back().expressions[{a, b}] = textv;
      } else {
        r = save;
        if (!r.word(textv) || !r.done()) return fail("expr: text");
        columns.columns.back().expressions[{-1, a}] = textv;
      }
    } else if (key == "settings") {
      has_settings = true;
    } else if (key == "setting") {
      int n = 0;
      std::string v;
      if (!r.number(n) || !r.word(v) || !r.done()) return fail("setting: number and text");
      settings.expressions[n] = v;
      has_settings = true;
    } else if (key == "row_height") {
      if (!r.number(settings.custom_row_height) || settings.custom_row_height < 0) return fail("row_height");
      has_settings = true;
    } else if (key == "save_scroll") {
      settings.save_scroll_position = true;
      has_settings = true;
    } else if (key == "collect") {
      std::string type, coll;
      if (!r.word(type) || !r.word(coll) || !r.done()) return fail("collect: row type and collection");
      collector.definition.row_type = type;
      collector.source_collection = coll == "-" ? std::string() : coll;
      has_collector = true;
    } else if (key == "group") {
      std::string e;
      if (!r.word(e) || !r.done()) return fail("group: expression");
      collector.definition.group_by.push_back(e);
    } else if (key == "sum" || key == "count" || key == "min" || key == "max") {
      std::string e;
      if (!r.word(e) || !r.done()) return fail("accumulator: expression");
      const Accumulation k = key == "sum" ? Accumulation::sum : key == "count" ? Accumulation::count
                           : key == "min" ? Accumulation::minimum : Accumulation::maximum;
      collector.definition.accumulators.push_back({k, e});
    } else if (key == "expand") {
      if (!r.number(collector.definition.auto_expand_level)) return fail("expand: level");
    } else if (key == "format") {
      int f = 0, n = 0;
      if (!r.number(f) || !r.number(n) || f < 0 || f > 0xffff || !r.done()) return fail("format: format and number");
      collector.format = static_cast<std::uint16_t>(f);
      collector.number = static_cast<std::uint32_t>(n);
    } else if (key == "none") {
      if (!r.word(collector.definition.none_group)) return fail("none: name");
    } else {
      return fail("unknown statement");
    }
  }
  if (has_columns) out.put(columns);
  if (has_settings) out.put(settings);
  if (has_collector) {
    // the text names its source: row type and collection
    collector.key = collector.definition.row_type + "/" + collector.source_collection;
    out.put(collector);
  }
  return true;
}

Presentation_header* Presentation_library::get_presentation(const Presentation_signature& signature) const {
  for (const auto& h : m_headers)
    if (h->signature() == signature) return h.get();
  return nullptr;
}

Presentation_header* Presentation_library::create_presentation(const Presentation_signature& signature) {
  if (Presentation_header* h = get_presentation(signature)) return h;
  m_headers.push_back(std::make_unique<Presentation_header>(signature));
  return m_headers.back().get();
}

bool Presentation_library::add_stored(const std::string& name, const std::string& text, std::string& error) {
  auto header = std::make_unique<Presentation_header>(Presentation_signature_string(name));
  if (!parse_presentation(text, *header, error)) return false;
  // the first of a name is the one in use; later ones are its base versions
  if (get_presentation(header->signature())) m_base.push_back(std::move(header));
  else m_headers.push_back(std::move(header));
  return true;
}

std::vector<Presentation_header*> Presentation_library::init_iterator_for_base_repositories_iteration(
    const Presentation_signature& signature) const {
  std::vector<Presentation_header*> out;
  for (const auto& h : m_base)
    if (h->signature() == signature) out.push_back(h.get());
  return out;
}

namespace {

bool is_presentation_type(const qType* type) {
  for (; type; type = type->GetParent())
    if (type->GetName() == "sysPresentation") return true;
  return false;
}

// The text of a stored presentation: its "Text" when the type has one, else
// the bytes of its "Content".
std::string stored_text(const qItem& item) {
  if (item.GetType().get_property_index("Text") >= 0) {
    std::string text = item.get_property_str("Text");
    if (!text.empty()) return text;
  }
  if (item.GetType().get_property_index("Content") < 0) return {};
  const q_binary bytes = item.get_property_bin("Content");
  return std::string(bytes.bytes.begin(), bytes.bytes.end());
}

}  // namespace

std::size_t Presentation_library::load_from_store(const qStore& store, std::vector<std::string>* errors) {
  std::size_t read = 0;
  for (std::size_t layer = 0; layer < store.layer_count(); ++layer) {
    for (qItem* item : store.items_of_layer(static_cast<std::uint32_t>(layer))) {
      if (item->is_deleted() || !is_presentation_type(&item->GetType())) continue;
      const std::string text = stored_text(*item);
      if (text.empty()) continue;  // a presentation of another kind (layout presets)
      std::string name = item->GetType().get_property_index("Name") >= 0 ? item->get_property_str("Name") : std::string();
      if (name.empty()) name = item->GetName();
      std::string error;
      if (add_stored(name, text, error)) ++read;
      else if (errors) errors->push_back(name + ": " + error);
    }
  }
  return read;
}

}  // namespace kernel
