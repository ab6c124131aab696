/*
 * Checks how a service attaches a store to its server and sensor controller, moves to another
 * store and lets go again. The controller is declared before the service built on it, so it is
 * destroyed after it.
 */
#include "shell/document/store_service.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kernel;

TEST(StoreService, BindsServerAndControllerAndReleasesBeforeTheStoreGoes) {
  Viz_sensor_controller controller;
  Store_service service(controller);
  auto first = std::make_unique<qStore>();
  service.start();
  service.bind(*first);
  EXPECT_EQ(service.server().store(), first.get());
  EXPECT_NE(first->change_listener(), nullptr);
  EXPECT_EQ(controller.server(), &service.server());
  EXPECT_NE(controller.evaluator(), nullptr);
  EXPECT_NE(first->read_observer(), nullptr);

  // Binding a second store without a release in between must detach the first, which is kept alive
  // so that its cleared listener and observer can be read.
  auto second = std::make_unique<qStore>();
  service.bind(*second);
  EXPECT_EQ(first->change_listener(), nullptr);
  EXPECT_EQ(first->read_observer(), nullptr);
  EXPECT_NE(second->change_listener(), nullptr);
  EXPECT_EQ(service.bound_store(), second.get());

  service.release();
  EXPECT_EQ(second->change_listener(), nullptr);
  EXPECT_EQ(controller.server(), nullptr);
  EXPECT_EQ(controller.evaluator(), nullptr);
  EXPECT_EQ(service.on_idle(), 0u);
}

TEST(StoreService, ReplacementRebindsToTheArchivesNewStore) {
  // The archive outlives the service, as in the program.
  Store_archive archive;
  Viz_sensor_controller controller;
  Store_service service(controller);
  service.start();
  service.bind(archive.store());
  {
    // The guard unbinds when constructed and binds again when its block ends, by which time unload
    // has run. The service therefore never holds the store while it is being replaced.
    Store_replacement replacing(service, archive);
    EXPECT_EQ(service.bound_store(), nullptr);
    archive.unload();
  }
  EXPECT_EQ(service.bound_store(), &archive.store());
  EXPECT_NE(archive.store().change_listener(), nullptr);
}

TEST(StoreService, MainThreadIsAllocatedOnceAndOwned) {
  Viz_sensor_controller controller;
  Store_service service(controller);
  EXPECT_EQ(service.main_thread(), nullptr);
  service.start_main_thread();
  qThread* main = service.main_thread();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(service.server().owns(main));
  // A second start must keep the existing thread, so the pointer stays the same.
  service.start_main_thread();
  EXPECT_EQ(service.main_thread(), main);
}
