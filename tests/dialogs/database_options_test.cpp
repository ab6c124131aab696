// The "Database options" dialogs' rules: the status text, the access mode with
// the check-in boxes it sets and enables, and the values OK stores.
#include "dialogs/database_options.h"

#include <gtest/gtest.h>

namespace {

// A project stored in a database. The rate of 20999 ms is just short of 21 seconds, so rounding to
// nearest would show up as 21 instead of 20. The path has several parts, which the user dialog's
// status test needs.
Db_options_source database_project() {
  Db_options_source source;
  source.engine = "PostgreSQL ANSI";
  source.database_path = "Server=127.0.0.1;Port=5432;Database=plans;Project=North";
  source.user_name = "alice";
  source.computer_name = "DESK";
  source.refresh_rate_ms = 20999;
  return source;
}

TEST(DbOptions, StatusAndStartingValues) {
  // A source left at its defaults counts as a local binary file.
  const Db_options file = db_options_of(Db_options_source{});
  EXPECT_EQ(file.status, "Status: local project in binary file");
  EXPECT_EQ(file.access_mode, -1) << "no access mode checked for a binary file";

  Db_options_source source = database_project();
  Db_options db = db_options_of(source);
  EXPECT_EQ(db.status,
            "Database engine: PostgreSQL ANSI\nDatabase path: Server=127.0.0.1;Port=5432;Database=plans;Project=North");
  EXPECT_EQ(db.access_mode, 0);
  EXPECT_EQ(db.refresh_rate_s, 20) << "rounded toward zero";
  EXPECT_EQ(db.cache_size, 50000);
  EXPECT_TRUE(db.use_current_names);
  EXPECT_EQ(db.user_name, "alice");
  EXPECT_TRUE(db.always_connected_enabled);

  source.synchronized = true;
  // Stored the other way round from the dialog's value: explicit names turn use_current_names off.
  source.names_explicit = true;
  source.check_in_disabled = true;
  db = db_options_of(source);
  EXPECT_EQ(db.access_mode, 2);
  EXPECT_FALSE(db.use_current_names);
  EXPECT_TRUE(db.check_in_disabled);

  source.synchronized = false;
  // Synchronized is cleared first, so mode 2 can come only from local_only, which also disables
  // the always-connected choice.
  source.local_only = true;
  db = db_options_of(source);
  EXPECT_EQ(db.access_mode, 2) << "a local-only project shows the local mode";
  EXPECT_FALSE(db.always_connected_enabled);
}

TEST(DbOptions, AccessModeRuleSetsAndEnablesTheCheckInBoxes) {
  // The mode before and after, the two box values going in, then the values and the enabled state
  // expected.
  struct Case {
    int previous, now;
    bool check_in_before, master_before;
    bool check_in, check_in_enabled, master;
  };
  // Values change only when mode 2 is entered or left, but the check-in box's enabled state
  // follows the current mode even without a change: usable for 2 -> 2, disabled for 0 -> 0. In
  // that last row the master box keeps its true value.
  const Case cases[] = {
      {0, 2, true, true, false, true, false},   // to local: both cleared, check-in box usable
      {2, 0, false, true, true, false, false},  // back: check-in disabled set, box disabled
      {2, 1, false, false, true, false, false},
      {2, 2, true, true, true, true, true},     // unchanged: values stay
      {0, 0, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    Db_options options;
    options.access_mode = c.now;
    options.check_in_disabled = c.check_in_before;
    options.leave_master_version = c.master_before;
    apply_access_mode(options, c.previous);
    // Names the failing transition, since all cases share the same assertions.
    SCOPED_TRACE(std::to_string(c.previous) + " -> " + std::to_string(c.now));
    EXPECT_EQ(options.check_in_disabled, c.check_in);
    EXPECT_EQ(options.check_in_disabled_enabled, c.check_in_enabled);
    EXPECT_EQ(options.leave_master_version, c.master);
    EXPECT_FALSE(options.leave_master_version_enabled) << "always disabled";
  }
}

TEST(DbOptions, CacheSizeIsBounded) {
  // Values outside 100 to 100000 are moved to the nearer bound, and the bound itself is accepted.
  EXPECT_EQ(bounded_cache_size(5), 100);
  EXPECT_EQ(bounded_cache_size(100), 100);
  EXPECT_EQ(bounded_cache_size(50000), 50000);
  EXPECT_EQ(bounded_cache_size(200000), 100000);
}

TEST(UserDbOptions, StatusSpacesTheSeparatorsAndRefreshRate) {
  const User_db_options file = user_db_options_of(Db_options_source{});
  EXPECT_EQ(file.status, "Status: local project in binary file");
  const User_db_options db = user_db_options_of(database_project());
  // Unlike the other dialog's status, this one leaves out the engine and the labels and puts a
  // space after each semicolon.
  EXPECT_EQ(db.status, "Server=127.0.0.1; Port=5432; Database=plans; Project=North");
  EXPECT_EQ(db.refresh_rate_s, 20);
  EXPECT_EQ(db.cache_size, 50000);
  EXPECT_EQ(db.read_buffer, 500);
  EXPECT_EQ(user_refresh_rate_ms(-5), 20000) << "a negative rate is stored as 20 seconds";
  // Zero is kept as it is; only negative rates fall back to 20 seconds.
  EXPECT_EQ(user_refresh_rate_ms(0), 0);
  EXPECT_EQ(user_refresh_rate_ms(45), 45000);
}

}  // namespace
