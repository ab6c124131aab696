// string_merge_tool: lays two versions of a text out for showing side by
// side. The lines both share face each other; in a block where the versions
// differ, the lines of each face the other's in turn, and where one version
// has more, the other gets empty filler lines. The result keeps the
// comparison of the two texts as given, the two laid-out texts and the kind
// of every laid-out line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zoZE010/delta_diff.h"

struct Show_diff_result {
  // line kinds of the laid-out texts
  static constexpr int same = 0, differs = 1, filler = 2;
  Show_diff_result(std::string_view left, std::string_view right) : diff(left, right) {}
  DeltaDiff diff;  // of the texts as given, left as the old one
  std::string left, right;
  std::vector<int> left_kinds, right_kinds;
};

class string_merge_tool {
public:
  string_merge_tool() { m_builder.reserve(4096); }
  // A new result, owned by the caller until delete_delta_diff.
  [[nodiscard]] Show_diff_result* prepare_versions_for_show_diff(std::string_view left, std::string_view right);
  static void delete_delta_diff(Show_diff_result* result) noexcept { delete result; }
  // How many results this tool has made.
  [[nodiscard]] int prepared() const noexcept { return m_prepared; }

private:
  std::string m_builder;
  int m_prepared = 0;
};
