/*
 * Keeps one histogram in step with its presentation contract and lets the project's Basic code
 * take part. Each operation opens a short-lived resolver on the contract; compute reads the kind,
 * the accumulator and any fed values, passes them to the cost or the resource object, and carries
 * unfinished work between calls in the dirty bits. build_contract only installs a contract and
 * marks it dirty, so a compute has to follow, while refresh derives a contract and computes at
 * once. The frame is linked among the thread's assistance targets from construction to
 * destruction, and refresh_thread_histograms finds it there.
 */
#include "charts/histogram/histogram_frame.h"

#include "charts/histogram/histogram_settings.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_method_table.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/settings_root_item.h"
#include "platform/vudure/histogram_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

namespace {

void release_collection_job(Presentation_contract& contract) noexcept { contract.collection_job.reset(); }

// The settings whose tools hook ran: the mark is kept beside them, so that
// the settings' own fields (all stored) stay as they are.
class Tools_hook_marks {
public:
  // True the first time it is asked for the settings.
  bool mark(const kernel::General_spreadsheet_presentation_settings* settings) {
    // The insertion reports whether the address was new, so the test and the mark are one step
    // under the lock and two threads cannot both be told to run the hook.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_marked.insert(settings).second;
  }

private:
  std::mutex m_mutex;
  std::set<const kernel::General_spreadsheet_presentation_settings*> m_marked;
};

// One set for the whole process, so frames that share settings also share the mark.
Tools_hook_marks& tools_hook_marks() {
  static Tools_hook_marks marks;
  return marks;
}

// A store item as Basic sees it: through the interpreter's binder, else as the platform object.
basic_value item_value(Viz_interpreter& basic, kernel::qItem* item) {
  // A missing item becomes the Basic value for nothing. A binder that returns no object falls
  // through to the platform object, so Basic still gets something to work with.
  if (!item) return basic_value::nothing();
  if (Basic_object_binder* binder = basic.object_binder())
    if (basic_object_ref bound = binder->bind(*item)) return basic_value::from_object(std::move(bound));
  return basic_value::from_object(std::make_shared<Basic_target_object>(*item));
}

}  // namespace

Histogram_frame::Histogram_frame(Histogram_holder* holder, Histogram_services services)
    : m_cost(std::make_unique<Cost_histogram>()),
      m_resource(std::make_unique<Resource_histogram>()),
      m_holder(holder),
      m_services(std::move(services)) {
  // Filled in once here, so find_accumulator can call it without a test.
  if (!m_services.find_accumulator) m_services.find_accumulator = kernel::find_time_loc_accumulator;
  Assistance_targets& targets = thread_assistance_targets();
  targets.current = this;
  targets.push_front(this);
}

Histogram_frame::~Histogram_frame() {
  // no command queued for the frame may reach it once it is gone
  thread_update_queue().forget_target(this);
  thread_assistance_targets().remove(this);
  // A detached frame leaves the collection job alone, because the contract is shared and others
  // may still hold it.
  if (m_attached && m_contract) release_collection_job(*m_contract);
  m_contract = {};
  m_resource.reset();
  m_cost.reset();
}

std::optional<Presentation_resolver> Histogram_frame::open_resolver() const {
  // A missing contract or service is an ordinary state and gives an empty result. The interpreter
  // and the histogram manager are not needed to resolve.
  if (!m_contract || !m_services.library || !m_services.store || !m_services.evaluator) return std::nullopt;
  return Presentation_resolver(*m_contract, *m_services.library, *m_services.store, *m_services.evaluator);
}

const kernel::iData_accumulator* Histogram_frame::find_accumulator(Presentation_resolver& resolver) {
  kernel::iData_set* set = resolver.get_data_set();
  if (!set) return nullptr;
  // a set made for this computation (a fresh contract's) is collected first
  if (set->get_active_set().count() == 0 && !set->is_collecting()) set->collect_data();
  return m_services.find_accumulator(*set);
}

