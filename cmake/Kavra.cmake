# Build helpers shared by every directory.
#
# Configurations (KAVRA_CONFIG):
#   windows - mingw-w64 cross build, tests run under Wine
#   native  - portable libraries with AddressSanitizer and UBSan
#   tsan    - portable libraries with ThreadSanitizer, only tests labelled "concurrency"
#   fuzz    - clang with libFuzzer, only fuzz targets
#   bench   - optimised, no sanitizers, only benchmarks
include_guard(GLOBAL)

set(KAVRA_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/Desktop_Win32/ruDiruz1)

if(WIN32)
  set(KAVRA_WINDOWS ON)
else()
  set(KAVRA_WINDOWS OFF)
endif()

# Header-only dependencies from Debian, given to both builds by folder only.
add_library(kavra_thirdparty INTERFACE)
foreach(dir /usr/include/stb /usr/include/utf8cpp)
  if(EXISTS ${dir})
    target_include_directories(kavra_thirdparty SYSTEM INTERFACE ${dir})
  endif()
endforeach()
if(KAVRA_WINDOWS)
  # Only the header-only library folders, never all of /usr/include.
  add_library(kavra_thirdparty_tree INTERFACE)
  set(_kavra_hdr ${CMAKE_BINARY_DIR}/thirdparty-include)
  file(MAKE_DIRECTORY ${_kavra_hdr})
  foreach(item asio asio.hpp boost fmt)
    if(EXISTS /usr/include/${item} AND NOT EXISTS ${_kavra_hdr}/${item})
      file(CREATE_LINK /usr/include/${item} ${_kavra_hdr}/${item} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(kavra_thirdparty SYSTEM INTERFACE ${_kavra_hdr})
endif()
target_compile_definitions(kavra_thirdparty INTERFACE FMT_HEADER_ONLY ASIO_STANDALONE)

# Common flags of every target of ours.
add_library(kavra_flags INTERFACE)
target_compile_features(kavra_flags INTERFACE cxx_std_20)
target_include_directories(kavra_flags INTERFACE ${KAVRA_SOURCE_ROOT})
# Warnings are errors in every configuration.
target_compile_options(kavra_flags INTERFACE -Wall -Wextra -Wno-unused-parameter -Werror)
# GCC 12 reports overlapping copies inside std::string that cannot happen
# (its bug 105329), in the library's own headers, where a string is built in
# front of another; at -O3 it reports them wherever such strings are built.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kavra_flags INTERFACE -Wno-restrict)
endif()
if(KAVRA_WINDOWS)
  target_compile_definitions(kavra_flags INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 UNICODE_OFF)
  target_link_options(kavra_flags INTERFACE -static -static-libgcc -static-libstdc++)
endif()
target_link_libraries(kavra_flags INTERFACE kavra_thirdparty)

# kavra_portable_library(name SOURCES ... [DEPS ...])
# A library that includes no Windows or MFC header: built in every configuration.
function(kavra_portable_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC kavra_flags ${A_DEPS})
  if(KAVRA_CONFIG STREQUAL "fuzz" OR KAVRA_CONFIG STREQUAL "bench")
    # built only as far as the fuzz targets or benchmarks pull them in
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# kavra_windows_library(name SOURCES ... [DEPS ...]): only in the Windows build.
function(kavra_windows_library name)
  if(NOT KAVRA_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC kavra_flags ${A_DEPS})
endfunction()

# kavra_test(name SOURCES ... [DEPS ...] [LABELS ...] [WINDOWS_ONLY [SHARED_DESKTOP]] [RUN_SERIAL]
#            [TIMEOUT seconds] [SHARDS n] [SERIAL_CASES gtest-filter] [DATABASE])
# A GoogleTest program. Portable tests run natively and under Wine; WINDOWS_ONLY
# tests only under Wine, each program on a desktop of its own unless it talks to
# the shell's notification area (SHARED_DESKTOP). In the tsan configuration only
# "concurrency" tests build.
# Natively every case is a test of its own. Under Wine, where a start costs more
# than most cases, one process runs the program's cases, or each of SHARDS shares
# of them side by side, and its output names every case; TIMEOUT (at least 900
# there) bounds one such run. RUN_SERIAL runs the program alone; with
# SERIAL_CASES (a --gtest_filter pattern, positive or "-negative") only the cases
# it takes run alone, in a test <name>_serial, and the rest with the others.
function(kavra_test name)
  cmake_parse_arguments(A "WINDOWS_ONLY;SHARED_DESKTOP;RUN_SERIAL;DATABASE" "TIMEOUT;SHARDS;SERIAL_CASES" "SOURCES;DEPS;LABELS" ${ARGN})
  if(KAVRA_CONFIG STREQUAL "fuzz" OR KAVRA_CONFIG STREQUAL "bench")
    return()
  endif()
  if(A_WINDOWS_ONLY AND NOT KAVRA_WINDOWS)
    return()
  endif()
  if(KAVRA_CONFIG STREQUAL "tsan" AND NOT "concurrency" IN_LIST A_LABELS)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE kavra_flags ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Where tests find their data and the build's outputs (also as defines, for Wine).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KAVRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KAVRA_BUILD_DIR_PATH="${CMAKE_BINARY_DIR}")
  set(environment "KAVRA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  set(props)
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(NOT KAVRA_WINDOWS)
    if(A_RUN_SERIAL)
      list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 180
      PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${environment}" ${props})
    return()
  endif()
  # One process runs many cases: each ends with its thread's queue emptied.
  if(NOT TARGET kavra_case_queue_reset)
    add_library(kavra_case_queue_reset OBJECT ${PROJECT_SOURCE_DIR}/tests/support/case_queue_reset.cpp)
    target_link_libraries(kavra_case_queue_reset PRIVATE kavra_flags GTest::gtest)
  endif()
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:kavra_case_queue_reset>)
  # Under Wine through scripts/wine-start.sh, which makes a start Wine lost again.
  set(command ${PROJECT_SOURCE_DIR}/scripts/wine-start.sh)
  if(A_WINDOWS_ONLY AND NOT A_SHARED_DESKTOP)
    # Window tests run in parallel: each program on a desktop of its own.
    list(APPEND command $<TARGET_FILE:kavra_own_desktop>)
    add_dependencies(${name} kavra_own_desktop)
  endif()
  list(APPEND command $<TARGET_FILE:${name}>)
  # DATABASE: the run is inside a PostgreSQL cluster of its own (kavra_database_test)
  if(A_DATABASE)
    list(PREPEND command ${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh run)
  endif()
  if(A_TIMEOUT LESS 900)
    set(A_TIMEOUT 900)
  endif()
  list(APPEND props TIMEOUT ${A_TIMEOUT})
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  # Each run writes its cases' results as GoogleTest's XML, read by Wine's Z: drive.
  set(results ${CMAKE_BINARY_DIR}/test-results)
  file(MAKE_DIRECTORY ${results})
  set(rest)
  if(A_SERIAL_CASES)
    # the others: a filter's negative part, or every case but the filter's
    if(A_SERIAL_CASES MATCHES "^-(.+)$")
      set(rest --gtest_filter=${CMAKE_MATCH_1})
    elseif(A_SERIAL_CASES MATCHES "-")
      message(FATAL_ERROR "${name}: SERIAL_CASES is either positive or negative patterns: ${A_SERIAL_CASES}")
    else()
      set(rest --gtest_filter=-${A_SERIAL_CASES})
    endif()
    add_test(NAME ${name}_serial
      COMMAND ${command} --gtest_filter=${A_SERIAL_CASES} --gtest_output=xml:Z:${results}/${name}_serial.xml)
    set_tests_properties(${name}_serial PROPERTIES ${props} RUN_SERIAL TRUE ENVIRONMENT "${environment}")
  elseif(A_RUN_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
    set(A_SHARDS 1)
  endif()
  if(A_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${command} ${rest} --gtest_output=xml:Z:${results}/${name}.xml)
    set_tests_properties(${name} PROPERTIES ${props} ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(shard ${name}_${number}of${A_SHARDS})
    add_test(NAME ${shard} COMMAND ${command} ${rest} --gtest_output=xml:Z:${results}/${shard}.xml)
    set_tests_properties(${shard} PROPERTIES ${props}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# kavra_database_test(name SOURCES ... [DEPS ...]): a GoogleTest program against a real
# PostgreSQL server, natively. It runs whole inside a cluster of its own, which
# scripts/pg-cluster.sh makes in a temporary folder and removes afterwards, also
# when a case fails or the program dies; the program reads the cluster's port and
# admin login from KAVRA_PG_PORT, KAVRA_PG_USER and KAVRA_PG_PASSWORD.
function(kavra_database_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(KAVRA_WINDOWS OR NOT KAVRA_CONFIG STREQUAL "native")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE kavra_flags ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KAVRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KAVRA_PG_CLUSTER_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh")
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh run $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS database)
endfunction()

# kavra_benchmark(name SOURCES ... [DEPS ...]): Google Benchmark, not a test.
# Built in the native configuration (to keep it compiling) and in "bench", an
# optimised build without sanitizers whose figures count.
function(kavra_benchmark name)
  if(NOT KAVRA_CONFIG STREQUAL "native" AND NOT KAVRA_CONFIG STREQUAL "bench")
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE kavra_flags ${A_DEPS} benchmark::benchmark)
  # Benchmarks share the tests' fixtures (tests/support).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# The engines the benchmarks measure themselves against, found once: SQLite
# (kavra_anchor_sqlite) and Lua 5.4 (kavra_anchor_lua). Only benchmarks link them.
function(kavra_find_anchors)
  if(TARGET kavra_anchor_sqlite OR NOT (KAVRA_CONFIG STREQUAL "native" OR KAVRA_CONFIG STREQUAL "bench"))
    return()
  endif()
  find_package(SQLite3 QUIET)
  if(SQLite3_FOUND)
    add_library(kavra_anchor_sqlite INTERFACE)
    target_link_libraries(kavra_anchor_sqlite INTERFACE SQLite::SQLite3)
  endif()
  find_path(KAVRA_LUA54_INCLUDE lua.h PATHS /usr/include/lua5.4 NO_DEFAULT_PATH)
  find_library(KAVRA_LUA54_LIBRARY NAMES lua5.4)
  if(KAVRA_LUA54_INCLUDE AND KAVRA_LUA54_LIBRARY)
    add_library(kavra_anchor_lua INTERFACE)
    target_include_directories(kavra_anchor_lua SYSTEM INTERFACE ${KAVRA_LUA54_INCLUDE})
    target_link_libraries(kavra_anchor_lua INTERFACE ${KAVRA_LUA54_LIBRARY})
  endif()
endfunction()

# kavra_frame_timing(name SOURCES ... [DEPS ...]): a timing program of window
# code (GDI), built in the Windows configuration and run by hand under Wine;
# Google Benchmark has no Windows build here. Not a test.
function(kavra_frame_timing name)
  if(NOT KAVRA_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE kavra_flags ${A_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# kavra_fuzzer(name SOURCES ... [DEPS ...] [SECONDS n] [CORPUS dir])
# A libFuzzer target, built in the fuzz configuration and run for a bounded time as a test.
function(kavra_fuzzer name)
  if(NOT KAVRA_CONFIG STREQUAL "fuzz")
    return()
  endif()
  cmake_parse_arguments(A "" "SECONDS;CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE kavra_flags ${A_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  set(seed "")
  if(A_CORPUS)
    set(seed ${A_CORPUS})
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${name}>' -max_total_time=${A_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 '${work}' ${seed}")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${A_SECONDS}0)
endfunction()
