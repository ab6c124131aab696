// A two-dimensional mover: the position of a dragged or animated shape.
#pragma once

#include <utility>

class Mover2d {
public:
  using Position = std::pair<float, float>;

  Mover2d() noexcept = default;
  Mover2d(float x, float y) noexcept : m_x(x), m_y(y) {}

  void SetPosition(float x, float y) noexcept {
    m_x = x;
    m_y = y;
  }
  // Writes x then y into out.
  Position& GetPosition(Position& out) const noexcept {
    out.first = m_x;
    out.second = m_y;
    return out;
  }

private:
  float m_x = 0.0f;
  float m_y = 0.0f;
};
