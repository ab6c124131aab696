// User operations over a store that defines them: the per-type tables built
// depth first from the definitions, gathering for an item, a selection, its
// navigation targets and its container, the menu made of a list, and runs
// that are one undo step each, bounded when their Basic loops.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"

using namespace kernel;

namespace {

using K = Property_kind;

// Builds a small store whose types describe both the data (Task, SpecialTask, Site) and the user
// operations defined for them, then puts a thread, a Basic evaluator and the UOKernel over it. The
// tests write definitions as ordinary items through operation(), definitions() and append(), and
// read back what UOKernel makes of them. The evaluator must outlive uo, which is built on its
// interpreter.
struct Operations_store : ::testing::Test {
  qStore store;
  qType *task = nullptr, *site = nullptr, *op = nullptr;
  qType *type_item = nullptr, *type_ref = nullptr, *nav = nullptr, *base_ref = nullptr, *special = nullptr;
  Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  std::unique_ptr<UOKernel> uo;

  Operations_store() {
    auto& r = store.resources();
    site = r.add_type(110, "Site", "", 0);
    site->add_property({"Size", K::i32, Property_value(std::int32_t{0}), ""});
    task = r.add_type(100, "Task", "", 0);
    task->add_property({"Done", K::i32, Property_value(std::int32_t{0}), ""});
    task->add_property({"Count", K::i32, Property_value(std::int32_t{0}), ""});
    // The reference that the navigation path "Place" follows from a Task to its Site.
    task->add_property({"Place", K::item_ref, Property_value(Item_id{}), "Site"});
    // The third argument names the base type, so SpecialTask has Task's properties as well. Its
    // number 101 and Task's 100 are what the base-type definitions refer to.
    special = r.add_type(101, "SpecialTask", "Task", 0);
    op = r.add_type(54, "UserOperation", "", 0);
    op->add_property({"Id", K::i32, Property_value(std::int32_t{0}), ""});
    op->add_property({"Caption", K::string, Property_value(std::string()), ""});
    op->add_property({"KindKey", K::i32, Property_value(std::int32_t{1}), ""});
    // Left at its empty default by operation(), so no test here depends on a precondition.
    op->add_property({"PreCondition", K::string, Property_value(std::string()), ""});
    op->add_property({"Expression", K::string, Property_value(std::string()), ""});
    op->add_property({"StateExpression", K::string, Property_value(std::string()), ""});
    op->add_property({"Flags", K::i32, Property_value(std::int32_t{0}), ""});
    op->add_property({"OrderNo", K::i32, Property_value(std::int32_t{0}), ""});
    // Operations hold operations, which gives the nesting, and also lets definitions form a cycle.
    op->add_property({"SubOperations", K::collection, Property_value(q_elements{}), "UserOperation"});
    nav = r.add_type(55, "UserOperationNavigation", "", 0);
    nav->add_property({"ShowOperations", K::i32, Property_value(std::int32_t{1}), ""});
    nav->add_property({"Path", K::string, Property_value(std::string()), ""});
    nav->add_property({"OperationAccessCondition", K::string, Property_value(std::string()), ""});
    nav->add_property({"InsertModeKey", K::i32, Property_value(std::int32_t{1}), ""});
    nav->add_property({"AfterOperationId", K::i32, Property_value(std::int32_t{0}), ""});
    type_ref = r.add_type(56, "UserOperationTypeRef", "", 0);
    type_ref->add_property({"ContextOperations", K::collection, Property_value(q_elements{}), "UserOperation"});
    type_ref->add_property({"NavigationTo", K::collection, Property_value(q_elements{}), "UserOperationNavigation"});
    base_ref = r.add_type(57, "UserOperationBaseTypeRef", "", 0);
    base_ref->add_property({"ShowOperations", K::i32, Property_value(std::int32_t{1}), ""});
    // Both keys hold type numbers: 100 and 101 let SpecialTask take over Task's operations.
    base_ref->add_property({"BaseTypeKey", K::i32, Property_value(std::int32_t{0}), ""});
    base_ref->add_property({"DerivenTypeKey", K::i32, Property_value(std::int32_t{0}), ""});
    type_item = r.add_type(3, "sysEntityType", "", 0);
    type_item->add_property({"TypeName", K::string, Property_value(std::string()), ""});
    type_item->add_property(
        {"UserOperationTypeRef", K::collection, Property_value(q_elements{}), "UserOperationTypeRef"});

    server.attach(&store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    evaluator = std::make_unique<Basic_sensor_evaluator>(store);
    uo = std::make_unique<UOKernel>(store, evaluator->interpreter());
  }
  // Takes things down in the reverse order of their making: uo uses the evaluator's interpreter,
  // and the evaluator works over the store, so both go before the server leaves the store. The
  // store itself is a member and is still alive here.
  ~Operations_store() override {
    uo.reset();
    evaluator.reset();
    server.attach(nullptr);
  }

  // Adds at the end, since the present element count is the insert position. Tests can therefore
  // append in one order and expect another, which shows that OrderNo decides. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  void append(qItem& owner, std::string_view property, qItem& element) {
    const auto index = static_cast<std::size_t>(owner.GetType().get_property_index(property));
    ASSERT_TRUE(store.collection_insert(owner, index, owner.get_collection(index)->GetItemsNo(), {element.GetId()}));
  }
  // Returns nothing because gtest's ASSERT macros need a void function; the property's name is
  // added to the failure message.
  void set(qItem& item, std::string_view property, Property_value value) {
    ASSERT_TRUE(store.set_property(item, property, std::move(value))) << property;
  }
  // An operation: kind 1 unless given, its action and state texts.
  qItem* operation(std::int32_t id, const std::string& caption, std::int32_t order, std::int32_t kind = 1,
                   const std::string& action = {}, const std::string& state = {}) {
    // The item belongs to no type yet: it counts only once it is appended to a ContextOperations
    // or SubOperations collection.
    qItem* o = store.create_item(*op);
    set(*o, "Id", Property_value(id));
    set(*o, "Caption", Property_value(caption));
    set(*o, "OrderNo", Property_value(order));
    set(*o, "KindKey", Property_value(kind));
    set(*o, "Expression", Property_value(action));
    set(*o, "StateExpression", Property_value(state));
    return o;
  }
  // The definitions item of a type.
  qItem* definitions(const std::string& type_name) {
    // A type's definitions hang on a sysEntityType item found by its TypeName. The returned item
    // is the reference below it, because that one holds ContextOperations and NavigationTo.
    qItem* t = store.create_item(*type_item);
    set(*t, "TypeName", Property_value(type_name));
    qItem* ref = store.create_item(*type_ref);
    append(*t, "UserOperationTypeRef", *ref);
    return ref;
  }
  std::vector<std::string> captions(const Operation_list& list) {
    std::vector<std::string> out;
    for (const User_operation_info* e : list) out.push_back(e->caption);
    return out;
  }
  // Gathers into a fresh list and map and returns the captions in order. The equal sizes show that
  // each listed operation has its own id in the map, so an operation listed twice would fail here.
  std::vector<std::string> gather(const Operation_context& context) {
    Operation_list list;
    Operation_id_to_item map;
    uo->collect_context_operations(context, list, map);
    EXPECT_EQ(map.size(), list.size());
    return captions(list);
  }
};

// The depth-first table: siblings by OrderNo, sub-operations right after their
// operation one level deeper, base-type operations after the type's own.
TEST_F(Operations_store, TablesAreBuiltDepthFirstWithBaseTypesAfter) {
  qItem* ref = definitions("Task");
  // B is appended before A but has the higher OrderNo, 20 against 10, so A must come first in the
  // table.
  qItem* b = operation(2, "B", 20, uo_kind::submenu_header);
  qItem* a = operation(1, "A", 10);
  qItem* b2 = operation(22, "B2", 2);
  qItem* b1 = operation(21, "B1", 1, uo_kind::submenu_header);
  qItem* b11 = operation(211, "B11", 1);
  append(*ref, "ContextOperations", *b);
  append(*ref, "ContextOperations", *a);
  append(*b, "SubOperations", *b2);
  append(*b, "SubOperations", *b1);
  append(*b1, "SubOperations", *b11);
  // B already lies on the path B, B1, B11, so following it again would never end; B11 stays
  // without members.
  append(*b11, "SubOperations", *b);  // a cycle in the definitions is not followed
  qItem* special_ref = definitions("SpecialTask");
  append(*special_ref, "ContextOperations", *operation(5, "Own", 1));
  // Links base type 100 to derived type 101, which places Task's entries behind SpecialTask's
  // "Own".
  qItem* inherit = store.create_item(*base_ref);
  set(*inherit, "BaseTypeKey", Property_value(std::int32_t{100}));
  set(*inherit, "DerivenTypeKey", Property_value(std::int32_t{101}));

  const User_operation_tables* tables = uo->tables_of(*task);
  ASSERT_NE(tables, nullptr);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& e : tables->menu) got.emplace_back(e.caption, e.depth);
  // B1 precedes B2 by OrderNo 1 against 2, although B2 was appended first, and B11 comes between
  // them because a sub-tree is finished before the next sibling.
  const std::vector<std::pair<std::string, int>> want{{"A", 0}, {"B", 0}, {"B1", 1}, {"B11", 2}, {"B2", 1}};
  EXPECT_EQ(got, want);

