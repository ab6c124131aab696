// The kernel's grid-type definitions: the user's moves, widths and columns
// dragged out, context-settings names and the settings made for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/grid_type_def.h"
#include "platform/kernel/object_model/ui_storage.h"

namespace {

using names = std::vector<std::string>;

// An empty source makes a column without an expression, which the definition treats apart from the
// others.
kernel::CGridColumnDef column(const char* name, const char* source, bool visible = true) {
  kernel::CGridColumnDef d;
  d.name = name;
  d.source = source;
  d.visible = visible;
  return d;
}

// A, B (hidden), a column without expression, C, D.
std::unique_ptr<kernel::CGridTypeDef> five(std::int32_t id = 7, const char* context = "") {
  auto def = std::make_unique<kernel::CGridTypeDef>(id, context);
  // None is given in the middle on purpose: set_columns has to move it behind D, so the positions
  // become A 0, B 1, C 2, D 3 and None 4, with B keeping its place although it is hidden.
  def->set_columns({column("A", "self.A"), column("B", "self.B", false), column("None", ""), column("C", "self.C"),
                    column("D", "self.D")});
  // A definition does not work until this is called, and the context settings test expects its
  // copy to be working.
  def->set_working(true);
  return def;
}

// Walks the list by position and does not ask the columns for their own getPos, so a column whose
// getPos is negative is listed too.
names order(const kernel::CGridTypeDef& def) {
  names out;
  for (int i = 0; i < def.column_count(); ++i) out.push_back(def._getColumnInfoByPos(i)->getName());
  return out;
}

TEST(Grid_type_def, ColumnsWithoutAnExpressionGoLastAndTheOthersAreNumberedInOrder) {
  const auto def = five();
  EXPECT_EQ(order(*def), (names{"A", "B", "C", "D", "None"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(def->_getColumnInfoByPos(i)->getPos(), i);
  // The place in the list and the column's own number differ here: None is reached at 4 but
  // carries a negative number.
  EXPECT_LT(def->_getColumnInfoByPos(4)->getPos(), 0);
  EXPECT_EQ(def->_getColumnInfoByPos(5), nullptr);
  EXPECT_EQ(def->_getColumnInfoByPos(-1), nullptr);
}

TEST(Grid_type_def, MovesGoBothWaysAndNeverTakeAColumnThatGivesNone) {
  struct Case {
    int from, to;
    names after;
  };
  // The target is the place the column has after the move: with 0 to 2, taking A out leaves B, C,
  // D, and A goes in at 2, giving B, C, A, D.
  const Case cases[] = {
      {3, 0, {"D", "A", "B", "C", "None"}},
      {0, 2, {"B", "C", "A", "D", "None"}},
      {1, 1, {"A", "B", "C", "D", "None"}},
      {0, 4, {"A", "B", "C", "D", "None"}},  // onto the column that gives none
      {4, 0, {"A", "B", "C", "D", "None"}},
      {0, 9, {"A", "B", "C", "D", "None"}},
  };
  for (const Case& c : cases) {
    // A move changes the definition, so each case needs a new one.
    const auto def = five();
    def->moveColToPosition(c.from, c.to);
    EXPECT_EQ(order(*def), c.after) << c.from << " -> " << c.to;
  }
}

TEST(Grid_type_def, ADraggedOutColumnIsCountedAmongTheShownOnesAndTheLastShownStays) {
  const auto def = five();
  // The shown columns are A, C, D, so 1 means C, which sits at position 2 of the whole list.
  def->userColumnDragOut(1);  // the second shown column: C (B is hidden)
  EXPECT_FALSE(def->_getColumnInfoByPos(2)->visible);
  EXPECT_TRUE(def->_getColumnInfoByPos(3)->visible);
  // Only A and D are shown now, so 5 and -1 match no column and must change nothing.
  def->userColumnDragOut(5);
  def->userColumnDragOut(-1);
  def->userColumnDragOut(0);
  EXPECT_FALSE(def->_getColumnInfoByPos(0)->visible);
  def->userColumnDragOut(0);  // D, the last one shown
  EXPECT_TRUE(def->_getColumnInfoByPos(3)->visible);
  // Unlike a drag out, this takes the position among all columns: 3 is D, though D is the only one
  // still shown.
  def->setColumnSize(3, 80);
  def->setColumnSize(-2, 80);
  def->setColumnSize(42, 80);
  EXPECT_EQ(def->_getColumnInfoByPos(3)->width, 80);
}

TEST(Grid_type_def, APresetValueGivesItsContextSettingsName) {
  // Outer blanks are dropped, letters lowered, and each other byte that is no letter or digit
  // becomes one underscore. The accented letters take two bytes each, which gives two underscores
  // on either side of the t.
  const std::pair<const char*, const char*> cases[] = {
      {"Rates", "rates"}, {"  Sum Plan\t", "sum_plan"}, {"A-b_9", "a_b_9"}, {"\xc3\xa9t\xc3\xa9", "__t__"}, {"", ""}};
  for (const auto& [text, name] : cases) EXPECT_EQ(kernel::CGridTypeDef::ConvertToContextSettingsName(text), name);
}

TEST(Grid_type_def, ContextSettingsCopyTheItemsDefinitionAsTheUserLeftItAndAreKeptOnce) {
  kernel::CUIStorage storage;
  EXPECT_EQ(kernel::CGridTypeDef::GenerateContextSettings(storage, 7, "rates"), nullptr) << "no definition of the item";
  kernel::CGridTypeDef& base = storage.add_grid_type_def(five());
  // A second item without settings of its own shows that the lookup goes by the id as well as by
  // the context name.
  storage.add_grid_type_def(five(8));
  base.moveColToPosition(3, 0);
  // Any owner will do here; it only has to be set, so that the copy can be seen not to take it
  // over.
  base.set_owner(&base);
  kernel::CGridTypeDef* rates = kernel::CGridTypeDef::GenerateContextSettings(storage, 7, "rates");
  ASSERT_NE(rates, nullptr);
  EXPECT_NE(rates, &base);
  EXPECT_EQ(rates->context_name(), "rates");
  EXPECT_EQ(rates->grid_type_id(), 7);
  EXPECT_EQ(rates->owner(), nullptr);
  EXPECT_TRUE(rates->isWorking());
  EXPECT_EQ(order(*rates), (names{"D", "A", "B", "C", "None"}));
  EXPECT_EQ(storage.findGridTypeDef(7, "rates"), rates);
  EXPECT_EQ(storage.findGridTypeDef(8, "rates"), nullptr);
  EXPECT_EQ(storage.findGridTypeDef(7, ""), &base);
  EXPECT_EQ(kernel::CGridTypeDef::GenerateContextSettings(storage, 7, "rates"), rates);
  // the copy moves apart from the item's own
  rates->moveColToPosition(0, 3);
  EXPECT_EQ(order(base), (names{"D", "A", "B", "C", "None"}));
}

TEST(Grid_type_def, AnUnboundDefinitionIsNotWorking) {
  kernel::CGridTypeDef def(1, "");
  EXPECT_FALSE(def.is_bound());
  EXPECT_FALSE(def.isWorking());
  // Binding comes from the call and not from its value: after false the definition is bound yet
  // still not working.
  def.set_working(false);
  EXPECT_TRUE(def.is_bound());
  EXPECT_FALSE(def.isWorking());
}

}  // namespace
