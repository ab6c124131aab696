// The program's histogram tool: the platform's pattern fills, answering kind
// 3. One instance lives for the whole process; start-up activates it with the
// other plug-ins, and from then on the painters' patterns come from it.
//
// Its own operations, which the drawing platform's chart parts call: the
// column editor over a presentation a histogram shows (`run_setup`), the
// project histogram's presentation (`build_presentation`: its caption, the
// first "tl_Project" item as parent context and the rows that item's
// "GetActivitiesList4Grid" gives) and series from the cost accumulators of
// the presentation the focused window shows (`fill_series`).
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/kernel/tree_data/time_loc_accumulator.h"
#include "platform/vudure/histogram_tool.h"

namespace kernel {
class qStore;
}
class iColumn_editor_window;
class Viz_interpreter;
class User_assistance_interface;
struct Presentation_info;

namespace histogram_tool_text {
inline constexpr std::string_view caption = "Histogram_presentation";
inline constexpr std::string_view project_class = "tl_Project";
inline constexpr std::string_view source_expression = "self.GetActivitiesList4Grid()";
}  // namespace histogram_tool_text

class Histogram_tool_ext : public Histogram_tool {
public:
  // The accumulators fill_series takes: those of the cost kind.
  static constexpr auto series_kind = kernel::Time_loc_accumulation::spread;

  [[nodiscard]] std::int32_t kind() const override { return 3; }
  // The column editor over the presentation of a histogram that shows the
  // contract (among the thread's assistance targets), run modally: its list
  // mode (1 or 2) when it ended with OK, 0 otherwise, without a contract, a
  // histogram showing it or a window for the editor.
  std::int32_t run_setup(Presentation_contract* contract) override;
  void build_presentation(Presentation_contract& contract) override;
  // One series (bars, no group, a random colour, each component below 255)
  // per cost accumulator of the presentation the focused window shows, as
  // Basic's "gui" reaches it; nothing without a "gui" object or a window
  // showing a presentation. A second call appends them again.
  void fill_series(Cost_histogram_data& record) override;

  // The window the setup's column editor shows in; none: run_setup answers 0.
  using Setup_window = std::function<std::unique_ptr<iColumn_editor_window>()>;
  void set_setup_window(Setup_window window) { m_setup_window = std::move(window); }
  // The Basic build_presentation and fill_series use; null: the thread's.
  void set_interpreter(Viz_interpreter* basic) noexcept { m_basic = basic; }
  // The store of the calling thread's document (build_presentation's
  // charts); none: the store of the contract's root or context item.
  void set_store(std::function<kernel::qStore*()> store) { m_store = std::move(store); }

private:
  [[nodiscard]] Viz_interpreter* basic() const noexcept;

  Setup_window m_setup_window;
  Viz_interpreter* m_basic = nullptr;
  std::function<kernel::qStore*()> m_store;
};

[[nodiscard]] Histogram_tool_ext& histogram_tool_ext();
// The plug-in's activation: registers the tool with the graphics manager.
void install_histogram_tool();
