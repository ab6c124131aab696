#pragma once
// The user's toolbar layout: the records of the property-sheet bars (one per
// "s_Toolbar" item) kept in a presentation component of kind 10, and the
// per-bar usage statistics the document saves as one byte block.
//
// A record's docking words beyond those given meaning here belong to the
// entity property sheet. The sizes of a preset are for the screen DPI it
// holds (`dpi`); a preset stored with a presentation is always at 96 DPI, so
// loading it on another screen scales it once and saving scales it back.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/presentation/presentation_library.h"

namespace kernel {

namespace component_kind {
inline constexpr std::int16_t toolbars_preset = 10;
}

inline constexpr const char* toolbars_preset_key = "1";
// The format of a stored toolbar layout whose records' toolbar options carry
// the start-up bit; a layout stored without it is older.
inline constexpr int toolbars_format = 1;

struct Toolbar_page_pair {
  Item_id page;
  std::int32_t z_order = 0;
  friend bool operator==(const Toolbar_page_pair&, const Toolbar_page_pair&) = default;
};

struct Toolbar_record {
  // docking words of the first group
  static constexpr std::size_t toolbar_options = 1;
  // A bit of the toolbar options: the bar keeps its saved visibility when the
  // layout is applied at start-up (without it the bar starts hidden).
  static constexpr std::int32_t keeps_visibility_at_start = 0x100;
  static constexpr std::size_t tab_options = 2;
  static constexpr std::size_t floating_caption = 3;
  // docking words of the second group
  static constexpr std::size_t dock_style = 0;  // the side the bar docks on (CBRS_ALIGN_*), 0 for left
  static constexpr std::size_t horizontal_width = 1;
  static constexpr std::size_t horizontal_height = 2;
  static constexpr std::size_t vertical_width = 3;
  static constexpr std::size_t vertical_height = 4;
  static constexpr std::size_t floating = 5;
  static constexpr std::size_t floating_x = 6;
  static constexpr std::size_t floating_y = 7;
  static constexpr std::size_t floating_width = 8;
  static constexpr std::size_t floating_height = 9;
  static constexpr std::size_t dock_area = 10;

  Item_id id;
  std::string title;
  std::int32_t key = 0;
  std::vector<Toolbar_page_pair> pages;  // by z-order, ascending
  std::uint8_t first_flag = 0;
  std::uint8_t visible = 0;
  std::array<std::int32_t, 6> first{};
  std::uint8_t second_flag = 0;
  std::array<std::int32_t, 19> second{};

