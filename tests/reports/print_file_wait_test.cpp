#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "assistance/printout_monitor_job.h"
#include "reports/print_file_wait.h"
#include "support/temp_folder.h"

namespace {

TEST(PrintFileWait, MovesTheFileThroughTheAnimator) {
  Temp_folder folder("print_wait");
  write_file(folder.file("spool.prn"), "%PDF-1.4 pages");
  EXPECT_EQ(wait_for_print_file(folder.file("out.pdf"), folder.file("spool.prn"), 5000), 0);
  EXPECT_EQ(read_file(folder.file("out.pdf")), "%PDF-1.4 pages");
  EXPECT_FALSE(file_exists(folder.file("spool.prn")));
}

TEST(PrintFileWait, AFileNeverWrittenTimesOut) {
  Temp_folder folder("print_wait_none");
  EXPECT_EQ(wait_for_print_file(folder.file("out.pdf"), folder.file("never.prn"), 600), 3);
  EXPECT_FALSE(file_exists(folder.file("out.pdf")));
}

TEST(PrintFileWait, NoAnimatorToRunTheJobStillEnds) {
  Temp_folder folder("print_wait_lost");
  write_file(folder.file("spool.prn"), "data");
  std::shared_ptr<Printout_monitor_job> dropped;
  const auto start = std::chrono::steady_clock::now();
  const int result = wait_for_print_file(
      folder.file("out.pdf"), folder.file("spool.prn"), 100, [&](auto job) { dropped = std::move(job); }, 300);
  EXPECT_EQ(result, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(dropped->is_closed());
  EXPECT_TRUE(file_exists(folder.file("spool.prn")));
}

}  // namespace
