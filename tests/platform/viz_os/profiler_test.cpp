#include "platform/viz_os/profiler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/viz_os/process_point.h"
#include "support/temp_folder.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Entries of the sections the mask selects are counted while profiling runs, and
// the stop writes them; nothing is counted before the start or after the stop.
TEST(Profiler, CountsTheMaskedSectionsAndWritesThemAtTheStop) {
  Temp_folder temp;
  const std::string path = temp.file("profile.txt");
  { Process_point_region before(13); }
  ASSERT_TRUE(viz_start_profiling(path, (1u << 13) | (1u << 23)));
  EXPECT_TRUE(viz_profiling_active());
  for (int i = 0; i < 3; ++i) Process_point_region spin(13);
  {
    Process_point_region core(23);
    Process_point_region nested(13);
  }
  { Process_point_region other(12); }
  EXPECT_EQ(viz_profiled_entries(13), 4u);
  EXPECT_EQ(viz_profiled_entries(23), 1u);
  EXPECT_EQ(viz_profiled_entries(12), 0u);
  ASSERT_TRUE(viz_stop_profiling());
  EXPECT_FALSE(viz_profiling_active());
  { Process_point_region after(13); }
  EXPECT_EQ(viz_profiled_entries(13), 4u);
  EXPECT_EQ(read_all(path), "section 13: 4\nsection 23: 1\n");
  // A second stop has no run to write.
  EXPECT_FALSE(viz_stop_profiling());
}

TEST(Profiler, MaskZeroCountsEverySectionAndAnEmptyPathStartsNothing) {
  Temp_folder temp;
  EXPECT_FALSE(viz_start_profiling("", 0));
  EXPECT_FALSE(viz_profiling_active());
  ASSERT_TRUE(viz_start_profiling(temp.file("all.txt"), 0));
  { Process_point_region a(38); }
  { Process_point_region b(39); }
  ASSERT_TRUE(viz_stop_profiling());
  const std::string text = read_all(temp.file("all.txt"));
  EXPECT_NE(text.find("section 38: 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("section 39: 1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("section 12:"), std::string::npos) << text;  // unvisited sections are left out
}

TEST(Profiler, UnwritableProfileIsReportedAndTheRunStillEnds) {
  Temp_folder temp;
  ASSERT_TRUE(viz_start_profiling(temp.file("missing-folder/profile.txt"), 0));
  EXPECT_FALSE(viz_stop_profiling());
  EXPECT_FALSE(viz_profiling_active());
}

}  // namespace