  const User_operation_tables* derived = uo->tables_of(*special);
  ASSERT_NE(derived, nullptr);
  std::vector<std::string> names;
  for (const auto& e : derived->menu) names.push_back(e.caption);
  EXPECT_EQ(names, (std::vector<std::string>{"Own", "A", "B", "B1", "B11", "B2"}));
  // Site exists as a type but nothing defines operations for it.
  EXPECT_FALSE(uo->has_type_menu(*site));
}

TEST(User_operation_rules, MembersOfHeadersAndSelfPaths) {
  // The rows are {kind, depth}; kind 0 is a group header, 30 a sub-menu header and 1 a plain
  // operation. From row 0 the skip passes rows 1 and 2, the deeper one included, and stops at the
  // group header in row 3. From row 4 it passes only row 5, as row 6 is back at depth 0.
  std::vector<User_operation_info> menu(7);
  const std::vector<std::pair<std::int32_t, std::int16_t>> rows{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {30, 0}, {1, 1}, {1, 0}};
  for (std::size_t i = 0; i < rows.size(); ++i) menu[i].kind = rows[i].first, menu[i].depth = rows[i].second;
  EXPECT_EQ(skip_operation_members(menu, 0), 3u);  // a group ends at the next group header
  EXPECT_EQ(skip_operation_members(menu, 4), 6u);  // a sub-menu at the next entry no deeper
  // A plain operation has no members, so the skip just moves on to the next row.
  EXPECT_EQ(skip_operation_members(menu, 6), 7u);
  // A start beyond the last row gives the row count, so a loop built on the result still ends.
  EXPECT_EQ(skip_operation_members(menu, 9), 7u);

  // A bare path needs "self" put before it, also after leading blanks. One that begins with
  // "self." in either case, or with a parenthesis, is taken as it stands.
  const std::vector<std::pair<std::string_view, bool>> paths{
      {"Place", true}, {"self.Place", false}, {"SELF.Place", false}, {"(Place)", false}, {"  Place.Owner", true}};
  for (const auto& [path, needs] : paths) EXPECT_EQ(path_needs_self(path), needs) << path;
}

