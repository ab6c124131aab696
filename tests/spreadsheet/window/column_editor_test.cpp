#include <gtest/gtest.h>

#include <functional>

#include "spreadsheet/window/column_editor.h"

using namespace kernel;

namespace {

struct Window : iColumn_editor_window {
  std::function<bool(Column_editor&)> act;
  bool run(Column_editor& editor) override { return act(editor); }
};

std::vector<std::string> shown(const Column_editor& e) {
  std::vector<std::string> out;
  for (const Column_editor_entry& c : e.columns())
    if (c.visible) out.push_back(c.name);
  return out;
}

struct Presets_editor : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Presentation_contract contract;
  Window window;
  void SetUp() override {
    for (const char* n : {"Name", "Start", "Finish"}) {
      Column_definition_record c;
      c.name = n;
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    header_put(header, preset);
    contract.preset = &preset;
  }
  int run(std::function<bool(Column_editor&)> act) {
    Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
  std::vector<std::string> saved() const {
    return saved_column_preset_names(const_cast<Presentation_header&>(header), nullptr, preset.key);
  }
};

}  // namespace

TEST_F(Presets_editor, SavedPresetsStayOnlyWhenApplied) {
  // saved, then cancelled: no trace
  EXPECT_EQ(run([](Column_editor& e) {
              std::string error;
              return e.set_visible(1, false) && e.save_preset("short", error) && false;
            }),
            column_editor_outcome::none);
  EXPECT_TRUE(saved().empty());
  // saved, then applied: kept with the columns as edited
  EXPECT_EQ(run([](Column_editor& e) {
              std::string error;
              e.set_visible(1, false);
              EXPECT_TRUE(e.save_preset("short", error)) << error;
              EXPECT_FALSE(e.save_preset(" ", error));
              EXPECT_EQ(error, "A preset needs a name.");
              return true;
            }),
            column_editor_outcome::columns);
  ASSERT_EQ(saved(), std::vector<std::string>{"short"});

  // a preset loaded by name is what the editor shows and applies
  std::vector<std::string> seen;
  EXPECT_EQ(run([&](Column_editor& e) {
              EXPECT_EQ(e.preset_names(), std::vector<std::string>{"short"});
              EXPECT_FALSE(e.load_preset("gone"));
              EXPECT_EQ(shown(e), (std::vector<std::string>{"Name", "Start", "Finish"}));
              EXPECT_TRUE(e.load_preset("short"));
              seen = shown(e);
              return true;
            }),
            column_editor_outcome::columns);
  EXPECT_EQ(seen, (std::vector<std::string>{"Name", "Finish"}));
  auto* working = static_cast<Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(working, nullptr);
  EXPECT_FALSE(working->columns.at(1).is_visible());
  EXPECT_TRUE(working->entry_name.empty());

  // deleted and cancelled: back; deleted and applied: gone, the working preset untouched
  run([](Column_editor& e) { return e.delete_preset("short") && false; });
  EXPECT_EQ(saved(), std::vector<std::string>{"short"});
  run([](Column_editor& e) {
    EXPECT_FALSE(e.delete_preset("gone"));
    return e.delete_preset("short");
  });
  EXPECT_TRUE(saved().empty());
  EXPECT_EQ(header.find(component_kind::columns_preset), working);
}
