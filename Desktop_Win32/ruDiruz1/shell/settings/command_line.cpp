#include "shell/settings/command_line.h"

#include <array>
#include <span>

#include "platform/viz_os/sorted_name_table.h"

bool g_bCloseInsteadOfConversion = false;

// ---------------------------------------------------------------- secret

Secret_text& Secret_text::operator=(const Secret_text& other) {
  if (this != &other) {
    clear();
    m_text = other.m_text;
  }
  return *this;
}

Secret_text::~Secret_text() { clear(); }

void Secret_text::assign(std::string_view text) {
  clear();
  m_text.assign(text);
}

void Secret_text::clear() noexcept {
  volatile char* bytes = m_text.data();
  for (std::size_t i = 0; i < m_text.size(); ++i) bytes[i] = '\0';
  m_text.clear();
}

// ---------------------------------------------------------------- values

bool Command_line_values::IsPlainStart() const noexcept {
  return !(e || ef || q || s || sa || r || reg || b || bc || bcd || changedb || precompile || changerep || upgrade ||
           nolog || revive || rd);
}

std::string Command_line_values::Describe() const {
  std::string out;
  auto flag = [&out](bool given, const char* name) {
    if (!given) return;
    if (!out.empty()) out += ' ';
    out += '-';
    out += name;
  };
  auto with = [&out, &flag](bool given, const char* name, const std::string& value) {
    flag(given, name);
    if (given && !value.empty()) out += " \"" + value + "\"";
  };
  with(e, "e", eval_code);
  with(ef, "ef", eval_file);
  flag(q, "q");
  flag(s, "s");
  with(sa, "sa", operation_argument);
  with(r, "r", operation_argument);
  with(pre, "pre", pre_code);
  with(reg, "reg", paths_section);
  flag(nosplash, "nosplash");
  with(b && !bc, "b", operation_argument);
  with(bc && !bcd, "bc", operation_argument);
  with(bcd, "bcd", operation_argument);
  flag(bui, "bui");
  flag(changedb, "changedb");
  with(precompile, "precompile", operation_argument);
  if (changerep) {
    flag(true, "changerep");
    out += " \"" + repository_to_replace + "\" \"" + replacement_repository + "\"";
  }
  flag(upgrade, "upgrade");
  with(cfg, "cfg", settings_section);
  flag(nolog, "nolog");
  flag(revive, "revive");
  with(rd, "rd", release_date);
  flag(debug, "debug");
  flag(allowdbupgrade, "allowdbupgrade");
  flag(changens, "changens");
  flag(ltp, "ltp");
  with(!user.empty(), "user", user);
  flag(!password.empty(), "password");  // the switch only, never its value
  flag(new_instance, "new");
  flag(writesettings, "writesettings");
  flag(scan, "scan");
  flag(storeverindb, "storeverindb");
  flag(close_instead_of_conversion, "close_instead_of_conversion");
  return out;
}

Command_line_values Command_line_values::WithoutPassword() const {
  Command_line_values copy = *this;
  copy.password.clear();
  return copy;
}

// ---------------------------------------------------------------- parser

