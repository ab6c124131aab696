#pragma once
// The installed font families of the process, listed once in collation order
// (vertical '@' faces left out), and the one-column table of them that font
// drop-downs show.

#include <string>
#include <vector>

#include "platform/zoZE010/counted_ptr.h"
#include "platform/zoZE010/h_target.h"

// The table a font drop-down shows: one column "Font", one row per family.
class Installed_fonts_table : public h_target {
public:
  std::string column_preset = "pt_col_preset";
  std::string column = "Font";
  std::vector<std::string> rows;
};

// The families, enumerated on the first call.
[[nodiscard]] const std::vector<std::string>& installed_font_names();
// A new table over them; it replaces (and releases) the previous one.
counted_ptr<Installed_fonts_table> make_installed_fonts_table();
[[nodiscard]] Installed_fonts_table* current_installed_fonts_table();
// Inserts a name after its equals in collation order (what the enumeration does).
void insert_font_name(std::vector<std::string>& names, const std::string& name);