void Histogram_frame::compute(const Vu_rect& rect, Vu_canvas* dc) {
  // Computing makes this frame the current target again, whichever frame was current before.
  thread_assistance_targets().current = this;
  std::optional<Presentation_resolver> resolver = open_resolver();
  // Leaving here, or below when there is no kind, keeps the dirty bits, so the work is still due
  // at the next call.
  if (!resolver || !resolver->get_presentation_header()) return;
  kernel::General_spreadsheet_presentation_settings* settings = resolver->get_settings();
  std::int32_t kind = 0;
  // Settings without a kind leave the earlier one in force. An unknown kind such as 3 is stored as
  // none, so it differs again at the next call and sets the bits once more.
  if (settings && settings->get_expression_long(histogram_setting::kind, kind) && kind != m_mode) {
    // the other histogram object has not read this presentation yet
    m_dirty |= histogram_dirty::mode | histogram_dirty::data;
    m_mode = histogram_mode::is_histogram(kind) ? kind : histogram_mode::none;
  }
  if (m_mode == histogram_mode::none) return;

  const kernel::Column_preset_definition* preset = resolver->get_column_preset();
  const kernel::iData_accumulator* accumulator = find_accumulator(*resolver);
  // The frame keeps its own copy of the definition, since run_feed reads the period limits from
  // it. This must come before the feed.
  if (accumulator)
    m_definition = std::make_unique<kernel::Data_accumulator_definition>(accumulator->definition());
  else
    m_definition.reset();

  Histogram_compute_context ctx;
  // fed again with the values; kept for a computation of the geometry only
  if (!m_definition)
    m_fed.clear();
  else if (m_dirty & histogram_dirty::data)
    m_fed = run_feed(m_mode == histogram_mode::cost_by_location || m_mode == histogram_mode::resource_by_location);
  // The context gets a pointer into m_fed, not a copy, so the vector must stay unchanged until the
  // histogram object has computed.
  if (!m_fed.empty()) ctx.fed = &m_fed;
  ctx.dirty = m_dirty;
  ctx.calc = m_calc;
  ctx.holder = m_holder;
  ctx.mode = m_mode;
  ctx.calendar_mode = m_calendar_mode;
  if (histogram_mode::is_cost(m_mode))
    m_cost->compute(rect, dc, ctx, settings, preset, accumulator);
  else
    m_resource->compute(rect, dc, ctx, settings, preset, accumulator);
  // Copied back only after the object returns. When an error leaves compute, m_dirty still holds
  // the bits and the next call repeats the work.
  m_dirty = ctx.dirty;
  if (ctx.computed) m_computed = true;
}

// Goes by the kind of the last computation and reads no settings, so a changed kind shows only
// after another compute.
void Histogram_frame::draw(Vu_canvas* dc, const Vu_rect& clip_box, CDrawArea* area) {
  if (histogram_mode::is_cost(m_mode))
    m_cost->draw(dc, m_holder, area, clip_box);
  else if (histogram_mode::is_histogram(m_mode))
    m_resource->draw(dc, m_holder, area, clip_box);
}

void Histogram_frame::refresh(bool redraw) {
  // asked by the feed under way: its computation shows what is fed, and the contract it reads stays
  if (m_feeding) return;
  if ((m_holder && !m_holder->can_draw()) || !m_contract) return;
  std::optional<Presentation_resolver> resolver = open_resolver();
  if (!resolver) return;
  resolver->get_data_set();
  // A shared hold on the old data set, so it outlives the contract that is replaced below and can
  // be compared at the end.
  const std::shared_ptr<kernel::iData_set> old_set = m_contract->data_set;
  release_collection_job(*m_contract);
  m_contract = resolver->derive_contract(histogram_refresh_mask);
  resolver.reset();
  // The mode bit is not needed here: compute adds it when the kind has changed.
  m_dirty = histogram_dirty::data | histogram_dirty::rect;
  compute(m_holder ? m_holder->get_band_rect() : Vu_rect{}, nullptr);
  if (redraw && m_holder) m_holder->redraw();
  // Emptied last, after the new values are computed and drawn, and only when the new contract has
  // a different set; otherwise this would clear the data just shown.
  if (old_set && m_contract && old_set != m_contract->data_set) old_set->remove_all();
}

std::int32_t Histogram_frame::interval_threshold(std::int32_t value, const kernel::iHistogram_interval_set* set) {
  if (!set || set->empty()) return 0;
  // The result of find is used unchecked, so this relies on it returning an interval for every set
  // that has one.
  return set->find(value)->threshold;
}

void Histogram_frame::get_or_create_interval_set(Resource_histogram_bar& bar,
                                                 const kernel::iHistogram_interval_set*& set) {
  // Static because the caller's pointer may be left pointing to it after the return.
  static const kernel::iHistogram_interval_set default_set = kernel::iHistogram_interval_set::default_set();
  if (!set) return;
  if (set->empty()) {
    // The bar is not touched in this call; a later call with the replaced pointer takes its
    // colours from the default set.
    set = &default_set;
    return;
  }
  // Looked up before the bar's value is overwritten with the threshold.
  const kernel::Histogram_interval* interval = set->find(bar.value);
  bar.color = interval->color;
  bar.value = interval->threshold;
}

// The batch is dropped unread, so commands that do not concern this histogram cause a full refresh
// as well.
void Histogram_frame::on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) { refresh(true); }

