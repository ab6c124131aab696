/*
 * Checks the text that reaches the server and the ODBC driver, without a server: SQL quoting,
 * connection strings and the bounds of the settings. The quoting functions return an optional,
 * which is empty when a value cannot be written at all, such as one with a zero byte. The
 * connection string builds on the same idea, refusing a whole login if one part does not fit.
 */
#include "platform/kernel/database/sql_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/database/database_store.h"

namespace kernel::database {
namespace {

using namespace std::string_literals;

// Only the enclosing kind of quote is doubled: it's becomes 'it''s' as a literal but "it's" as an
// identifier. Backslashes stay as they are.
TEST(SqlText, QuotesLiteralsAndIdentifiers) {
  struct Case {
    std::string text, literal, identifier;
  };
  const Case cases[] = {
      {"plain", "'plain'", "\"plain\""},
      {"it's", "'it''s'", "\"it's\""},
      {"'; DROP TABLE kv_item; --", "'''; DROP TABLE kv_item; --'", "\"'; DROP TABLE kv_item; --\""},
      {"a\"b", "'a\"b'", "\"a\"\"b\""},
      {"back\\slash'", "'back\\slash'''", "\"back\\slash'\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sql_quote_literal(c.text), c.literal) << c.text;
    EXPECT_EQ(sql_quote_identifier(c.text), c.identifier) << c.text;
  }
  EXPECT_EQ(sql_quote_literal(""), "''");
  // PostgreSQL has no zero-length identifier, while an empty literal is valid.
  EXPECT_FALSE(sql_quote_identifier(""));
  // The s suffix keeps the zero byte; a plain literal would end at "a" and be accepted.
  EXPECT_FALSE(sql_quote_literal("a\0b"s));
  EXPECT_FALSE(sql_quote_identifier("a\0b"s));
}

// Inside braces a closing brace is doubled, so a}b becomes {a}}b}. Spaces matter only at the ends.
TEST(SqlText, OdbcValuesAreBracedWhenTheyCouldEndOrStartAnAttribute) {
  struct Case {
    std::string value, expected;
  };
  const Case cases[] = {
      {"alice", "alice"},
      {"", ""},
      {"pa;ss", "{pa;ss}"},
      {"x;Database=other", "{x;Database=other}"},
      {"a}b", "{a}}b}"},
      {"{braced}", "{{braced}}}"},
      {" lead", "{ lead}"},
      {"trail ", "{trail }"},
      {"in side", "in side"},
  };
  for (const Case& c : cases) EXPECT_EQ(odbc_value(c.value), c.expected) << c.value;
  EXPECT_FALSE(odbc_value("a\0b"s));
}

TEST(SqlText, ConnectionStringKeepsEachValueInItsAttribute) {
  Db_connect_info info;
  info.port = 6543;
  info.database = "plans";
  info.user = "bob";
  info.password = "p;w}d=1";
  const auto text = odbc_connection_string(info);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=6543;Database=plans;Uid=bob;Pwd={p;w}}d=1};"
            "ByteaAsLongVarBinary=1;UseDeclareFetch=0;");
  const std::string shown = odbc_connection_text(info);
  // The text meant for display must not hold even the start of the password.
  EXPECT_EQ(shown.find("p;w"), std::string::npos);
  EXPECT_NE(shown.find("Pwd=***;"), std::string::npos);
  // the driver keeps braces as part of these names: refused, not braced
  for (const std::string& bad : {"x\0y"s, "a;Database=other"s, "{a}"s, "b}"s}) {
    Db_connect_info each = info;
    each.user = bad;
    EXPECT_FALSE(odbc_connection_string(each)) << bad;
    each = info;
    each.database = bad;
    EXPECT_FALSE(odbc_connection_string(each)) << bad;
  }
  info.database = " spaced = fine ";
  EXPECT_NE(odbc_connection_string(info)->find("Database= spaced = fine ;"), std::string::npos);
}

TEST(DbSettings, BoundsApply) {
  struct Case {
    std::uint32_t cache, buffer, cache_applied, buffer_applied;
  };
  const Case cases[] = {
      {25000, 500, 25000, 500}, {10000, 250, 10000, 250}, {5000, 249, 10000, 500},
      {10001, 1000, 10001, 1000}, {0, 0, 10000, 500},
  };
  for (const Case& c : cases) {
    // Values below the minimum do not both rise to it: a cache of 5000 becomes 10000, but a buffer
    // of 249 becomes 500, although 250 is accepted.
    const Db_settings s = bounded({c.cache, 900000, c.buffer});
    EXPECT_EQ(s.cache_size, c.cache_applied) << c.cache;
    EXPECT_EQ(s.buffer_size, c.buffer_applied) << c.buffer;
  }
}

}  // namespace
}  // namespace kernel::database
