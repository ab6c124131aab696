/*
 * Moves a point mass in time steps: a step sums the forces, turns them into velocity and position,
 * bounces at the walls and puts a mover at rest to sleep. With a target the damped spring drives
 * it, without one gravity and friction do. Calls that change its state wake it, and a spin lock
 * keeps steps and calls from other threads apart.
 */
#include "assistance/physics.h"

#include <algorithm>
#include <cmath>

namespace physics {

float Vector2d::length() const noexcept { return std::sqrt(x * x + y * y); }

// (3, 4) has length 5 and gives (0.6, 0.8). The negated test also sends a NaN length to the zero
// vector.
Vector2d Vector2d::unit() const noexcept {
  const float l = length();
  if (!(l > 0.0f)) return {};
  return {x / l, y / l};
}

Vector2d Vector2d::clamped(float m) const noexcept {
  return {std::max(std::min(x, m), -m), std::max(std::min(y, m), -m)};
}

Vector2d Vector2d::boxed(float width, float height) const noexcept {
  return {std::max(std::min(x, width), 0.0f), std::max(std::min(y, height), 0.0f)};
}

// Not recursive: a method holding it may call only helpers that take no lock, such as wake_up or
// spring, never wake or GetPosition.
class Mover2d::Guard {
public:
  explicit Guard(const Mover2d& m) : m_flag(m.m_lock) {
    while (m_flag.test_and_set(std::memory_order_acquire)) {}
  }
  ~Guard() { m_flag.clear(std::memory_order_release); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

private:
  std::atomic_flag& m_flag;
};

void Mover2d::step(float elapsed_ms) {
  const Guard g(*this);
  if (m_asleep) {
    m_idle_ms += elapsed_ms;
    return;
  }
  // Limits only the forces added from outside; spring, gravity and friction come on top.
  m_force = m_force.clamped(m_settings.max_force);
  if (m_seeking) {
    spring();
  } else {
    m_force.y += m_settings.gravity * m_settings.mass;
    m_force = m_force + m_velocity * (m_settings.friction * m_settings.mass * -9.81f);
  }
  integrate(elapsed_ms * 0.001f);
  // The force includes gravity, so with mass 0.4 and gravity 9.81 (force 3.92) a mover does not
  // fall asleep while free.
  if (m_velocity.length() < m_settings.rest_threshold && m_force.length() < m_settings.rest_threshold) {
    m_velocity = {};
    m_force = {};
    m_asleep = true;
  }
  // Forces last one step; a steady push must be added again before each.
  m_force = {};
}

void Mover2d::spring() {
  const Vector2d d = m_target - m_position;
  if (d.length() < m_settings.rest_threshold && m_velocity.length() < m_settings.rest_threshold) {
    m_position = m_target;
    m_velocity = {};
    m_force = {};
    return;
  }
  // With the defaults c is 2 * sqrt(13 * 0.4), about 4.56, the critical damping that reaches the
  // target without swinging past.
  const float c = 2.0f * m_settings.damping_ratio * std::sqrt(m_settings.spring_constant * m_settings.mass);
  m_force = m_force + d * m_settings.spring_constant;
  m_force = m_force - m_velocity * c;
}

void Mover2d::integrate(float dt) {
  // Position uses the new velocity: from rest, force 130 on mass 0.4 over 0.02 s gives speed 6.5
  // and a move of 0.13.
  m_velocity = (m_velocity + (m_force / m_settings.mass) * dt).clamped(m_settings.max_speed);
  m_position = m_position + m_velocity * dt;
  Vector2d u = m_velocity.unit();
  bool bounced = false;
  if (m_settings.bounce_low && m_position.y < 0.0f) {
    // The sign is set, not flipped, so the direction always points back inside.
    u.y = std::fabs(u.y);
    bounced = true;
  } else if (m_settings.bounce_high && m_position.y > m_settings.area_height) {
    u.y = -std::fabs(u.y);
    bounced = true;
  }
  if (m_settings.bounce_low && m_position.x < 0.0f) {
    u.x = std::fabs(u.x);
    bounced = true;
  } else if (m_settings.bounce_high && m_position.x > m_settings.area_width) {
    u.x = -std::fabs(u.x);
    bounced = true;
  }
  if (!bounced) return;
  m_velocity = u * (m_velocity.length() * m_settings.restitution);
  m_position = m_position.boxed(m_settings.area_width, m_settings.area_height);
}

Vector2d Mover2d::GetPosition() const {
  const Guard g(*this);
  return m_position;
}

Vector2d Mover2d::get_target() const {
  const Guard g(*this);
  return m_target;
}

Vector2d Mover2d::velocity() const {
  const Guard g(*this);
  return m_velocity;
}

bool Mover2d::seeking_target() const {
  const Guard g(*this);
  return m_seeking;
}

bool Mover2d::is_asleep() const {
  const Guard g(*this);
  return m_asleep;
}

void Mover2d::wake() {
  const Guard g(*this);
  wake_up();
}

void Mover2d::put_to_sleep() {
  const Guard g(*this);
  fall_asleep();
}

void Mover2d::set_position(Vector2d p) {
  const Guard g(*this);
  m_position = p;
  wake_up();
}

void Mover2d::set_target(Vector2d t) {
  const Guard g(*this);
  m_target = t;
  m_seeking = true;
  wake_up();
}

// Velocity is kept, so a moving mover drifts on and is sprung back here.
void Mover2d::hold_position() {
  const Guard g(*this);
  m_target = m_position;
  m_seeking = true;
  wake_up();
}

void Mover2d::jump_to_target() {
  const Guard g(*this);
  m_position = m_target;
  m_velocity = {};
  m_force = {};
  wake_up();
}

void Mover2d::release_target() {
  const Guard g(*this);
  m_seeking = false;
  wake_up();
}

void Mover2d::add_force(Vector2d f) {
  const Guard g(*this);
  m_force = m_force + f;
  wake_up();
}

void Mover2d::set_area(Vector2d size) {
  const Guard g(*this);
  m_settings.area_width = size.x;
  m_settings.area_height = size.y;
  m_position = m_position.boxed(size.x, size.y);
  m_target = m_target.boxed(size.x, size.y);
  wake_up();
}

}  // namespace physics