  // A record of a new bar: visible (also at start-up), with toolbar options
  // and a floating caption.
  [[nodiscard]] static Toolbar_record new_record();
  // Whether the bar shows when the record is applied: the visible byte, or
  // the override when there is one; at start-up a record whose toolbar
  // options lack `keeps_visibility_at_start` starts hidden whatever they say.
  [[nodiscard]] bool shown_when_applied(std::optional<bool> override, bool at_start) const noexcept;
  // The tab options a bar takes from the record: 0xC0 added when none of the
  // bits 0xC0 is set, 1 added when none of the bits 0x0F is.
  [[nodiscard]] std::int32_t applied_tab_options() const noexcept;
  // Empties the pages and the title.
  void named_list_clear();
  friend bool operator==(const Toolbar_record&, const Toolbar_record&) = default;
};

// Inserts after the last page whose z-order is not above the new one's (at the
// front when there is none): equal orders keep their arrival order.
void insert_toolbar_page(std::vector<Toolbar_page_pair>& pages, Toolbar_page_pair page);

// The four docked sizes of every record, from one DPI to another (truncating).
void scale_toolbar_sizes(std::vector<Toolbar_record>& records, int from_dpi, int to_dpi);

struct Toolbars_preset : Component_base<Toolbars_preset> {
  Toolbars_preset() {
    kind = component_kind::toolbars_preset;
    key = toolbars_preset_key;
  }
  std::array<std::int32_t, 2> words{};
  std::vector<Toolbar_record> records;
  int dpi = 96;  // the screen DPI the sizes are for
  int format = toolbars_format;
};

// A layout stored before the start-up bit: every record keeps the visibility
// it was saved with, as such a layout always did, and the layout takes the
// current format (it is written back with it).
void upgrade_toolbars_preset(Toolbars_preset& preset);

// Stores a copy of the component as the base version of its kind and key under
// a name: the older base version stops being one, an absent version of that
// name is deleted. True when one was deleted.
bool store_preset_as_base(Presentation_header& header, const Presentation_component& component,
                          const std::string& name);

// One line of a presentation's text per record ("toolbar ..."), after a line
// "toolbars <format>" that stands for the preset itself (a line "toolbars"
// alone: a layout of before the format).
[[nodiscard]] std::string write_toolbars_preset(const Toolbars_preset& preset);
// Reads what follows "toolbar" on a line into a record; false when malformed.
[[nodiscard]] bool read_toolbar_record(std::string_view rest, Toolbar_record& record);

// What the user did with one page of a bar: its state bits, how often it
// was used and visited.
struct SPageStat {
  static constexpr std::uint32_t always_visible = 1;
  static constexpr std::uint32_t always_hidden = 2;
  static constexpr std::uint32_t automatic = 4;
  static constexpr std::uint32_t auto_shown = 0x10;
  static constexpr std::uint32_t auto_hidden = 0x20;
  std::uint32_t state = 0;
  std::int32_t uses = 0;
  std::int32_t visits = 0;
  friend bool operator==(const SPageStat&, const SPageStat&) = default;
};

// What a bar's use left: the personalisation settings, the page each item
// type showed last, how often each page was made active, and each page's
// record.
struct SToolbarStatistics {
  std::int32_t toolbar_id = 0;
  std::int32_t personalisation = 0;    // the statistics decide which pages show
  std::int32_t autodetection = 0;      // uses and visits are recorded
  std::int32_t hide_after_visits = 0;  // an unused page is hidden after so many visits (0: never)
  std::int32_t show_after_uses = 0;    // an automatic page is shown after so many uses (0: never)
  std::int32_t visit_delay = 5;        // seconds a put stays before its pages count as visited
  std::int32_t use_delay = 3;          // seconds a page stays active before it counts as used
  std::vector<std::pair<std::int32_t, std::int32_t>> active_page_per_type;  // type number, page id
  std::vector<std::pair<std::int32_t, std::int32_t>> page_activations;      // page id, count
  std::vector<std::pair<std::int32_t, SPageStat>> pages;                    // page id, its record

  // Everything but the toolbar id back to a new record's.
  void Reset();
  void note_active_page(std::int32_t type, std::int32_t page);
  // False when the page has no record (`stat` is left as it is).
  bool GetPageInfo(std::int32_t page, int, SPageStat& stat) const;
  void SetPageInfo(std::int32_t page, int, const SPageStat& stat);
  // The page was active long enough to count as used: an automatic page
  // used often enough is shown.
  void AddPageActive(std::int32_t page);
  // The page was offered long enough to count as visited: an automatic page
  // visited often enough without a use is hidden, and its counts start again.
  void AddPageAccessible(std::int32_t page);
  // 0 when the type has none.
  [[nodiscard]] std::int32_t GetActivePageForType(std::int32_t type) const;
  void SetActivePageForType(std::int32_t page, std::int32_t type);
  // Version 1 holds the active page per type, version 2 the activations besides.
  void Serialize(std::vector<std::uint8_t>& out, int version) const;
  // False on a short block; what was read before stays.
  bool Serialize(const std::uint8_t*& at, const std::uint8_t* end, int version);
  // The settings and the page records, kept after all records of a block so
  // that blocks written without them read as before.
  void SerializePersonal(std::vector<std::uint8_t>& out) const;
  bool SerializePersonal(const std::uint8_t*& at, const std::uint8_t* end);
};

class Toolbar_statistics_map {
public:
  // The record of an id; with create, one is made when missing, else null.
  SToolbarStatistics* get(std::int32_t toolbar_id, bool create);
  // The block: version 2, the count, then each id and its record; then, for
  // each record in the same order, its id and its settings and page records.
  [[nodiscard]] std::vector<std::uint8_t> save() const;
  // An empty block is ignored; a short block ends the load, keeping what was read.
  void load(const std::vector<std::uint8_t>& block);
  [[nodiscard]] std::size_t size() const noexcept { return m_records.size(); }
  void clear() noexcept { m_records.clear(); }

private:
  std::vector<std::unique_ptr<SToolbarStatistics>> m_records;
};

}  // namespace kernel
