// The small physics of the assistance animations: a point mass with
// friction, a spring towards a target, speed and force limits and walls.
// Lengths are in the units the owner moves; time in milliseconds.
//
// Inter-thread message queues, the process monitor, the user informer, the physics of the
// animations (`physics::Mover2d`: a point mass with friction, a spring towards a target and walls),
// animation jobs and their two threads (the animator thread asks each running job for an update
// about every 30 ms, at most two in flight; the physics thread steps their movers by 20 ms; the
// updates run in the main thread when its queue window is woken), the scroll animator (the wheel
// glides, mouse moves fade the scrollbars in and a pause off them out, keys and presses stop a
// glide; a job its holder hands it runs for a duration, each update passing the job's value to the
// holder or, without one, ending the scroll, until the job's state closes it).
#pragma once

#include <atomic>

namespace physics {

struct Vector2d {
  float x = 0.0f;
  float y = 0.0f;
  friend Vector2d operator+(Vector2d a, Vector2d b) noexcept { return {a.x + b.x, a.y + b.y}; }
  friend Vector2d operator-(Vector2d a, Vector2d b) noexcept { return {a.x - b.x, a.y - b.y}; }
  friend Vector2d operator*(Vector2d a, float f) noexcept { return {a.x * f, a.y * f}; }
  friend Vector2d operator/(Vector2d a, float f) noexcept { return {a.x / f, a.y / f}; }
  friend bool operator==(const Vector2d&, const Vector2d&) = default;
  [[nodiscard]] float length() const noexcept;
  // The zero vector when the length is not above 0.
  [[nodiscard]] Vector2d unit() const noexcept;
  // Each component into [-m, m].
  [[nodiscard]] Vector2d clamped(float m) const noexcept;
  // Each component into [0, bound]: x against the width, y against the height.
  [[nodiscard]] Vector2d boxed(float width, float height) const noexcept;
};

struct Mover_settings {
  float mass = 0.4f;
  float friction = 0.05f;
  float max_speed = 25000.0f;
  float max_force = 25000.0f;
  float restitution = 1.0f;
  float area_width = 100.0f;
  float area_height = 100.0f;
  bool bounce_low = true;   // walls at x = 0 and y = 0
  bool bounce_high = true;  // walls at the area's width and height
  float spring_constant = 13.0f;
  float gravity = 0.0f;
  float damping_ratio = 1.0f;  // 1: critical
  float rest_threshold = 0.5f;
};

class Physical_object {
public:
  virtual ~Physical_object() = default;
  virtual void step(float elapsed_ms) = 0;
  virtual void fall_asleep() { m_asleep = true; }
  virtual void wake_up() {
    m_asleep = false;
    m_idle_ms = 0.0f;
  }
  [[nodiscard]] bool asleep() const noexcept { return m_asleep; }
  [[nodiscard]] float idle_ms() const noexcept { return m_idle_ms; }

protected:
  bool m_asleep = false;
  float m_idle_ms = 0.0f;
};

// Stepped by one thread while others set targets, forces and positions:
// every call holds the mover's own small lock, so each sees whole vectors.
class Mover2d final : public Physical_object {
public:
  explicit Mover2d(const Mover_settings& settings = {}) : m_settings(settings) {}

  void step(float elapsed_ms) override;
  [[nodiscard]] Vector2d GetPosition() const;
  [[nodiscard]] Vector2d get_target() const;
  [[nodiscard]] Vector2d velocity() const;
  [[nodiscard]] bool seeking_target() const;
  [[nodiscard]] bool is_asleep() const;
  [[nodiscard]] const Mover_settings& settings() const noexcept { return m_settings; }
  void set_position(Vector2d p);
  void set_target(Vector2d t);
  void hold_position();
  void jump_to_target();
  void release_target();
  void add_force(Vector2d f);
  void set_area(Vector2d size);
  void wake();
  void put_to_sleep();

private:
  class Guard;
  void spring();
  void integrate(float dt);
  Mover_settings m_settings;
  Vector2d m_force, m_position, m_velocity, m_target;
  bool m_seeking = false;
  mutable std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
};

}  // namespace physics
