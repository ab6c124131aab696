/*
 * Keeps layout records and turns them into pixel rectangles. AddRelPosCtrl stamps the initial
 * offsets and goes through SetRelPosCtrl, which replaces or appends by id; SetControlsPos hands
 * each rectangle to the placer, using the client size stored beforehand.
 */
#include "platform/vqprp/controls_manager.h"

void SRPCtrlInfo::place(int cx, int cy, int& left, int& top, int& right, int& bottom) const noexcept {
  // Multiplying before dividing keeps the fraction until the end: cy 250 at 33 percent with offset
  // 4 gives 82 + 4 = 86.
  top = cy * edges[rel_edge::top].percent / 100 + edges[rel_edge::top].offset;
  left = cx * edges[rel_edge::left].percent / 100 + edges[rel_edge::left].offset;
  bottom = cy * edges[rel_edge::bottom].percent / 100 + edges[rel_edge::bottom].offset;
  right = cx * edges[rel_edge::right].percent / 100 + edges[rel_edge::right].offset;
  // Crossed edges collapse to zero size at the left or top edge.
  if (right < left) right = left;
  if (bottom < top) bottom = top;
}

void CControlsManager::AddRelPosCtrl(const SRPCtrlInfo& info) {
  SRPCtrlInfo record = info;
  for (std::size_t e = 0; e < 4; ++e) record.initial_offsets[e] = info.edges[e].offset;
  SetRelPosCtrl(record, 1);
}

bool CControlsManager::GetRelCtrlInfo(long id, SRPCtrlInfo& out) const {
  for (const SRPCtrlInfo& r : m_records)
    if (r.id == id) {
      out = r;
      return true;
    }
  return false;
}

void CControlsManager::SetRelPosCtrl(const SRPCtrlInfo& info, int add) {
  for (SRPCtrlInfo& r : m_records)
    if (r.id == info.id) {
      r = info;
      return;
    }
  if (add) m_records.push_back(info);
}

void CControlsManager::SetControlsPos(int, int) {
  if (!m_placer) return;
  for (const SRPCtrlInfo& r : m_records) {
    int l, t, rt, b;
    r.place(m_cx, m_cy, l, t, rt, b);
    m_placer(r.id, l, t, rt, b);
  }
}
