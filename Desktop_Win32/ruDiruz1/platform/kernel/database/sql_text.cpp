/*
 * Builds the text handed to the database server: an ODBC connection string put together value by
 * value, and quoted SQL literals and identifiers. A value that cannot be written gives nullopt,
 * never shortened or altered text, and one such value makes the whole connection string nullopt.
 */
#include "platform/kernel/database/sql_text.h"

namespace kernel::database {

namespace {

std::optional<std::string> quoted_with(std::string_view text, char quote) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char c : text) {
    out += c;
    // The quote character is doubled inside the text, so O'Brien becomes 'O''Brien' as a literal.
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> odbc_value(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) return std::nullopt;
  // An empty value counts as plain. Otherwise "a}b" is written as "{a}}b}", while "a-b" stays as
  // it is.
  const bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
                     (value.empty() || (!is_blank(value.front()) && !is_blank(value.back())));
  if (plain) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::optional<std::string> odbc_bare_value(std::string_view value) {
  // The length 4 is needed: without it the set would end at its NUL, and a NUL in the value would
  // pass.
  if (value.find_first_of(std::string_view(";{}\0", 4)) != std::string_view::npos) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> odbc_connection_string(const Db_connect_info& info) {
  std::string out;
  const auto add = [&out](std::string_view key, std::string_view value, bool braces) {
    std::optional<std::string> v = braces ? odbc_value(value) : odbc_bare_value(value);
    if (!v) return false;
    out += key;
    out += '=';
    // The driver's name goes in braces even when plain; one that odbc_value has already braced
    // must not be wrapped twice.
    if (key == "Driver" && v->front() != '{') {
      out += '{' + *v + '}';
    } else {
      out += *v;
    }
    out += ';';
    return true;
  };
  if (!add("Driver", info.driver, true) || !add("Server", info.server, false) ||
      !add("Port", std::to_string(info.port), false) || !add("Database", info.database, false) ||
      !add("Uid", info.user, false) || !add("Pwd", info.password, true))
    return std::nullopt;
  // bytea read and written as binary; one statement's results read in full
  out += "ByteaAsLongVarBinary=1;UseDeclareFetch=0;";
  return out;
}

std::string odbc_connection_text(const Db_connect_info& info) {
  // Works on a copy, so the caller keeps the real password.
  Db_connect_info shown = info;
  shown.password = "***";
  return odbc_connection_string(shown).value_or("(a connection string holding a NUL)");
}

std::optional<std::string> sql_quote_literal(std::string_view text) { return quoted_with(text, '\''); }

std::optional<std::string> sql_quote_identifier(std::string_view name) {
  if (name.empty()) return std::nullopt;
  return quoted_with(name, '"');
}

}  // namespace kernel::database