// Only shown entries are gathered; a hidden group header hides its members
// but not the next group; navigation inserts after its anchor or appends;
// the container's entries come last.
TEST_F(Operations_store, GatheringFollowsStateNavigationAndContainer) {
  qItem* ref = definitions("Task");
  std::int32_t order = 0;
  // Numbers the operations in the order of the calls, replacing the order 0 passed to operation(),
  // so the lines below read in table order.
  const auto add = [&](qItem* o) { set(*o, "OrderNo", Property_value(++order)), append(*ref, "ContextOperations", *o); };
  add(operation(1, "Finish", 0, 1, "self.Done = 1", "self.Done"));  // hidden once done
  // The state text is the constant "1", so the group is hidden for every item. "In group" has no
  // state text of its own and vanishes only through its header, while "Tools" begins a new group
  // and stays.
  add(operation(2, "Group", 0, uo_kind::group_header, {}, "1"));   // a hidden group
  add(operation(3, "In group", 0));
  add(operation(4, "Tools", 0, uo_kind::group_header));
  add(operation(5, "Count up", 0, 1, "self.Count = self.Count + 1"));
  add(operation(6, "Broken", 0, 1, {}, "self.NoSuchThing"));
  qItem* site_ref = definitions("Site");
  append(*site_ref, "ContextOperations", *operation(50, "Grow site", 1, 1, "self.Size = self.Size + 1"));
  append(*site_ref, "ContextOperations", *operation(51, "Shrink site", 2));
  // Reaches the Site through the task's Place. Insert mode 2 with AfterOperationId 1 puts the
  // Site's operations right behind "Finish", as long as that one is shown.
  qItem* to_site = store.create_item(*nav);
  set(*to_site, "Path", Property_value(std::string("Place")));
  set(*to_site, "InsertModeKey", Property_value(std::int32_t{2}));
  set(*to_site, "AfterOperationId", Property_value(std::int32_t{1}));
  append(*ref, "NavigationTo", *to_site);
  // A path that names no property adds nothing and must not stop the gathering of the rest.
  qItem* nowhere = store.create_item(*nav);
  set(*nowhere, "Path", Property_value(std::string("NoProperty")));
  append(*ref, "NavigationTo", *nowhere);

  qItem* s = store.create_item(*site, "S");
  qItem* t = store.create_item(*task, "T");
  set(*t, "Place", Property_value(s->GetId()));
  qItem* folder = store.create_item(*task, "Folder");
  set(*folder, "Done", Property_value(std::int32_t{1}));

  // Done is 0, so "Finish" is shown and anchors the two Site entries.
  EXPECT_EQ(gather({t, nullptr, {}, false}),
            (std::vector<std::string>{"Finish", "Grow site", "Shrink site", "Tools", "Count up"}));
  // "Broken" raised an error in its state text and is left out
  // the anchor is hidden: the site's operations are appended
  set(*t, "Done", Property_value(std::int32_t{1}));
  EXPECT_EQ(gather({t, nullptr, {}, false}),
            (std::vector<std::string>{"Tools", "Count up", "Grow site", "Shrink site"}));
  // the container's own operations follow, once each; not with a multiple selection
  set(*t, "Done", Property_value(std::int32_t{0}));
  // Another Site than T's Place, so its operations have the ids 50 and 51 that navigation has
  // already brought in.
  qItem* other = store.create_item(*site, "Other");
  EXPECT_EQ(gather({t, other, {}, false}),
            (std::vector<std::string>{"Finish", "Grow site", "Shrink site", "Tools", "Count up"}));
  // With no item, the container alone supplies the entries.
  EXPECT_EQ(gather({nullptr, other, {}, false}), (std::vector<std::string>{"Grow site", "Shrink site"}));
  // Marked as a multiple selection though it holds only T: navigation still works, and the
  // container is not asked.
  EXPECT_EQ(gather({t, other, {t}, true}),
            (std::vector<std::string>{"Finish", "Grow site", "Shrink site", "Tools", "Count up"}));
  (void)folder;
}

