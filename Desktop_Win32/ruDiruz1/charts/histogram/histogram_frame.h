// One histogram's state, whatever hosts it: its presentation, its kind and
// its two histogram objects. The host is reached only through
// Histogram_holder; a frame without one (the text export) computes values
// only.
//
// `Histogram_frame`, the state of one histogram for any host (`Histogram_holder`, every operation
// with a harmless default; none for the text export): its presentation contract (resolvers opened
// through `Histogram_services`: library, store, row evaluator, and the finder of the data set's
// accumulator), the kind re-read from setting 43 at every computation (1 and 2 cost, 4 and 8
// resource, anything else nothing; a changed kind makes the other object read the presentation),
// the dirty set (0x11: values only, no layout and no positions), refresh on a fresh contract copy
// (mask 0x140A) from any update command of the thread's queue, the thread's current assistance
// target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/histogram/histogram_objects.h"
#include "charts/histogram/histogram_records.h"
#include "platform/kernel/presentation/histogram_intervals.h"
#include "platform/kernel/tree_data/time_loc_accumulator.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/sheet/update_commands.h"

class Vu_canvas;
class CDrawArea;
class CMultiLayerCalcObject;
class Viz_interpreter;
class CHistogramManager;

// The host's side of a histogram; every operation has a harmless default.
class Histogram_holder {
public:
  virtual ~Histogram_holder() = default;
  virtual void redraw() {}
  [[nodiscard]] virtual Vu_rect get_band_rect() { return {}; }
  [[nodiscard]] virtual Vu_rect get_area_rect() { return {}; }
  [[nodiscard]] virtual Vu_rect get_legend_rect() { return {}; }
  [[nodiscard]] virtual Vu_rect get_second_legend_rect() { return {}; }
  [[nodiscard]] virtual CDrawArea* get_draw_area() { return nullptr; }
  // The zoom the texts are drawn at; 0: the draw area's (1 without one).
  [[nodiscard]] virtual double get_text_zoom() { return 0; }
  [[nodiscard]] virtual int get_saved_dc() { return 0; }
  [[nodiscard]] virtual bool can_draw() { return true; }
  // The host has a place for the legends outside the histogram's area (a
  // multi-chart's label strip): the plot takes the whole area.
  [[nodiscard]] virtual bool legend_outside() { return false; }
};

// What the frame opens its presentation resolvers with.
struct Histogram_services {
  kernel::Presentation_library* library = nullptr;
  kernel::qStore* store = nullptr;
  kernel::iRow_evaluator* evaluator = nullptr;
  // The accumulator of a presentation's data set; empty: the kernel's.
  std::function<const kernel::iData_accumulator*(kernel::iData_set&)> find_accumulator;
  // The Basic that runs the project's tools hook; null: the thread's.
  Viz_interpreter* interpreter = nullptr;
  // The manager whose current histogram Basic feeds; null: the current document's.
  CHistogramManager* histograms = nullptr;
};

// The project's histogram hook: the method at place 1 of the type of the
// Basic global "kavraTools", run once per presentation settings when a
// histogram takes a fresh contract.
namespace histogram_tools {
inline constexpr std::size_t hook = 1;
// The project's Basic procedure that feeds a histogram while the
// document's histogram manager computes it: (handle, presentation name, root item).
inline constexpr const char* feed = "FeedHistogram";
}

namespace histogram_mode {
inline constexpr std::int32_t none = 0;
inline constexpr std::int32_t cost_by_time = 1;
inline constexpr std::int32_t cost_by_location = 2;
inline constexpr std::int32_t resource_by_time = 4;
inline constexpr std::int32_t resource_by_location = 8;
// One of the four kinds of histogram; a cost histogram.
constexpr bool is_histogram(std::int32_t v) noexcept {
  return v == cost_by_time || v == cost_by_location || v == resource_by_time || v == resource_by_location;
}
constexpr bool is_cost(std::int32_t v) noexcept { return v == cost_by_time || v == cost_by_location; }
}  // namespace histogram_mode

namespace histogram_dirty {
inline constexpr std::uint32_t data = 0x1;
inline constexpr std::uint32_t rect = 0x2;
inline constexpr std::uint32_t mode = 0x8;
inline constexpr std::uint32_t no_geometry = 0x10;
inline constexpr std::uint32_t values_only = data | no_geometry;  // the text export's
}  // namespace histogram_dirty

// The parts of a contract a refresh drops, so that they are resolved again.
inline constexpr std::uint32_t histogram_refresh_mask = 0x140A;

class Histogram_frame : public User_assistance_interface {
public:
  // Becomes the thread's current assistance target; `holder` may be null.
  Histogram_frame(Histogram_holder* holder, Histogram_services services);
  ~Histogram_frame() override;
  Histogram_frame(const Histogram_frame&) = delete;
  Histogram_frame& operator=(const Histogram_frame&) = delete;

