/*
 * Initialises 800 expressions from four threads at once and checks that none is lost from the
 * process-wide list and that its back links agree.
 */
#include "common/locks/registered_expression.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(RegisteredExpressionConcurrency, ConcurrentInitsAllLinked) {
  constexpr int threads = 4, per_thread = 200;
  std::vector<std::vector<Viz_expression>> records(threads, std::vector<Viz_expression>(per_thread));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (auto& r : records[t]) registered_expression_init(&r);
    });
  for (auto& t : pool) t.join();
  int listed = 0;
  for (Viz_expression* e = registered_expressions.head; e; e = e->next) {
    if (e->next) {
      ASSERT_EQ(e->next->previous, e);
    }
    ++listed;
  }
  // The list may hold expressions registered elsewhere in the process, so 800 is a lower bound.
  EXPECT_GE(listed, threads * per_thread);
  for (auto& v : records)
    for (auto& r : v) registered_expressions.remove(&r);
}
