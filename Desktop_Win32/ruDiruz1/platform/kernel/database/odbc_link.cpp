/*
 * Runs SQL against one ODBC connection and hands back results as rows of strings, with the
 * driver's reasons for a failure kept in m_error. connect() builds the environment and connection
 * handles, execute() makes a statement handle for one call, and disconnect() takes everything down
 * again. Outside a transaction a statement commits by itself; begin() turns that off until
 * commit() or rollback(). A failure that shows the session is gone closes the link, so connected()
 * turns false and any open transaction is lost.
 */
#include "platform/kernel/database/odbc_link.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace kernel::database {

// The flags tell disconnect() how much to undo: a dbc can be allocated without being connected,
// and in_transaction holds from a successful begin() until the transaction is ended or the link
// closed.
struct Odbc_link::Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  bool in_transaction = false;
};

namespace {

// Joins up to seven driver records into one message with "; " between them, but keeps the SQLSTATE
// of the first record that has one. It must run before another ODBC call on the same handle, since
// that call replaces the records.
Sql_error diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  Sql_error error;
  for (SQLSMALLINT record = 1; record < 8; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(type, handle, record, state, &native, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(r)) break;
    if (error.state.empty()) error.state = reinterpret_cast<const char*>(state);
    if (!error.message.empty()) error.message += "; ";
    error.message += reinterpret_cast<const char*>(text);
  }
  if (error.message.empty()) error.message = "the database driver gave no reason";
  return error;
}

}  // namespace

// Class 08 is the standard's connection exceptions; 57P0 covers PostgreSQL's 57P01 to 57P03, a
// server shutting down, crashed or not accepting connections yet.
bool is_connection_lost(const Sql_error& error) noexcept {
  return error.state.starts_with("08") || error.state.starts_with("57P0");
}

// 28P01 is PostgreSQL's invalid password state. The text is searched as well, so a refusal
// reported under another state is still recognised if its message has these English words.
bool is_wrong_password(const Sql_error& error) noexcept {
  return error.state == "28P01" || error.message.find("password authentication failed") != std::string::npos;
}

Odbc_link::Odbc_link() : m_handles(std::make_unique<Handles>()) {}

Odbc_link::~Odbc_link() { disconnect(); }

bool Odbc_link::connected() const noexcept { return m_handles->connected; }

// An existing connection is closed first, even if the new login then fails.
bool Odbc_link::connect(const std::string& connection_string) {
  disconnect();
  m_error = {};
  Handles& h = *m_handles;
  if (h.env == SQL_NULL_HENV) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env))) {
      // With no environment handle there is nothing to read diagnostics from, hence the fixed text
      // and empty state.
      m_error = {"", "the ODBC driver manager could not be started"};
      h.env = SQL_NULL_HENV;
      return false;
    }
    // The ODBC version has to be declared before a connection handle can be allocated from this
    // environment.
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(SQL_OV_ODBC3)),
                  0);
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
    m_error = diagnostics(SQL_HANDLE_ENV, h.env);
    h.dbc = SQL_NULL_HDBC;
    return false;
  }
  // Ten seconds at most for the login; the attribute only counts when set before connecting.
  SQLSetConnectAttr(h.dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(10)), 0);
  std::vector<SQLCHAR> text(connection_string.begin(), connection_string.end());
  text.push_back(0);
  SQLCHAR out[1024] = {};
  SQLSMALLINT out_length = 0;
  const SQLRETURN r = SQLDriverConnect(h.dbc, nullptr, text.data(), SQL_NTS, out, sizeof out, &out_length,
                                       SQL_DRIVER_NOPROMPT);
  // the completed string names the password: forget it at once
  std::memset(out, 0, sizeof out);
  std::memset(text.data(), 0, text.size());
  if (!SQL_SUCCEEDED(r)) {
    m_error = diagnostics(SQL_HANDLE_DBC, h.dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
    h.dbc = SQL_NULL_HDBC;
    return false;
  }
  h.connected = true;
  return true;
}