  void set_contract(Contract_ptr contract) { m_contract = std::move(contract); }
  // A fresh contract on the presentation, the frame's from now on. Its rows
  // start at the item the presentation's settings name ("Root item id" and
  // "Root item type id") when that item exists, else at `root`. Before that,
  // unless a histogram on the same settings ran it already, the tools hook
  // runs with the host's item `bound` and `root`.
  void build_contract(const std::string& presentation, kernel::qItem* root, kernel::qItem* bound = nullptr);
  // Runs the tools hook with (item, a Presentation object on the frame's
  // contract, data item, the presentation's name, or its number when it has
  // none); its result is dropped. False, running nothing, without Basic, an
  // object in "kavraTools" or a public method at the hook's place. A Basic
  // failure is kept as tools_error() and the contract stays as it is.
  bool run_tools_hook(kernel::qItem* item, kernel::qItem* data_item);
  // Why the last tools hook failed; empty when it did not.
  [[nodiscard]] const std::string& tools_error() const noexcept { return m_tools_error; }
  // Makes the frame's histogram the current one of the histogram manager
  // while the project's feed procedure runs with its handle, and answers
  // what was fed, one value a period of the last accumulator read (the sum
  // of the fed values whose interval meets the period); empty when nothing
  // was fed or there is no manager, procedure, Basic or accumulator. A
  // failure of the procedure is kept as feed_error() with what it fed so far.
  // While it runs, the frame neither feeds again nor refreshes.
  std::vector<double> run_feed(bool by_location);
  [[nodiscard]] const std::string& feed_error() const noexcept { return m_feed_error; }
  // The type number of a "Root item type id": the flagged form (bits 0x3C0000
  // holding 0x80000) without its flags, anything else 0 (no type).
  [[nodiscard]] static std::int32_t root_type_number(std::int32_t type_id) noexcept;
  // The item a presentation's settings name as its root; null when none exists.
  [[nodiscard]] static kernel::qItem* settings_root_item(const kernel::General_spreadsheet_presentation_settings& s,
                                                         const kernel::qStore& store);
  [[nodiscard]] const Contract_ptr& contract() const noexcept { return m_contract; }
  void set_attached(bool attached) noexcept { m_attached = attached; }
  [[nodiscard]] bool attached() const noexcept { return m_attached; }
  void set_calc_object(CMultiLayerCalcObject* calc) noexcept { m_calc = calc; }
  void set_calendar_mode(std::int32_t mode) noexcept { m_calendar_mode = mode; }
  [[nodiscard]] std::int32_t calendar_mode() const noexcept { return m_calendar_mode; }
  void set_dirty(std::uint32_t dirty) noexcept { m_dirty = dirty; }
  [[nodiscard]] std::uint32_t dirty() const noexcept { return m_dirty; }
  [[nodiscard]] std::int32_t mode() const noexcept { return m_mode; }
  [[nodiscard]] bool computed() const noexcept { return m_computed; }
  [[nodiscard]] Histogram_holder* holder() const noexcept { return m_holder; }

  [[nodiscard]] Cost_histogram& cost() noexcept { return *m_cost; }
  [[nodiscard]] const Cost_histogram& cost() const noexcept { return *m_cost; }
  [[nodiscard]] Resource_histogram& resource() noexcept { return *m_resource; }
  [[nodiscard]] const Resource_histogram& resource() const noexcept { return *m_resource; }
  // The definition of the accumulator the last computation read (its period
  // dates and locations); null when it read none.
  [[nodiscard]] const kernel::Data_accumulator_definition* accumulator_definition() const noexcept {
    return m_definition.get();
  }

  // Re-reads the kind and computes for `rect` (may be empty); `dc` null: no
  // layout. Variant errors 50 and 52 leave to the caller.
  void compute(const Vu_rect& rect, Vu_canvas* dc);
  // Hands the record of the current kind to its painter; kind 0 draws nothing.
  void draw(Vu_canvas* dc, const Vu_rect& clip_box, CDrawArea* area);
  // A fresh copy of the contract and a computation from scratch.
  void refresh(bool redraw);

  // The level of a value in a set: the first threshold at or above it, the
  // last one when none is, 0 without intervals.
  [[nodiscard]] static std::int32_t interval_threshold(std::int32_t value, const kernel::iHistogram_interval_set* set);
  // Colours the bar from the set and gives it the interval's threshold; a
  // set without intervals is dropped (the bar keeps colour and value) and
  // `set` becomes the default set of four.
  static void get_or_create_interval_set(Resource_histogram_bar& bar, const kernel::iHistogram_interval_set*& set);

  // Assistance target: any update command refreshes the frame.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) override;
  // The contract and its header; the resolver answers while the frame lives
  // and shows that contract.
  int get_presentation_contract(Presentation_info& out) override;
  int get_presentation_info(Presentation_info& out) { return get_presentation_contract(out); }

private:
  [[nodiscard]] std::optional<Presentation_resolver> open_resolver() const;
  [[nodiscard]] const kernel::iData_accumulator* find_accumulator(Presentation_resolver& resolver);

  std::int32_t m_mode = histogram_mode::none;
  bool m_computed = false;
  bool m_attached = true;
  std::uint32_t m_dirty = histogram_dirty::data | histogram_dirty::rect;
  std::unique_ptr<Cost_histogram> m_cost;
  std::unique_ptr<Resource_histogram> m_resource;
  Contract_ptr m_contract;
  Histogram_holder* m_holder;
  CMultiLayerCalcObject* m_calc = nullptr;
  std::int32_t m_calendar_mode = 0;
  Histogram_services m_services;
  std::unique_ptr<kernel::Data_accumulator_definition> m_definition;
  std::string m_tools_error;
  std::string m_feed_error;
  std::vector<double> m_fed;
  bool m_feeding = false;
};

// Refreshes and redraws every histogram frame among the calling thread's
// assistance targets once (a frame may be linked twice); answers how many.
std::size_t refresh_thread_histograms();
