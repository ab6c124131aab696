// The program's operator new and delete, linked into this test as into kavra.exe.
#include "shell/app/win/small_block_heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using small_block_heap::largest;

TEST(SmallBlockHeap, BlocksAreAlignedSizedAndReused) {
  // The sizes sit on both sides of the 16-byte step and of the largest small block, where rounding
  // or the choice of heap could be off by one.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                           std::size_t{200}, largest - 1, largest, largest + 1, std::size_t{64 * 1024}}) {
    SCOPED_TRACE(size);
    void* p = ::operator new(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(small_block_heap::owns(p), size <= largest);
    if (size <= largest) {
      EXPECT_GE(small_block_heap::block_size(p), size);
      // Rounding up may add at most 16 bytes: a request for 17 may get a block of 32 but not one
      // of 48.
      EXPECT_LT(small_block_heap::block_size(p), size + 17);
    }
    // Writes each requested byte, so a block shorter than it claims would damage its surroundings
    // before it is freed.
    std::memset(p, 0xA5, size);
    ::operator delete(p);
    if (size <= largest) {
      // the freed block is the next of its class
      void* again = ::operator new(size);
      // Only the address is compared; the freed memory is not read. The match depends on no other
      // request of this class coming between the delete and the new.
      EXPECT_EQ(again, p);
      ::operator delete(again);
    }
  }
  ::operator delete(nullptr);
}

TEST(SmallBlockHeap, NeighbouringBlocksDoNotOverlap) {
  // Holds the blocks until the end of the test, so that 20000 of them exist side by side when the
  // second loop reads them.
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
  for (int i = 0; i < 20000; ++i) {
    // Gives 1 up to largest and never 0, so b[size - 1] below is a valid byte. The second loop
    // must use the same formula to find each block's end.
    const std::size_t size = 1 + static_cast<std::size_t>(i * 37) % largest;
    blocks.emplace_back(new std::uint8_t[size]);
    std::memset(blocks.back().get(), i & 0xFF, size);
  }
  for (int i = 0; i < 20000; ++i) {
    const std::size_t size = 1 + static_cast<std::size_t>(i * 37) % largest;
    const std::uint8_t* b = blocks[static_cast<std::size_t>(i)].get();
    // The first and last bytes are the ones a neighbour's fill would reach first. Block 300 holds
    // 44 and block 299 holds 43, so an overlap of the two shows.
    ASSERT_EQ(b[0], i & 0xFF);
    ASSERT_EQ(b[size - 1], i & 0xFF);
  }
}

TEST(SmallBlockHeap, FailedRequestThrowsAndNothrowGivesNull) {
  // Four exbibytes, more than a 64-bit Windows process can address, so the request fails whatever
  // memory the machine has.
  const std::size_t huge = std::size_t{1} << 62;
  EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
}

// Blocks made on one thread and freed on another, with every thread at it at once.
TEST(SmallBlockHeap, ThreadsShareTheClassesSafely) {
  constexpr int threads_value = 6, rounds = 20000;
  std::atomic<int> bad{0};
  // One list per thread, sized before the threads start. Each thread appends only to its own list,
  // so no lock is needed, and the join makes the lists visible to the second round.
  std::vector<std::vector<std::string*>> handed(threads_value);
  std::vector<std::thread> threads;
  for (int t = 0; t < threads_value; ++t)
    threads.emplace_back([t, &bad, &handed] {
      std::map<int, std::string> own;
      for (int i = 0; i < rounds; ++i) {
        // From round 500 on, each assignment replaces an older string of another length: key 0
        // holds 0, then 200, then 100 characters. This mixes frees and requests of many sizes.
        own[i % 500] = std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + t));
        // Forty characters do not fit inside the string object, so each string takes two blocks,
        // one for the object and one for its text.
        handed[static_cast<std::size_t>(t)].push_back(new std::string(40, static_cast<char>('A' + t)));
      }
      for (const auto& [k, v] : own)
        for (char c : v)
          if (c != 'a' + t) ++bad;
    });
  for (auto& th : threads) th.join();
  threads.clear();
  // each thread frees the strings another made
  for (int t = 0; t < threads_value; ++t)
    threads.emplace_back([t, &bad, &handed] {
      // Thread 0 takes the list of thread 1, and thread 5 wraps round to that of thread 0. Each
      // list has one taker, so each string is deleted once.
      for (std::string* s : handed[static_cast<std::size_t>((t + 1) % threads_value)]) {
        if (*s != std::string(40, static_cast<char>('A' + (t + 1) % threads_value))) ++bad;
        delete s;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
