// The page wizard: one label and one editor element per property of a type
// that is marked for pages ("paged"), laid out in columns from the top left of
// the page, as elements of the edited page item's control collection. The
// designer's area it is used in answers its questions through a host.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vudure/vudure_geometry.h"

class CDrawArea;
class iStore_document;

namespace kernel {
class qCollection;
class qItem;
class qType;
}  // namespace kernel

// What the wizard asks its host for.
namespace page_wizard_data {
inline constexpr std::int32_t document = 142200;
inline constexpr std::int32_t page_id = 140009;
inline constexpr std::int32_t page_item = 140010;   // the item whose "Controls" take the elements
inline constexpr std::int32_t page_area = 160000;   // the page's rectangle
inline constexpr std::int32_t first_tab = 160002;   // the first tab order number
inline constexpr std::uint32_t designer_changed = 0xF0000000u;  // told after a generation
}  // namespace page_wizard_data

// One answer of the host; the wizard sets the cell before it asks.
struct Page_wizard_cell {
  std::int32_t number = 0;
  iStore_document* document = nullptr;
  kernel::qItem* item = nullptr;
  Vu_rect area;
};

// The object behind the designer's area.
class Page_wizard_host {
public:
  virtual ~Page_wizard_host() = default;
  // False when the host does not answer the key (the cell is then unchanged).
  virtual bool GetLongData(std::int32_t key, Page_wizard_cell& cell) = 0;
  virtual void Run(std::uint32_t command) = 0;
  // The area draws itself again.
  virtual void RefreshArea() {}
  virtual void WaitCursor(bool on) {}
};

// The host of a draw area; null for an area of no designer.
using Page_wizard_host_finder = Page_wizard_host* (*)(CDrawArea* area);
void set_page_wizard_host_finder(Page_wizard_host_finder finder) noexcept;
[[nodiscard]] Page_wizard_host* find_page_wizard_host(CDrawArea* area);

// The builder's kind of the editor of a property, with its value expression
// (which comes in as "self." and the name), target and read-only mark.
struct Page_editor_choice {
  std::int32_t kind = 1;
  std::string source;
  std::string destination;
  std::int32_t read_only = 0;
};
void choose_editor_element_kind(iStore_document& document, const kernel::qType& type, std::size_t property,
                                Page_editor_choice& choice);

// The editor element of a property in the collection; null when the
// property gets none (binary) or the collection makes no element.
kernel::qItem* create_property_editor_element(iStore_document& document, kernel::qCollection* collection,
                                              const kernel::qType& type, std::size_t property);

// Fills the page item's collection; Basic errors propagate (basic_exeption),
// what was made stays.
void generate_page_controls(Page_wizard_host& host, iStore_document& document, const kernel::qType& type,
                            std::int32_t page_id);

// A placement statement: "self.x=7:self.y=7:self.cx=100:self.cy=15".
[[nodiscard]] std::string page_wizard_placement(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy);
