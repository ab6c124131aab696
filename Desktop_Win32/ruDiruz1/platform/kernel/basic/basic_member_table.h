#pragma once
// The members of a Basic type, each declared once in a table with the
// argument counts it takes and its handler; found without regard to case,
// the count checked in one place before the handler runs.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/viz_os/sorted_name_table.h"

template <class Handler>
struct Basic_member {
  using handler_type = Handler;
  std::string_view name;
  std::uint8_t min_args;
  std::uint8_t max_args;
  Handler handler;
};

template <class Handler>
using Basic_member_table = Sorted_name_table<Basic_member<Handler>, Case_blind_less>;

// bad_arguments, "Name takes 1 argument(s)" or "Name takes 0 to 2 argument(s)",
// for a count outside least..most.
inline void check_member_arguments(std::string_view name, std::size_t given, std::size_t least, std::size_t most) {
  if (given >= least && given <= most) return;
  throw basic_exeption(basic_error::bad_arguments,
                       std::string(name) + " takes " + std::to_string(least) +
                           (most == least ? std::string() : " to " + std::to_string(most)) + " argument(s)");
}

// The member of the name, its argument count checked; nullptr for a name the
// table does not hold.
template <class Handler>
const Basic_member<Handler>* find_member(const Basic_member_table<Handler>& table, std::string_view name,
                                         std::size_t given) {
  const Basic_member<Handler>* member = table.find(name);
  if (member) check_member_arguments(name, given, member->min_args, member->max_args);
  return member;
}
