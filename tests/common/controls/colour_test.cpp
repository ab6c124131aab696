// The colour grid, its sorts, the gradient and the nearest colour; the colour
// manager over a project store whose colours and settings it follows.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <memory>
#include <tuple>

#include "common/controls/colour_manager.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/store_server.h"

namespace {

TEST(ColourPalette, GeneratedGridHasEveryStepHueMajor) {
  const auto colours = build_generated_colours(SColorSortSettings{});
  // Hue runs from 0 to 220 by 20 (12 steps), saturation from 80 to 200 by 20 (7) and value from 80
  // to 200 by 30 (5): 12 * 7 * 5 = 420.
  ASSERT_EQ(colours.size(), 420u);
  EXPECT_EQ(std::make_tuple(colours[0].hue, colours[0].saturation, colours[0].value), std::make_tuple(0, 80, 80));
  // Value changes fastest before any sort, so the second entry differs from the first in value
  // alone.
  EXPECT_EQ(std::make_tuple(colours[1].hue, colours[1].saturation, colours[1].value), std::make_tuple(0, 80, 110));
  EXPECT_EQ(colours.back().hue, 220);  // 240 itself is not produced
  EXPECT_EQ(colours.back().saturation, 200);
  EXPECT_EQ(colours.back().value, 200);
}

TEST(ColourPalette, SortKindsOrderTheirDimensions) {
  struct Case {
    int kind;
    // Dimensions are numbered 0 for hue, 1 for saturation and 2 for value.
    Sort_dimensions dims;
    // With hue as the last key it changes from entry to entry, giving 0, 20, 40. With hue first,
    // the 35 combinations of the other two come before the next hue.
    int first_three_hues[3];
  };
  // kind 0: hue, value, saturation; kind 1: saturation, value, hue; kind 2: value, saturation, hue
  const Case cases[] = {{0, {0, 2, 1}, {0, 0, 0}}, {1, {1, 2, 0}, {0, 20, 40}}, {2, {2, 1, 0}, {0, 20, 40}}};
  for (const Case& c : cases) {
    SColorSortSettings s;
    s.kind = c.kind;
    const Sort_dimensions d = sort_dimensions(s);
    EXPECT_EQ(std::make_tuple(d.primary, d.secondary, d.tertiary),
              std::make_tuple(c.dims.primary, c.dims.secondary, c.dims.tertiary))
        << "kind " << c.kind;
    auto colours = build_generated_colours(s);
    sort_colours(colours, s);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colours[i].hue, c.first_three_hues[i]) << "kind " << c.kind;
    auto key = [&](const SColorInfo& x) {
      // The array has to follow the dimension numbering, since the sort's dimensions are used as
      // indexes into it.
      const int comp[3] = {x.hue, x.saturation, x.value};
      return std::make_tuple(comp[d.primary], comp[d.secondary], comp[d.tertiary]);
    };
    for (std::size_t i = 1; i < colours.size(); ++i)
      ASSERT_LE(key(colours[i - 1]), key(colours[i])) << "kind " << c.kind;
  }
}

