/*
 * Decides which days count as working days in a Gantt chart, taking the working week and the
 * holiday ranges from the project's "Calendar" item. The shape keeps a snapshot of both, which
 * days() rebuilds when the store's change count or the project item differs from the last read,
 * and is_working_day tests against that snapshot. attach_project_calendar puts one such shape into
 * a shape manager that has no calendar yet.
 */
#include "spreadsheet/knobs/gantt_calendar.h"

#include <memory>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/gantt_time_scale.h"

namespace {

// The day of a store date, or a null date.
vq_date day_of(const kernel::q_date& d) {
  vq_date out;
  if (d.days <= 0 || !vq_date_from_serial(d.days, out)) return vq_date();
  return vq_date(out.GetYear(), out.GetMonth(), out.GetDay());
}

}  // namespace

Project_calendar_shape::Project_calendar_shape() { holiday_color = gantt_weekend_fill; }

kernel::qItem* Project_calendar_shape::calendar_item() const {
  const kernel::qItem* project = GetQItem();
  if (!project || project->is_deleted()) return nullptr;
  kernel::qItem* calendar = project->get_property_item("Calendar");
  return calendar && !calendar->is_deleted() ? calendar : nullptr;
}

const Project_calendar_shape::Days& Project_calendar_shape::days() const {
  const kernel::qItem* project = GetQItem();
  const std::uint64_t now = project ? project->store().change_count() : 0;
  if (now == m_read_at && project == m_read_from) return m_days;
  // Both stamps are set before the lookup, so a project without a calendar is remembered as
  // unbound too and is not searched again until the store changes.
  m_read_at = now;
  m_read_from = project;
  m_days = Days{};
  const kernel::qItem* calendar = calendar_item();
  if (!calendar) return m_days;
  m_days.bound = true;
  // The default 31 sets bits 0 to 4, Monday to Friday, which calendar_shape_days moves up by one
  // to 0x3E; Sunday, bit 6, wraps to bit 0.
  m_days.week = calendar_shape_days(calendar->get_property_i32("WorkDays", 31));
  if (const kernel::qCollection* holidays = calendar->get_collection("Holidays"))
    for (std::int32_t i = 0, n = holidays->GetItemsNo(); i < n; ++i) {
      const kernel::qItem* h = holidays->GetItemAtPos(i);
      if (!h || h->is_deleted()) continue;
      const vq_date from = day_of(h->get_property_date("Start"));
      vq_date to = day_of(h->get_property_date("Finish"));
      if (from.IsNull()) continue;
      if (to.IsNull()) to = from;  // a one-day exception
      if (to >= from) m_days.off.push_back({from, to});
    }
  return m_days;
}

bool Project_calendar_shape::is_working_day(vq_date day) const {
  const Days& d = days();
  if (!d.bound) return true;  // no calendar: no days off
  // Drops the time of day, so that an afternoon on the last day of a range still counts as off.
  const vq_date whole(day.GetYear(), day.GetMonth(), day.GetDay());
  for (const auto& [from, to] : d.off)
    if (whole >= from && whole <= to) return false;
  const int dow = day.GetDayOfWeek();
  return dow >= 0 && (d.week & (1u << dow)) != 0;
}

void Project_calendar_shape::fill_band(Vu_canvas& dc, const Vu_rect& band, std::uint32_t color, int flags,
                                       CDrawArea& area) {
  (void)days();  // read once for the whole band
  Calendar_shape::fill_band(dc, band, color, flags, area);
}

Calendar_shape* attach_project_calendar(CShapeManager& manager, kernel::qItem* project) {
  // A calendar already in the manager is returned as it is, without being bound to project.
  for (CShape* s = manager.get_first(); s; s = manager.get_next(s))
    if (s->GetShapeKind() == calendar_shape_kind)
      if (auto* found = dynamic_cast<Calendar_shape*>(s)) return found;
  auto shape = std::make_unique<Project_calendar_shape>();
  if (project) shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(project));
  // The unique_ptr keeps the shape until release(), so a refused add deletes it here.
  if (!manager.AddOwnedShape(shape.get(), manager.BottomLayerId())) return nullptr;
  shape->SetShapeManager(&manager);
  return shape.release();
}