// Can be called in any state and repeatedly. It leaves m_error alone, so a caller that stored the
// reason before closing can still report it.
void Odbc_link::disconnect() noexcept {
  Handles& h = *m_handles;
  if (h.dbc != SQL_NULL_HDBC) {
    if (h.connected) {
      // ODBC refuses to disconnect while a transaction is open, so unfinished work is rolled back
      // first.
      if (h.in_transaction) SQLEndTran(SQL_HANDLE_DBC, h.dbc, SQL_ROLLBACK);
      SQLDisconnect(h.dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
  }
  h.dbc = SQL_NULL_HDBC;
  h.connected = false;
  h.in_transaction = false;
  // nothing of the driver manager is kept past a close: a link that lives until the
  // process ends holds no handle the ending could free after the manager went
  if (h.env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, h.env);
  h.env = SQL_NULL_HENV;
}

// Parameters bind by position to the markers in sql. Use rows only when the result is true: a
// failure before execution leaves its old content, and one while fetching leaves the rows read so
// far.
bool Odbc_link::execute(std::string_view sql, const std::vector<Sql_param>& params, std::vector<Sql_row>* rows) {
  m_error = {};
  Handles& h = *m_handles;
  if (!h.connected) {
    m_error = {"08003", "not connected to the database"};
    return false;
  }
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt))) {
    m_error = diagnostics(SQL_HANDLE_DBC, h.dbc);
    if (is_connection_lost(m_error)) disconnect();
    return false;
  }
  struct Statement {
    SQLHSTMT handle;
    ~Statement() {
      if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
  } guard{stmt};
  const auto fail = [&] {
    // The diagnostics belong to the statement handle, so they are read before it is freed.
    // Clearing guard.handle then keeps the guard from freeing it a second time.
    m_error = diagnostics(SQL_HANDLE_STMT, stmt);
    // the statement goes before a lost connection does
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    guard.handle = SQL_NULL_HSTMT;
    if (is_connection_lost(m_error)) disconnect();
    return false;
  };

  // The driver keeps the addresses of these elements until the statement executes, so both vectors
  // get their full size now and must not grow afterwards.
  std::vector<SQLLEN> lengths(params.size());
  std::vector<std::int64_t> integers(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN r = SQL_SUCCESS;
    if (std::holds_alternative<std::monostate>(params[i])) {
      lengths[i] = SQL_NULL_DATA;
      r = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &lengths[i]);
    } else if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
      integers[i] = *n;
      lengths[i] = 0;
      r = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &integers[i], 0,
                           &lengths[i]);
    } else if (const auto* s = std::get_if<std::string>(&params[i])) {
      lengths[i] = static_cast<SQLLEN>(s->size());
      // The size is declared as 1 for an empty string while the length stays 0, so it arrives as
      // an empty value and not as null.
      r = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                           static_cast<SQLULEN>(s->empty() ? 1 : s->size()), 0, const_cast<char*>(s->data()),
                           lengths[i], &lengths[i]);
    } else {
      const auto& b = std::get<Sql_bytes>(params[i]).bytes;
      lengths[i] = static_cast<SQLLEN>(b.size());
      r = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                           static_cast<SQLULEN>(b.empty() ? 1 : b.size()), 0,
                           const_cast<std::uint8_t*>(b.data()), lengths[i], &lengths[i]);
    }
    if (!SQL_SUCCEEDED(r)) return fail();
  }
  std::string text(sql);
  const SQLRETURN r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  // SQL_NO_DATA is success here: an update or delete that matched no row returns it.
  if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO && r != SQL_NO_DATA) return fail();
  if (!rows) return true;
  rows->clear();
  SQLSMALLINT columns = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns))) return fail();
  if (columns == 0) return true;
  std::vector<SQLSMALLINT> kinds(static_cast<std::size_t>(columns));
  for (SQLSMALLINT c = 1; c <= columns; ++c) {
    SQLSMALLINT type = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(stmt, static_cast<SQLUSMALLINT>(c), nullptr, 0, nullptr, &type, nullptr,
                                      nullptr, nullptr)))
      return fail();
    const bool binary = type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
    // Binary columns come back as raw bytes, everything else as text, so a number from the server
    // reaches the caller as its digits.
    kinds[static_cast<std::size_t>(c - 1)] = binary ? SQL_C_BINARY : SQL_C_CHAR;
  }
  for (;;) {
    const SQLRETURN f = SQLFetch(stmt);
    if (f == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(f)) return fail();
    Sql_row row(static_cast<std::size_t>(columns));
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      const SQLSMALLINT kind = kinds[static_cast<std::size_t>(c - 1)];
      std::string value;
      bool null = false;
      char chunk[8192];
      std::vector<char> rest;
      for (;;) {
        // once the driver told the length left, the rest comes in one piece
        char* buffer = rest.empty() ? chunk : rest.data();
        const std::size_t size = rest.empty() ? sizeof chunk : rest.size();
        SQLLEN got = 0;
        const SQLRETURN g = SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), kind, buffer, static_cast<SQLLEN>(size), &got);
        if (g == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(g)) return fail();
        if (got == SQL_NULL_DATA) {
          null = true;
          break;
        }
        // text chunks end with a NUL the driver adds; binary ones do not
        const std::size_t room = kind == SQL_C_CHAR ? size - 1 : size;
        const bool more = got == SQL_NO_TOTAL || static_cast<std::size_t>(got) > room;
        const std::size_t n = more ? room : static_cast<std::size_t>(got);
        value.append(buffer, n);
        if (g == SQL_SUCCESS) break;
        if (more && got != SQL_NO_TOTAL) {
          // `got` counts from this call's start: what is left after the n taken
          const std::size_t left = static_cast<std::size_t>(got) - n;
          value.reserve(value.size() + left);
          rest.assign(left + (kind == SQL_C_CHAR ? 1 : 0), '\0');
        }
      }
      // A null column leaves its element as constructed, while an empty value is assigned as an
      // empty string.
      if (!null) row[static_cast<std::size_t>(c - 1)] = std::move(value);
    }
    rows->push_back(std::move(row));
  }
  return true;
}