int Histogram_frame::get_presentation_contract(Presentation_info& out) {
  if (!m_contract) return 0;
  // A plain pointer without ownership. The resolver function below holds a shared reference, which
  // keeps the contract alive as long as that function exists.
  out.contract = m_contract.get();
  out.header = m_contract->header;
  // a Presentation object may outlive the frame in Basic
  out.resolver = [frame = this, contract = m_contract]() -> std::optional<Presentation_resolver> {
    // The order matters: the frame may be gone, so its life is tested before its contract is read.
    // The held contract also keeps its address from being used again, which makes the comparison
    // reliable.
    if (!assistance_interface_alive(frame) || frame->m_contract.get() != contract.get()) return std::nullopt;
    return frame->open_resolver();
  };
  return 1;
}

bool Histogram_frame::run_tools_hook(kernel::qItem* item, kernel::qItem* data_item) {
  Viz_interpreter* basic = m_services.interpreter ? m_services.interpreter : thread_interpreter();
  if (!basic || !m_contract) return false;
  Basic_runtime& runtime = basic->runtime();
  // looked up, never declared: a project without tools keeps no variable
  const basic_value* tools = runtime.variable("kavraTools", false);
  if (!tools || !tools->is_object() || !tools->object()) return false;
  const std::vector<Basic_method_table_entry> table = basic_method_table(runtime, tools->object()->basic_type_name());
  // The table must reach past the hook's place before it is indexed.
  if (table.size() <= histogram_tools::hook) return false;
  const Basic_method_table_entry& hook = table[histogram_tools::hook];
  if (!hook.procedure || !hook.module) return false;
  Presentation_info info;
  get_presentation_contract(info);
  // A presentation that is not identified by name passes its number as text, such as "57" for the
  // number 57.
  const std::string name =
      info.header && info.header->signature().kind != kernel::Presentation_signature::by_name
          ? std::to_string(info.header->signature().id)
          : m_contract->presentation_name;
  const basic_value args[] = {item_value(*basic, item),
                              basic_value::from_object(std::make_shared<Presentation_script_object>(
                                  info, m_contract->view_rect[2] - m_contract->view_rect[0])),
                              item_value(*basic, data_item), basic_value::from_string(name)};
  // A copy, because the hook may assign the variable that tools points to while it runs.
  const basic_value self = *tools;
  // Cleared only past the early returns, so a call that finds no hook leaves the earlier text in
  // place.
  m_tools_error.clear();
  try {
    (void)runtime.run_procedure(*hook.module, *hook.procedure, std::span<const basic_value>(args), self);
  } catch (const basic_exeption& e) {
    // the histogram still shows its presentation
    m_tools_error = e.what();
    std::fprintf(stderr, "[histogram] kavraTools hook of \"%s\" failed: %s\n", name.c_str(), e.what());
  }
  // True means that the hook was started, also when it failed.
  return true;
}

std::vector<double> Histogram_frame::run_feed(bool by_location) {
  m_feed_error.clear();
  CHistogramManager* manager = m_services.histograms ? m_services.histograms : current_histogram_manager();
  Viz_interpreter* basic = m_services.interpreter ? m_services.interpreter : thread_interpreter();
  // The m_feeding test stops a feed procedure from starting a second feed on the same frame. The
  // definition must be there because its periods divide the result.
  if (!manager || !basic || !m_definition || !m_contract || m_feeding) return {};
  Basic_runtime& runtime = basic->runtime();
  if (!runtime.find_or_load_procedure(histogram_tools::feed)) return {};
  const std::uint8_t tag = manager->next_tag();
  if (tag == 0) return {};
  // Counts across frames and threads, so each feed gets a number of its own, starting at 1.
  static std::atomic<std::uint64_t> ids{0};
  const std::size_t index = manager->add_histogram(
      tag, ++ids, by_location ? CXHistogram::Axis::location : CXHistogram::Axis::time);
  const CXHistogram* histogram = manager->histogram(index);
  // the histogram lives while it is computed: no handle of it outlives the feed
  struct Drop {
    // Removes the histogram by its pointer on every way out, including the early return for an
    // empty feed.
    CHistogramManager& manager;
    const CXHistogram* histogram;
    ~Drop() { manager.remove_histogram(histogram); }
  } drop{*manager, histogram};
  // The name and the root are taken before Basic runs, so the call does not depend on the contract
  // staying the same.
  const std::string name = m_contract->presentation_name;
  const basic_value root = item_value(*basic, m_contract->root.get());
  m_feeding = true;
  // Declared after drop and so destroyed first: the flag is cleared before the histogram is
  // removed.
  struct Fed {
    bool& feeding;
    ~Fed() { feeding = false; }
  } fed_scope{m_feeding};
  try {
    manager->compute(index, [&](std::int32_t handle) {
      const basic_value args[] = {basic_value::from_int(handle), basic_value::from_string(name), root};
      (void)runtime.call(histogram_tools::feed, std::span<const basic_value>(args));
    });
  } catch (const std::exception& e) {
    // the histogram shows what was fed before the failure
    m_feed_error = e.what();
    std::fprintf(stderr, "[histogram] %s of \"%s\" failed: %s\n", histogram_tools::feed, name.c_str(), e.what());
  }
  if (histogram->changes().empty()) return {};
  const std::vector<double>& table = by_location ? m_definition->period_locations() : m_definition->period_dates();
  std::vector<double> fed;
  // Neighbouring limits enclose a period, so limits 0, 10 and 20 give two values. Writing the test
  // as p + 1 also covers an empty table, where size() - 1 would wrap.
  for (std::size_t p = 0; p + 1 < table.size(); ++p) fed.push_back(histogram->value_over(table[p], table[p + 1]));
  return fed;
}

