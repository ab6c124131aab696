// The search over a store's sources: the text of its Basic modules, the Basic
// texts of its dialog and page definitions and the sensor lines of its
// templates, line by line. The options and the last text searched are kept
// for the whole program, so the next search starts where the last one left.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel {

// One line that holds the text.
struct Source_search_hit {
  std::string source;  // "Module Tools", "Dialog ActivityPage, control Notes, value", "Template Zoom"
  int line = 0;        // 1 first, within that text
  std::string text;    // the line, without its leading blanks
};

class Source_search_tool {
public:
  // The option switches, in the order of the tool's option bytes.
  enum Option : std::size_t {
    match_case,
    basic_modules,
    type_invariants,  // the types' invariants modules (sysInvariantsModule)
    user_interface,
    class_templates,
    local_items_only,  // the project's own layer, not its repositories
    whole_word,
    option_count
  };
  using Options = std::array<bool, option_count>;

  explicit Source_search_tool(const qStore& store) : m_store(&store) {}

  [[nodiscard]] static Options& options() noexcept;
  [[nodiscard]] static const std::string& GetLastSearchStr() noexcept { return last_search(); }

  // Every line of the chosen sources that holds the text; the text becomes the
  // last one searched. An empty text finds nothing.
  std::size_t FindInFiles(std::string_view text);
  [[nodiscard]] const std::vector<Source_search_hit>& hits() const noexcept { return m_hits; }
  // What the search found, a head line and one line per hit: "<source>(<line>): <text>".
  [[nodiscard]] std::string results_text() const;

  // Where the text stands in the line under the options (npos when it does not).
  [[nodiscard]] static std::size_t find_in_line(std::string_view line, std::string_view text, bool match_case,
                                                bool whole_word) noexcept;

private:
  static std::string& last_search() noexcept;
  void search_text(std::string source, std::string_view text, std::string_view wanted);
  void search_modules(std::string_view wanted, bool invariants);
  void search_user_interface(std::string_view wanted);
  void search_templates(std::string_view wanted);
  [[nodiscard]] std::size_t layers_searched() const noexcept;

  const qStore* m_store;
  std::string m_searched;
  std::vector<Source_search_hit> m_hits;
};

}  // namespace kernel
