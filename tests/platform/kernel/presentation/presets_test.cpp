#include <gtest/gtest.h>

#include "platform/kernel/presentation/presentation_library.h"

using namespace kernel;

namespace {

Column_preset_definition preset_of(std::vector<std::string> names, std::uint16_t flags = component_flags::present) {
  Column_preset_definition p;
  p.flags = flags;
  for (std::string& n : names) {
    Column_definition_record c;
    c.name = std::move(n);
    p.columns.push_back(std::move(c));
  }
  return p;
}

std::vector<std::string> names_of(const Column_preset_definition& p) {
  std::vector<std::string> out;
  for (const Column_definition_record& c : p.columns) out.push_back(c.name);
  return out;
}

struct Presets : ::testing::Test {
  Presentation_library library;
  Presentation_header* header = nullptr;
  Presentation_header* base = nullptr;
  const std::string key = column_preset_key(0, {});
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library.add_stored("p", "settings\n", error));
    ASSERT_TRUE(library.add_stored("p", "settings\n", error));
    header = library.get_presentation(Presentation_signature_string("p"));
    base = library.init_iterator_for_base_repositories_iteration(header->signature()).at(0);
    header_put(*header, preset_of({"Name", "Start"}));
  }
  Column_preset_definition* working() const {
    return static_cast<Column_preset_definition*>(header->find(component_kind::columns_preset));
  }
};

}  // namespace

TEST_F(Presets, SaveListLoadAndDeleteByName) {
  std::string error;
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A"}), "short", error));
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A", "B", "C"}), "long", error));
  ASSERT_TRUE(store_column_preset_copy(*base, preset_of({"Z"}), "shared") == false);
  ASSERT_TRUE(store_column_preset_copy(*base, preset_of({"Y"}), "short") == false);  // the header's wins
  EXPECT_EQ(saved_column_preset_names(*header, &library, key), (std::vector<std::string>{"short", "long", "shared"}));
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key), (std::vector<std::string>{"short", "long"}));

  auto loaded = load_named_column_preset(*header, &library, key, "short");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names_of(*loaded), std::vector<std::string>{"A"});
  EXPECT_TRUE(loaded->is_present());
  loaded = load_named_column_preset(*header, &library, key, "shared");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names_of(*loaded), std::vector<std::string>{"Z"});
  // Loading only copies: the working preset stays.
  EXPECT_EQ(names_of(*working()), (std::vector<std::string>{"Name", "Start"}));
  // A name no preset has gives nothing rather than a copy of nothing.
  EXPECT_EQ(load_named_column_preset(*header, &library, key, "gone"), nullptr);

  // Deleting a saved preset takes only it out; the working preset is not switched.
  const std::size_t stored_before = header->stored().size();
  EXPECT_TRUE(delete_saved_column_preset(*header, key, "long"));
  EXPECT_EQ(header->stored().size(), stored_before - 1);
  EXPECT_EQ(names_of(*working()), (std::vector<std::string>{"Name", "Start"}));
  EXPECT_EQ(load_named_column_preset(*header, nullptr, key, "long"), nullptr);
  EXPECT_FALSE(delete_saved_column_preset(*header, key, "long"));
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key), std::vector<std::string>{"short"});
}

TEST_F(Presets, EmptyAndBlankNamesAreRefused) {
  const std::size_t before = header->stored().size();
  for (const std::string name : {"", "  ", "\t"}) {
    std::string error;
    EXPECT_FALSE(save_named_column_preset(*header, preset_of({"A"}), name, error)) << '"' << name << '"';
    EXPECT_EQ(error, "A preset needs a name.");
  }
  EXPECT_EQ(header->stored().size(), before);
  Column_preset_definition transient = preset_of({"A"});
  transient.kind = static_cast<std::int16_t>(transient.kind | component_kind::transient_bit);
  std::string error;
  EXPECT_FALSE(save_named_column_preset(*header, transient, "t", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(Presets, SnapshotPutsBackSavesAndDeletes) {
  std::string error;
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"A"}), "kept", error));
  const Stored_content_snapshot snapshot(*header);
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"B"}), "new", error));
  ASSERT_TRUE(save_named_column_preset(*header, preset_of({"C"}), "kept", error));
  ASSERT_TRUE(delete_saved_column_preset(*header, key, "kept"));
  snapshot.restore(*header);
  EXPECT_EQ(saved_column_preset_names(*header, nullptr, key), std::vector<std::string>{"kept"});
  auto kept = load_named_column_preset(*header, nullptr, key, "kept");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(names_of(*kept), std::vector<std::string>{"A"});
}