void Command_line_parser::parse_switch(const char* param, bool last) {
  using V = Command_line_values;
  // Each switch once: the values it turns on, what the next parameter is, and
  // whether it is the program's alone or the base parser sees it too.
  struct Switch {
    std::string_view name;
    std::array<bool V::*, 3> set;
    Pending pending;
    bool own;
    bool* also = nullptr;
  };
  static constexpr Switch switches[] = {
      {"allowdbupgrade", {&V::allowdbupgrade}, Pending::none, true},
      {"b", {&V::b}, Pending::operation_argument, false},
      {"bc", {&V::b, &V::bc}, Pending::operation_argument, true},
      {"bcd", {&V::b, &V::bc, &V::bcd}, Pending::operation_argument, true},
      {"bui", {&V::bui}, Pending::none, true},
      {"cfg", {&V::cfg}, Pending::settings_section, false},
      {"changedb", {&V::changedb}, Pending::none, true},
      {"changens", {&V::changens}, Pending::none, true},
      {"changerep", {&V::changerep}, Pending::repository_to_replace, true},
      {"close_instead_of_conversion", {&V::close_instead_of_conversion}, Pending::none, false,
       &g_bCloseInsteadOfConversion},
      {"debug", {&V::debug}, Pending::none, true},
      {"e", {&V::e}, Pending::eval_code, true},
      {"ef", {&V::ef}, Pending::eval_file, true},
      {"ltp", {&V::ltp}, Pending::none, false},
      {"new", {&V::new_instance}, Pending::none, true},
      {"nolog", {&V::nolog}, Pending::none, true},
      {"nosplash", {&V::nosplash}, Pending::none, true},
      {"password", {}, Pending::password, true},
      {"pre", {&V::pre}, Pending::pre_code, true},
      {"precompile", {&V::precompile}, Pending::operation_argument, true},
      {"q", {&V::q}, Pending::none, true},
      {"r", {&V::r}, Pending::operation_argument, true},
      {"rd", {&V::rd}, Pending::release_date, true},
      {"reg", {&V::reg}, Pending::paths_section, true},
      {"revive", {&V::revive}, Pending::none, true},
      {"s", {&V::s}, Pending::none, true},
      {"sa", {&V::sa}, Pending::operation_argument, true},
      {"scan", {&V::scan}, Pending::none, true},
      {"storeverindb", {&V::storeverindb}, Pending::none, true},
      {"upgrade", {&V::upgrade}, Pending::none, true},
      {"user", {}, Pending::user, true},
      {"writesettings", {&V::writesettings}, Pending::none, true},
  };
  static const Sorted_name_table<Switch> table{std::span(switches)};

  const Switch* found = table.find(param);
  m_pending = found ? found->pending : Pending::none;
  if (found) {
    for (bool V::*flag : found->set)
      if (flag) m_values.*flag = true;
    if (found->also) *found->also = true;
  }
  if (found && found->own) {
    m_base->BaseParseLast(last);
    return;
  }
  m_base->BaseParseParam(param, true, last);
  m_base->BaseParseLast(false);
}

void Command_line_parser::parse_plain(const char* param, bool last) {
  Command_line_values& v = m_values;
  Pending next = Pending::none;
  switch (m_pending) {
    case Pending::settings_section:
      v.settings_section = param;
      break;
    case Pending::eval_code:
      v.eval_code = param;
      break;
    case Pending::operation_argument:
      v.operation_argument = param;
      break;
    case Pending::eval_file:
      v.eval_file = param;
      break;
    case Pending::paths_section:
      v.paths_section = param;
      break;
    case Pending::user:
      v.user = param;
      break;
    case Pending::password:
      v.password.assign(param);
      break;
    case Pending::release_date:
      v.release_date = param;
      break;
    case Pending::pre_code:
      v.pre_code = param;
      break;
    case Pending::repository_to_replace:
      v.repository_to_replace = param;
      next = Pending::replacement_repository;
      break;
    case Pending::replacement_repository:
      v.replacement_repository = param;
      break;
    case Pending::none:
      m_base->BaseParseParam(param, false, last);
      m_pending = next;
      return;
  }
  m_pending = next;
  // A switch value as the last parameter still ends the line: a file named
  // before it is opened.
  if (last) m_base->BaseParseLast(true);
}

void Command_line_parser::ParseParam(const char* param, bool flag, bool last) {
  if (param == nullptr) param = "";
  if (flag)
    parse_switch(param, last);
  else
    parse_plain(param, last);
}

// ---------------------------------------------------------------- plain base

void Plain_command_line_base::BaseParseParam(const char* param, bool flag, bool last) {
  if (flag)
    other_switches.emplace_back(param);
  else if (file_name.empty())
    file_name = param;
  else
    other_parameters.emplace_back(param);
  BaseParseLast(last);
}

void Plain_command_line_base::BaseParseLast(bool last) {
  if (last && !file_name.empty()) open_file = true;
}

void ParseCommandLine(const std::vector<std::string>& arguments, Command_line_parser& parser) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool flag = !argument.empty() && (argument[0] == '-' || argument[0] == '/');
    const bool last = i + 1 == arguments.size();
    parser.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag, last);
  }
}
