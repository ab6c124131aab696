// The presenter's type-to-search: the first row from the current one (or
// after it, or before it backwards) whose column text begins with the typed
// text, case ignored; the window's rows first, then the index in batches,
// once round from the other end. The row found becomes current and selected.
#pragma once

#include <cstdint>
#include <string>

class Data_set_spreadsheet_presenter_with_sensors;

class Presenter_search {
public:
  enum class Kind { from_current, next, previous };

  explicit Presenter_search(Data_set_spreadsheet_presenter_with_sensors& presenter) noexcept : m_p(&presenter) {}
  Presenter_search(const Presenter_search&) = delete;
  Presenter_search& operator=(const Presenter_search&) = delete;

  // False when no row matches (search_flag in presenter.h).
  bool run(const std::string& text, int column, std::uint32_t flags, Kind kind);
  // The index row from `from` (walking towards `stop`, -1 the end) whose
  // column text begins with `upper`; -1 none, or when the index changed
  // under the walk.
  long search_index(const std::string& upper, int column, long from, long stop, bool forward);

  // The text as the search compares it.
  [[nodiscard]] static std::string upper_text(const std::string& text);

private:
  [[nodiscard]] int search_window(const std::string& upper, int column, int from, bool forward) const;
  void show_found_row(long row);

  Data_set_spreadsheet_presenter_with_sensors* m_p;
};
