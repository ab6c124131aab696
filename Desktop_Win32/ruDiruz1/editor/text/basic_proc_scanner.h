// Basic_proc_scanner: the catalogue of the procedures of one Basic module
// text. "'[Name][Other]" comments put the next procedure into groups, "'$"
// comments describe it; lines of the catalogue end with "\n\r".
#pragma once

#include <memory>
#include <string>
#include <vector>

class Basic_proc_scanner {
public:
  // Kinds: 1 public (the default), 2 private, 4 public by keyword, 8 static.
  struct Entry {
    std::string header;       // ends with "\n\r"
    std::string group_text;   // "[A][B]\n\r" per "'[" comment
    std::string description;  // char 20, the text, "\n\r" per "'$" comment
    int kind = 1;
    std::vector<std::string> groups;
  };
  struct Group {
    std::string name;
    std::vector<int> entries;
  };

  // Reads the module and keeps its procedures sorted by header; with bit 0
  // of flags comments are read but no procedure is kept. Always true.
  bool scan(const char* text, int flags);
  [[nodiscard]] std::string build_catalogue(int kind_mask, bool grouped, bool with_descriptions,
                                            bool exclude_events);
  [[nodiscard]] const std::vector<std::unique_ptr<Entry>>& entries() const noexcept { return m_entries; }

private:
  void record(std::string header, int kind);
  void make_groups();
  [[nodiscard]] std::string entry_line(const Entry& entry, bool with_descriptions) const;

  std::vector<std::unique_ptr<Entry>> m_entries;
  std::vector<Group> m_groups;
  std::string m_pending_groups;
  std::string m_pending_description;
};

// The names of the procedures a module text declares (Sub, Function and
// Method headers of its catalogue), in the catalogue's order.
[[nodiscard]] std::vector<std::string> catalogue_procedure_names(const std::string& module_text);
