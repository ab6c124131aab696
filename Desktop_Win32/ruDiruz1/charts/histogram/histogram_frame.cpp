#include "charts/histogram/histogram_frame.h"

#include "charts/histogram/histogram_settings.h"
#include "platform/kernel/presentation/settings_root_item.h"

#include <algorithm>
#include <vector>

namespace {

void release_collection_job(Presentation_contract& contract) noexcept { contract.collection_job.reset(); }

}  // namespace

Histogram_frame::Histogram_frame(Histogram_holder* holder, Histogram_services services)
    : m_cost(std::make_unique<Cost_histogram>()),
      m_resource(std::make_unique<Resource_histogram>()),
      m_holder(holder),
      m_services(std::move(services)) {
  if (!m_services.find_accumulator) m_services.find_accumulator = kernel::find_time_loc_accumulator;
  Assistance_targets& targets = thread_assistance_targets();
  targets.current = this;
  targets.push_front(this);
}

Histogram_frame::~Histogram_frame() {
  // no command queued for the frame may reach it once it is gone
  thread_update_queue().forget_target(this);
  thread_assistance_targets().remove(this);
  if (m_attached && m_contract) release_collection_job(*m_contract);
  m_contract = {};
  m_resource.reset();
  m_cost.reset();
}

std::optional<Presentation_resolver> Histogram_frame::open_resolver() const {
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
  thread_assistance_targets().current = this;
  std::optional<Presentation_resolver> resolver = open_resolver();
  if (!resolver || !resolver->get_presentation_header()) return;
  kernel::General_spreadsheet_presentation_settings* settings = resolver->get_settings();
  std::int32_t kind = 0;
  if (settings && settings->get_expression_long(histogram_setting::kind, kind) && kind != m_mode) {
    // the other histogram object has not read this presentation yet
    m_dirty |= histogram_dirty::mode | histogram_dirty::data;
    m_mode = histogram_mode::is_histogram(kind) ? kind : histogram_mode::none;
  }
  if (m_mode == histogram_mode::none) return;

  const kernel::Column_preset_definition* preset = resolver->get_column_preset();
  const kernel::iData_accumulator* accumulator = find_accumulator(*resolver);
  if (accumulator)
    m_definition = std::make_unique<kernel::Data_accumulator_definition>(accumulator->definition());
  else
    m_definition.reset();

  Histogram_compute_context ctx;
  ctx.dirty = m_dirty;
  ctx.calc = m_calc;
  ctx.holder = m_holder;
  ctx.mode = m_mode;
  ctx.calendar_mode = m_calendar_mode;
  if (histogram_mode::is_cost(m_mode))
    m_cost->compute(rect, dc, ctx, settings, preset, accumulator);
  else
    m_resource->compute(rect, dc, ctx, settings, preset, accumulator);
  m_dirty = ctx.dirty;
  if (ctx.computed) m_computed = true;
}

void Histogram_frame::draw(Vu_canvas* dc, const Vu_rect& clip_box, CDrawArea* area) {
  if (histogram_mode::is_cost(m_mode))
    m_cost->draw(dc, m_holder, area, clip_box);
  else if (histogram_mode::is_histogram(m_mode))
    m_resource->draw(dc, m_holder, area, clip_box);
}

void Histogram_frame::refresh(bool redraw) {
  if ((m_holder && !m_holder->can_draw()) || !m_contract) return;
  std::optional<Presentation_resolver> resolver = open_resolver();
  if (!resolver) return;
  resolver->get_data_set();
  const std::shared_ptr<kernel::iData_set> old_set = m_contract->data_set;
  release_collection_job(*m_contract);
  m_contract = resolver->derive_contract(histogram_refresh_mask);
  resolver.reset();
  m_dirty = histogram_dirty::data | histogram_dirty::rect;
  compute(m_holder ? m_holder->get_band_rect() : Vu_rect{}, nullptr);
  if (redraw && m_holder) m_holder->redraw();
  if (old_set && m_contract && old_set != m_contract->data_set) old_set->remove_all();
}

std::int32_t Histogram_frame::interval_threshold(std::int32_t value, const kernel::iHistogram_interval_set* set) {
  if (!set || set->empty()) return 0;
  return set->find(value)->threshold;
}

void Histogram_frame::get_or_create_interval_set(Resource_histogram_bar& bar,
                                                 const kernel::iHistogram_interval_set*& set) {
  static const kernel::iHistogram_interval_set default_set = kernel::iHistogram_interval_set::default_set();
  if (!set) return;
  if (set->empty()) {
    set = &default_set;
    return;
  }
  const kernel::Histogram_interval* interval = set->find(bar.value);
  bar.color = interval->color;
  bar.value = interval->threshold;
}

void Histogram_frame::on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) { refresh(true); }

int Histogram_frame::get_presentation_contract(Presentation_info& out) {
  if (!m_contract) return 0;
  out.contract = m_contract.get();
  out.header = m_contract->header;
  return 1;
}

std::size_t refresh_thread_histograms() {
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
    ++refreshed;
  }
  return refreshed;
}

std::int32_t Histogram_frame::root_type_number(std::int32_t type_id) noexcept {
  const auto bits = static_cast<std::uint32_t>(type_id);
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
  if (type != 0 && item->GetType().GetId() != type) return nullptr;
  return item;
}

void Histogram_frame::build_contract(const std::string& presentation, kernel::qItem* root) {
  if (m_contract && m_attached) release_collection_job(*m_contract);
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = presentation;
  contract->root = kernel::qItem_ptr(root);
  m_contract = contract;
  if (std::optional<Presentation_resolver> resolver = open_resolver()) {
    const kernel::General_spreadsheet_presentation_settings* settings =
        resolver->get_presentation_header() ? resolver->get_settings() : nullptr;
    kernel::qItem* own = settings && m_services.store ? settings_root_item(*settings, *m_services.store) : nullptr;
    resolver.reset();
    if (own) {
      // the resolver read the presentation for the other root: start again
      Contract_ptr rooted(new Presentation_contract);
      rooted->presentation_name = presentation;
      rooted->root = kernel::qItem_ptr(own);
      m_contract = rooted;
    }
  }
  m_dirty = histogram_dirty::data | histogram_dirty::rect;
}
