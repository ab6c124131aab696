// The Basic type "Presentation": a live presentation as scripts see it. The
// desktop hands one out around the contract of a window that shows the
// presentation (the spreadsheet's script tools, the "GUI" object); scripts
// never make one. After a change it asks the windows showing the
// presentation (its hosts) to refresh through the thread's update queue.
//
// The Basic "Presentation" (`Presentation_script_object`: a window's contract with the windows
// showing it as hosts, checked alive before each use (`assistance_interface_alive`); signature,
// source kind, root type, width, text export, the group-attributes handler (the painter item) and
// its invalidation, which refreshes the hosts through the thread's update queue unless a modal loop
// runs without "Force refresh for modal"; in `presentation_script_tree.cpp` the rows opened and
// closed by the whole-tree walks of `tree_expansion` (all groups, those passing a Basic filter, one
// level, down to a level) with the changed groups recorded in the expand lookup, the expand state
// of single items (`CE_Lookup_key`), the lookup copied from another presentation, a path of items
// ("ItemsPath") opened row by row down to its last item, which the windows then select
// (`path_expansion`: the walk over any rows, and over a data set's shown rows; also the subtree
// that "ExpandItem" opens below the row showing its item), a refresh that selects an item, the
// current contents taken out (`remove_current_versions`), a named preset loaded, the graphic
// column's width and the sheet width of the Gantt areas, and tree definitions read and set as
// "TreeDefinitionContainer" previews (`tree_definition_container`; for a histogram always, else
// without instructions for the source, a kind-5 definition is built in memory over the root item,
// replacing the contract's source, `memory_tree_root` of the contract, which derived contracts keep
// and source resolution takes first); in `presentation_components_script.cpp` the "ColumnsSet" and
// "GeneralSpreadsheetPresentationSettings" copies handed out and taken back, a columns set saved
// under a name, the root item set into the contract and the settings ("Root item id", "Root item
// type id": `platform/kernel/presentation/settings_root_item.h`, saved in the view state; source
// resolution then shows the root item's collection), and the "GridRowAttributesSet" copy of the
// rows' attributes).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/kernel/basic/basic_member_table.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/sheet/update_commands.h"

// What a window answers about the presentation it shows.
struct Presentation_info {
  Presentation_contract* contract = nullptr;
  kernel::Presentation_header* header = nullptr;
  // A resolver on the contract while the window can give one (its library
  // and store live); nullopt afterwards.
  std::function<std::optional<Presentation_resolver>()> resolver;
  // The rows as tab-separated text; "" once the window is gone.
  std::function<std::string()> export_text;
};

// Update command codes of script changes.
namespace presentation_refresh {
inline constexpr std::uint32_t rows_expanded = 4102;
inline constexpr std::uint32_t rows_collapsed = 4103;
inline constexpr std::uint32_t columns = 4104;
inline constexpr std::uint32_t tree = 4112;
inline constexpr std::uint32_t select_after_refresh = 4127;
}  // namespace presentation_refresh

// Expression definition of the general settings: refresh the hosts also
// while a modal dialog runs.
inline constexpr int force_refresh_for_modal = 117;

// The process-wide generation of group attributes: a group row's attributes
// computed before the last invalidation are stale.
[[nodiscard]] std::uint32_t group_attributes_invalidations() noexcept;
void invalidate_group_attributes() noexcept;

class Presentation_script_object final : public Basic_object {
public:
  static constexpr std::string_view type_name = "Presentation";

  // On the window's contract; no host yet.
  Presentation_script_object(const Presentation_info& info, std::int32_t view_width);

  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  // Name, Id and ViewWidth, read-only.
  bool get_property(std::string_view name, basic_value& out) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

  // New hosts go first; a host already there is not added again.
  void add_host(User_assistance_interface* host);
  [[nodiscard]] bool has_host(const User_assistance_interface* host) const;
  [[nodiscard]] std::size_t host_count() const noexcept { return m_hosts.size(); }
  [[nodiscard]] Presentation_contract* contract() const noexcept { return m_contract.get(); }
  [[nodiscard]] std::int32_t view_width() const noexcept { return m_view_width; }

  // While held, changes made through the object do not refresh the hosts
  // (its creator refreshes after the Basic call it is handed to).
  void hold_refresh() noexcept { ++m_refresh_hold_count; }
  void release_refresh() noexcept {
    if (m_refresh_hold_count > 0) --m_refresh_hold_count;
  }
  [[nodiscard]] bool refresh_held() const noexcept { return m_refresh_hold_count != 0; }

  // Queues the code for every host that still shows a presentation. While a
  // modal loop runs on the thread, only when the settings force it.
  void refresh_hosts(std::uint32_t code);

  // A resolver on the contract while its window lives; nullopt afterwards.
  [[nodiscard]] std::optional<Presentation_resolver> resolver() const;

private:
  [[nodiscard]] basic_value signature_value(bool as_text) const;

  Contract_ptr m_contract;
  std::optional<kernel::Presentation_signature> m_signature;
  std::list<User_assistance_interface*> m_hosts;  // checked alive before each use
  std::int32_t m_refresh_hold_count = 0;
  std::int32_t m_view_width = 0;
  std::function<std::optional<Presentation_resolver>()> m_resolver;
  std::function<std::string()> m_export;
};

// A member of "Presentation": its handler runs with the argument count checked
// and the result empty.
using Presentation_member = Basic_member<void (*)(Presentation_script_object& self, std::string_view name,
                                                  std::span<basic_value> args, basic_value& result)>;
// The expand and collapse members, the tree definitions, RemoveCurrentContents.
[[nodiscard]] std::span<const Presentation_member> presentation_tree_members();
// The columns and settings members.
[[nodiscard]] std::span<const Presentation_member> presentation_component_members();

// Holds an object's refresh for a scope.
class Presentation_refresh_hold {
public:
  explicit Presentation_refresh_hold(Presentation_script_object* object) noexcept : m_object(object) {
    if (m_object) m_object->hold_refresh();
  }
  ~Presentation_refresh_hold() {
    if (m_object) m_object->release_refresh();
  }
  Presentation_refresh_hold(const Presentation_refresh_hold&) = delete;
  Presentation_refresh_hold& operator=(const Presentation_refresh_hold&) = delete;

private:
  Presentation_script_object* m_object;
};
