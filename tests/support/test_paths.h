// Where tests find the build's outputs and the checked-in test data.
#pragma once

#include <cstdlib>
#include <string>

namespace kavra_test {

inline std::string build_dir() {
  if (const char* env = std::getenv("KAVRA_BUILD_DIR"); env && *env) return env;
#ifdef KAVRA_BUILD_DIR_PATH
  return KAVRA_BUILD_DIR_PATH;
#else
  return {};
#endif
}

inline std::string test_data_dir() {
  if (const char* env = std::getenv("KAVRA_TEST_DATA"); env && *env) return env;
#ifdef KAVRA_TEST_DATA_DIR
  return KAVRA_TEST_DATA_DIR;
#else
  return {};
#endif
}

}  // namespace kavra_test