bool Odbc_link::begin() {
  m_error = {};
  Handles& h = *m_handles;
  if (!h.connected) {
    m_error = {"08003", "not connected to the database"};
    return false;
  }
  // ODBC has no explicit start: with autocommit off, the next statement opens the transaction.
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(SQL_AUTOCOMMIT_OFF)), 0))) {
    m_error = diagnostics(SQL_HANDLE_DBC, h.dbc);
    if (is_connection_lost(m_error)) disconnect();
    return false;
  }
  h.in_transaction = true;
  return true;
}

// Ends the transaction either way and returns to autocommit, even when the driver reports a
// failure.
bool Odbc_link::end_transaction(bool commit) {
  Handles& h = *m_handles;
  if (!h.connected) {
    m_error = {"08003", "not connected to the database"};
    return false;
  }
  bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, h.dbc, commit ? SQL_COMMIT : SQL_ROLLBACK));
  // Read before autocommit is switched back, as that call on the same handle would replace the
  // reason.
  if (!ok) m_error = diagnostics(SQL_HANDLE_DBC, h.dbc);
  h.in_transaction = false;
  if (h.connected)
    SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(SQL_AUTOCOMMIT_ON)), 0);
  if (!ok && is_connection_lost(m_error)) disconnect();
  return ok;
}

bool Odbc_link::commit() {
  m_error = {};
  return end_transaction(true);
}

bool Odbc_link::rollback() {
  m_error = {};
  return end_transaction(false);
}

}  // namespace kernel::database
