#pragma once
// A call that another thread has the main thread make: the printer
// commander's call_in_main_thread hands it over with its two numbers, and
// the main thread calls it later, in its idle work.
#include <cstdint>

class Main_thread_call {
public:
  virtual ~Main_thread_call() = default;
  virtual void call(std::int32_t first, std::int32_t second) = 0;
};
