// The cache register's report lines: what each registered cache holds, in
// the order the caches registered, and a cache that took back more than it
// handed out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/zoZE010/cache_report.h"

namespace {

class Fake_cache final : public CAbstractCache {
public:
  explicit Fake_cache(SCacheMemoryInfo info) : m_info(std::move(info)) {}
  [[nodiscard]] const char* GetCacheName() const override { return m_info.name.c_str(); }
  void DeleteCache() override {}
  void GetMemoryInfo(SCacheMemoryInfo& info) const override { info = m_info; }

private:
  SCacheMemoryInfo m_info;
};

SCacheMemoryInfo info(const char* name, std::int32_t out, std::int32_t back, std::int32_t blocks, std::int32_t per_block,
                      std::int32_t peak, std::size_t size) {
  SCacheMemoryInfo i;
  i.name = name;
  i.element_size = size;
  i.handed_out = out;
  i.returned = back;
  i.blocks = blocks;
  i.per_block = per_block;
  i.peak = peak;
  i.bytes = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(per_block) * size;
  return i;
}

TEST(Cache_report, EachCacheGivesALineOfItsUseInTheOrderItRegistered) {
  const struct {
    SCacheMemoryInfo info;
    const char* line;
  } cases[] = {
      {info("Data_grid_sensor", 120, 100, 1, 50, 44, 96),
       "memory cache Data_grid_sensor: 20 in use, peak 44, 1 block of 50 x 96 bytes, 4800 bytes"},
      {info("CEIFCacheObject", 0, 0, 2, 1000, 0, 32),
       "memory cache CEIFCacheObject: 0 in use, peak 0, 2 blocks of 1000 x 32 bytes, 64000 bytes"},
      // released twice: the report says so rather than a use below nothing
      {info("CEIFColumnRC", 3, 5, 1, 500, 3, 8),
       "memory cache CEIFColumnRC: 2 more returned than handed out, peak 3, 1 block of 500 x 8 bytes, 4000 bytes"},
      {info("", 1, 0, 1, 10, 1, 4), "memory cache (unnamed): 1 in use, peak 1, 1 block of 10 x 4 bytes, 40 bytes"},
  };
  CCacheManager manager;
  std::vector<std::unique_ptr<Fake_cache>> caches;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(cache_report_line(c.info), c.line);
    caches.push_back(std::make_unique<Fake_cache>(c.info));
    manager.RegisterCache(caches.back().get(), 0, false);
    expected.emplace_back(c.line);
  }
  EXPECT_EQ(cache_report_lines(manager), expected);
  // a cache that left the register is no longer reported
  manager.UnregisterCache(caches.front()->m_nRegistration);
  expected.erase(expected.begin());
  EXPECT_EQ(cache_report_lines(manager), expected);
}

}  // namespace
