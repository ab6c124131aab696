// The sample served on this thread with a Basic sensor evaluator and the
// services a data-bound control of a dialog page is built with, over the road.
#pragma once

#include <memory>
#include <string>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/vudure/entity_doc_item.h"
#include "spreadsheet/sheet/update_commands.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/sample_fixtures.h"

namespace dialog_test {

// A document that answers with the fixture's interpreter and store.
class Test_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  kernel::Presentation_library* library = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
  kernel::Presentation_library* presentation_library() override { return library; }
  std::string save_pages_action, reset_pages_action;
  void GetPagesVisibilityPresetActions(std::string& save, std::string& reset) const override {
    save = save_pages_action;
    reset = reset_pages_action;
  }
};

class Served_services : public sample_test::Served_sample {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    ASSERT_NO_FATAL_FAILURE(before_services());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    services.library = &library;
    services.store = store.get();
    services.interpreter = &basic->interpreter();
    services.server = &server;
    services.controller = &viz_sensor_controller;
    road_item = CEntityDocItem::CreateItemCommunicator(*store, *store->GetQItem("Road"));
  }
  // The pages' own windows and dialogs go first.
  void TearDown() override {
    road_item = nullptr;
    thread_update_queue().deliver_pending();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    set_thread_interpreter(nullptr);
    Served_sample::TearDown();
  }
  // Runs once the sample is served, before the evaluator exists.
  virtual void before_services() {}

  std::unique_ptr<Basic_sensor_evaluator> basic;
  Sheet_control_services services;
  counted_ptr<CEntityDocItem> road_item;
};

}  // namespace dialog_test
