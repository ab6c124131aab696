#include <gtest/gtest.h>

#include <cmath>

#include "assistance/physics.h"

namespace {

using physics::Mover2d;
using physics::Mover_settings;
using physics::Vector2d;

TEST(PhysicsVector, ClampsUnitsAndLengths) {
  struct Case {
    Vector2d v;
    Vector2d clamped;  // to 5
    Vector2d boxed;    // into 10 x 4
    Vector2d unit;
  } cases[] = {
      {{3, 4}, {3, 4}, {3, 4}, {0.6f, 0.8f}},
      {{-30, 8}, {-5, 5}, {0, 4}, {-30 / std::sqrt(964.0f), 8 / std::sqrt(964.0f)}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.clamped(5), c.clamped);
    EXPECT_EQ(c.v.boxed(10, 4), c.boxed);
    EXPECT_NEAR(c.v.unit().x, c.unit.x, 1e-6);
    EXPECT_NEAR(c.v.unit().y, c.unit.y, 1e-6);
  }
  EXPECT_FLOAT_EQ((Vector2d{3, 4}).length(), 5.0f);
}

TEST(PhysicsMover, RestsWhenNothingMovesIt) {
  Mover2d m;
  m.step(20);
  EXPECT_TRUE(m.is_asleep());
  m.step(20);  // asleep: only the idle time counts
  EXPECT_FLOAT_EQ(m.idle_ms(), 20.0f);
  m.add_force({100, 0});  // wakes it
  EXPECT_FALSE(m.is_asleep());
  EXPECT_FLOAT_EQ(m.idle_ms(), 0.0f);
}

TEST(PhysicsMover, ASpringGlidesToItsTargetAndSnapsThere) {
  Mover_settings s;
  s.bounce_low = s.bounce_high = false;
  s.friction = 0.1f;
  s.spring_constant = 20.0f;
  Mover2d m(s);
  m.set_target({0, -50});
  // critically damped: it goes one way and never far past the target
  float last = 0;
  int steps = 0;
  for (; steps < 500 && !m.is_asleep(); ++steps) {
    m.step(20);
    const float y = m.GetPosition().y;
    EXPECT_LE(y, last + 0.5f);
    EXPECT_GE(y, -50.5f);
    last = y;
  }
  ASSERT_TRUE(m.is_asleep());
  EXPECT_EQ(m.GetPosition(), (Vector2d{0, -50}));
  EXPECT_LT(steps, 200);
  // far from its target a slow mover still feels the spring
  Mover2d far(s);
  far.set_target({0, 1000});
  far.step(1);
  EXPECT_FALSE(far.is_asleep());
  far.jump_to_target();
  EXPECT_EQ(far.GetPosition(), (Vector2d{0, 1000}));
  EXPECT_EQ(far.velocity(), (Vector2d{}));
}

TEST(PhysicsMover, FrictionSlowsAFreePushUntilItRests) {
  Mover_settings s;
  s.bounce_low = s.bounce_high = false;
  Mover2d m(s);
  m.add_force({0, 2000});
  m.step(20);
  const float v0 = m.velocity().y;
  EXPECT_GT(v0, 0);
  for (int i = 0; i < 20; ++i) m.step(20);
  EXPECT_LT(m.velocity().y, v0);
  for (int i = 0; i < 5000 && !m.is_asleep(); ++i) m.step(20);
  EXPECT_TRUE(m.is_asleep());
  EXPECT_GT(m.GetPosition().y, 0);
}

TEST(PhysicsMover, WallsBounceAndClampOnlyWhenTheyAreOn) {
  struct Case {
    bool high;
    float restitution;
    Vector2d start, push;
    bool clamped;
  } cases[] = {
      {true, 1.0f, {95, 50}, {20000, 0}, true},
      {true, 0.5f, {95, 50}, {20000, 0}, true},
      {false, 1.0f, {95, 50}, {20000, 0}, false},
  };
  for (const Case& c : cases) {
    Mover_settings s;
    s.bounce_high = c.high;
    s.restitution = c.restitution;
    Mover2d m(s);
    m.set_position(c.start);
    m.add_force(c.push);
    m.step(20);
    const Vector2d p = m.GetPosition();
    if (c.clamped) {
      EXPECT_FLOAT_EQ(p.x, 100.0f);
      EXPECT_LT(m.velocity().x, 0.0f);  // it leaves the wall
    } else {
      EXPECT_GT(p.x, 100.0f);
      EXPECT_GT(m.velocity().x, 0.0f);
    }
  }
  // the restitution scales the speed it leaves with
  Mover_settings full, half;
  half.restitution = 0.5f;
  Mover2d a(full), b(half);
  for (Mover2d* m : {&a, &b}) {
    m->set_position({95, 50});
    m->add_force({20000, 0});
    m->step(20);
  }
  EXPECT_NEAR(b.velocity().x, a.velocity().x * 0.5f, 1e-2);
  // a standing mover outside the area is only put back inside
  Mover2d still;
  still.set_position({150, 50});
  still.step(20);
  EXPECT_EQ(still.GetPosition(), (Vector2d{100, 50}));
  EXPECT_EQ(still.velocity(), (Vector2d{}));
}

}  // namespace
