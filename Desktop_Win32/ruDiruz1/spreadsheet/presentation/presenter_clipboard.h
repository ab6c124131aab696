// The presenter's clipboard and drops: copying the selection (or the current
// row's item), pasting at the selection as one change whose items are
// selected once the index has followed, rows dragged to a new place or
// copies dropped at a point, and the paste destinations the kernel's
// clipboard asks for (a row's container and level, the root's level for a
// request).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kernel {
class qItem;
class Index_cursor;
class iClipboard;
struct Clipboard_dnd_contract;
class Clipboard_paste_destination;
struct Paste_destination_info;
}  // namespace kernel
class Data_set_spreadsheet_presenter_with_sensors;

class Presenter_clipboard {
public:
  explicit Presenter_clipboard(Data_set_spreadsheet_presenter_with_sensors& presenter) noexcept : m_p(&presenter) {}
  Presenter_clipboard(const Presenter_clipboard&) = delete;
  Presenter_clipboard& operator=(const Presenter_clipboard&) = delete;

  [[nodiscard]] bool disabled() const;
  int copy_selection();
  int paste_clipboard();
  // Why the last paste refused what the clipboard held; empty otherwise.
  [[nodiscard]] const std::string& paste_refusal() const noexcept { return m_paste_refusal; }

  [[nodiscard]] bool can_move_rows() const;
  int move_items_to_row(const std::vector<kernel::qItem*>& items, int row);
  int paste_items_at(const std::vector<kernel::qItem*>& items, kernel::Clipboard_paste_destination& destination,
                     std::uint32_t request, std::int32_t x, std::int32_t y);
  int paste_formats_at(const kernel::Clipboard_dnd_contract& contract, kernel::Clipboard_paste_destination& destination,
                       std::uint32_t request, std::int32_t x, std::int32_t y);
  [[nodiscard]] std::vector<kernel::qItem*> items_dragged_from(int row);
  [[nodiscard]] std::vector<kernel::qItem*> items_dragged_with(kernel::qItem& item);

  int row_destination_at(std::uint32_t request, int row, kernel::Paste_destination_info& info);
  int selected_destination(std::uint32_t request, kernel::Paste_destination_info& info);
  int current_destination(std::uint32_t request, kernel::Paste_destination_info& info);
  int row_destination(std::uint32_t request, const kernel::Index_cursor& entry, kernel::Paste_destination_info& info);
  void put_selection(kernel::Clipboard_dnd_contract& contract);

private:
  // The selected entry (into out) and its item, null for a group row.
  kernel::qItem* selected_item(kernel::Index_cursor& out);
  // The nearest entry before `entry` of a lower level: its container.
  bool find_parent_entry(const kernel::Index_cursor& entry, kernel::Index_cursor& parent) const;
  // One paste as one change (1 pasted, else 0).
  int paste_selecting(const std::function<bool(kernel::iClipboard&)>& paste);

  Data_set_spreadsheet_presenter_with_sensors* m_p;
  std::string m_paste_refusal;
};
