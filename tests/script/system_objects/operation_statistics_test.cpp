/*
 * Checks how usage counts decide which menu operations are collapsed, then how the same data is
 * read from a real store. The Statistics tests feed COperationStatistics from Fake_source, whose
 * maps and lists each test fills before the call that reads them. RecordUsage counts one operation
 * directly, while OnOperationExecuted also charges the other operations in the source's shown set;
 * results are read back through Lookup, IsCollapsed and Save. The Store_view tests put
 * Store_operation_source over a kernel store with hand-made types, and the last step of the first
 * one runs the statistics on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "script/system_objects/operation_statistics.h"
#include "script/system_objects/store_operation_source.h"

namespace {

namespace F = operation_stat_flags;

// Operations and menus as a test sets them up.
class Fake_source : public iOperation_source {
public:
  // An id absent from this map is unknown to the source. RecordUsage still keeps an entry for such
  // an id, but Lookup fails if none was recorded.
  std::map<std::int32_t, Operation_item> operations;
  // Owner type by operation id, 0 when absent. It groups the recent lists and limits which shown
  // operations a run can charge.
  std::map<std::int32_t, std::int32_t> owners;
  // With 0 here OnOperationExecuted returns false and counts nothing.
  std::int32_t mode = 1;
  // Stays as set until a test replaces it, so repeated runs in a loop meet the same offers again
  // and again.
  std::vector<Shown_operation> shown;
  std::vector<Context_operation> context;
  // The text must match to the character, blanks included. An expression worded differently finds
  // no entry and evaluates to 0, or to an empty string in the map below.
  std::map<std::string, std::int32_t> longs;  // by "id:text"
  std::map<std::string, std::string> texts;   // by "id:text"
  bool status_type = true;
  std::vector<Status_item> created;
  std::vector<std::pair<std::int32_t, std::int32_t>> statuses;

  std::optional<Operation_item> find_operation(std::int32_t id) override {
    const auto it = operations.find(id);
    if (it == operations.end()) return std::nullopt;
    return it->second;
  }
  // The count check keeps operator[] from adding an entry for an unknown id.
  std::int32_t owner_type_id(std::int32_t id) override { return owners.count(id) ? owners[id] : 0; }
  std::int32_t execute_mode() override { return mode; }
  std::vector<Shown_operation> last_shown_set() override { return shown; }
  std::vector<Context_operation> context_operations() override { return context; }
  std::int32_t evaluate_long(const Context_operation& e, std::string_view text, int) override {
    const auto it = longs.find(std::to_string(e.id) + ":" + std::string(text));
    return it == longs.end() ? 0 : it->second;
  }
  std::string evaluate_text(const Context_operation& e, std::string_view text, int) override {
    const auto it = texts.find(std::to_string(e.id) + ":" + std::string(text));
    return it == texts.end() ? std::string() : it->second;
  }
  bool has_status_type() override { return status_type; }
  void create_status_item(const Status_item& item) override { created.push_back(item); }
  std::vector<std::pair<std::int32_t, std::int32_t>> status_items() override { return statuses; }
};

class Statistics : public ::testing::Test {
protected:
  // The 1 turns collapsing on; each -1 keeps a default, which are 1, 50, 5 and 3 for the settings
  // 1 to 4.
  void SetUp() override { stats.SetSettings(1, -1, -1, -1, -1); }
  // The result of Lookup is dropped on purpose: an id that is not found yields a default
  // SOperationStat, which the comparisons then see.
  SOperationStat stat_of(std::int32_t id) {
    SOperationStat s;
    stats.Lookup(id, s);
    return s;
  }
  // Must stay declared before stats, which is constructed with a reference to it.
  Fake_source source;
  COperationStatistics stats{source};
};

// The stat literals read flags, life, hits. The third run reaches setting 4 (3), so the operation
// is promoted, its life starts at setting 2 (50) and its hits go back to 0.
TEST_F(Statistics, ThreeRunsPromoteAndFiftyMissedOffersDemote) {
  source.operations[7] = {};
  source.operations[8] = {};
  EXPECT_TRUE(stats.IsCollapsed(7));
  stats.RecordUsage(7, true, false);
  stats.RecordUsage(7, true, false);
  EXPECT_EQ(stat_of(7), (SOperationStat{F::adaptive, 0, 2}));
  EXPECT_TRUE(stats.IsCollapsed(7));
  stats.RecordUsage(7, true, false);
  EXPECT_EQ(stat_of(7), (SOperationStat{F::adaptive | F::promoted, 50, 0}));
  EXPECT_FALSE(stats.IsCollapsed(7));

  // Offered beside 8 and not chosen: each run of 8 with the shown set costs 7 one.
  source.shown = {{7, true, 0}, {8, true, 0}};
  for (int i = 0; i < 49; ++i) EXPECT_TRUE(stats.OnOperationExecuted(8));
  EXPECT_EQ(stat_of(7).life, 1);
  stats.RecordUsage(7, true, false);  // an own run adds one
  EXPECT_EQ(stat_of(7).life, 2);
  // Life goes from 2 to 1 here and the operation stays visible. Only the next run of 8, which
  // brings it to 0, demotes it.
  stats.OnOperationExecuted(8);
  EXPECT_FALSE(stats.IsCollapsed(7));
  stats.OnOperationExecuted(8);
  // Demotion drops the promoted flag but leaves the mode adaptive, so the entry differs from one
  // that was never promoted.
  EXPECT_EQ(stat_of(7), (SOperationStat{F::adaptive | F::demoted, 0, 0}));
  EXPECT_TRUE(stats.IsCollapsed(7));
  EXPECT_EQ(stats.LastReportedOperation(), 8);
}

// With the threshold at 3, the single run given to 2, 3, 4 and 5 promotes none of them, so a
// missed offer shows in hits and not in life.
TEST_F(Statistics, ShownSetSkipsOtherTypesDisabledItemlessAndTheRunOne) {
  for (std::int32_t id : {1, 2, 3, 4, 5}) source.operations[id] = {};
  source.owners = {{1, 9}, {2, 9}, {3, 9}, {4, 8}, {5, 9}};
  stats.RecordUsage(2, true, false);
  stats.RecordUsage(3, true, false);
  stats.RecordUsage(4, true, false);
  stats.RecordUsage(5, true, false);
  // The fields are id, whether there is an item, and a state where nonzero means disabled. Only 2
  // passes each test: it has an item, is enabled and shares owner type 9 with operation 1.
  source.shown = {{1, true, 0}, {2, true, 0}, {3, true, 1}, {4, true, 0}, {5, false, 0}};
  stats.OnOperationExecuted(1);
  EXPECT_EQ(stat_of(1).hits, 1);
  EXPECT_EQ(stat_of(2).hits, 0);  // offered, not chosen
  EXPECT_EQ(stat_of(3).hits, 1);  // disabled
  EXPECT_EQ(stat_of(4).hits, 1);  // another owner type
  EXPECT_EQ(stat_of(5).hits, 1);  // no item
}

TEST_F(Statistics, NothingIsRecordedWhileOperationsAreNotRunFromMenus) {
  source.operations[3] = {};
  source.mode = 0;
  EXPECT_FALSE(stats.OnOperationExecuted(3));
  // The operation is remembered as last reported even though the run was refused.
  EXPECT_EQ(stats.LastReportedOperation(), 3);
  EXPECT_EQ(stats.usage_count(), 0u);
}

// The store flag 0x200 gives the mode always_shown, which stays uncollapsed without any hits, and
// also after a missed offer.
TEST_F(Statistics, DisplayModesDecideWhatIsCollapsed) {
  source.operations[1] = {0x200, {}};
  source.operations[2] = {};
  EXPECT_EQ(stat_of(1).flags, F::always_shown);
  EXPECT_FALSE(stats.IsCollapsed(1));
  stats.RecordUsage(1, false, false);
  EXPECT_FALSE(stats.IsCollapsed(1));

  // An id the store does not know is collapsed and not kept.
  SOperationStat s;
  EXPECT_FALSE(stats.Lookup(99, s));
  EXPECT_EQ(s, SOperationStat{});
  EXPECT_TRUE(stats.IsCollapsed(99));
  EXPECT_EQ(stats.usage_count(), 1u);

  // Setting 0 at 0 switches collapsing off altogether, even for the unknown id 99.
  stats.SetSettings(0, -1, -1, -1, -1);
  for (std::int32_t id : {1, 2, 99}) EXPECT_FALSE(stats.IsCollapsed(id)) << id;
}

// Following the headers 10, 20, 30 leads back to 10, so the walk has to stop at an operation
// already counted or it would never end.
TEST_F(Statistics, ARunCountsForItsSubmenuHeadersOncePerPass) {
  source.operations[10] = {0, 20};
  source.operations[20] = {0, 30};
  source.operations[30] = {0, 10};  // a loop back to the first
  // A threshold of 1 promotes on the first run, giving each of the three a life of 50.
  stats.SetSettings(1, -1, -1, -1, 1);
  stats.RecordUsage(10, true, false);
  for (std::int32_t id : {10, 20, 30}) EXPECT_EQ(stat_of(id).flags, F::adaptive | F::promoted) << id;
  stats.RecordUsage(10, true, false);
  // 50 plus one for the second run. Counting any operation twice in a pass would give more than
  // 51.
  for (std::int32_t id : {10, 20, 30}) EXPECT_EQ(stat_of(id).life, 51) << id;
}

// A status item may store the key 0, which leaves an entry without a mode. Both a missed offer and
// a run turn it into adaptive.
TEST_F(Statistics, ModeZeroBecomesAdaptiveOnEveryEvent) {
  source.statuses = {{5, 0}, {6, 0}};
  source.operations[5] = {};
  source.operations[6] = {};
  stats.ApplyOperationStatusItems();
  EXPECT_EQ(stat_of(5).flags, 0);
  stats.RecordUsage(5, false, false);
  EXPECT_EQ(stat_of(5).flags, F::adaptive);
  stats.SetSettings(1, -1, -1, -1, 1);
  stats.RecordUsage(6, true, false);
  // The mode is set and the promotion reached in the same call, so the run that repairs the mode
  // is not lost.
  EXPECT_EQ(stat_of(6).flags, F::adaptive | F::promoted);
}

TEST_F(Statistics, RecentListsKeepFiveNewestFirst) {
  source.owners = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 5}};
  // After the first six runs the list is 6, 5, 4, 3, 2, with 1 pushed out. The second run of 3
  // moves it to the front instead of adding it again, and 7 goes to the list of owner type 5.
  for (std::int32_t id : {1, 2, 3, 4, 5, 6, 3, 7}) stats.RecordUsage(id, true, false);
  ASSERT_NE(stats.recent_of(4), nullptr);
  EXPECT_EQ(stats.recent_of(4)->operations(), (std::vector<std::int32_t>{3, 6, 5, 4, 2}));
  EXPECT_FALSE(stats.IsRecent(1));
  EXPECT_TRUE(stats.IsRecent(7));
  stats.Clear();
  EXPECT_EQ(stats.recent_of(4), nullptr);
  EXPECT_EQ(stats.usage_count(), 0u);
  EXPECT_EQ(stats.GetSetting(0), 1);  // the settings stay
}

// Setting 0 keeps its low byte, so 256 becomes 0 and 0x1FF becomes 0xFF. Setting 1 is stored as 0
// or 1, so 7 becomes 1. An index outside 0 to 4 reads as 0.
TEST_F(Statistics, SettingsTakeTheLowByteAndKeepWhatIsMinusOne) {
  struct Case {
    std::int32_t values[5];
    std::int32_t expected[5];
  };
  const Case cases[] = {
      {{256, -1, -1, -1, -1}, {0, 1, 50, 5, 3}},
      {{0x1FF, 7, 10, 2, 4}, {0xFF, 1, 10, 2, 4}},
      {{1, 0, -1, -1, -1}, {1, 0, 50, 5, 3}},
  };
  for (const Case& c : cases) {
    COperationStatistics s(source);
    s.SetSettings(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetSetting(i), c.expected[i]) << c.values[0] << " setting " << i;
    EXPECT_EQ(s.GetSetting(5), 0);
    EXPECT_EQ(s.GetSetting(-1), 0);
  }
}

// Writes each value as four bytes, lowest first, the layout of a saved block. The cast to unsigned
// makes the shift well defined for negative values, so -1 becomes four bytes 0xFF.
std::vector<std::uint8_t> words(std::initializer_list<std::int32_t> values) {
  std::vector<std::uint8_t> out;
  for (std::int32_t v : values)
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
  return out;
}

// The bucket is the id as an unsigned number, shifted right by 4, modulo 17: 2 and 1 give 0, and
// 16 gives 1. Within a bucket the newest entry is written first, so 2 comes before 1.
TEST_F(Statistics, SavedBlockHoldsSettingsThenEntriesInMapOrder) {
  stats.SetSettings(1, 0, 40, 6, 2);
  source.operations[1] = {0x200, {}};
  stats.RecordUsage(1, true, false);    // bucket 0
  stats.RecordUsage(16, true, false);   // bucket 1
  stats.RecordUsage(2, true, false);    // bucket 0, newer than 1
  stats.RecordUsage(2, true, false);    // promoted
  stats.RecordUsage(-1, false, false);  // bucket 0xFFFFFFF % 17 = 15
  // The header is seven words: version, settings 0, 1, 2, then 4 before 3, and the number of
  // entries. Each entry is id, hits, life, flags. Operation 2 reads 2, 0, 40, 0x14: promoted after
  // two runs with a life of 40.
  const std::vector<std::uint8_t> expected =
      words({1, 1, 0, 40, 2, 6, 4, 2, 0, 40, 0x14, 1, 1, 0, 1, 16, 1, 0, 4, -1, 0, 0, 4});
  EXPECT_EQ(stats.Save(), expected);

  Fake_source other_source;
  COperationStatistics other(other_source);
  // Gives the target an entry and a recent list of its own, under owner type 0, so the checks
  // below show that Load replaces the entries and drops the recent lists.
  other.RecordUsage(5, true, false);
  ASSERT_TRUE(other.Load(expected).ok);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(other.GetSetting(i), stats.GetSetting(i)) << i;
  EXPECT_EQ(other.recent_of(0), nullptr);
  EXPECT_EQ(other.usage_count(), 4u);
  // other_source knows none of these ids, so Lookup can only succeed through the loaded entries.
  for (std::int32_t id : {1, 2, 16, -1}) {
    SOperationStat loaded;
    EXPECT_TRUE(other.Lookup(id, loaded));
    EXPECT_EQ(loaded, stat_of(id)) << id;
  }
  // The version word is written again as 1, and the same bytes come out apart
  // from the order of the entries within a bucket.
  const std::vector<std::uint8_t> again = other.Save();
  ASSERT_EQ(again.size(), expected.size());
  // 28 bytes are the seven header words. Entries 1 and 2 share a bucket and may come back swapped,
  // so only the total size is compared beyond that.
  EXPECT_TRUE(std::equal(again.begin(), again.begin() + 28, expected.begin()));
}

// A block is checked before anything is taken over: after a failed Load the saved bytes equal
// those from before. An empty block counts as a success and also leaves the state alone.
TEST_F(Statistics, EmptyAndDamagedBlocksChangeNothing) {
  stats.RecordUsage(3, true, false);
  const std::vector<std::uint8_t> before = stats.Save();
  EXPECT_TRUE(stats.Load({}).ok);
  EXPECT_EQ(stats.Save(), before);

  // Announces two entries but holds only one.
  std::vector<std::uint8_t> truncated = words({1, 1, 1, 50, 3, 5, 2, 9, 1, 0, 4});
  std::vector<std::uint8_t> negative = words({1, 1, 1, 50, 3, 5, -1});
  // The count is far beyond the one entry that follows, and its size in bytes would overflow 32
  // bits.
  std::vector<std::uint8_t> huge = words({1, 1, 1, 50, 3, 5, 0x7FFFFFFF, 1, 1, 1, 1});
  // 20 bytes end inside the 28-byte header.
  std::vector<std::uint8_t> short_header(before.begin(), before.begin() + 20);
  for (const auto* block : {&truncated, &negative, &huge, &short_header}) {
    const Operation_statistics_load r = stats.Load(*block);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(stats.Save(), before);
  }
  // An id met twice keeps its later values; bytes past the entries are not read.
  std::vector<std::uint8_t> twice = words({7, 0, 1, 50, 3, 5, 2, 9, 1, 0, 4, 9, 2, 0, 4, 123});
  // The version word 7 does not make Load refuse the block. The count of 1 below also shows that
  // the earlier entry 3 is gone.
  ASSERT_TRUE(stats.Load(twice).ok);
  EXPECT_EQ(stats.usage_count(), 1u);
  EXPECT_EQ(stat_of(9).hits, 2);
}

// Of the five operations only 1 and 4 get a status item. The entry without an item ends the hidden
// group of 2, so 4 is created although it comes after 3.
TEST_F(Statistics, StatusItemsSkipHiddenGroupsAndDoubleQuotes) {
  auto op = [](std::int32_t id, bool header = false) {
    Context_operation e;
    e.has_item = true;
    e.group_header = header;
    e.id = id;
    e.upper_operation_id = id * 10;
    e.item_expression = "Target";
    return e;
  };
  source.context = {op(1), op(2, true), op(3), Context_operation{}, op(4), op(5)};
  const std::string state = operation_state_text("Target");
  EXPECT_EQ(state, "if Target= null then CS_HIDDEN else self.EvalState(Target) end if");
  source.longs["2:" + state] = 2;  // the group of 3 is hidden
  source.longs["5:" + state] = 2;  // 5 itself is hidden
  source.texts["1:self.GetDisplayString4Item(Target)"] = "Say \"hi\"";
  source.texts["1:self.IconExpr"] = "icon";
  // Operation 1 has an IconExpr text and takes its key from GetIconKey4Item; operation 4 has none
  // and takes the one from GetContextOperationIcon.
  source.longs["1:self.GetIconKey4Item (Target)"] = 77;
  source.longs["4:self.GetContextOperationIcon()"] = 12;
  source.operations[4] = {0x200, {}};
  stats.BuildOperationStatusItems();
  ASSERT_EQ(source.created.size(), 2u);
  EXPECT_EQ(source.created[0].operation_id, 1);
  EXPECT_EQ(source.created[0].caption, "Say \"\"hi\"\"");
  EXPECT_EQ(source.created[0].icon_key, 77);
  // Operation 1 is not in source.operations, yet its key is adaptive and not 0.
  EXPECT_EQ(source.created[0].status_key, F::adaptive);
  EXPECT_EQ(source.created[0].upper_operation_id, 10);
  EXPECT_EQ(source.created[1].operation_id, 4);
  EXPECT_EQ(source.created[1].icon_key, 12);
  EXPECT_EQ(source.created[1].status_key, F::always_shown);

  source.created.clear();
  // Without the status type there is nowhere to store the items, so none are made.
  source.status_type = false;
  stats.BuildOperationStatusItems();
  EXPECT_TRUE(source.created.empty());
}

TEST_F(Statistics, ApplyWritesTheStatusKeyIntoTheMode) {
  source.operations[1] = {};
  stats.SetSettings(1, -1, -1, -1, 1);
  stats.RecordUsage(1, true, false);  // promoted: 0x14
  source.statuses = {{1, 1}, {42, 2}};
  stats.ApplyOperationStatusItems();
  // The key replaces only the mode bits: 0x14 with key 1 becomes 0x11, and the promotion survives.
  EXPECT_EQ(stat_of(1).flags, F::promoted | F::always_shown);
  EXPECT_EQ(stat_of(42).flags, 2);  // kept although the store has no such operation
  // Without the status type the items are not read, so the key 0 below must not reach the entry.
  source.status_type = false;
  source.statuses = {{1, 0}};
  stats.ApplyOperationStatusItems();
  EXPECT_EQ(stat_of(1).flags, F::promoted | F::always_shown);
}

// The store's view: operations found by instance number, their flags and headers,
// status items made and read back.
class Store_view : public ::testing::Test, public iStore_document {
protected:
  // This UserOperation type has no "Id" property, so the operations here can only be found by
  // instance number.
  void SetUp() override {
    using kernel::Property_kind;
    auto& r = store.resources();
    operation = r.add_type(500, "UserOperation", "", 0);
    operation->add_property({"Flags", Property_kind::i32, {}, "", 0});
    operation->add_property({"KindKey", Property_kind::i32, {}, "", 0});
    operation->add_property({"UpperOperation", Property_kind::item_ref, {}, "UserOperation", 0});
    status = r.add_type(501, "UserOperationStatus", "", 0);
    status->add_property({"OperationId", Property_kind::i32, {}, "", 0});
    status->add_property({"Caption", Property_kind::string, {}, "", 0});
    status->add_property({"IconKey", Property_kind::i32, {}, "", 0});
    status->add_property({"StatusKey", Property_kind::string, {}, "", 0});
    status->add_property({"UpperOperationId", Property_kind::i32, {}, "", 0});
    header = store.create_item(*operation, "Header");
    store.set_property(*header, "KindKey", kernel::Property_value(std::int32_t{30}));
    plain = store.create_item(*operation, "Plain");
    store.set_property(*plain, "Flags", kernel::Property_value(std::int32_t{0x200}));
    // The reference holds the header's item id, while find_operation reports the header by its
    // instance number.
    store.set_property(*plain, "UpperOperation", kernel::Property_value(header->GetId()));
  }
  // The fixture is itself the document handed to the source. The calls tested here evaluate no
  // Basic, so no interpreter is needed.
  Viz_interpreter* basic_interpreter() override { return nullptr; }
  kernel::qStore* document_store() override { return &store; }

  kernel::qStore store;
  kernel::qType *operation, *status;
  kernel::qItem *header, *plain;
};

TEST_F(Store_view, FindsOperationsAndTheirStatusItems) {
  Store_operation_source source(*this);
  const auto found = source.find_operation(static_cast<std::int32_t>(plain->instance_no()));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->flags, 0x200);
  EXPECT_EQ(found->submenu_header, static_cast<std::int32_t>(header->instance_no()));
  const auto top = source.find_operation(static_cast<std::int32_t>(header->instance_no()));
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->submenu_header);
  EXPECT_FALSE(source.find_operation(999));
  EXPECT_FALSE(source.find_operation(0));

  ASSERT_TRUE(source.has_status_type());
  // The caption arrives with its quotes already doubled and is stored as given; the source does
  // not undo the doubling.
  source.create_status_item({static_cast<std::int32_t>(plain->instance_no()), "A \"\"b\"\"", 3, 1, 0});
  kernel::qItem* made = status->GetQAllItemCollection()->GetItemAtPos(0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->get_property_str("Caption"), "A \"\"b\"\"");
  EXPECT_EQ(made->get_property_i32("IconKey"), 3);
  kernel::qItem* typed = store.create_item(*status);
  store.set_property(*typed, "OperationId", kernel::Property_value(std::int32_t{12}));
  // StatusKey is a string property, so its number is read from text: leading blanks are skipped
  // and reading stops at the first character that is no digit, which makes " 4x" a 4.
  store.set_property(*typed, "StatusKey", kernel::Property_value(std::string(" 4x")));
  const auto items = source.status_items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], (std::pair<std::int32_t, std::int32_t>{12, 4}));

  COperationStatistics stats(source);
  stats.SetSettings(1, -1, -1, -1, -1);
  // The 0x200 stored in "Flags" passes through the source and becomes always_shown, while the
  // header without it starts collapsed.
  EXPECT_FALSE(stats.IsCollapsed(static_cast<std::int32_t>(plain->instance_no())));
  EXPECT_TRUE(stats.IsCollapsed(static_cast<std::int32_t>(header->instance_no())));
}

// Fractions are cut off, text gives the number it starts with, and text without a number, a value
// beyond 32 bits such as 1e12 and an empty value give 0.
TEST(Operation_long, ConvertsByKind) {
  struct Case {
    kernel::Property_value value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {kernel::Property_value(std::int32_t{-5}), -5},
      {kernel::Property_value(3.9), 3},
      {kernel::Property_value("  42abc"), 42},
      {kernel::Property_value("x"), 0},
      {kernel::Property_value(1e12), 0},
      {kernel::Property_value(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(operation_long_of(c.value), c.expected);
}

}  // namespace

namespace {

// Operations with an "Id" are found by it, as the menus number them; one
// whose "Id" is 0 by its instance number.
TEST(Store_view_ids, FindsOperationsByTheirId) {
  using kernel::Property_kind;
  struct Document : iStore_document {
    kernel::qStore store;
    Viz_interpreter* basic_interpreter() override { return nullptr; }
    kernel::qStore* document_store() override { return &store; }
  } doc;
  kernel::qType* operation = doc.store.resources().add_type(500, "UserOperation", "", 0);
  operation->add_property({"Id", Property_kind::i32, kernel::Property_value(std::int32_t{0}), "", 0});
  operation->add_property({"Flags", Property_kind::i32, {}, "", 0});
  kernel::qItem* numbered = doc.store.create_item(*operation, "Numbered");
  doc.store.set_property(*numbered, "Id", kernel::Property_value(std::int32_t{1002}));
  doc.store.set_property(*numbered, "Flags", kernel::Property_value(std::int32_t{0x200}));
  kernel::qItem* plain = doc.store.create_item(*operation, "Plain");
  Store_operation_source source(doc);
  EXPECT_EQ(source.operation_item(1002), numbered);
  EXPECT_EQ(source.operation_item(static_cast<std::int32_t>(plain->instance_no())), plain);
  // An operation with a nonzero "Id" is not found by its instance number as well, so a number from
  // one scheme cannot pick an item of the other.
  EXPECT_EQ(source.operation_item(static_cast<std::int32_t>(numbered->instance_no())), nullptr);
  ASSERT_TRUE(source.find_operation(1002));
  EXPECT_EQ(source.find_operation(1002)->flags, 0x200);
}

}  // namespace
