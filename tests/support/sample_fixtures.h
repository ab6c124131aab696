// Fixtures over the sample project: its presentations, a resolver over the
// road, and the project served on the test's thread as its main store thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spreadsheet/presentation/presentation_contract.h"
#include "support/main_store_thread.h"
#include "../platform/kernel/tree_data/sample_project.h"

namespace sample_test {

// A contract for one of the sample's presentations over the road.
inline Contract_ptr road_contract(kernel::qStore& store, const char* presentation = "Activities by location") {
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = presentation;
  contract->root = kernel::qItem_ptr(store.GetQItem("Road"));
  return contract;
}

// Whether the library starts with the presentations stored in the sample.
enum class Library { stored_presentations, empty };

// The sample project, loaded for each test.
class Sample_project : public ::testing::Test {
protected:
  explicit Sample_project(Library presentations = Library::stored_presentations) : m_presentations(presentations) {}
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    if (m_presentations == Library::stored_presentations) {
      ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
    }
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Presentation_library library;

private:
  Library m_presentations;
};

// The sample project over a store server, its main store thread the test's.
class Served_sample : public Sample_project {
protected:
  using Sample_project::Sample_project;
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    thread = kernel_test::serve_on_this_thread(server, *store);
  }
  void TearDown() override { kernel_test::stop_serving(server); }
  template <class F>
  void edit(F f) {
    kernel_test::commit_edit(*thread, f);
  }

  kernel::Store_server server;
  qThread* thread = nullptr;
};

// A resolver over the road for presentations the test adds, named "t".
struct Road_resolver : ::testing::Test {
  std::unique_ptr<kernel::qStore> store;
  kernel::Presentation_library library;
  kernel::Property_path_evaluator evaluator;
  Contract_ptr contract{new Presentation_contract};
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    contract->presentation_name = "t";
    contract->root = kernel::qItem_ptr(store->GetQItem("Road"));
  }
  void add(const std::string& name, const std::string& text) {
    std::string error;
    ASSERT_TRUE(library.add_stored(name, text, error)) << error;
  }
  Presentation_resolver resolver() { return Presentation_resolver(*contract.get(), library, *store, evaluator); }
};

}  // namespace sample_test
