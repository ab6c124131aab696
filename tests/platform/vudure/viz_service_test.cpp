#include "platform/vudure/viz_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_activated;

void first() { g_activated.push_back("first"); }
void second() { g_activated.push_back("second"); }
void registers_more();
void late() { g_activated.push_back("late"); }

Viz_service* g_service = nullptr;
void registers_more() {
  g_activated.push_back("registers_more");
  g_service->register_plugin("late", late);
}

// Plug-ins activate once each, in the order registered; one registered while the
// others activate waits for the next activation.
TEST(VizService, ActivatesEachPluginOnceInOrder) {
  g_activated.clear();
  Viz_service service;
  g_service = &service;
  service.register_plugin("first", first);
  service.register_plugin("second", second);
  service.register_plugin("first", second);  // a name once only
  service.register_plugin("more", registers_more);
  EXPECT_FALSE(service.is_active("first"));
  EXPECT_EQ(service.activate_plugins(0), 3);
  EXPECT_EQ(g_activated, (std::vector<std::string>{"first", "second", "registers_more"}));
  EXPECT_TRUE(service.is_active("second"));
  EXPECT_FALSE(service.is_active("late"));
  EXPECT_EQ(service.activate_plugins(0), 1);
  EXPECT_EQ(service.activate_plugins(0), 0);
  EXPECT_EQ(g_activated.back(), "late");
  EXPECT_EQ(service.plugin_names(), (std::vector<std::string>{"first", "second", "more", "late"}));
}

// The framework's own draw objects come as a plug-in of the shared list.
TEST(VizService, FrameworkDrawObjectsAreRegistered) {
  const auto names = viz_service().plugin_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "framework draw objects"), names.end());
}

}  // namespace
