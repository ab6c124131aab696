#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/store/store_archive.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "support/test_paths.h"

using namespace kernel;

namespace {

TEST(BuiltRepositories, ActivityTableIsStoredInTheDefaultRepository) {
  const std::string build = kavra_test::build_dir();
  if (build.empty()) GTEST_SKIP() << "no build folder known";
  const std::string sample = build + "/samples/sample.vsp";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "the sample is built in native and windows builds";
  Store_archive archive;
  ASSERT_EQ(archive.open(sample, build + "/bin", 0), 100) << archive.last_error();
  qStore& store = archive.store();
  const qItem* stored = store.GetQItem("ActivitiesByLocation");
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored->GetId().origin, 0u) << "it comes from a repository, not the project";

  Presentation_library library;
  std::vector<std::string> errors;
  EXPECT_GE(library.load_from_store(store, &errors), 1u);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(library.get_presentation(Presentation_signature_string("#UserSettings")), nullptr);  // no text

  Property_path_evaluator evaluator;
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = "Activities by location";
  contract->root = qItem_ptr(store.GetQItem("Road"));
  Presentation_resolver resolver(*contract.get(), library, store, evaluator);
  ASSERT_NE(resolver.get_header(), nullptr);
  Column_preset_definition* preset = resolver.get_columns_preset();
  ASSERT_NE(preset, nullptr);
  ASSERT_EQ(preset->columns.size(), 4u);
  const char* names[] = {"Name", "Start", "Finish", "Duration"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(preset->columns[i].name, names[i]);
  EXPECT_EQ(resolver.get_source_kind(), Source_kind::member_collection);
  iData_set* set = resolver.get_data_set();
  ASSERT_NE(set, nullptr);
  set->collect_data();
  Index_set& index = set->get_active_set();
  // every activity of the road under a group of its location, sums per group
  long items = 0, groups = 0;
  double total = 0, durations = 0;
  Index_cursor at;
  for (bool more = index.first(at); more; more = at.step_next(at)) {
    const Tree_data_item& row = *at.item();
    if (row.is_group_entry()) {
      ++groups;
      double v = 0;
      ASSERT_TRUE(set->get_accumulated_value(row, 0, v));
      total += v;
    } else {
      ++items;
      durations += row.item->get_property_num("Duration");
    }
  }
  EXPECT_EQ(items, store.GetQItem("Road")->get_collection("Activities")->GetItemsNo());
  EXPECT_GE(groups, 2);
  EXPECT_DOUBLE_EQ(total, durations);
}

}  // namespace