// The bundled repository's named colours look like their names: its hues are
// on the palette's 0-240 scale, where 240 is red again.
TEST(ColourPalette, TheBundledRepositorysColoursLookLikeTheirNames) {
  std::ifstream in(KAVRA_REPOSITORY_SOURCES "/Kavra20.kvs", std::ios::binary);
  ASSERT_TRUE(in) << "no Kavra20.kvs in " KAVRA_REPOSITORY_SOURCES;
  std::map<std::string, std::uint32_t> rgb;
  std::string line, name;
  int h = 0, s = 0, v = 0;
  // A small line reader in which a non-empty name means that the current line is inside a sysColor
  // item. Lines outside such items are skipped.
  while (std::getline(in, line)) {
    if (line.rfind("item ", 0) == 0 && line.find(": sysColor") != std::string::npos) {
      // The name runs from column 5 to the next blank: in "item Red : sysColor" that blank is at
      // 8, so three characters are taken.
      name = line.substr(5, line.find(' ', 5) - 5);
      // Starting from zero keeps the previous item's numbers out of an item that leaves a
      // component unset.
      h = s = v = 0;
    } else if (!name.empty() && line == "end") {
      // HVS2RGB takes value before saturation, unlike the order in SColorInfo.
      rgb[name] = HVS2RGB(h, v, s);
      name.clear();
    } else if (!name.empty()) {
      std::istringstream fields(line);
      std::string key, eq;
      int value = 0;
      // The conditional picks the variable to assign to. For a key other than H, S or V it picks
      // value itself, so nothing is recorded, and a line without a whole number in third place
      // fails the extraction and is passed over.
      if (fields >> key >> eq >> value) (key == "H" ? h : key == "S" ? s : key == "V" ? v : value) = value;
    }
  }
  const auto r = [](std::uint32_t c) { return static_cast<int>(c & 0xFF); };
  const auto g = [](std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
  const auto b = [](std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
  struct Case {
    const char* name;
    bool (*looks)(int r, int g, int b);
  } cases[] = {
      {"Red", [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; }},
      {"Orange", [](int r, int g, int b) { return r > 200 && g > 60 && g < r - 40 && b < 60; }},
      {"Yellow", [](int r, int g, int b) { return r > 200 && g > 200 && b < 60; }},
      {"Green", [](int r, int g, int b) { return g > 150 && r < 60 && b < 60; }},
      {"Blue", [](int r, int g, int b) { return b > 200 && r < 60 && g < 60; }},
      {"Grey", [](int r, int g, int b) { return r == g && g == b && r > 100 && r < 200; }},
  };
  for (const Case& c : cases) {
    // Checked before the lookup below, because operator[] on a missing name would insert 0 and the
    // failure would read as a wrong black.
    ASSERT_TRUE(rgb.count(c.name)) << c.name;
    const std::uint32_t x = rgb[c.name];
    EXPECT_TRUE(c.looks(r(x), g(x), b(x))) << c.name << " is " << r(x) << "," << g(x) << "," << b(x);
  }
}

TEST(ColourPalette, GradientRisesAndFalls) {
  // One channel is enough to follow the brightness. It climbs to 255 at position 10, the second
  // argument, and is back at 0 at twice that.
  auto grey = [](std::uint32_t c) { return static_cast<int>(c & 0xFF); };
  EXPECT_EQ(grey(gradient_colour(0, 10)), 0);
  EXPECT_EQ(grey(gradient_colour(10, 10)), 255);
  EXPECT_EQ(grey(gradient_colour(20, 10)), 0);
  EXPECT_LT(grey(gradient_colour(5, 10)), 255);
}

TEST(ColourPalette, NearestColour) {
  double distance = 0;
  EXPECT_EQ(find_nearest_colour({}, 10, 10, 10, distance), -1);
  // With no entry to measure, the distance is that of three full differences of 255, as the cube
  // root of the summed cubes: about 367.8.
  EXPECT_DOUBLE_EQ(distance, std::cbrt(3.0 * 255 * 255 * 255));

  // hue is compared straight: 0 and 220 are 220 apart, so hue 200 is nearer
  const std::vector<SColorInfo> colours = {{0, 100, 100, "red"}, {200, 100, 100, "blue"}, {200, 100, 100, "again"}};
  // For hue 220 the distances are 220, 20 and 20. The second and third entries tie, and a later
  // equal one must not replace the earlier.
  EXPECT_EQ(find_nearest_colour(colours, 220, 100, 100, distance), 1);  // the first of equal distances
  // the distance reported is the one of the entry returned: an exact match is 0
  EXPECT_EQ(find_nearest_colour(colours, 0, 100, 100, distance), 0);
  EXPECT_DOUBLE_EQ(distance, 0.0);
}

// A project with colour items in Settings.Colors and a sorting kind.
struct Colour_project : iStore_document {
  kernel::qStore store;
  kernel::Store_server server;
  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  qThread* thread = nullptr;
  kernel::qType *colour = nullptr, *settings_type = nullptr;
  kernel::qItem* settings = nullptr;

  Colour_project() {
    // The types and their properties come before any item, since create_item takes the type and
    // add() relies on the H, S, V and Name properties.
    colour = store.resources().add_type(200, "Color", "", 0);
    for (const char* p : {"H", "S", "V"})
      colour->add_property({p, kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    colour->add_property({"Name", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    settings_type = store.resources().add_type(201, "SettingsType", "", 0);
    settings_type->add_property(
        {"Colors", kernel::Property_kind::collection, kernel::Property_value(kernel::q_elements{}), "Color"});
    // The default kind is 1, so tests start from the order saturation, value, hue unless they
    // change it.
    settings_type->add_property(
        {"ColorSortingKind", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{1}), ""});
    server.attach(&store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    evaluator = std::make_unique<Basic_sensor_evaluator>(store);
    controller.attach(&server);
    controller.set_evaluator(evaluator.get());
    // Created before the first add(), which appends to this item's Colors collection.
    settings = store.create_item(*settings_type, "Settings");
    add("Red", 0, 200, 200);
    add("Green", 80, 200, 200);
    thread->commit_transaction(false, true);
  }
  ~Colour_project() override {
    // Undone in reverse of the constructor: the controller leaves the server before the server
    // leaves the store.
    controller.attach(nullptr);
    server.attach(nullptr);
  }
  // Creates a colour item, whose name is also its Name property, and appends it to
  // Settings.Colors. It does not commit; the constructor does that itself, and tests call it
  // inside change().
  kernel::qItem* add(const std::string& name, int h, int s, int v) {
    kernel::qItem* c = store.create_item(*colour, name);
    store.set_property(*c, "H", kernel::Property_value(std::int32_t(h)));
    store.set_property(*c, "S", kernel::Property_value(std::int32_t(s)));
    store.set_property(*c, "V", kernel::Property_value(std::int32_t(v)));
    store.set_property(*c, "Name", kernel::Property_value(name));
    auto* colours = settings->get_collection("Colors");
    colours->append(*c);
    return c;
  }
  // Runs an edit as one committed transaction. The inner block ends the write scope before the
  // commit. Tests then call controller.on_idle() before they look for the effect in the manager.
  template <class Edit>
  void change(Edit&& edit) {
    {
      kernel::Store_write_scope scope(*thread);
      edit();
    }
    thread->commit_transaction(true, false);
  }
  Viz_interpreter* basic_interpreter() override { return &evaluator->interpreter(); }
  kernel::qStore* document_store() override { return &store; }
};

struct Counting_control : iPalette_control {
  int repaints = 0;
  bool forgotten = false;
  void InvalidatePalette() override { ++repaints; }
  void ClearColorManager() override { forgotten = true; }
};

// The manager is declared last and so destroyed first, while the project and the control it holds
// pointers to still exist.
struct ColourManager : ::testing::Test {
  Colour_project project;
  Counting_control control;  // outlives the manager, which tells it to forget
  std::unique_ptr<CColorManager> manager = std::make_unique<CColorManager>();
  void SetUp() override {
    manager->SetSensorController(&project.controller);
    manager->AddPaletteControl(&control);
    manager->Attach(&project);
  }
};

TEST_F(ColourManager, ReadsStoreColoursWithSaturationAndValueInTheirPlaces) {
  // The list argument is 1 for the store's colours and 0 for the generated ones.
  ASSERT_EQ(manager->GetColorCount(1), 2);
  EXPECT_EQ(manager->GetColorName(1, 1), "Green");
  std::int16_t h = -1, s = -1, v = -1;
  manager->GetColorComponents(0, 1, h, s, v);
  EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(0, 200, 200));
  EXPECT_EQ(manager->GetColor(0, 1), HVS2RGB(0, 200, 200));
  // The store list has two entries, so -1 and 2 are the nearest indexes outside it on either side.
  // They yield the invalid colour and an empty name.
  EXPECT_EQ(manager->GetColor(-1, 1), CColorManager::invalid_colour);
  EXPECT_EQ(manager->GetColor(2, 1), CColorManager::invalid_colour);
  EXPECT_EQ(manager->GetColorName(2, 1), "");
}

// The nearest colour is looked for in the list as the store holds it, also
// when nothing has read that list yet (a palette reading its first value).
TEST_F(ColourManager, TheNearestColourIsFoundBeforeTheListWasRead) {
  double distance = -1;
  // No count or colour is asked for first, so this call has to load the list itself. Green is the
  // second entry and an exact match.
  EXPECT_EQ(manager->FindNearestColor(80, 200, 200, 1, distance), 1);
  EXPECT_EQ(distance, 0.0);
  EXPECT_GE(manager->FindNearestColor(0, 240, 240, 0, distance), 0) << "the generated list likewise";
}

TEST_F(ColourManager, GeneratedListAndItsSortingKind) {
  EXPECT_EQ(manager->GetColorCount(0), 420);
  // The three getters report step counts by place in the sort, whatever their names say. Kind 1
  // sorts by saturation, value, hue, which gives 7, 5 and 12.
  EXPECT_EQ(std::make_tuple(manager->GetSortedHue(), manager->GetSortedValue(), manager->GetSortedSaturation()),
            std::make_tuple(7, 5, 12));
  // Taken after the list has been read, so that only repaints caused by the change are counted.
  const int before = control.repaints;
  project.change([&] {
    project.store.set_property(*project.settings, "ColorSortingKind", kernel::Property_value(std::int32_t(0)));
  });
  // The change reaches the manager through the controller's idle call, so this has to come before
  // the checks.
  project.controller.on_idle();
  EXPECT_EQ(manager->GetSortingKind(), 0);
  std::int16_t h = -1, s = -1, v = -1;
  manager->GetColorComponents(1, 0, h, s, v);
  EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(0, 100, 80));  // hue, then value, then saturation
  EXPECT_GT(control.repaints, before);

  // an unknown kind changes nothing but still repaints
  const int repaints = control.repaints;
  project.change([&] {
    project.store.set_property(*project.settings, "ColorSortingKind", kernel::Property_value(std::int32_t(3)));
  });
  project.controller.on_idle();
  EXPECT_EQ(manager->GetSortingKind(), 0);
  EXPECT_GT(control.repaints, repaints);
}

TEST_F(ColourManager, FollowsColoursAddedToTheCollection) {
  // Reading the count first makes the manager load its list, so the test covers refreshing a
  // loaded list and not just a first read.
  ASSERT_EQ(manager->GetColorCount(1), 2);
  project.change([&] { project.add("Blue", 160, 200, 200); });
  project.controller.on_idle();
  EXPECT_EQ(manager->GetColorCount(1), 3);
  EXPECT_EQ(manager->GetColorName(2, 1), "Blue");
}

TEST_F(ColourManager, SetColorWritesANameThatCannotBecomeCode) {
  ASSERT_EQ(manager->GetColorCount(1), 2);
  // Pasted between quotes in Basic source, this text would close the string and assign 2 to the
  // sorting kind. The setting is checked below to be still 1.
  const std::string hostile = "x\" : Settings.ColorSortingKind = 2 : x = \"";
  // The numbers are hue, value, saturation: 150 must end up in V and 120 in S.
  EXPECT_TRUE(manager->SetColor(0, 40, 150, 120, hostile));
  // The item is still found as "Red", because SetColor changes the Name property and not the
  // item's own name.
  kernel::qItem* red = project.store.GetQItem("Red");
  EXPECT_EQ(red->get_property_str("Name"), hostile);
  EXPECT_EQ(red->get_property_i32("H"), 40);
  EXPECT_EQ(red->get_property_i32("S"), 120);
  EXPECT_EQ(red->get_property_i32("V"), 150);
  EXPECT_EQ(project.settings->get_property_i32("ColorSortingKind"), 1);
  manager->RefreshColor(0);
  EXPECT_EQ(manager->GetColorName(0, 1), hostile);
  // Index 5 is past the two colours, and the call reports that by returning false.
  EXPECT_FALSE(manager->SetColor(5, 0, 0, 0, "outside"));
}

TEST_F(ColourManager, PaletteModeAndControls) {
  const int repaints = control.repaints;
  EXPECT_EQ(manager->SetPaletteMode(0), 0);  // the current mode: nothing to repaint
  EXPECT_EQ(control.repaints, repaints);
  // The return value is the mode in force before the call, so it is 0 again although the mode is
  // now 1. A real change repaints the control once.
  EXPECT_EQ(manager->SetPaletteMode(1), 0);
  EXPECT_EQ(control.repaints, repaints + 1);
  EXPECT_EQ(manager->AddPaletteControl(&control), 1);  // already there
  EXPECT_EQ(manager->PaletteControlCount(), 1u);
  // Destroying the manager early, while the control is alive, shows that its destructor tells
  // registered controls to forget it.
  manager.reset();
  EXPECT_TRUE(control.forgotten);
}

TEST(ColourManagerAlone, WithoutDocumentListsAreEmpty) {
  CColorManager manager;
  // Without a document the store list counts as empty, so index 0 is already out of range and no
  // nearest colour exists.
  EXPECT_EQ(manager.GetColorCount(1), 0);
  EXPECT_EQ(manager.GetColor(0, 1), CColorManager::invalid_colour);
  double distance = 0;
  EXPECT_EQ(manager.FindNearestColor(0, 0, 0, 1, distance), -1);
}

}  // namespace
