# The folder-layer check over small trees: each case writes a tree, runs the
# check and compares its result and message.
#   cmake -DCHECKER=cmake/check_layers.cmake -DWORK=dir -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/check_case.cmake")

set(_failures 0)

# layer_case(name expect_ok expected_text layers file content [file content ...])
# Paths starting with "src/" go into the source tree, "tests/" into the test tree.
function(layer_case name expect_ok expected layers)
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/layers.txt" "${layers}")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args path content)
    file(WRITE "${root}/${path}" "${content}\n")
  endwhile()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=src -DTEST_ROOT=tests -DLAYERS=layers.txt -P "${CHECKER}"
    WORKING_DIRECTORY "${root}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  check_case_result("${name}" "${expect_ok}" "${expected}" "${rc}" "${out}")
endfunction()

set(two_layers ".: low high\nhigh: . top\n")
set(low_lists "src/low/CMakeLists.txt" "add_library(low a.cpp)")
set(high_lists "src/high/CMakeLists.txt" "add_library(high b.cpp)")

layer_case(downward_includes_pass TRUE "" "${two_layers}"
  "src/low/a.h" "#pragma once"
  "src/low/a.cpp" "#include \"low/a.h\""
  "src/high/b.cpp" "#include \"low/a.h\"\n#include \"b.h\""
  "src/high/b.h" "#pragma once"
  "src/high/top/c.h" "#include \"high/b.h\""
  "tests/high/b_test.cpp" "#include \"high/b.h\"\n#include \"low/a.h\"\n#include \"support/helper.h\""
  "tests/support/helper.h" "#include \"high/top/c.h\""
  ${low_lists} ${high_lists})

layer_case(upward_include_is_named FALSE
  "src/low/a.cpp: includes \"high/b.h\": 'high' is not below 'low'" "${two_layers}"
  "src/low/a.cpp" "#include \"high/b.h\""
  "src/high/b.h" "#pragma once"
  "src/high/b.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(relative_upward_include_is_found FALSE "'high' is not below 'low'" "${two_layers}"
  "src/low/a.cpp" "  #  include \"../high/b.h\""
  "src/high/b.h" "#pragma once"
  "src/high/b.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(folder_including_its_upper_part_fails FALSE "'high/top' is not below 'high'" "${two_layers}"
  "src/high/b.cpp" "#include \"high/top/c.h\""
  "src/high/top/c.h" "#pragma once"
  "src/low/a.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(test_above_its_folder_fails FALSE
  "tests/low/a_test.cpp: includes \"high/b.h\": 'high' is not below 'low'" "${two_layers}"
  "tests/low/a_test.cpp" "#include \"high/b.h\""
  "src/high/b.h" "#pragma once"
  "src/high/b.cpp" "// a source" "src/low/a.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(unlisted_folder_fails FALSE "'side' is not in the layers of '.'" "${two_layers}"
  "src/side/s.h" "#pragma once"
  "src/low/a.cpp" "// a source" "src/high/b.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(folder_without_order_fails FALSE "folder 'low' has no order in the layers" "${two_layers}"
  "src/low/x/x.h" "#pragma once"
  "src/low/y/y.h" "#pragma once"
  "src/low/a.cpp" "// a source" "src/high/b.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(source_in_no_list_fails FALSE "src/low/lost.cpp: not built by the CMakeLists.txt of its folder"
  "${two_layers}"
  "src/low/a.cpp" "// a source" "src/low/lost.cpp" "// a source" "src/high/b.cpp" "// a source" ${low_lists} ${high_lists})

layer_case(source_named_only_in_a_comment_fails FALSE "src/low/lost.cpp: not built"
  "${two_layers}"
  "src/low/CMakeLists.txt" "# lost.cpp is kept\nadd_library(low a.cpp)"
  "src/low/a.cpp" "// a source" "src/low/lost.cpp" "// a source" "src/high/b.cpp" "// a source" ${high_lists})

layer_case(list_building_another_folder_fails FALSE "builds \${dir}/../low/a.cpp of another folder"
  "${two_layers}"
  "src/low/CMakeLists.txt" "# built above"
  "src/high/CMakeLists.txt" "add_library(high b.cpp \${dir}/../low/a.cpp)"
  "src/low/a.cpp" "// a source" "src/high/b.cpp" "// a source")

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) failed")
endif()
