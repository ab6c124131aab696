// Copying store items to the clipboard and pasting them back into a
// spreadsheet's destination. The clipboard itself is a medium the program
// installs (the shell's Win32 clipboard); without one, a process-wide one in
// memory holds the data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set_manipulator.h"

namespace kernel {

class iSelection_set;

// The bytes of each clipboard format.
class iClipboard_medium {
public:
  virtual ~iClipboard_medium() = default;
  // Replaces what the clipboard holds.
  virtual bool set_data(const std::map<std::string, std::vector<std::uint8_t>>& formats) = 0;
  virtual bool get_data(const std::string& format, std::vector<std::uint8_t>& out) const = 0;
  // Why the last get_data gave nothing though the clipboard held the format
  // (too large, its owner did not answer); empty otherwise.
  [[nodiscard]] virtual std::string refusal() const { return {}; }
};

// The medium in use; the memory one when none was installed.
iClipboard_medium& clipboard_medium();
void install_clipboard_medium(iClipboard_medium* medium) noexcept;

// What a drag carries: the formats of the dragged items.
struct Clipboard_dnd_contract {
  std::map<std::string, std::vector<std::uint8_t>> formats;
};

class Clipboard_selection_tool {
public:
  // Every item of the selection set, in selection order; false when there is none.
  bool copy(const iSelection_set& selection, std::string* error = nullptr);
  // One item (with what it owns, as the root item record too).
  bool copy(const qItem& item, std::string* error = nullptr);
  // The item into a drag contract.
  bool put(Clipboard_dnd_contract& contract, const qItem& item, std::string* error = nullptr);
  // Dragged items of one store, in their order; false for none.
  bool put(Clipboard_dnd_contract& contract, const std::vector<qItem*>& items, std::string* error = nullptr);

private:
  static bool formats_of(const qStore& store, const std::vector<const qItem*>& items,
                         std::map<std::string, std::vector<std::uint8_t>>& out, std::string* error);
};

class iClipboard {
public:
  // The pasted items are listed here (the list is the caller's).
  void set_items_to_select(std::vector<qItem*>* items) noexcept { m_select = items; }
  // What the destination is asked: its flags (paste_request) and the point.
  void set_request(std::uint32_t flags, std::int32_t x = 0, std::int32_t y = 0) noexcept {
    m_request = flags;
    m_point[0] = x;
    m_point[1] = y;
  }
  // Pastes the clipboard's items into the store and asks the destination
  // where they go (its answer 1: into the container's collection of the
  // destination's target). The request names the type of the first item pasted.
  // False when nothing was pasted (nothing is created when any step fails).
  bool paste(qStore& store, Clipboard_paste_destination& destination, std::string* error = nullptr);
  // The same from a drag contract.
  bool paste(qStore& store, Clipboard_paste_destination& destination, const Clipboard_dnd_contract& contract,
             std::string* error = nullptr);
  // The last paste found items to paste (it may still have refused them).
  [[nodiscard]] bool data_found() const noexcept { return m_data_found; }

private:
  bool paste_bytes(qStore& store, Clipboard_paste_destination& destination, const std::vector<std::uint8_t>& bytes,
                   std::string* error);
  std::vector<qItem*>* m_select = nullptr;
  bool m_data_found = false;
  std::uint32_t m_request = paste_request::at_selection;
  std::int32_t m_point[2] = {0, 0};
};

}  // namespace kernel
