// Sources that name their rows themselves: tree definition items and items of
// collector types, resolved into a kind, a definition and the rows shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// The text is stored as "t" in the shared library and again in the private libraries some tests
// build, so cases compare rows under identical columns.
const char* columns_value = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
)";

// Hears what the resolver tells the knob.
struct Listening_knob : Spreadsheet_manipulator_knob {
  // One record serves both knob calls. The owner is a plain pointer that is only compared, never
  // used to keep the item alive.
  struct Heard {
    int kind;
    Tree_definition_summary summary;
    qItem* owner;
  };
  // Stays empty when the resolver tells the knob nothing, which is what the tests expect for
  // collector items, failed sources and kinds set by the host.
  std::vector<Heard> heard;
  std::vector<Heard> asked;  // for auto code, with the summary's type id
  std::string group_by;      // the knob's auto code groups by it; empty: it gives none
  void on_source_resolved(int kind, const Tree_definition_summary& summary, qItem* owner) override {
    heard.push_back({kind, summary, owner});
  }
  // Records the question before deciding on an answer, so a call that ends in null is still
  // counted in asked. A missing summary is stored as a value-initialised one, which keeps the
  // later comparisons free of null checks.
  std::unique_ptr<Auto_collector_instructions> get_auto_collector_instructions(const variant& source, int kind,
                                                                               const Tree_definition_summary* summary,
                                                                               qItem* owner) override {
    asked.push_back({kind, summary ? *summary : Tree_definition_summary{}, owner});
    source_seen = source.GetItem();
    // Null means that the knob offers no code of its own; the resolver then falls back on what the
    // source item defines, as the case with an empty group_by shows.
    if (group_by.empty()) return nullptr;
    auto code = std::make_unique<Auto_collector_instructions>();
    code->definition.group_by.push_back(group_by);
    code->number = auto_code::final_number;
    return code;
  }
  // Overwritten by each question, so it holds the source of the latest one.
  h_target* source_seen = nullptr;
};

// Adds to the road fixture a presentation "t" and a type based on the tree data collector type.
// Tests build a source item with make, wrap it with contract_on, hand the contract to a resolver
// and read the outcome through rows.
struct Tree_sources : sample_test::Road_resolver {
  qType* collector_type = nullptr;

  void SetUp() override {
    Road_resolver::SetUp();
    add("t", columns_value);
    // The new type names the collector type as its base. That base is what makes its items
    // collectors; an item of the collector type itself does not count as one.
    collector_type = store->resources().add_type(900, "RoadCollector", tree_data_collector_type_name, 0);
    ASSERT_NE(collector_type, nullptr);
  }

  // An item of the type with the given properties (null ones left empty).
  qItem* make(const qType& type, const std::string& name, const char* root, const char* collection,
              const char* row_type, const char* definition, std::int32_t flags = 0) {
    // The properties are written one by one, and a null argument leaves its property untouched. An
    // empty string is not null: the case "the instances of a type" passes "" and so stores an
    // empty Definition.
    qItem* item = store->create_item(type, name);
    if (!item) return nullptr;
    // The root is given by name but stored as an item id. The name has to exist in the store,
    // because the lookup result is dereferenced directly.
    if (root) store->set_property(*item, "Root", Property_value(store->GetQItem(root)->GetId()));
    if (collection) store->set_property(*item, "Collection", Property_value(std::string(collection)));
    if (row_type) store->set_property(*item, "RowType", Property_value(std::string(row_type)));
    if (definition) store->set_property(*item, "Definition", Property_value(std::string(definition)));
    // Zero leaves Flags unset, so the cases with flags 0 also cover an item that never had the
    // property written.
    if (flags) store->set_property(*item, "Flags", Property_value(flags));
    return item;
  }
  const qType& definition_type() { return *store->GetEntityType(tree_definition_type_name); }

  // Goes through set_source instead of filling root, because set_source decides whether the item
  // becomes a source_item or the root whose collection is shown.
  Contract_ptr contract_on(qItem* source) {
    Contract_ptr k(new Presentation_contract);
    k->presentation_name = "t";
    k->set_source(source);
    return k;
  }

