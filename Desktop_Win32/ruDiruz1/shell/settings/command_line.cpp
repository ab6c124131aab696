#include "shell/settings/command_line.h"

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

bool Command_line_parser::parse_own_switch(std::string_view name) {
  Command_line_values& v = m_values;
  if (name == "e") {
    v.e = true;
    m_pending = Pending::eval_code;
  } else if (name == "ef") {
    v.ef = true;
    m_pending = Pending::eval_file;
  } else if (name == "q") {
    v.q = true;
  } else if (name == "s") {
    v.s = true;
  } else if (name == "sa") {
    v.sa = true;
    m_pending = Pending::operation_argument;
  } else if (name == "r") {
    v.r = true;
    m_pending = Pending::operation_argument;
  } else if (name == "pre") {
    v.pre = true;
    m_pending = Pending::pre_code;
  } else if (name == "reg") {
    v.reg = true;
    m_pending = Pending::paths_section;
  } else if (name == "nosplash") {
    v.nosplash = true;
  } else if (name == "bc") {
    v.b = v.bc = true;
    m_pending = Pending::operation_argument;
  } else if (name == "bcd") {
    v.b = v.bc = v.bcd = true;
    m_pending = Pending::operation_argument;
  } else if (name == "bui") {
    v.bui = true;
  } else if (name == "debug") {
    v.debug = true;
  } else if (name == "nolog") {
    v.nolog = true;
  } else if (name == "precompile") {
    v.precompile = true;
    m_pending = Pending::operation_argument;
  } else if (name == "changedb") {
    v.changedb = true;
  } else if (name == "changens") {
    v.changens = true;
  } else if (name == "changerep") {
    v.changerep = true;
    m_pending = Pending::repository_to_replace;
  } else if (name == "upgrade") {
    v.upgrade = true;
  } else if (name == "user") {
    m_pending = Pending::user;
  } else if (name == "password") {
    m_pending = Pending::password;
  } else if (name == "revive") {
    v.revive = true;
  } else if (name == "rd") {
    v.rd = true;
    m_pending = Pending::release_date;
  } else if (name == "allowdbupgrade") {
    v.allowdbupgrade = true;
  } else if (name == "storeverindb") {
    v.storeverindb = true;
  } else if (name == "new") {
    v.new_instance = true;
  } else if (name == "writesettings") {
    v.writesettings = true;
  } else if (name == "scan") {
    v.scan = true;
  } else {
    return false;
  }
  return true;
}

void Command_line_parser::parse_switch(const char* param, bool last) {
  m_pending = Pending::none;
  const std::string_view name(param);

  if (name == "cfg") {
    m_values.cfg = true;
    m_pending = Pending::settings_section;
  } else if (name == "ltp") {
    m_values.ltp = true;
  } else if (name == "close_instead_of_conversion") {
    m_values.close_instead_of_conversion = true;
    g_bCloseInsteadOfConversion = true;
  } else if (name == "b") {
    m_values.b = true;
    m_pending = Pending::operation_argument;
  }

  if (parse_own_switch(name)) {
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
