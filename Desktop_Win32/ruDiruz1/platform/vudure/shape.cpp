/*
 * Gives shapes their default geometry, hit testing and tool choice, and sends the redraws that a
 * change to a shape needs. Changes that affect ordering pass through the manager when there is
 * one. For a redraw, a CShapeUpdateInfo is built before the change to record the old places, and
 * Update is called after it to request old and new ones. Those requests go straight to the areas,
 * or wait in a per-thread queue while updates are locked.
 */
#include "platform/vudure/shape.h"

#include <algorithm>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape_manager.h"
#include "platform/viz_os/thread_object.h"

CShape::~CShape() {
  if (m_manager) m_manager->RemoveShape(this, false);
  // The record may point to another shape by now, so its link is cleared only if it still names
  // this one.
  if (m_info && m_info->shape == this) m_info->shape = nullptr;
}

void CShape::Draw(Vu_canvas& dc, CDrawArea& area) {
  const Vu_rect r = area.AreaLP2Medium(GetRect(&area, false));
  dc.fill_rect(r, 0xE0E0E0);
  dc.frame_rect(r, Vu_pen{});
}

Vu_rect CShape::GetRect(const CDrawArea*, bool) const { return m_rect; }

// HitTest can match nothing when left exceeds right or top exceeds bottom, hence the normalizing
// before storage.
void CShape::SetRect(const Vu_rect& r) { m_rect = normalized(r); }

Vu_rect CShape::GetDrawRect(const CDrawArea& area) const {
  Vu_rect r = area.AreaLP2Medium(GetRect(&area, false));
  // The extra pixel is added after conversion, in device units, so it does not grow or shrink with
  // the area's scale.
  inflate(r, 1, 1);
  return r;
}

bool CShape::CanBeDrawn(const CDrawArea&) const { return (m_flags & shape_flag::hidden) == 0; }

int CShape::HitTest(Vu_point logical, const CDrawArea& area) const {
  const Vu_rect r = GetRect(&area, false);
  // Edges included: a line-thin shape can still be hit.
  return logical.x >= r.left && logical.x <= r.right && logical.y >= r.top && logical.y <= r.bottom ? hit_code::body
                                                                                                    : hit_code::none;
}

bool CShape::getProperty(std::int32_t, Shape_value&) const { return false; }

std::intptr_t CShape::OnEvent(std::int32_t, std::intptr_t, std::intptr_t) { return 0; }

void CShape::SetDocumentItem(std::shared_ptr<Doc_item> item) { m_document = std::move(item); }

void CShape::SetShapeManager(CShapeManager* manager) { m_manager = manager; }

std::string CShape::GetTip(const CDrawArea&, Vu_point) const {
  const kernel::qItem* item = GetQItem();
  return item ? item->GetDisplayText() : std::string{};
}

bool CShape::CanBeSelected(const CDrawArea&) const { return (m_flags & shape_flag::not_selectable) == 0; }

bool CShape::CanUserDelete() const { return GetQItem() != nullptr; }

bool CShape::DeleteDocument() { return false; }

// The manager's answer is final when there is one. Without it, codes other than the body and the
// eight handles, such as link_start (0x110), give 0.
std::int32_t CShape::GetToolForHit(int code) const {
  if (m_manager) return m_manager->tool_for_hit(*this, code);
  if (hit_code::is_handle(code)) return standard_tool::sizer;
  return code == hit_code::body ? standard_tool::mover : 0;
}

void CShape::ApplyTracking(CDrawArea& area, const Vu_rect& new_rect) {
  // Must be built before SetRect, or the old place would be recorded as the new one and stay
  // unpainted.
  CShapeUpdateInfo update(this, true, false);
  SetRect(new_rect);
  update.Update(false);
}

Vu_point CShape::GetLinkPoint(bool start_side) const {
  // Overrides of GetRect have to accept a null area because of this call. {10, 20, 110, 50} gives
  // (10, 35) for the start and (110, 35) for the end.
  const Vu_rect r = GetRect(nullptr, false);
  return {start_side ? r.left : r.right, r.top + r.height() / 2};
}