  // The collected rows: group entries as "[value]", item rows by name.
  static std::vector<std::string> rows(iData_set& set) {
    // Collects on each call, so the list reflects the set as it is now and a caller need not
    // collect first.
    set.collect_data();
    std::vector<std::string> out;
    Index_set& index = set.get_active_set();
    Index_cursor at;
    for (long i = 0; i < index.count(); ++i) {
      // A row that can't be located ends the list early. The result is then shorter than the
      // expected one and the comparison fails, rather than a stale cursor being read.
      if (!index.locate(i, at)) break;
      const Tree_data_item* row = at.item();
      // The group record is looked up for group entries alone. An entry with neither a record nor
      // an item comes out as "?", which no expected list contains.
      const Group_record* group = row->is_group_entry() ? set.group(*row) : nullptr;
      out.push_back(group ? "[" + group->value + "]" : row->item ? row->item->GetName() : "?");
    }
    return out;
  }
};

// Returns the names in collection order. The tests compare whole vectors, so the resolved rows
// have to keep that order too.
std::vector<std::string> road_locations(qStore& store) {
  std::vector<std::string> out;
  qCollection* locations = store.GetQItem("Road")->get_collection("Locations");
  for (std::int32_t i = 0; i < locations->GetItemsNo(); ++i) out.push_back(locations->GetItemAtPos(i)->GetName());
  return out;
}