// A selection keeps the entries shown for every item, each running on all of
// them; items of two types leave nothing.
TEST_F(Operations_store, SelectionsMergeAndRunOnEveryItem) {
  // "Finish" is hidden for an item that is done. Only B is, and that is enough to drop the entry
  // for the whole selection, while "Count up" has no state text and remains.
  qItem* ref = definitions("Task");
  append(*ref, "ContextOperations", *operation(1, "Finish", 1, 1, "self.Done = 1", "self.Done"));
  append(*ref, "ContextOperations", *operation(2, "Count up", 2, 1, "self.Count = self.Count + 1"));
  append(*definitions("Site"), "ContextOperations", *operation(50, "Grow site", 1));
  qItem* a = store.create_item(*task, "A");
  qItem* b = store.create_item(*task, "B");
  qItem* c = store.create_item(*task, "C");
  set(*b, "Done", Property_value(std::int32_t{1}));
  qItem* s = store.create_item(*site, "S");
  // Commits the items made so far, so that the undo count taken below is not mixed with the
  // setup's changes.
  thread->commit_transaction(false, true);

  Operation_list list;
  Operation_id_to_item map;
  uo->collect_context_operations({a, nullptr, {a, b, c}, true}, list, map);
  ASSERT_EQ(captions(list), (std::vector<std::string>{"Count up"}));
  // Looked up by the operation's id, not its place in the list: "Count up" is first in the list
  // but has id 2.
  const Multicontext_evaluator* on = map.look_up(2);
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(on->multi);
  // Only the items after the first are in `further`; A is the main item of the context.
  EXPECT_EQ(on->further, (std::vector<Item_id>{b->GetId(), c->GetId()}));
  // A Task and a Site together give an empty list, even though each type has operations of its
  // own.
  EXPECT_EQ(gather({a, nullptr, {a, s}, true}), std::vector<std::string>{});

  const std::size_t undo_before = thread->store_state->undo_count();
  const Operation_run run = uo->ExecuteOperation(*list[0], *on, thread);
  ASSERT_TRUE(run.ok) << run.error;
  // Exactly 1 on each item: the action ran for all three, and not twice for the main one.
  for (qItem* i : {a, b, c}) EXPECT_EQ(i->get_property_i32("Count"), 1) << i->GetName();
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);  // one step for all three
}