void CShape::SetZOrder(std::int32_t z) {
  if (z == m_z) return;
  if (m_manager) {
    // The value changes inside the callback, so the manager decides at which point of its
    // reordering the shape takes it.
    m_manager->reorder(this, [&] { m_z = z; });
  } else {
    m_z = z;
  }
}

void CShape::SetExtraInfo(Shape_info* info) {
  if (info == m_info) return;
  if (m_manager) {
    m_manager->reorder(this, [&] { m_info = info; });
  } else {
    m_info = info;
  }
}

bool CShape::IsSelectedIn(const CDrawArea& area) const { return area.IsSelected(this); }

// --- redraw requests ---

namespace {

// Holds the area weakly, since it may be destroyed before the lock is released.
struct Pending_update {
  Area_ref area;
  Vu_rect rect;
  bool erase;
};

struct Update_lock {
  int depth = 0;
  std::vector<Pending_update> pending;
};

Update_lock& update_lock() {
  static Per_thread_object<Update_lock> locks;
  return locks.get();
}

void request(CDrawArea* area, const Vu_rect& r, bool erase) {
  if (r.is_empty()) return;
  Update_lock& lock = update_lock();
  if (lock.depth > 0) {
    lock.pending.push_back({area->weak_ref(), r, erase});
    return;
  }
  area->UpdateArea(erase, 0, &r);
}

}  // namespace

CShapeUpdateInfo::CShapeUpdateInfo(CShape* shape, bool redraw_old, bool erase)
    : m_shape(shape), m_redraw_old(redraw_old), m_erase(erase) {
  // With no old places recorded, Update still requests the new one.
  if (!shape || !shape->GetShapeManager() || !redraw_old) return;
  CShapeManager* manager = shape->GetShapeManager();
  for (std::size_t i = 0; i < manager->area_count(); ++i) {
    CDrawArea* area = manager->GetArea(static_cast<int>(i));
    m_old.push_back({area, shape->GetDrawRect(*area)});
  }
}

void CShapeUpdateInfo::Update(bool now) {
  if (!m_shape || !m_shape->GetShapeManager()) return;
  CShapeManager* manager = m_shape->GetShapeManager();
  // A recorded area may have left the manager since, so its pointer is only compared until a
  // current area matches it.
  for (const Old_place& old : m_old)
    for (std::size_t i = 0; i < manager->area_count(); ++i)
      if (manager->GetArea(static_cast<int>(i)) == old.area) request(old.area, old.rect, m_erase);
  for (std::size_t i = 0; i < manager->area_count(); ++i) {
    CDrawArea* area = manager->GetArea(static_cast<int>(i));
    request(area, m_shape->GetDrawRect(*area), m_erase);
    // Painting at once is skipped while locked; the queued request is then all that remains of it.
    if (now && update_lock().depth == 0 && area->GetOutputDC()) area->Draw();
  }
}

void CShapeUpdateInfo::AddOldPlace(CDrawArea* area, const Vu_rect& rect) {
  if (area && !rect.is_empty()) m_old.push_back({area, rect});
}

void CShapeUpdateInfo::LockShapeUpdates(bool lock) {
  Update_lock& l = update_lock();
  if (lock) {
    ++l.depth;
    return;
  }
  // A surplus unlock is ignored. After two locks, the first unlock sends nothing and the second
  // sends the queue.
  if (l.depth == 0) return;
  if (--l.depth > 0) return;
  std::vector<Pending_update> pending;
  // The queue is emptied before sending, so an UpdateArea that leads to new requests cannot alter
  // the list being walked.
  pending.swap(l.pending);
  for (const Pending_update& p : pending)
    if (auto alive = p.area.lock(); alive && *alive) (*alive)->UpdateArea(p.erase, 0, &p.rect);
}

bool CShapeUpdateInfo::updates_locked() noexcept { return update_lock().depth > 0; }