std::size_t refresh_thread_histograms() {
  // The frames are gathered first, each once, because the target list can change while they
  // refresh.
  std::vector<Histogram_frame*> frames;
  for (User_assistance_interface* target : thread_assistance_targets().active) {
    auto* frame = dynamic_cast<Histogram_frame*>(target);
    if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
  }
  std::size_t refreshed = 0;
  for (Histogram_frame* frame : frames) {
    // a refresh may redraw and so destroy other frames
    if (!assistance_interface_alive(frame)) continue;
    frame->refresh(true);
    // Counts the frames that were asked, including those whose refresh returned early.
    ++refreshed;
  }
  return refreshed;
}

std::int32_t Histogram_frame::root_type_number(std::int32_t type_id) noexcept {
  const auto bits = static_cast<std::uint32_t>(type_id);
  // Bits 18 to 21 must hold exactly the flag. 0x8012A passes and, with the flags cleared, gives
  // 0x12A, which is 298; a plain 298 has no flag and gives 0.
  if ((bits & 0x3C0000u) != 0x80000u) return 0;
  return static_cast<std::int32_t>(bits & ~0x803E0000u);
}

kernel::qItem* Histogram_frame::settings_root_item(const kernel::General_spreadsheet_presentation_settings& s,
                                                   const kernel::qStore& store) {
  const std::int32_t id = kernel::get_root_item_id(s);
  if (id <= 0) return nullptr;
  kernel::qItem* item = store.find_item(kernel::Item_id{0, static_cast<std::uint32_t>(id)});
  if (!item) return nullptr;
  // a type the settings name must be the item's own
  const std::int32_t type = root_type_number(kernel::get_root_item_type_id(s));
  // A type of 0 accepts an item of whatever type. On a conflict the answer is null, and
  // build_contract stays with the root it was given.
  if (type != 0 && item->GetType().GetId() != type) return nullptr;
  return item;
}

void Histogram_frame::build_contract(const std::string& presentation, kernel::qItem* root, kernel::qItem* bound) {
  if (m_contract && m_attached) release_collection_job(*m_contract);
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = presentation;
  contract->root = kernel::qItem_ptr(root);
  // Installed before the resolver is opened, because open_resolver works on the frame's current
  // contract.
  m_contract = contract;
  if (std::optional<Presentation_resolver> resolver = open_resolver()) {
    const kernel::General_spreadsheet_presentation_settings* settings =
        resolver->get_presentation_header() ? resolver->get_settings() : nullptr;
    // once per settings; every time for a presentation without any
    if (!settings || tools_hook_marks().mark(settings)) {
      // The resolver is closed before the hook and opened anew after it, and the settings are read
      // again, since the hook may change the presentation.
      resolver.reset();
      run_tools_hook(bound, root);
      resolver = open_resolver();
      settings = resolver && resolver->get_presentation_header() ? resolver->get_settings() : nullptr;
    }
    kernel::qItem* own = settings && m_services.store ? settings_root_item(*settings, *m_services.store) : nullptr;
    resolver.reset();
    if (own) {
      // the resolver read the presentation for the other root: start again
      Contract_ptr rooted(new Presentation_contract);
      rooted->presentation_name = presentation;
      rooted->root = kernel::qItem_ptr(own);
      // The hook is not run again for this contract. A Presentation object it kept belongs to the
      // first one, so its resolver stops answering from here on.
      m_contract = rooted;
    }
  }
  // Nothing is computed here; the bits make the next compute read the data of the new contract.
  m_dirty = histogram_dirty::data | histogram_dirty::rect;
}
