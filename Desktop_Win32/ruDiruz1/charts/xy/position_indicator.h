#pragma once
// The mouse position in a time-location chart as text for the status bar: the
// value along each axis (a date, a location or a percentage, by the axis mode
// of the area's time-location manager), then the point in drawing units. The
// project document owns one, watching the shared graphics manager.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vudure/graphics_manager.h"

class CTimeLocShapeManager;

class CPositionIndicator final : public CMouseObserver {
public:
  using Publisher = std::function<void(const std::string&)>;

  CPositionIndicator() = default;

  // Where the text goes (the main frame's position pane); nothing is shown without one.
  void SetPublisher(Publisher publisher) { m_publish = std::move(publisher); }

  void OnMouseMove(std::int32_t x, std::int32_t y, CDrawArea* area) override;
  void OnMouseOut() override;
  // The text for the area last observed; the previous text stays without one.
  void UpdateText();

  [[nodiscard]] bool IsCleared() const noexcept { return m_cleared; }

  // The text of a logical point of an area whose shape manager is `manager` (null
  // when it is no time-location manager).
  [[nodiscard]] static std::string PositionText(const CTimeLocShapeManager* manager, Vu_point logical);
  [[nodiscard]] static std::string FormatPoint(Vu_point p);
  [[nodiscard]] static std::string FormatPercent(double value);
  [[nodiscard]] static std::string FormatLocation(const CTimeLocShapeManager& manager, double value);
  // A date's packed value as the short date, then the time of day.
  [[nodiscard]] static std::string FormatDate(std::int64_t data);
  [[nodiscard]] static std::string JoinText(const std::string& h, const std::string& v, const std::string& point);

private:
  void Publish(const std::string& text) const {
    if (m_publish) m_publish(text);
  }

  Publisher m_publish;
  bool m_cleared = true;  // the text last published is empty
};
