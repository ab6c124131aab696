# The check that sets of codes are declared once, over small trees.
#   cmake -DCHECKER=cmake/check_code_names.cmake -DWORK=dir -P check_code_names_test.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/check_case.cmake")

set(_failures 0)

# names_case(name expect_ok expected_text file content [file content ...])
# In contents "@" stands for ";", which would split the arguments.
function(names_case name expect_ok expected)
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args path content)
    string(REPLACE "@" ";" content "${content}")
    file(WRITE "${root}/src/${path}" "${content}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=src -P "${CHECKER}" WORKING_DIRECTORY "${root}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check_case_result("${name}" "${expect_ok}" "${expected}" "${rc}" "${out}")
endfunction()

set(flags_a "namespace painter_flag {\ninline constexpr int focus = 1@\n}  // namespace painter_flag")
set(flags_b "namespace painter_flag {\ninline constexpr int grid_lines = 2@\n}  // namespace painter_flag")

names_case(distinct_names_pass TRUE "" "a/a.h" "${flags_a}" "b/b.h"
  "namespace paint_layer {\ninline constexpr int background = 1@\n}  // namespace paint_layer")

names_case(one_name_in_two_headers_fails FALSE "codes 'painter_flag' are declared in src/a/a.h as well"
  "a/a.h" "${flags_a}" "b/b.h" "${flags_b}")

names_case(nested_in_a_scope_namespace_is_found FALSE "codes 'archive_mode'"
  "a/a.h" "namespace kernel {\nstruct Store {}@\nnamespace archive_mode {\ninline constexpr int stay_open = 0x10@\n}  // namespace archive_mode\n}  // namespace kernel"
  "b/b.h" "namespace archive_mode {\ninline constexpr int change_db = 0x1000@\n}  // namespace archive_mode")

names_case(scope_namespaces_may_repeat TRUE ""
  "a/a.h" "namespace kernel {\nclass qStore@\n}  // namespace kernel"
  "b/b.h" "namespace kernel {\nstruct Store {}@\n}  // namespace kernel")

names_case(scoped_enum_declared_twice_fails FALSE "codes 'Cell_type'"
  "a/a.h" "enum class Cell_type : int { text = 1 }@" "b/b.h" "enum class Cell_type : int { tree = 4 }@")

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) failed")
endif()
