/*
 * Four threads build and cut buffers of their own that draw on the same pools. Each thread types
 * one letter, so a foreign letter in its result shows storage handed to two threads at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "editor/text/edit_text_buffer.h"
#include "editor/text/edit_text_pools.h"

namespace {

// Dialogs edit text on threads of their own: both pools are shared.
TEST(EditTextConcurrency, BuffersOnSeveralThreadsShareThePools) {
  std::vector<std::thread> threads;
  // Sized before the threads start; each writes only its own element, so no lock is needed.
  std::vector<std::string> results(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &results] {
      for (int round = 0; round < 50; ++round) {
        Edit_text_buffer buffer;
        for (int i = 0; i < 300; ++i) buffer.insert_chars(i % 7 == 0 ? '\n' : static_cast<char>('a' + t), 1, i);
        buffer.delete_range(0, buffer.size() / 2);
        if (round == 49) results[static_cast<std::size_t>(t)] = buffer.range_text(0, buffer.size() - 1);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_FALSE(results[static_cast<std::size_t>(t)].empty());
    EXPECT_EQ(results[static_cast<std::size_t>(t)].find_first_not_of(std::string("\n") + static_cast<char>('a' + t)),
              std::string::npos);
  }
  // Read after the joins, when the threads' buffers are destroyed and their records returned.
  SCacheMemoryInfo info;
  edit_part_pool()->GetMemoryInfo(info);
  EXPECT_EQ(info.handed_out - info.taken_back, 0);
}

}  // namespace
