// Text that goes to the database server: ODBC connection strings and the one
// quoting routine for the few statements that cannot take bound parameters
// (CREATE DATABASE, CREATE ROLE, ALTER ROLE ... PASSWORD). Everything else the
// database store sends binds its values as parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kernel::database {

// Where and as whom to connect. The password lives only here and in the
// connection string handed to the driver; nothing logs either.
struct Db_connect_info {
  std::string driver = "PostgreSQL ANSI";  // the ODBC driver's name in odbcinst.ini
  std::string server = "127.0.0.1";
  std::uint16_t port = 5432;
  std::string database;
  std::string user;
  std::string password;
};

// A value the driver reads in braces (the password, the driver's name): kept bare
// when it holds none of ";{}=" nor leading or trailing blanks, else in braces with
// every '}' doubled. Nullopt for a NUL.
[[nodiscard]] std::optional<std::string> odbc_value(std::string_view value);
// A value the driver takes only bare (server, port, database, user: it keeps braces
// as part of the name): nullopt when it holds ';', '{', '}' or a NUL.
[[nodiscard]] std::optional<std::string> odbc_bare_value(std::string_view value);
// "Driver={...};Server=...;Port=...;Database=...;Uid=...;Pwd=...;" (plus the
// driver options the store relies on); nullopt when a value cannot be written.
[[nodiscard]] std::optional<std::string> odbc_connection_string(const Db_connect_info& info);
// The same with the password replaced by "***": for messages.
[[nodiscard]] std::string odbc_connection_text(const Db_connect_info& info);

// A string literal for PostgreSQL with standard_conforming_strings on: in single
// quotes, each quote doubled; a backslash stays as it is. Nullopt for a NUL,
// which no PostgreSQL text can hold.
[[nodiscard]] std::optional<std::string> sql_quote_literal(std::string_view text);
// An identifier in double quotes, each double quote doubled; nullopt for a NUL
// or an empty name.
[[nodiscard]] std::optional<std::string> sql_quote_identifier(std::string_view name);

}  // namespace kernel::database
