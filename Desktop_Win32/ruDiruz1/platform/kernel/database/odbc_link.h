// A connection to a database server through ODBC (unixODBC elsewhere, odbc32 on
// Windows), as small as the database store needs: statements with bound
// parameters, rows read as text or bytes, and the server's error with its SQLSTATE.
// The ODBC headers stay inside odbc_link.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kernel::database {

// A parameter: null, a 64-bit integer, text, or bytes (bytea).
struct Sql_bytes {
  std::vector<std::uint8_t> bytes;
};
using Sql_param = std::variant<std::monostate, std::int64_t, std::string, Sql_bytes>;

// A result cell: null or its bytes (text columns as their text).
using Sql_cell = std::optional<std::string>;
using Sql_row = std::vector<Sql_cell>;

struct Sql_error {
  std::string state;    // SQLSTATE, "" when the driver gave none
  std::string message;  // the driver's and the server's text; never a password
  [[nodiscard]] bool empty() const noexcept { return state.empty() && message.empty(); }
};

class Odbc_link {
public:
  Odbc_link();
  ~Odbc_link();
  Odbc_link(const Odbc_link&) = delete;
  Odbc_link& operator=(const Odbc_link&) = delete;

  // Connects with a full connection string (see odbc_connection_string). False
  // with last_error() set; a link connected before is closed first.
  bool connect(const std::string& connection_string);
  void disconnect() noexcept;
  [[nodiscard]] bool connected() const noexcept;

  // One statement; `rows` (may be null) receives the result set. False with
  // last_error() set. A lost connection leaves the link disconnected.
  bool execute(std::string_view sql, const std::vector<Sql_param>& params = {}, std::vector<Sql_row>* rows = nullptr);
  // Manual commit: begin() ... commit() or rollback().
  bool begin();
  bool commit();
  bool rollback();

  [[nodiscard]] const Sql_error& last_error() const noexcept { return m_error; }

private:
  struct Handles;
  std::unique_ptr<Handles> m_handles;
  Sql_error m_error;
  bool end_transaction(bool commit);
};

// True when the server refused a login's password (the driver reports it as 28P01
// or as a refused connection naming the failed password check).
[[nodiscard]] bool is_wrong_password(const Sql_error& error) noexcept;
// True for SQLSTATE classes that mean the connection is gone (08xxx, 57P0x).
[[nodiscard]] bool is_connection_lost(const Sql_error& error) noexcept;

}  // namespace kernel::database
