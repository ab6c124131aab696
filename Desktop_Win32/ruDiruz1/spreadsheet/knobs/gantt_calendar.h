// The calendar shape of the Gantt column: the chart's one calendar, bound to
// the project the column shows; its working week and exceptions are the
// project calendar's, read again whenever the store has changed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vudure/draw_objects.h"

namespace kernel {
class qItem;
}  // namespace kernel

// A calendar item's working days (bit 0 Monday ... bit 6 Sunday) as the
// calendar shape's (bit 0 Sunday ... bit 6 Saturday).
[[nodiscard]] constexpr std::uint32_t calendar_shape_days(std::int32_t work_days) noexcept {
  std::uint32_t mask = 0;
  for (int i = 0; i < 7; ++i)
    if (work_days & (1 << i)) mask |= 1u << ((i + 1) % 7);
  return mask;
}

class Project_calendar_shape : public Calendar_shape {
public:
  Project_calendar_shape();
  // The project's calendar item now (null: the project has none).
  [[nodiscard]] kernel::qItem* calendar_item() const;
  bool is_working_day(vq_date day) const override;
  void fill_band(Vu_canvas& dc, const Vu_rect& band, std::uint32_t color, int flags, CDrawArea& area) override;
  // Its days are shown only in the row bands painted through it.
  void Draw(Vu_canvas&, CDrawArea&) override {}

private:
  struct Days {
    bool bound = false;  // the project has a calendar
    std::uint32_t week = 0x3E;
    std::vector<std::pair<vq_date, vq_date>> off;  // whole days, both ends included
  };
  const Days& days() const;
  mutable Days m_days;
  mutable std::uint64_t m_read_at = ~std::uint64_t{0};
  mutable const kernel::qItem* m_read_from = nullptr;
};

// The chart's calendar in a Gantt column's shape manager: made, bound to the
// project item and owned by the manager when it has none; answers it.
Calendar_shape* attach_project_calendar(CShapeManager& manager, kernel::qItem* project);