// Runs each source through the whole path from contract to rows. Tree definition items must yield
// a definition and tell the knob once; collector items must yield neither, although both kinds
// show the same sort of rows.
TEST_F(Tree_sources, ASourceItemShowsTheRowsItNames) {
  const qType& road = store->GetQItem("Road")->GetType();
  // The definition refers to the collection by its property index within the root's type, so the
  // expected member is looked up instead of written as a number.
  const std::int32_t locations_member = road.get_property_index("Locations");
  const std::int32_t calendar_id = store->GetEntityType("Calendar")->GetId();
  const std::vector<std::string> locations = road_locations(*store);
  // An empty row list in a case stands for these locations. Were they empty as well, a resolver
  // that showed nothing would pass.
  ASSERT_FALSE(locations.empty());
  // For collector cases type_id, member and definition_flags are filler, since no definition
  // exists to compare them with. For the others, a root with a collection gives the root's type
  // and the member index, while a row type gives that type, member 0 and flag 4.
  struct Case {
    const char* name;
    bool collector;
    const char* root;
    const char* collection;
    const char* row_type;
    const char* definition;
    std::int32_t flags;
    Source_kind kind;
    std::int32_t type_id;
    std::int32_t member;
    std::uint8_t definition_flags;
    std::vector<std::string> rows;  // empty: the road's locations
  } cases[] = {
      {"a collection of the root",
       false,
       "Road",
       "Locations",
       nullptr,
       nullptr,
       0,
       Source_kind::tree_definition,
       road.GetId(),
       locations_member,
       0,
       {}},
      {"of the second kind",
       false,
       "Road",
       "Locations",
       nullptr,
       nullptr,
       1,
       Source_kind::tree_definition_second,
       road.GetId(),
       locations_member,
       1,
       {}},
      {"the instances of a type",
       false,
       nullptr,
       nullptr,
       "Calendar",
       "",
       0,
       Source_kind::tree_definition,
       calendar_id,
       0,
       4,
       {"WorkWeek"}},
      {"grouped by its definition",
       false,
       nullptr,
       nullptr,
       "Calendar",
       "group self.Name\n",
       0,
       Source_kind::tree_definition,
       calendar_id,
       0,
       4,
       {"[Five-day week]", "WorkWeek"}},
      {"a collector item", true, "Road", "Locations", nullptr, nullptr, 0, Source_kind::collector_item, 0, 0, 0, {}},
      {"a grouping collector item",
       true,
       nullptr,
       nullptr,
       "Calendar",
       "# by name\ngroup self.Name",
       0,
       Source_kind::collector_item,
       0,
       0,
       0,
       {"[Five-day week]", "WorkWeek"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The running number gives each item a name of its own, Source1, Source2 and so on, because
    // all of them live in the one store of the fixture.
    qItem* source = make(c.collector ? *collector_type : definition_type(), "Source" + std::to_string(++n), c.root,
                         c.collection, c.row_type, c.definition, c.flags);
    ASSERT_NE(source, nullptr);
    // a presentation of its own: the auto code built for a source stays
    // stored under the source's kind and definition
    Presentation_library own;
    std::string error;
    ASSERT_TRUE(own.add_stored("t", columns_value, error)) << error;
    Contract_ptr k = contract_on(source);
    // Declared before the resolver that reports to it, so it is destroyed after it.
    Listening_knob knob;
    k->set_knob(&knob);
    // The context item is set even where the source names no root. Those cases show that the owner
    // passed to the knob can come from here: the root is null, yet the owner heard is the road.
    k->context_item = qItem_ptr(store->GetQItem("Road"));
    Presentation_resolver r(*k.get(), own, *store, evaluator);
    // Stops the case on a wrong kind, since the later checks depend on it, and prints the
    // resolver's own error as the reason.
    ASSERT_EQ(r.get_source_kind(), c.kind) << k->source_error;
    EXPECT_TRUE(k->source_error.empty());
    // The context item must not slip in as a root: a source that names just a row type keeps a
    // null root although the context is set.
    EXPECT_EQ(r.get_root_item(), c.root ? store->GetQItem(c.root) : nullptr);
    EXPECT_EQ(r.is_not_collector_source(), !c.collector);
    // A collector item gathers its rows itself, so there is no definition to describe and nothing
    // to tell the knob.
    if (c.collector) {
      EXPECT_EQ(r.get_tree_definition_info(), nullptr);
      EXPECT_TRUE(knob.heard.empty());
      EXPECT_EQ(r.get_auto_code(), nullptr);  // the item itself collects
      EXPECT_FALSE(r.auto_code_flag());
    } else {
      const Tree_definition* d = r.get_tree_definition_info();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->size, 16);
      EXPECT_EQ(d->version, 1);
      EXPECT_EQ(d->type_id, c.type_id);
      EXPECT_EQ(d->member, c.member);
      // The item's Flags value 1 reappears here as definition flag 1 and also selects the second
      // kind; the cases built on a row type carry 4 instead.
      EXPECT_EQ(d->flags, c.definition_flags);
      EXPECT_EQ(d->set_mark, 1);
      ASSERT_EQ(knob.heard.size(), 1u);
      EXPECT_EQ(knob.heard[0].kind, static_cast<int>(c.kind));
      // Entry 1 of the summary holds the type id, the same number as type_id in the full
      // definition.
      EXPECT_EQ(knob.heard[0].summary[1], c.type_id);
      EXPECT_EQ(knob.heard[0].owner, store->GetQItem("Road"));
    }
    iData_set* set = r.get_data_set();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(rows(*set), c.rows.empty() ? locations : c.rows);
    // resolved once: the knob is not told again
    EXPECT_EQ(r.get_source_kind(), c.kind);
    // At most one, because this check is shared: collector items leave the list empty and tree
    // definition items put one record in it.
    EXPECT_LE(knob.heard.size(), 1u);
  }
}

// With the collector's supertrees switched off, a collector item's rows come
// without its group levels (its sums stay); a tree definition item groups as
// before, and once the switch is back on a collector groups again.
TEST_F(Tree_sources, ACollectorReadWithItsSupertreesOffShowsItsRowsWithoutTheirGroups) {
  // The switch is set through free functions and outlives this test, so the value found here is
  // kept and put back after the loop.
  const bool was = tree_data_collector_flag();
  set_tree_data_collector_flag(false);
  struct Case {
    bool collector;
    bool off;
    std::vector<std::string> rows;
  } cases[] = {
      {true, false, {"[Five-day week]", "WorkWeek"}},
      {true, true, {"WorkWeek"}},
      {false, true, {"[Five-day week]", "WorkWeek"}},
      {true, false, {"[Five-day week]", "WorkWeek"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collector " << c.collector << ", off " << c.off);
    // Both kinds of source get the same definition text, so a difference in rows can come only
    // from the source kind and the switch. The sum line must not add a row of its own.
    qItem* source = make(c.collector ? *collector_type : definition_type(), "Flat" + std::to_string(++n), nullptr,
                         nullptr, "Calendar", "group self.Name\nsum WorkDays", 0);
    ASSERT_NE(source, nullptr);
    Presentation_library own;
    std::string error;
    ASSERT_TRUE(own.add_stored("t", columns_value, error)) << error;
    Contract_ptr k = contract_on(source);
    // True means that the supertrees are off. It is set before the resolver exists and stays until
    // the rows are read, so resolving and collecting both see it.
    set_tree_data_collector_flag(c.off);
    Presentation_resolver r(*k.get(), own, *store, evaluator);
    iData_set* set = r.get_data_set();
    ASSERT_NE(set, nullptr) << k->source_error;
    EXPECT_EQ(rows(*set), c.rows);
    set_tree_data_collector_flag(false);
  }
  set_tree_data_collector_flag(was);
}

// Shows where set_source draws the line: an item that is neither a tree definition nor of a type
// based on the collector type becomes the plain root.
TEST_F(Tree_sources, ASourceOfAnotherKindIsNoSourceItem) {
  // a store item is the root whose collection is shown
  Contract_ptr k = contract_on(store->GetQItem("Road"));
  EXPECT_FALSE(k->source_item);
  EXPECT_EQ(k->root.get(), store->GetQItem("Road"));
  // an item of the collector type itself is no collector: its type's base is not that type
  qItem* plain =
      make(*store->GetEntityType(tree_data_collector_type_name), "Plain", "Road", "Locations", nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  Contract_ptr p = contract_on(plain);
  EXPECT_FALSE(p->source_item);
}

// Each case fails for one reason, then has its properties rewritten and is resolved by the same
// resolver. Failure must therefore not be remembered, whereas a success is, as the repeated call
// in the first test shows.
TEST_F(Tree_sources, AMalformedDefinitionIsAClearErrorAndResolvesOnceMended) {
  struct Case {
    const char* name;
    bool collector;
    const char* root;
    const char* collection;
    const char* row_type;
    const char* definition;
    const char* error;
  } cases[] = {
      {"nothing named", false, nullptr, nullptr, nullptr, nullptr, "names neither a root item nor a row type"},
      {"an unknown row type", false, nullptr, nullptr, "NoSuchType", nullptr, "unknown row type \"NoSuchType\""},
      {"no such collection", false, "Road", "NoSuch", nullptr, nullptr, "\"NoSuch\", which is no collection"},
      {"a collection that is a value", true, "Road", "Name", nullptr, nullptr, "\"Name\", which is no collection"},
      {"a collection without root", false, nullptr, "Locations", "Location", nullptr, "but no root item"},
      {"a root without collection", true, "Road", nullptr, nullptr, nullptr, "names no collection"},
      {"an unknown statement", false, nullptr, nullptr, "Calendar", "group self.Name\nsort self.Name",
       "malformed Definition, line 2: unknown statement \"sort\""},
      {"a group without expression", true, nullptr, nullptr, "Calendar", "group", "line 1: group: an expression"},
      {"an expand level out of range", false, nullptr, nullptr, "Calendar", "expand 64", "line 1: expand"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Bad" + std::to_string(++n);
    qItem* source =
        make(c.collector ? *collector_type : definition_type(), name, c.root, c.collection, c.row_type, c.definition);
    ASSERT_NE(source, nullptr);
    Contract_ptr k = contract_on(source);
    Listening_knob knob;
    k->set_knob(&knob);
    Presentation_resolver r(*k.get(), library, *store, evaluator);
    EXPECT_EQ(r.get_source_kind(), Source_kind::unresolved);
    // The message has to quote the item's name, "Bad1" for the first case, so that a user with
    // several sources can tell which one is wrong.
    EXPECT_NE(k->source_error.find("\"" + name + "\""), std::string::npos) << k->source_error;
    EXPECT_NE(k->source_error.find(c.error), std::string::npos) << k->source_error;
    EXPECT_EQ(r.get_tree_definition_info(), nullptr);
    EXPECT_EQ(r.get_data_set(), nullptr);
    // A failed source must not reach the knob, which would otherwise be given a definition that
    // doesn't exist.
    EXPECT_TRUE(knob.heard.empty());
    // mended, the next call resolves it
    store->set_property(*source, "Root", Property_value(Item_id{}));
    // All properties that a case may have set are overwritten, so each case ends as the same
    // source, the instances of Calendar, whatever was wrong before.
    store->set_property(*source, "Collection", Property_value(std::string()));
    store->set_property(*source, "RowType", Property_value(std::string("Calendar")));
    // A sum without a group adds no group entry, hence the single row "WorkWeek" expected below.
    store->set_property(*source, "Definition", Property_value(std::string("sum self.Name")));
    EXPECT_EQ(r.get_source_kind(), c.collector ? Source_kind::collector_item : Source_kind::tree_definition);
    // Success has to clear the old message, or a caller that reads source_error would still see
    // the failure.
    EXPECT_TRUE(k->source_error.empty());
    ASSERT_NE(r.get_data_set(), nullptr);
    EXPECT_EQ(rows(*r.get_data_set()), std::vector<std::string>{"WorkWeek"});
  }
  // a deleted source item is no source
  qItem* gone = make(definition_type(), "Gone", "Road", "Locations", nullptr, nullptr);
  Contract_ptr k = contract_on(gone);
  // The item is deleted after the contract took it as its source, so the deletion can be noticed
  // only when the resolver looks at it.
  ASSERT_TRUE(store->delete_item(*gone));
  Presentation_resolver r(*k.get(), library, *store, evaluator);
  EXPECT_EQ(r.get_source_kind(), Source_kind::unresolved);
  EXPECT_NE(k->source_error.find("was deleted"), std::string::npos) << k->source_error;
}

// The knob's answer comes first and the item's own Definition second. The two group by different
// properties, so the first row tells which one was used: "[Five-day week]" for the knob's
// self.Name, "[31]" for the item's self.WorkDays.
TEST_F(Tree_sources, TheKnobIsAskedForTheAutoCodeOfTheSource) {
  qItem* tree = make(definition_type(), "RoadTree", nullptr, nullptr, "Calendar", "group self.WorkDays");
  struct Case {
    const char* name;
    const char* knob_group_by;
    std::vector<std::string> rows;
  } cases[] = {
      {"the knob's code", "self.Name", {"[Five-day week]", "WorkWeek"}},
      {"the item's own without one from the knob", "", {"[31]", "WorkWeek"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same item. With one library, auto code stored for the first could be
    // found again for the second and hide that the knob gave none.
    Presentation_library own;
    std::string error;
    ASSERT_TRUE(own.add_stored("t", columns_value, error)) << error;
    Contract_ptr k = contract_on(tree);
    Listening_knob knob;
    knob.group_by = c.knob_group_by;
    k->set_knob(&knob);
    k->context_item = qItem_ptr(store->GetQItem("Road"));
    Presentation_resolver r(*k.get(), own, *store, evaluator);
    ASSERT_NE(r.get_data_set(), nullptr) << k->source_error;
    // One question per resolver; the entry read next exists only if this holds.
    ASSERT_EQ(knob.asked.size(), 1u);
    EXPECT_EQ(knob.asked[0].kind, 5);
    EXPECT_EQ(knob.asked[0].summary[1], store->GetEntityType("Calendar")->GetId());
    EXPECT_EQ(knob.asked[0].owner, store->GetQItem("Road"));
    // The knob receives the definition item itself as the source, not the type it names or the
    // context item.
    EXPECT_EQ(knob.source_seen, tree);
    EXPECT_EQ(rows(*r.get_data_set()), c.rows);
  }
}

// Root and source_collection alone would resolve to member_collection, as the next test shows. A
// kind set beforehand has to survive that, together with the definition supplied with it.
TEST_F(Tree_sources, AHostThatSetsTheKindIsNotResolvedAgain) {
  Contract_ptr k(new Presentation_contract);
  k->presentation_name = "t";
  k->root = qItem_ptr(store->GetQItem("Road"));
  k->source_collection = "Locations";
  Tree_definition d;
  d.init();
  d.type_id = store->GetQItem("Road")->GetType().GetId();
  // The member field is 16 bits wide, so the property index is narrowed explicitly.
  d.member = static_cast<std::uint16_t>(store->GetQItem("Road")->GetType().get_property_index("Locations"));
  k->set_source_kind(Source_kind::tree_definition);
  k->set_tree_definition(d);
  Listening_knob knob;
  k->set_knob(&knob);
  Presentation_resolver r(*k.get(), library, *store, evaluator);
  EXPECT_EQ(r.get_source_kind(), Source_kind::tree_definition);
  ASSERT_NE(r.get_tree_definition_info(), nullptr);
  EXPECT_EQ(*r.get_tree_definition_info(), d);
  // The knob hears of a source when the resolver works it out. Here the host already knew it, so
  // nothing is reported.
  EXPECT_TRUE(knob.heard.empty());
  ASSERT_NE(r.get_data_set(), nullptr);
  EXPECT_EQ(rows(*r.get_data_set()), road_locations(*store));
}

// Two contracts show the same collection, one through a definition item and one through root and
// collection name. Their keys must differ although the definitions name the same member, or state
// kept under a key would be shared between them.
TEST_F(Tree_sources, KeysOfATreeDefinitionAreItsOwnAndADerivedContractResolvesAgain) {
  qItem* tree = make(definition_type(), "RoadTree", "Road", "Locations", nullptr, nullptr);
  Contract_ptr by_item = contract_on(tree);
  Contract_ptr by_root(new Presentation_contract);
  by_root->presentation_name = "t";
  by_root->root = qItem_ptr(store->GetQItem("Road"));
  by_root->source_collection = "Locations";
  Presentation_resolver a(*by_item.get(), library, *store, evaluator);
  Presentation_resolver b(*by_root.get(), library, *store, evaluator);
  ASSERT_EQ(b.get_source_kind(), Source_kind::member_collection);
  ASSERT_EQ(a.get_source_kind(), Source_kind::tree_definition);
  // Checked apart from the inequality below, which would also hold if this key were empty and the
  // other were not.
  EXPECT_FALSE(a.source_key().empty());
  EXPECT_NE(a.source_key(), b.source_key());
  EXPECT_NE(a.get_expand_key(), b.get_expand_key());
  // the member collection is resolved into a definition too
  ASSERT_NE(b.get_tree_definition_info(), nullptr);
  EXPECT_EQ(b.get_tree_definition_info()->member, a.get_tree_definition_info()->member);
  EXPECT_EQ(b.get_tree_definition_info()->flags, 0);

  // the item changes: a contract derived with the source reset shows what it names now
  store->set_property(*tree, "Root", Property_value(Item_id{}));
  store->set_property(*tree, "Collection", Property_value(std::string()));
  store->set_property(*tree, "RowType", Property_value(std::string("Calendar")));
  // The source part of the mask drops what was already resolved. The new contract therefore reads
  // the item's present properties, not the definition that the first resolver worked out from the
  // road.
  Contract_ptr derived = a.derive_contract(derive_mask::source | derive_mask::columns, 0, 0);
  Presentation_resolver d(*derived.get(), library, *store, evaluator);
  EXPECT_EQ(d.get_source_kind(), Source_kind::tree_definition);
  // The road was the root when the first contract was resolved; a null root shows that nothing of
  // it was carried over.
  EXPECT_EQ(d.get_root_item(), nullptr);
  ASSERT_NE(d.get_data_set(), nullptr);
  EXPECT_EQ(rows(*d.get_data_set()), std::vector<std::string>{"WorkWeek"});
}

}  // namespace