// A run that fails or loops changes nothing and says why; a good run is one
// undo step and is told to the statistics.
TEST_F(Operations_store, RunsAreOneUndoStepAndFailuresChangeNothing) {
  struct Case {
    const char* action;
    bool ok;
    const char* error_part;
  };
  // Each failing action assigns Count before it breaks, so a Count of 0 afterwards proves a
  // rollback and not merely an action that never began. The last one also changes Done on every
  // turn of its loop.
  const std::vector<Case> cases{
      {"self.Count = self.Count + 1 : self.Done = 1", true, ""},
      {"self.Count = 5 : self.NoSuchThing = 1", false, "failed and changed nothing"},
      {"self.Count = 7\nDo While 1 = 1\nLoop", false, "loops turned more often"},
      {"self.Count = 8\nWhile True\nself.Done = self.Done + 1\nWend", false, "loops turned more often"},
  };
  std::vector<std::int32_t> told;
  // Collects the ids reported after runs; with one good case out of four, a single 9 must remain
  // at the end.
  uo->on_executed = [&](std::int32_t id) { told.push_back(id); };
  for (const Case& c : cases) {
    qItem* t = store.create_item(*task);
    // Commits the new item before the run, so that taking back a failed run leaves the item itself
    // in the store for the checks below.
    thread->commit_transaction(false, true);
    User_operation_info entry;
    entry.id = 9;
    entry.caption = "Op";
    entry.expression = c.action;
    const std::size_t undo_before = thread->store_state->undo_count();
    const auto start = std::chrono::steady_clock::now();
    // The context holds one item by its id, with no further ones.
    const Operation_run run = uo->ExecuteOperation(entry, {t->GetId(), {}, false, false}, thread);
    // Guards the loop cases: the bound has to end them in reasonable time, not just at some point.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.action;
    EXPECT_EQ(run.ok, c.ok) << c.action << ": " << run.error;
    EXPECT_NE(run.error.find(c.error_part), std::string::npos) << run.error;
    if (c.ok) {
      EXPECT_EQ(t->get_property_i32("Count"), 1);
      EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
      // One undo takes back both assignments of the action, Count and Done, which shows that they
      // share a step.
      ASSERT_TRUE(thread->undo());
      EXPECT_EQ(t->get_property_i32("Count"), 0);
      EXPECT_EQ(t->get_property_i32("Done"), 0);
    } else {
      EXPECT_EQ(t->get_property_i32("Count"), 0) << c.action;
      EXPECT_EQ(t->get_property_i32("Done"), 0) << c.action;
      // A failed run leaves no empty undo step behind.
      EXPECT_EQ(thread->store_state->undo_count(), undo_before);
    }
  }
  EXPECT_EQ(told, std::vector<std::int32_t>{9});
  // the bound is lifted after a run
  EXPECT_FALSE(evaluator->interpreter().runtime().loop_bounded());
  // A header only opens a sub-menu, so asking to run one is refused.
  User_operation_info header;
  header.kind = uo_kind::submenu_header;
  EXPECT_FALSE(uo->ExecuteOperation(header, {}, thread).ok);
}

// Sub-menus of a list, separators for groups, never doubled or at an end,
// empty sub-menus left out.
TEST(User_operation_rules, MenuOfAList) {
  // The fields of an entry that the menu is made from; each row becomes one User_operation_info.
  struct Row {
    std::int32_t kind;
    std::int16_t depth;
    const char* caption;
  };
  // Depth decides membership: "b", "G2" and "c" at depth 1 belong to "Sub", while "Empty" is
  // followed at once by "G3" at depth 0 and so has no members.
  const std::vector<Row> rows{{0, 0, "G1"}, {1, 0, "a"},  {30, 0, "Sub"}, {1, 1, "b"},
                              {0, 1, "G2"}, {1, 1, "c"},  {30, 0, "Empty"}, {0, 0, "G3"},
                              {1, 0, "d"},  {0, 0, "G4"}};
  // Sized before the loop because the list keeps pointers into this vector, and growing it would
  // leave them dangling.
  std::vector<User_operation_info> entries(rows.size());
  Operation_list list;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    entries[i].kind = rows[i].kind;
    entries[i].depth = rows[i].depth;
    entries[i].caption = rows[i].caption;
    list.push_back(&entries[i]);
  }
  using E = Operation_menu_entry;
  // The number is the entry's position in the list, or -1 where nothing can be chosen. "G1" gives
  // no separator as nothing precedes it, "G2" gives one inside the popup, and "G4" gives none as
  // nothing follows. "Empty" disappears, yet "G3" still separates "d" at position 8 from the
  // closed popup.
  const std::vector<E> want{{E::command, 1, "a"},       {E::popup_begin, 2, "Sub"}, {E::command, 3, "b"},
                            {E::separator, -1, ""},     {E::command, 5, "c"},       {E::popup_end, -1, ""},
                            {E::separator, -1, ""},     {E::command, 8, "d"}};
  EXPECT_EQ(operation_menu(list), want);
}

