#include <gtest/gtest.h>

#include <filesystem>

#include "assistance/printout_monitor_job.h"
#include "support/temp_folder.h"

namespace {

// A job on a clock the test moves.
struct Clocked_job {
  std::uint32_t now = 1000;
  Printout_monitor_job job;
  Clocked_job(const std::string& watched, const std::string& destination, std::uint32_t timeout)
      : job(watched, destination, timeout) {
    job.tick = [this] { return now; };
  }
  // Polls as the animator does, every 30 ms, for `ms`.
  void run_for(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms && !job.is_closed(); t += 30) {
      job.request_update();
      now += 30;
    }
  }
};

TEST(PrintoutMonitorJob, CopiesTheFileAndDeletesIt) {
  Temp_folder folder("printout");
  std::string big(5000, 'x');
  big[511] = 'a';
  big[512] = 'b';
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"empty", ""}, {"blocks", big}};
  for (const Case& c : cases) {
    const std::string watched = folder.file(std::string(c.name) + ".prn");
    const std::string destination = folder.file(std::string(c.name) + ".pdf");
    write_file(watched, c.content);
    Clocked_job j(watched, destination, 10000);
    j.run_for(100);
    ASSERT_TRUE(j.job.is_closed()) << c.name;
    EXPECT_EQ(j.job.result(), Printout_monitor_job::copied);
    EXPECT_EQ(j.job.stage(), Printout_monitor_job::done);
    EXPECT_EQ(read_file(destination), c.content) << c.name;
    EXPECT_FALSE(file_exists(watched)) << c.name;
  }
}

TEST(PrintoutMonitorJob, PollsAtMostEveryHalfSecondAndWaitsForTheFile) {
  Temp_folder folder("printout_wait");
  const std::string watched = folder.file("late.prn");
  Clocked_job j(watched, folder.file("late.pdf"), 10000);
  j.job.request_update();  // the first poll: nothing there
  EXPECT_FALSE(j.job.seen());
  write_file(watched, "late");
  j.now += 499;
  j.job.request_update();  // too soon: not looked at
  EXPECT_FALSE(j.job.seen());
  EXPECT_FALSE(j.job.is_closed());
  j.now += 1;
  j.job.request_update();
  EXPECT_TRUE(j.job.is_closed());
  EXPECT_EQ(read_file(folder.file("late.pdf")), "late");
}

TEST(PrintoutMonitorJob, ANeverWrittenFileTimesOut) {
  Temp_folder folder("printout_timeout");
  Clocked_job j(folder.file("never.prn"), folder.file("never.pdf"), 2000);
  j.run_for(1900);
  EXPECT_FALSE(j.job.is_closed());
  j.run_for(1000);
  ASSERT_TRUE(j.job.is_closed());
  EXPECT_EQ(j.job.result(), Printout_monitor_job::timed_out);
  EXPECT_FALSE(file_exists(folder.file("never.pdf")));
}

TEST(PrintoutMonitorJob, TheSamePathIsLeftWhereItIs) {
  Temp_folder folder("printout_same");
  const std::string watched = folder.file("out.pdf");
  write_file(watched, "kept");
  Clocked_job j(watched, watched, 2000);
  j.run_for(60);
  ASSERT_TRUE(j.job.is_closed());
  EXPECT_EQ(j.job.result(), Printout_monitor_job::copied);
  EXPECT_EQ(read_file(watched), "kept");
}

TEST(PrintoutMonitorJob, ADestinationThatCannotBeMadeKeepsThePrintFile) {
  Temp_folder folder("printout_nodest");
  const std::string watched = folder.file("spool.prn");
  write_file(watched, "the only copy");
  Clocked_job j(watched, folder.file("no/such/folder/out.pdf"), 2000);
  j.run_for(60);
  ASSERT_TRUE(j.job.is_closed());
  EXPECT_EQ(j.job.result(), Printout_monitor_job::create_failed);
  EXPECT_EQ(read_file(watched), "the only copy");
}

}  // namespace
