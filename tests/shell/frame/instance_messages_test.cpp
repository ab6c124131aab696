// The records of other running instances: built exactly, and taken only when
// size, counts and text ends agree with their kind.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/frame/instance_messages.h"

namespace {

using namespace instance_message;

TEST(InstanceRecords, BuiltToTheirFixedLayout) {
  const auto project = build_project_query("C:\\Repos", "C:\\Plans\\a.vsp");
  ASSERT_TRUE(project);
  // One byte for the kind and two path fields of 260 bytes: 1 + 2 * 260 = 521, with the second
  // field at 261.
  ASSERT_EQ(project->size(), 521u);
  EXPECT_EQ((*project)[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(project->data() + 1), "C:\\Repos");
  EXPECT_STREQ(reinterpret_cast<const char*>(project->data() + 261), "C:\\Plans\\a.vsp");
  const auto login = build_login_query("user", "role", "db");
  ASSERT_TRUE(login);
  // Three fields of 255 bytes after the kind, at 1, 256 and 511: 1 + 3 * 255 = 766.
  ASSERT_EQ(login->size(), 766u);
  EXPECT_STREQ(reinterpret_cast<const char*>(login->data() + 511), "db");
  // a text that does not fit its field is refused, not cut
  EXPECT_FALSE(build_project_query("C:\\Repos", std::string(260, 'p')));
  // 259 characters and the closing zero just fill the 260 bytes.
  EXPECT_TRUE(build_project_query("C:\\Repos", std::string(259, 'p')));
  EXPECT_FALSE(build_login_query(std::string(255, 'u'), "", ""));
  const auto drop = build_drop_items(0x1234, {9, 8, 7});
  ASSERT_TRUE(drop);
  // A header of 12 bytes, then the 3 item bytes.
  EXPECT_EQ(drop->size(), 15u);
}

TEST(InstanceRecords, GoodRecordsRoundTrip) {
  const auto project = *build_project_query("C:\\Repos", "C:\\Plans\\a.vsp");
  Parsed_record r = parse_instance_record(0, project.data(), project.size());
  ASSERT_EQ(r.fault, Record_fault::none);
  EXPECT_EQ(r.project.project_path, "C:\\Plans\\a.vsp");
  // The texts differ from the record's only in case, which does not count; the last argument alone
  // turns the answer.
  EXPECT_TRUE(project_query_matches(r.project, "c:\\repos", "c:\\PLANS\\A.VSP", true));
  EXPECT_FALSE(project_query_matches(r.project, "c:\\repos", "c:\\PLANS\\A.VSP", false));

  const auto query = build_drop_query(77, {{1, 2}, {3, 4}});
  r = parse_instance_record(0, query.data(), query.size());
  ASSERT_EQ(r.fault, Record_fault::none);
  EXPECT_EQ(r.drop_query.window, 77u);
  ASSERT_EQ(r.drop_query.items.size(), 2u);
  EXPECT_EQ(r.drop_query.items[1][1], 4u);

  const auto drop = *build_drop_items(5, {1, 2, 3});
  r = parse_instance_record(0, drop.data(), drop.size());
  ASSERT_EQ(r.fault, Record_fault::none);
  EXPECT_EQ(r.drop.items, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(InstanceRecords, HostileRecordsAreRefused) {
  const auto project = *build_project_query("C:\\Repos", "C:\\Plans\\a.vsp");
  auto unterminated = project;
  // Fills the path field to the record's last byte, so there is no zero left to end the text.
  std::memset(unterminated.data() + 261, 'x', 260);
  auto login = *build_login_query("a", "b", "c");
  // Only the second field loses its zero. The third, at 511, still has one, but a text has to end
  // within its own field.
  std::memset(login.data() + 256, 'y', 255);
  auto drop = *build_drop_items(5, {1, 2, 3});
  auto lying_length = drop;
  lying_length[8] = 200;  // says 200 bytes, carries 3
  auto huge = drop;
  // Byte 11 is the top byte of the length that starts at 8: 0x7F000003, about 2 billion bytes.
  huge[11] = 0x7F;
  auto query = build_drop_query(1, {{1, 2}});
  auto lying_count = query;
  // Claims 3 pairs where 1 follows.
  lying_count[8] = 3;
  const std::uint8_t unknown[] = {9, 0, 0, 0};

  // The size is passed apart from the data, so one buffer serves several cases. The order of the
  // checks shows too: the login cut to 700 bytes also has an unended text, yet the fault expected
  // is its size.
  struct Case {
    const char* what;
    std::uintptr_t word;
    const void* data;
    std::size_t size;
    Record_fault fault;
  };
  const Case cases[] = {
      {"no data", 0, nullptr, 521, Record_fault::no_data},
      {"empty", 0, project.data(), 0, Record_fault::no_data},
      {"data word", 1, project.data(), project.size(), Record_fault::data_word},
      {"short project query", 0, project.data(), 520, Record_fault::size},
      {"long project query", 0, project.data(), 1, Record_fault::size},
      {"unterminated path", 0, unterminated.data(), unterminated.size(), Record_fault::text_not_ended},
      {"unterminated login text", 0, login.data(), login.size(), Record_fault::text_not_ended},
      {"login of the wrong size", 0, login.data(), 700, Record_fault::size},
      {"drop length says more", 0, lying_length.data(), lying_length.size(), Record_fault::count},
      {"drop length absurd", 0, huge.data(), huge.size(), Record_fault::count},
      {"drop header cut", 0, drop.data(), 11, Record_fault::size},
      {"drop query count lies", 0, lying_count.data(), lying_count.size(), Record_fault::count},
      {"unknown kind", 0, unknown, sizeof unknown, Record_fault::unknown_kind},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_instance_record(c.word, c.data, c.size).fault, c.fault) << c.what;
}

}  // namespace
