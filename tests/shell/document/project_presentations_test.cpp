// The open project's one presentation library: every window that asks gets
// the same one, what one window changed is what the save writes, and a
// project opened again is read again.
#include <gtest/gtest.h>

#include "shell/document/project_presentations.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

constexpr const char* gantt = "Activities Gantt";

class Project_presentations_over_sample : public sample_test::Sample_project {
protected:
  Project_presentations_over_sample() : Sample_project(sample_test::Library::empty) {}
  // The width of a column the library's presentation keeps, -1 none.
  static std::int32_t kept_width(const Presentation_library& library, const std::string& column) {
    const Presentation_header* h = library.get_presentation(Presentation_signature_string(gantt));
    const auto* widths = h ? h->find_as<Column_width_component>(component_kind::column_width) : nullptr;
    if (widths)
      for (const auto& [name, width] : widths->columns)
        if (name == column) return width;
    return -1;
  }
  static void set_width(Presentation_library& library, const std::string& column, std::int32_t width) {
    Presentation_header* h = library.get_presentation(Presentation_signature_string(gantt));
    ASSERT_NE(h, nullptr);
    Column_width_component widths;
    widths.key = column_preset_key(0, {});
    widths.set(column, width);
    header_put(*h, widths);
  }
  Project_presentations presentations;
};

TEST_F(Project_presentations_over_sample, EveryWindowSharesOneLibraryAndTheSaveWritesItsChange) {
  Presentation_library* first = presentations.library_for(*store);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(presentations.library_for(*store), first);
  ASSERT_NO_FATAL_FAILURE(set_width(*first, "Name", 5000));
  EXPECT_EQ(kept_width(*presentations.library_for(*store), "Name"), 5000);
  std::string error;
  ASSERT_TRUE(presentations.save_state(*store, error)) << error;
  std::unique_ptr<qStore> reopened = kernel_test::saved_and_reopened(*store, error);
  ASSERT_TRUE(reopened) << error;
  Project_presentations next_run;
  Presentation_library* read = next_run.library_for(*reopened);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(kept_width(*read, "Name"), 5000);
}

// Released with its store, the library is read again from the next store:
// what was saved comes back, what was not is gone.
TEST_F(Project_presentations_over_sample, AReleasedLibraryIsReadAgainFromTheStore) {
  Presentation_library* library = presentations.library_for(*store);
  ASSERT_NE(library, nullptr);
  ASSERT_NO_FATAL_FAILURE(set_width(*library, "Name", 5000));
  std::string error;
  ASSERT_TRUE(presentations.save_state(*store, error)) << error;
  ASSERT_NO_FATAL_FAILURE(set_width(*library, "Name", 6000));  // not saved
  presentations.release();
  EXPECT_FALSE(presentations.loaded());
  Presentation_library* again = presentations.library_for(*store);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kept_width(*again, "Name"), 5000);
}

// A save before any window asked writes nothing and succeeds; a store
// without presentations gives no library.
TEST_F(Project_presentations_over_sample, NoLibraryBeforeAWindowAskedOrWithoutPresentations) {
  std::string error;
  EXPECT_TRUE(presentations.save_state(*store, error)) << error;
  EXPECT_FALSE(presentations.loaded());
  qStore empty;
  EXPECT_EQ(presentations.library_for(empty), nullptr);
}

}  // namespace
