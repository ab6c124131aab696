// The item clipboard: store items copied, cut and pasted in the store's own
// formats through the kernel's clipboard medium. A window may forbid any of
// the three (its forbidden-operation bits); a refusal says why and changes
// nothing, neither the clipboard nor the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class qThread;

namespace kernel {
class qCollection;
class qItem;
struct Clipboard_dnd_contract;
}  // namespace kernel

namespace item_clipboard_forbid {
inline constexpr std::uint32_t cut = 1, copy = 2, paste = 4;
}  // namespace item_clipboard_forbid

class CEntityClipboard {
public:
  // The items of one store (with what they own), a single one also as the
  // root item record.
  static bool CopyItem(const std::vector<kernel::qItem*>& items, std::string* error = nullptr,
                       std::uint32_t forbidden = 0);
  // The elements of a collection.
  static bool CopyPort(const kernel::qCollection& collection, std::string* error = nullptr,
                       std::uint32_t forbidden = 0);
  // Copy, then the items are deleted, as one undo step of the thread; items
  // of a read-only layer (a repository's) are not cut.
  static bool CutItem(const std::vector<kernel::qItem*>& items, qThread* thread, std::string* error = nullptr,
                      std::uint32_t forbidden = 0);
  static bool CutPort(const kernel::qCollection& collection, qThread* thread, std::string* error = nullptr,
                      std::uint32_t forbidden = 0);
  // The clipboard's items made new and appended to the collection (those of
  // its element type), as one undo step; `pasted` lists them. Refused when
  // the clipboard holds no store items, data that does not read, or no item
  // the collection takes.
  static bool PasteItem(kernel::qCollection& into, std::vector<kernel::qItem*>& pasted, qThread* thread,
                        std::string* error = nullptr, std::uint32_t forbidden = 0);
  // Dragged items (of one store) copied into the collection as a paste
  // would put them, one undo step; the clipboard is left as it is.
  static bool DropItems(kernel::qCollection& into, const std::vector<kernel::qItem*>& items,
                        std::vector<kernel::qItem*>& pasted, qThread* thread, std::string* error = nullptr,
                        std::uint32_t forbidden = 0);

private:
  static bool paste_into(kernel::qCollection& into, const kernel::Clipboard_dnd_contract* dragged,
                         std::vector<kernel::qItem*>& pasted, qThread* thread, std::string* error,
                         std::uint32_t forbidden);
};
