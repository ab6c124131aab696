#pragma once
// The controls manager of a dialog: where each relatively placed control
// goes, every edge a percentage of the parent's client size plus a pixel
// offset, anchored (for the bars that move it) to another control's id; and
// the offsets as first laid out. Placing the controls goes through the
// placer its window side installs.
//
// The controls manager (`CControlsManager`: each control's edges as a percentage of the parent plus
// an offset, anchored to another control, with the offsets first laid out; portable).

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

// Edges in the record's order.
namespace rel_edge {
inline constexpr std::size_t top = 0, left = 1, bottom = 2, right = 3;
}  // namespace rel_edge

struct SRPEdge {
  int percent = 0;
  int offset = 0;
  long anchor = 0;  // the control the edge follows; 0 none
};

struct SRPCtrlInfo {
  long id = 0;
  std::array<SRPEdge, 4> edges{};         // top, left, bottom, right
  std::array<int, 4> initial_offsets{};  // the offsets first laid out
  // The rectangle in a client area of cx by cy pixels.
  void place(int cx, int cy, int& left, int& top, int& right, int& bottom) const noexcept;
};

class CControlsManager {
public:
  using Placer = std::function<void(long id, int left, int top, int right, int bottom)>;

  // Adds (or replaces) a control's record; its offsets become the initial ones.
  void AddRelPosCtrl(const SRPCtrlInfo& info);
  [[nodiscard]] bool GetRelCtrlInfo(long id, SRPCtrlInfo& out) const;
  [[nodiscard]] int GetRelPosCtrlCount() const noexcept { return static_cast<int>(m_records.size()); }
  [[nodiscard]] const SRPCtrlInfo& GetRelPosCtrlAt(int i) const { return m_records.at(static_cast<std::size_t>(i)); }
  void SetRelPosCtrlAt(int i, const SRPCtrlInfo& info) { m_records.at(static_cast<std::size_t>(i)) = info; }
  // Replaces the record of the info's id (adds it when `add` and none is there).
  void SetRelPosCtrl(const SRPCtrlInfo& info, int add);
  // Places every control in the client size last given (`redraw` repaints them).
  void SetControlsPos(int redraw, int);
  void SetClientSize(int cx, int cy) noexcept {
    m_cx = cx;
    m_cy = cy;
  }
  void SetPlacer(Placer placer) { m_placer = std::move(placer); }
  // Forgets every record.
  void Reset() noexcept { m_records.clear(); }

private:
  std::vector<SRPCtrlInfo> m_records;
  int m_cx = 0, m_cy = 0;
  Placer m_placer;
};

// A window whose children a controls manager places (a dialog's).
class iControls_manager_host {
public:
  virtual ~iControls_manager_host() = default;
  [[nodiscard]] virtual CControlsManager* GetControlMan() = 0;
};