// A large table: 10,000 entries gather and make their menu quickly.
TEST_F(Operations_store, TenThousandEntriesMakeAMenu) {
  qItem* ref = definitions("Task");
  for (std::int32_t i = 1; i <= 10000; ++i)
    append(*ref, "ContextOperations", *operation(i, "Operation " + std::to_string(i), i));
  qItem* t = store.create_item(*task, "T");
  // Started after the definitions are stored, so the limit covers gathering and menu making but
  // not the creation of the items.
  const auto start = std::chrono::steady_clock::now();
  Operation_list list;
  Operation_id_to_item map;
  uo->collect_context_operations({t, nullptr, {}, false}, list, map);
  const std::vector<Operation_menu_entry> menu = operation_menu(list);
  // One menu entry for each operation, since there are no group headers to turn into separators.
  EXPECT_EQ(menu.size(), 10000u);
  EXPECT_EQ(menu.back().text, "Operation 10000");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(Operations_store, PhaseVariable) {
  // Phase, last phase and the value expected in Basic. The value is 1, with 256 added when the
  // phase equals the last one: 3 of 3 gives 257, 2 of 3 gives 1. A last phase of 0 matches no
  // phase here, so 2 with 0 also gives 1.
  const std::vector<std::tuple<std::int32_t, std::int32_t, std::int64_t>> cases{{3, 3, 257}, {2, 3, 1}, {2, 0, 1}};
  for (const auto& [phase, last, want] : cases) {
    uo->set_operation_phase(phase, last);
    // Read back through the interpreter by name, the way an operation's own Basic text would see
    // it.
    EXPECT_EQ(evaluator->interpreter().GetValue(uo_names::phase_variable).to_int(), want) << phase << "/" << last;
  }
}

}  // namespace

namespace {

// A menu session keeps what it offered: the chosen command runs on its item
// even after the store changed and the tables were built again.
TEST_F(Operations_store, MenuSessionRunsWhatItOffered) {
  // Two commands get the indexes first_command and first_command + 1, and the caller passes a
  // chosen index back to run().
  qItem* ref = definitions("Task");
  append(*ref, "ContextOperations", *operation(1, "Count up", 1, 1, "self.Count = self.Count + 1"));
  append(*ref, "ContextOperations", *operation(2, "Finish", 2, 1, "self.Done = 1", "self.Done"));
  qItem* t = store.create_item(*task, "T");
  thread->commit_transaction(false, true);
  Operation_menu_session session;
  const std::vector<Operation_menu_entry> menu = session.make(*uo, {t, nullptr, {}, false});
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[1].index, Operation_menu_session::first_command + 1);
  EXPECT_TRUE(session.owns(menu[1].index));
  // One past the last command made, so ownership depends on the size of the current menu and not
  // on a fixed range.
  EXPECT_FALSE(session.owns(Operation_menu_session::first_command + 2));
  EXPECT_FALSE(session.owns(0));
  ASSERT_TRUE(session.run(menu[0].index, thread).ok);
  // Drops the built tables between the two runs, so the second command cannot rely on them still
  // being there.
  uo->invalidate();
  ASSERT_TRUE(session.run(menu[1].index, thread).ok);
  EXPECT_EQ(t->get_property_i32("Count"), 1);
  EXPECT_EQ(t->get_property_i32("Done"), 1);
  // An index beyond the offered commands is answered with a failed run, not with some other
  // command.
  EXPECT_FALSE(session.run(Operation_menu_session::first_command + 5, thread).ok);
  // the next menu no longer offers Finish
  EXPECT_EQ(session.make(*uo, {t, nullptr, {}, false}).size(), 1u);
}

}  // namespace
