// Where the resolver takes a presentation's parts from: sources, auto code,
// columns presets, coordinate columns, group display options, saved state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// Three columns and an auto code with one group level and one sum. Many tests store this text as
// "t", so an edit here shifts the column names, the column and accumulator numbers and the row
// counts that they expect.
const char* grouped = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
column TEXT "Start" 2000
role start
column TEXT "Finish" 2000
role end
settings
collect Activity Activities
group "self.Location.Name"
sum "Duration"
)";

// The same auto code as in the text above, with no columns section. A presentation stored from it
// has no preset of its own, which forces the resolver to look for one elsewhere or to build it.
const char* no_columns = "settings\ncollect Activity Activities\ngroup \"self.Location.Name\"\nsum \"Duration\"\n";

// Adds readers to the base fixture, which brings the library, store, evaluator and contract. The
// tests compare what these readers return before and after a call to find side effects.
struct Sources : sample_test::Road_resolver {
  Presentation_header& header(const std::string& name = "t") {
    // The result is dereferenced unchecked, so the name has to be one the library can return a
    // header for. Tests add the presentation first.
    return *library.get_presentation(Presentation_signature_string(name));
  }
  // A null preset gives an empty list, so a test that expects names fails on the comparison
  // instead of crashing on the pointer.
  static std::vector<std::string> names(const Column_preset_definition* preset) {
    std::vector<std::string> out;
    if (preset)
      for (const auto& c : preset->columns) out.push_back(c.name);
    return out;
  }
  // What a presentation holds, to see that a read left it as it was.
  static std::vector<std::string> contents(Presentation_header& h) {
    // Both arrays go into one list in storage order, current content first, so a component added,
    // removed, moved or given other flags shows up. An edit inside a component, such as a renamed
    // column, does not change the list.
    std::vector<std::string> out;
    for (const auto* array : {&h.current_content(), &h.stored_content()})
      for (const auto& c : *array)
        out.push_back(std::to_string(c->kind) + ":" + c->key + ":" + c->entry_name + ":" + std::to_string(c->flags));
    return out;
  }
};

// Each case gives one way of naming the source and the kind and row type that must follow. The row
// type is worked out even where the source is not: a row type name still decides it, and with
// nothing known it is EMPTY_TYPE.
TEST_F(Sources, SourceKindsAndRowTypes) {
  add("t", grouped);
  const qType* activity = store->GetEntityType("Activity");
  ASSERT_NE(activity, nullptr);
  struct Case {
    const char* name;
    const char* root;
    const char* collection;
    const char* type;
    const char* row_type_name;
    Source_kind kind;
    // Compared as a pointer, so the resolver has to hand out the store's own type object and not
    // an equal one.
    const qType* row_type;
  } cases[] = {
      {"collection of the root", "Road", "Activities", "", "", Source_kind::member_collection, activity},
      {"collection named by the auto code", "Road", "", "", "", Source_kind::member_collection, activity},
      {"no such collection", "Road", "NoSuch", "", "Location", Source_kind::unresolved,
       store->GetEntityType("Location")},
      {"instances of a type", nullptr, "", "Location", "", Source_kind::store_collection,
       store->GetEntityType("Location")},
      {"instances of the auto code's type", nullptr, "", "", "", Source_kind::store_collection, activity},
      {"unknown type", nullptr, "", "NoSuchType", "", Source_kind::unresolved, store->GetEntityType("EMPTY_TYPE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a contract of its own, because the resolver keeps what it worked out in the
    // contract and a shared one would answer the next case with the last one's result.
    Contract_ptr k(new Presentation_contract);
    k->presentation_name = "t";
    // With a null name the root stays unset. That is what turns a case from a member collection of
    // an item into the instances of a type.
    if (c.root) k->root = qItem_ptr(store->GetQItem(c.root));
    k->source_collection = c.collection;
    k->source_type = c.type;
    k->row_type_name = c.row_type_name;
    Presentation_resolver r(*k.get(), library, *store, evaluator);
    EXPECT_EQ(r.get_source_kind(), c.kind);
    EXPECT_EQ(r.get_row_type(), c.row_type);
    // The source key is empty exactly when the source is unresolved. Other components, such as the
    // grid row attributes, are filed under this key.
    EXPECT_EQ(r.source_key().empty(), c.kind == Source_kind::unresolved);
    iData_set* set = r.get_data_set();
    EXPECT_EQ(set != nullptr, c.kind != Source_kind::unresolved);
    EXPECT_EQ(r.get_data_set(), set);  // cached
    if (set) {
      // The data set works on the very collector the resolver hands out, so what is configured on
      // one is seen by the other.
      EXPECT_EQ(&set->collector(), r.get_collector().get());
    }
  }
  // a deleted root is no source, asked again on every call
  Contract_ptr k(new Presentation_contract);
  k->presentation_name = "t";
  k->root = qItem_ptr(store->GetQItem("Road"));
  k->source_collection = "Activities";
  // A second handle on the item, used below to restore it after the deletion.
  const qItem_ptr road = k->root;
  ASSERT_TRUE(store->delete_item(*road));
  Presentation_resolver r(*k.get(), library, *store, evaluator);
  EXPECT_EQ(r.get_source_kind(), Source_kind::unresolved);
  ASSERT_TRUE(store->restore_item(road));
  // The same resolver answered "unresolved" a moment ago. Had it kept that answer, the restored
  // root would never be found again.
  EXPECT_EQ(r.get_source_kind(), Source_kind::member_collection);
}

// Separates looking from making: has_presentation and get_header report what exists, while
// get_presentation_header creates a missing header and registers it in the library.
TEST_F(Sources, HeaderBySignatureCreatedOnlyWhenAsked) {
  add("t", grouped);
  // A contract with neither a name nor an id gives no signature. Without one nothing can be looked
  // up or created, and the calls that depend on it return null.
  Contract_ptr none(new Presentation_contract);
  Presentation_resolver nothing(*none.get(), library, *store, evaluator);
  EXPECT_FALSE(nothing.make_signature());
  EXPECT_EQ(nothing.get_presentation_header(), nullptr);
  EXPECT_EQ(nothing.get_column_preset(), nullptr);

  Contract_ptr by_id(new Presentation_contract);
  by_id->presentation_id = 7;
  Presentation_resolver r(*by_id.get(), library, *store, evaluator);
  ASSERT_TRUE(r.make_signature());
  EXPECT_EQ(r.make_signature()->kind, Presentation_signature::by_id);
  // These two checks must come before get_presentation_header. After that call the library holds a
  // header for id 7 and they would prove nothing.
  EXPECT_FALSE(r.has_presentation());
  EXPECT_EQ(r.get_header(), nullptr);
  Presentation_header* made = r.get_presentation_header();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(r.get_presentation_header(), made);  // created once
  EXPECT_EQ(library.get_presentation(Presentation_signature_id(7)), made);
  // The contract is changed under a living resolver. The next make_signature sees the name, so the
  // signature is worked out from the contract at each call and not fixed at construction.
  by_id->presentation_name = "t";  // a name wins over the id
  EXPECT_EQ(r.make_signature()->kind, Presentation_signature::by_name);
}

// The order tried is the presentation's own settings, then the pattern's, then defaults. The
// request flag puts the pattern first, but falls back to the presentation's own settings when no
// pattern is named.
TEST_F(Sources, GeneralSettingsFromThePresentationThePatternOrTheDefaults) {
  add("pattern", "settings\nsetting 0 \"Pattern class\"\n");
  struct Case {
    const char* name;
    const char* text;
    const char* pattern;    // pattern name, or ""
    bool again;             // A 0x43
    const char* extension;  // what the settings in use say
  } cases[] = {
      {"own settings", "settings\nsetting 0 \"Own\"\n", "pattern", false, "Own"},
      {"none stored: the pattern's", "columns\n", "pattern", false, "Pattern class"},
      {"none anywhere: defaults", "columns\n", "", false, ""},
      {"again from the pattern", "settings\nsetting 0 \"Own\"\n", "pattern", true, "Pattern class"},
      {"again, no pattern: own", "settings\nsetting 0 \"Own\"\n", "", true, "Own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resolving stores the settings in use into "t", so each case needs a library in which that
    // has not happened yet.
    Presentation_library lib;
    std::string error;
    ASSERT_TRUE(lib.add_stored("t", c.text, error));
    ASSERT_TRUE(lib.add_stored("pattern", "settings\nsetting 0 \"Pattern class\"\n", error));
    Presentation_header& pattern = *lib.get_presentation(Presentation_signature_string("pattern"));
    // Taken before the resolver runs. Settings that come from the pattern have to be copies, since
    // an edit through "t" would otherwise change every user of the pattern.
    const auto pattern_before = contents(pattern);
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    k->pattern_name = c.pattern;
    if (c.again) contract_flag_set(k->option_flags, contract_option::settings_from_pattern);
    Presentation_resolver r(*k.get(), lib, *store, evaluator);
    General_spreadsheet_presentation_settings* s = r.get_settings();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(r.get_settings(), s);
    EXPECT_EQ(r.get_extension_class(), c.extension);
    // The request is used up by the first read, even in the last case where there was no pattern
    // to read from. If it stayed set, later reads would replace settings the user had changed
    // since.
    EXPECT_FALSE(contract_flag_test(k->option_flags, contract_option::settings_from_pattern));
    // what is in use is the presentation's own, stored with it
    Presentation_header& h = *lib.get_presentation(Presentation_signature_string("t"));
    // Holds for the defaults too: "t" had no settings in that case, and after the read it has a
    // present component under the key of the ones returned.
    EXPECT_GE(find_present_index(h.stored_content(), component_kind::general_settings, s->key), 0);
    EXPECT_EQ(contents(pattern), pattern_before);
  }
}

TEST_F(Sources, AutoCodeBuiltWhenNoneIsStoredAndMadeWithoutStoring) {
  // The settings section has no collect line, so no auto code is stored and the row type has to be
  // derived from the contract's collection: Activities of the root gives Activity.
  add("t", "columns\ncolumn TEXT \"Name\" 2000\nsettings\n");
  contract->source_collection = "Activities";
  auto r = resolver();
  // the column editor's code: nothing cached or put
  const auto before = contents(header());
  // make_auto_code returns a fresh object that the caller owns. The checks that follow have to
  // precede get_auto_code, which does store and cache.
  auto made = r.make_auto_code();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->definition.row_type, "Activity");
  EXPECT_EQ(made->source_collection, "Activities");
  EXPECT_EQ(contents(header()), before);
  EXPECT_EQ(contract->auto_code, nullptr);
  // the resolver's: built, put and cached
  Auto_collector_instructions* code = r.get_auto_code();
  ASSERT_NE(code, nullptr);
  // The key is the row type and the collection joined by a slash, so code built for another
  // collection gets another key and does not replace this one.
  EXPECT_EQ(code->key, "Activity/Activities");
  EXPECT_EQ(code->number, auto_code::final_number);
  EXPECT_GE(find_present_index(header().stored_content(), component_kind::auto_collector, code->key), 0);
  auto collector = r.get_collector();
  ASSERT_NE(collector, nullptr);
  // The second call returns the collector made by the first, so callers share one object and its
  // state.
  EXPECT_EQ(r.get_collector(), collector);
  // an unresolvable source has no code at all
  Contract_ptr k(new Presentation_contract);
  k->presentation_name = "t";
  // With no known type there is no row type to build instructions for, so each of the three calls
  // gives null instead of empty instructions.
  k->source_type = "NoSuchType";
  Presentation_resolver none(*k.get(), library, *store, evaluator);
  EXPECT_EQ(none.get_auto_code(), nullptr);
  EXPECT_EQ(none.make_auto_code(), nullptr);
  EXPECT_EQ(none.get_collector(), nullptr);
}

TEST_F(Sources, AutoCodeTakenAgainFromThePatternLeavesThePatternAsItWas) {
  add("t", grouped);
  // The extra group line gives the pattern two group levels against the one in "t". The size of
  // group_by alone then tells which of the two the code came from.
  add("pattern", std::string(no_columns) + "group \"self.Name\"\nformat 1010 10019\n");
  contract->pattern_name = "pattern";
  contract_flag_set(contract->option_flags, contract_option::auto_code_from_pattern);
  const auto pattern_before = contents(header("pattern"));
  auto r = resolver();
  Auto_collector_instructions* code = r.get_auto_code();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->definition.group_by.size(), 2u);  // the pattern's
  // Taking the code again is a one-time request. Left set, it would bring the pattern's code back
  // over later changes.
  EXPECT_FALSE(contract_flag_test(contract->option_flags, contract_option::auto_code_from_pattern));
  EXPECT_EQ(contents(header("pattern")), pattern_before);
}

// Shows which source wins. A stored preset beats the host's knob, a request for the pattern beats
// both, and a rebuild request skips what is stored and asks the knob, or without a knob builds
// columns from the collector.
TEST_F(Sources, ColumnsPresetSources) {
  add("pattern", "columns\ncolumn TEXT \"From pattern\" 2000\nsettings\n");
  struct Case {
    const char* name;
    const char* text;       // the presentation
    const char* base;       // a base repository's version, or null
    std::uint32_t request;  // A 0x23 or 0x83, or 0
    // Some cases set the knob although it must lose. Otherwise a resolver that asked the knob too
    // early would pass unnoticed.
    bool knob;
    std::vector<std::string> columns;
  } cases[] = {
      {"stored", grouped, nullptr, 0, true, {"Name", "Start", "Finish"}},
      {"base repository", no_columns, "columns\ncolumn TEXT \"Base\" 100\n", 0, false, {"Base"}},
      {"again from the pattern", grouped, nullptr, contract_option::preset_from_pattern, true, {"From pattern"}},
      {"rebuilt by the knob", grouped, nullptr, contract_option::rebuild_preset, true, {"Knob"}},
      {"built from the collector", no_columns, nullptr, 0, false, {"Name", "Duration"}},
      {"rebuilt from the collector", grouped, nullptr, contract_option::rebuild_preset, false, {"Name", "Duration"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presentation_library lib;
    std::string error;
    ASSERT_TRUE(lib.add_stored("t", c.text, error)) << error;
    if (c.base) {
      // Adding the same name a second time does not replace the first text; it becomes the version
      // of a base repository, which is consulted because the first one has no columns.
      ASSERT_TRUE(lib.add_stored("t", c.base, error)) << error;
    }
    ASSERT_TRUE(lib.add_stored("pattern", "columns\ncolumn TEXT \"From pattern\" 2000\nsettings\n", error));
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    // Each case names the pattern, including those that must not use it. With no request flag and
    // no columns stored, the preset is built from the collector as Name and Duration, not taken
    // from this pattern.
    k->pattern_name = "pattern";
    if (c.request) contract_flag_set(k->option_flags, c.request);
    if (c.knob)
      k->knob_column_preset = [] {
        // The knob returns a preset of its own by unique pointer, so ownership passes to the
        // resolver, and each call makes a new one.
        auto p = std::make_unique<Column_preset_definition>();
        p->columns.push_back({"Knob", Cell_type::text, 0, 100, true, {}, {}});
        return p;
      };
    Presentation_resolver r(*k.get(), lib, *store, evaluator);
    Presentation_header& pattern = *lib.get_presentation(Presentation_signature_string("pattern"));
    const auto pattern_before = contents(pattern);
    Column_preset_definition* preset = r.get_column_preset();
    EXPECT_EQ(names(preset), c.columns);
    EXPECT_EQ(r.get_column_preset(), preset);  // cached
    // Both requests are checked in each case, whichever was set. A rebuild flag left behind would
    // throw away the user's column changes on the next read.
    EXPECT_FALSE(contract_flag_test(k->option_flags, contract_option::rebuild_preset));
    EXPECT_FALSE(contract_flag_test(k->option_flags, contract_option::preset_from_pattern));
    EXPECT_EQ(contents(pattern), pattern_before);  // the pattern is only read
    // what is in use is the presentation's own now
    Presentation_header& h = *lib.get_presentation(Presentation_signature_string("t"));
    // Pointer equality, not equal names: the preset in use is the component held by the
    // presentation, so edits made through the resolver's pointer are edits of the presentation.
    EXPECT_EQ(find_or_clone(h, lib, component_kind::columns_preset, column_preset_key(0, {})), preset);
  }
}

TEST_F(Sources, ColumnsPresetFromTheRowTypeWithoutCollector) {
  add("t", "settings\n");
  // No root and an unknown type leave no source and thus no collector. The named row type is the
  // one thing left to build columns from, and its properties supply them.
  contract->root = qItem_ptr();
  contract->source_type = "NoSuchType";
  contract->row_type_name = "Location";
  // The resolver is a temporary that is gone after this statement. The preset is used further on,
  // so it must belong to something that lives longer than the resolver.
  Column_preset_definition* preset = resolver().get_column_preset();
  ASSERT_NE(preset, nullptr);
  const std::vector<std::string> got = names(preset);
  // Looks for two known properties instead of comparing the whole list, so the test does not
  // depend on the order or the number of the type's properties.
  EXPECT_NE(std::find(got.begin(), got.end(), "Name"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "From"), got.end());
  // rfind with position 0 can match at the start only, so 0 means the text begins with "self.".
  // Expression 1 is the one the fixture texts use for item rows; each generated column reads its
  // value from the row's own item.
  for (const auto& col : preset->columns)
    EXPECT_EQ(col.get_expression_def(1, column_expr::source)->rfind("self.", 0), 0u);
}

// When the host's knob yields nothing, the pattern's named variants come into play: the first
// becomes the preset in use, and the variants are also copied so that the presentation can switch
// between them.
TEST_F(Sources, NamedVariantsOfThePatternAreCarriedOver) {
  add("t", no_columns);
  add("pattern", "columns\ncolumn TEXT \"In use\" 2000\nsettings\n");
  Presentation_header& pattern = header("pattern");
  // Builds a one-column variant. The entry name is what sets it apart, since the key is left at
  // its default and is the same for both variants.
  auto variant = [](const char* entry, const char* column) {
    auto v = std::make_unique<Column_preset_definition>();
    v->entry_name = entry;
    v->columns.push_back({column, Cell_type::text, 0, 100, true, {}, {}});
    return v;
  };
  pattern.stored_content().push_back(variant("wide", "Wide"));
  pattern.stored_content().push_back(variant("narrow", "Narrow"));  // the last element
  // Templates are a separate kind of component with their own key. They are put into the pattern
  // to show that it hands over more than its presets.
  auto templates = std::make_unique<Column_templates_definition>();
  templates->flags = component_flags::base;
  templates->columns.push_back({"Template", Cell_type::text, 0, 100, true, {}, {}});
  pattern.stored_content().push_back(std::move(templates));
  // Taken after the last push, so the comparison at the end covers the variants and templates too.
  const auto pattern_before = contents(pattern);
  contract->pattern_name = "pattern";
  contract->knob_column_preset = [] { return std::unique_ptr<Column_preset_definition>(); };  // gives none
  Column_preset_definition* preset = resolver().get_column_preset();
  // "Wide" was pushed before "Narrow", and it is chosen over the pattern's unnamed preset "In use"
  // as well.
  EXPECT_EQ(names(preset), std::vector<std::string>{"Wide"});
  // both variants are stored under their names, absent
  Presentation_header& h = header();
  for (const char* entry : {"wide", "narrow"}) {
    // Both variants share one key, so a search by key alone could not tell them apart; the entry
    // name has to match as well.
    const int i = find_column_preset_by_name(h.stored_content(), column_preset_key(0, {}), entry);
    // The index is -1 when nothing is found. The assertion has to stop the test before the cast to
    // size_t below makes a huge index of it.
    ASSERT_GE(i, 0) << entry;
    EXPECT_FALSE(h.stored_content()[static_cast<std::size_t>(i)]->is_present());
  }
  auto* own =
      dynamic_cast<Column_templates_definition*>(find_or_clone(h, library, component_kind::column_templates, "0"));
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->columns.size(), 1u);
  EXPECT_EQ(own->columns[0].name, "Template");
  EXPECT_EQ(contents(pattern), pattern_before);
}

// A combo host describes its columns in a text of names. Such a preset is built from the text even
// though "t" has stored columns, and it belongs to the contract's use, not to the presentation.
TEST_F(Sources, ComboHostBuildsFromItsColumnsText) {
  add("t", grouped);
  struct Case {
    const char* name;
    const char* collection;
    bool column_flag;
    // Two independent bits: 0x8 when the column flag is set and 0x10 when the source is resolved.
    // With both the result is 0x18, with neither it is 0.
    std::uint32_t flags;
  } cases[] = {
      {"unresolved source, column flag", "NoSuch", true, 0x8},
      {"collection source, column flag", "Activities", true, 0x18},
      {"collection source", "Activities", false, 0x10},
      {"unresolved source", "NoSuch", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    k->source_collection = c.collection;
    k->set_combo_options(true);
    k->set_combo_column_flag(c.column_flag);
    // Semicolons and commas both separate, blanks around a name are trimmed and empty pieces are
    // dropped. The text splits into "Name", " Start ", "" and " Finish", which leaves three names.
    k->combo_columns_source = "Name; Start ,, Finish";
    Presentation_resolver r(*k.get(), library, *store, evaluator);
    Column_preset_definition* preset = r.get_column_preset();
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->build_flags, c.flags);
    EXPECT_EQ(names(preset), (std::vector<std::string>{"Name", "Start", "Finish"}));
    // The column flag makes the first column the tree; without it that column is plain text like
    // the others.
    EXPECT_EQ(preset->columns[0].type, c.column_flag ? Cell_type::tree : Cell_type::text);
    // The names equal those of the stored preset, so comparing names could not show that this one
    // is separate. The pointers can.
    EXPECT_NE(preset, header().find_as<Column_preset_definition>(component_kind::columns_preset));  // not stored
  }
  Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
  k->set_combo_options(true);
  // Separators and blanks hold no name. The result is null, not a preset without columns, and the
  // columns stored in "t" do not step in.
  k->combo_columns_source = " ; ";
  Presentation_resolver r(*k.get(), library, *store, evaluator);
  EXPECT_EQ(r.get_column_preset(), nullptr);
}

TEST_F(Sources, CoordinateColumns) {
  struct Case {
    const char* name;
    const char* columns;
    // Zero-based column numbers, with -1 for no such column. When two columns have the start role
    // the later one wins: in the second case columns 0 and 2 are starts and the answer is 2.
    std::int32_t start, end;
  } cases[] = {
      {"start and end", "column TEXT \"a\" 1\ncolumn TEXT \"s\" 1\nrole start\ncolumn TEXT \"e\" 1\nrole end\n", 1, 2},
      {"two starts, no end",
       "column TEXT \"s\" 1\nrole start\ncolumn TEXT \"e\" 1\nrole none\ncolumn TEXT \"t\" 1\nrole start\n", 2, -1},
      {"role on another property", "column TEXT \"s\" 1\nprop 7 1\ncolumn TEXT \"e\" 1\nprop 1 2\n", -1, 1},
      {"no roles", "column TEXT \"a\" 1\n", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presentation_library lib;
    std::string error;
    ASSERT_TRUE(lib.add_stored("t", std::string("columns\n") + c.columns + "settings\n", error)) << error;
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    Presentation_resolver r(*k.get(), lib, *store, evaluator);
    EXPECT_EQ(r.get_start_coordinate_column(), c.start);
    EXPECT_EQ(r.get_end_coordinate_column(), c.end);
    EXPECT_TRUE(contract_flag_test(k->cache_flags, cache_mark::coordinate_columns));
    // Emptying the preset after the first read shows that the number now comes from the contract.
    // A fresh search would find no columns and give -1.
    r.get_column_preset()->columns.clear();
    EXPECT_EQ(r.get_start_coordinate_column(), c.start);  // cached
  }
  // without a preset: -1, and looked at again next time
  Contract_ptr k(new Presentation_contract);
  Presentation_resolver r(*k.get(), library, *store, evaluator);
  EXPECT_EQ(r.get_start_coordinate_column(), -1);
  // The mark stays clear when there was no preset to search. If -1 were cached here, a preset
  // arriving later would never be searched.
  EXPECT_FALSE(contract_flag_test(k->cache_flags, cache_mark::coordinate_columns));
}

TEST_F(Sources, GroupDisplayOptionsAndViewOptions) {
  // The settings are added behind the grouped text, which ends inside its settings section, so the
  // added lines belong to that section.
  add("t", std::string(grouped) + "setting 99 \"1\"\nsetting 100 \"0\"\nsetting 115 \"259\"\nsetting 101 \"3\"\n");
  // Set directly on the stored settings, and before the first call for the display options,
  // because they are resolved once and would miss a later change.
  header()
      .find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings)
      ->hide_empty_group_entries = true;
  auto r = resolver();
  Group_display_options* o = r.get_group_display_options();
  ASSERT_NE(o, nullptr);
  // Masked with the valid bit, since the state holds other bits as well, such as the one for a
  // registered container.
  EXPECT_EQ(o->state & Group_display_options::valid, Group_display_options::valid);
  EXPECT_EQ(o->version, 1);
  EXPECT_EQ(o->options, Group_display_options::hide_empty_groups);
  EXPECT_EQ(o->auto_code, r.get_auto_code());
  EXPECT_EQ(o->root, store->GetQItem("Road"));
  // A value that the settings would not produce. If the next call resolved the options again, it
  // would be overwritten and the check below would fail.
  o->options = 0x40;
  EXPECT_EQ(r.get_group_display_options(), o);
  EXPECT_EQ(o->options, 0x40u);  // resolved once, not touched again
  EXPECT_EQ(r.get_display_root_item(), store->GetQItem("Road"));
  EXPECT_TRUE(r.is_option_99_set());
  EXPECT_FALSE(r.is_option_100_set());
  EXPECT_FALSE(r.is_option_116_set());
  // The stored text is 259, which is 0x103, and the getter gives 3, its low byte. A caller cannot
  // get the written number back from here.
  EXPECT_EQ(r.get_option_115(), 3);
  EXPECT_EQ(r.get_option_101(), 3);
  // an unresolvable source has no root and no auto code
  Contract_ptr k(new Presentation_contract);
  k->presentation_name = "t";
  k->source_type = "NoSuchType";
  Presentation_resolver none(*k.get(), library, *store, evaluator);
  // The options object exists even for an unresolvable source; only its pointers are null. Callers
  // can use the result without a check, but not its auto code or root.
  EXPECT_EQ(none.get_group_display_options()->auto_code, nullptr);
  EXPECT_EQ(none.get_group_display_options()->root, nullptr);
}

TEST_F(Sources, PainterItemWritesTheGroupAttributesFlag) {
  add("t", grouped);
  auto r = resolver();
  // A reference to the live settings. The resolver reads the same object, so the edits below take
  // effect without another resolve.
  auto& s = *header().find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings);
  EXPECT_FALSE(r.has_group_attributes_handler());
  // The two questions differ: "needs" means the settings ask for a handler and no painter item is
  // set, "has" means one is in place. At the start neither is true.
  EXPECT_FALSE(r.needs_group_attributes_handler());
  s.expressions[98] = "1";
  EXPECT_TRUE(r.needs_group_attributes_handler());  // asked for, none given
  qItem* road = store->GetQItem("Road");
  // Setting the item changes both answers at once: has becomes true and needs becomes false.
  r.set_painter_item(road);
  EXPECT_EQ(r.get_painter_item(), road);
  EXPECT_TRUE(r.has_group_attributes_handler());
  EXPECT_FALSE(r.needs_group_attributes_handler());
  r.set_painter_item(nullptr);
  ASSERT_NE(s.get_expression_def(98), nullptr);  // cleared, not removed
  // Clearing the item also writes "0" over the "1" set above. Without that, the settings would
  // still ask for a handler and needs would be true again.
  EXPECT_EQ(*s.get_expression_def(98), "0");
  EXPECT_FALSE(r.has_group_attributes_handler());
  // the grouping criterions are made once and shared by derived contracts
  iGantt_grouping_criterions* g = r.get_grouping_criterions();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->exceptions().empty());
  EXPECT_EQ(r.get_grouping_criterions(), g);
  Contract_ptr derived = Presentation_resolver::derive_contract(*contract.get());
  EXPECT_EQ(derived->grouping_criterions.get(), g);
  // One reference is the contract's and one the derived contract's. The plain pointer g does not
  // count.
  EXPECT_EQ(g->reference_count.load(), 2);
}

TEST_F(Sources, ExpandLookupFoundCreatedAndReset) {
  add("t", grouped);
  auto r = resolver();
  CE_Lookup* lookup = r.get_expand_lookup();
  ASSERT_NE(lookup, nullptr);
  const std::string key = r.get_expand_key();
  // The key starts from the source key and goes on after an @, so what the user expanded for one
  // collection is not applied to another.
  EXPECT_NE(key.find("Activity/Activities@"), std::string::npos);
  EXPECT_EQ(r.get_expand_lookup(), lookup);
  // Searches one array for a present lookup under this key. An absent entry does not count, which
  // lets the same test serve before and after the reset.
  const auto in = [&](Component_array& a) { return find_present_index(a, component_kind::expand_lookup, key) >= 0; };
  EXPECT_TRUE(in(header().current_content()));
  // The reset has to clear three places: the contract's cached pointer and both arrays. If one
  // array kept the lookup, the next get_expand_lookup could bring the old state back.
  r.reset_expand_lookup();
  EXPECT_EQ(contract->expand_lookup, nullptr);
  EXPECT_FALSE(in(header().current_content()));
  EXPECT_FALSE(in(header().stored_content()));
  CE_Lookup* again = r.get_expand_lookup();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->is_empty());
  // a base repository's lookup of the same key is cloned on first use
  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("t", grouped, error));
  // The second add under the same name creates the base repository's version, to which the lookup
  // is attached further down.
  ASSERT_TRUE(lib.add_stored("t", grouped, error));
  auto base = std::make_unique<CE_Lookup>();
  // The key worked out by the first resolver fits the second one too, because both contracts name
  // the same source.
  base->key = key;
  base->flags = component_flags::base;
  base->collapsed = {"Section 1"};
  lib.init_iterator_for_base_repositories_iteration(Presentation_signature_string("t"))[0]->stored_content().push_back(
      std::move(base));
  Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
  Presentation_resolver from_base(*k.get(), lib, *store, evaluator);
  ASSERT_NE(from_base.get_expand_lookup(), nullptr);
  // The derived contract did not bring along the lookup made above, which is empty. The collapsed
  // section shows that the base's lookup was found.
  EXPECT_EQ(from_base.get_expand_lookup()->collapsed, std::vector<std::string>{"Section 1"});
}

TEST_F(Sources, ScrollPathOfAnotherVersionStaysStored) {
  add("t", grouped);
  auto r = resolver();
  const std::string key = r.get_path_key();
  ASSERT_FALSE(key.empty());
  auto other = std::make_unique<Tree_path_component>();
  other->version = 2;
  // The version goes into the component key, so the paths of two versions can be stored side by
  // side and saving one does not overwrite the other.
  other->key = path_component_key(key, 2);
  other->flags = component_flags::present;
  // Differs from the 40 and 50 saved below, so the final count can tell whether this foreign path
  // was read or overwritten.
  other->top_row = 99;
  header().stored_content().push_back(std::move(other));
  // only in mode 0x101 does the spreadsheet use its path
  contract->set_mode_flags(contract_option::start_from_item);
  EXPECT_EQ(r.get_path_component(), nullptr);
  EXPECT_EQ(r.resolve_path_component(), nullptr);
  contract->set_mode_flags(contract_option::restore_scroll_path);
  EXPECT_EQ(r.resolve_path_component(), nullptr);  // none of version 1
  // With no usable path the saved row is 0, the top. The 99 of the other version must not leak
  // through.
  EXPECT_EQ(r.saved_top_row(), 0);
  r.save_scroll_path(40);
  EXPECT_EQ(r.saved_top_row(), 40);
  ASSERT_NE(r.get_path_component(), nullptr);
  EXPECT_EQ(r.get_path_component()->version, 1);
  // A second save has to end with one present path of version 1. The count below would be 2 if it
  // had added another beside the first.
  r.save_scroll_path(50);
  EXPECT_EQ(r.saved_top_row(), 50);
  int ours = 0, theirs = 0;
  for (const auto& c : header().stored_content()) {
    // The kind test has to come before the static_cast, which checks nothing itself. Absent
    // entries are skipped, as they do not take part in a lookup.
    if (c->kind != component_kind::tree_path || !c->is_present()) continue;
    const auto& p = static_cast<const Tree_path_component&>(*c);
    if (p.version == 1) {
      ++ours;
      EXPECT_EQ(p.top_row, 50);
    } else {
      ++theirs;
      EXPECT_EQ(p.top_row, 99);
    }
  }
  EXPECT_EQ(ours, 1);
  EXPECT_EQ(theirs, 1);
}

TEST_F(Sources, GridRowAttributesAndIdFilter) {
  add("t", grouped);
  add("pattern", "settings\n");
  auto filtered = std::make_unique<Id_presentation_filter>();
  filtered->ids = {Item_id{0, 5}, Item_id{2, 9}};
  header_put(header("pattern"), *filtered);
  auto r = resolver();
  const auto before = contents(header());
  // The argument tells whether a missing component may be made. With false the call returns null
  // and stores nothing; with true it creates one under the source key and stores it in the
  // presentation.
  EXPECT_EQ(r.get_grid_rows_attributes(false), nullptr);
  EXPECT_EQ(contents(header()), before);  // asking leaves the presentation alone
  Grid_rows_attributes* attributes = r.get_grid_rows_attributes(true);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->key, r.source_key());
  EXPECT_GE(find_present_index(header().stored_content(), component_kind::grid_rows_attributes, attributes->key), 0);
  // Once created, the component is found by a call that may not create.
  EXPECT_EQ(r.get_grid_rows_attributes(false), attributes);
  // the id filter: a copy of the pattern's, which stays as it was
  contract->pattern_name = "pattern";
  const auto pattern_before = contents(header("pattern"));
  Id_presentation_filter* filter = r.get_id_filter();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->ids, (std::vector<Item_id>{Item_id{0, 5}, Item_id{2, 9}}));
  EXPECT_EQ(r.get_id_filter(), filter);
  EXPECT_EQ(contents(header("pattern")), pattern_before);
  EXPECT_GE(find_present_index(header().stored_content(), component_kind::id_filter, "0"), 0);
  // nothing to filter without a presentation
  Contract_ptr k(new Presentation_contract);
  Presentation_resolver none(*k.get(), library, *store, evaluator);
  EXPECT_EQ(none.get_id_filter(), nullptr);
  // Even the call that may create returns null here: with no presentation there is nowhere to
  // store the attributes.
  EXPECT_EQ(none.get_grid_rows_attributes(true), nullptr);
}

// Building the data set for a table container switches the mode to restoring the scroll path, but
// only from the default mode 1 and never for a combo host. A mode the host chose itself is kept.
TEST_F(Sources, TableContainerAsksForTheSavedScrollPath) {
  add("t", std::string(grouped) + "save_scroll\n");
  alignas(8) char table_stand_in = 0;  // never looked into
  // Only the address is used. It makes the container non-null, which is what the resolver acts on
  // in this test.
  auto* table = reinterpret_cast<Spreadsheet_table*>(&table_stand_in);
  struct Case {
    const char* name;
    bool container, combo;
    std::uint32_t mode_before, mode_after;
  } cases[] = {
      {"table container", true, false, 1, contract_option::restore_scroll_path},
      {"another mode set", true, false, contract_option::start_from_item, contract_option::start_from_item},
      {"no container", false, false, 1, 1},
      {"combo host", true, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    if (c.container) k->data_container = table;
    k->set_combo_options(c.combo);
    // Mode 1 is what a new contract reports, so there is nothing to set for it, and the case runs
    // with the untouched default.
    if (c.mode_before != 1) k->set_mode_flags(c.mode_before);
    Presentation_resolver r(*k.get(), library, *store, evaluator);
    // This call is what changes the mode and registers the container. The flags below have to be
    // read after it.
    ASSERT_NE(r.get_data_set(), nullptr);
    EXPECT_EQ(k->get_mode_flags(), c.mode_after);
    // Registration does not depend on the mode: the second case registers although its mode stays.
    // It needs a container and a host that is no combo.
    EXPECT_EQ((k->group_display_options.state & Group_display_options::registered) != 0, c.container && !c.combo);
  }
}

// Setting 2 asks for the collector thread, but a combo host and a synchronous host overrule it.
// They collect within the call, so the rows are ready when it returns.
TEST_F(Sources, RowsCollectedOnTheWorkerWhenTheSettingsAskForIt) {
  add("t", std::string(grouped) + "setting 2 \"1\"\n");
  struct Case {
    const char* name;
    bool combo, synchronous, background;
  } cases[] = {{"collector thread", false, false, true},
               {"combo host", true, false, false},
               {"synchronous host", false, true, false}};
  Data_set_worker worker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    k->set_combo_options(c.combo);
    k->synchronous = c.synchronous;
    Presentation_resolver r(*k.get(), library, *store, evaluator);
    EXPECT_EQ(r.collects_in_background(), c.background);
    Main_thread_queue main;
    // Captured by reference in the callback, so it has to live until the queue has been pumped.
    bool done = false;
    ASSERT_TRUE(r.collect_rows(worker, main, [&] { done = true; }));
    if (c.background) {
      // The completion reaches this thread through the queue, so it has to be pumped until done is
      // set. The limit of 100 waits of 50 ms keeps a lost completion from hanging the test; it
      // fails after about five seconds instead.
      for (int i = 0; i < 100 && !done; ++i)
        if (main.wait(std::chrono::milliseconds(50))) main.pump();
    }
    // In the two cases without a background thread no pumping took place, so this also shows that
    // the callback ran before collect_rows returned.
    EXPECT_TRUE(done);
    EXPECT_GT(k->data_set->get_active_set().count(), 0);
  }
  // without a collector thread the rows are there at once
  Presentation_library lib;
  std::string error;
  ASSERT_TRUE(lib.add_stored("t", grouped, error));
  Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
  Presentation_resolver r(*k.get(), lib, *store, evaluator);
  EXPECT_FALSE(r.collects_in_background());
  Main_thread_queue main;
  // The callback may be left out. The next line counts the rows directly, without pumping the
  // queue.
  ASSERT_TRUE(r.collect_rows(worker, main));
  EXPECT_GT(k->data_set->get_active_set().count(), 0);
  std::string none, others;
  r.get_none_group_name(none);
  r.get_others_group_name(others);
  EXPECT_EQ(none, "none");
  EXPECT_EQ(others, "others");
}

// The data set's collector gets what the settings name before it collects:
// the options item, the none and others groups, the roots.
TEST_F(Sources, CollectorTakesOptionsItemAndGroupsFromTheSettings) {
  // Groups by the location item itself, where the other texts group by its name. That sends the
  // rows to the none and others groups this test is about.
  const char* by_location = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
settings
collect Activity Activities
group "self.Location"
)";
  struct Case {
    const char* name;
    const char* settings;
    // Setting 9 names the none group, 12 the others group, 13 turns the others group on and 10
    // leaves the none group out. With 9, 12 and 13 set the result is Elsewhere, then Nowhere; with
    // 10 in place of 9 it is Elsewhere alone.
    std::vector<std::string> groups;  // in row order
  } cases[] = {
      // an item has no group text: without an others group it is no value either
      {"no settings", "", {"none"}},
      {"names of the groups", "setting 9 \"Nowhere\"\nsetting 12 \"Elsewhere\"\n", {"Nowhere"}},
      {"others group used", "setting 9 \"Nowhere\"\nsetting 12 \"Elsewhere\"\nsetting 13 \"1\"\n",
       {"Elsewhere", "Nowhere"}},
      {"others group with its own name", "setting 13 \"1\"\n", {"others", "none"}},
      {"no none group", "setting 10 \"1\"\nsetting 12 \"Elsewhere\"\nsetting 13 \"1\"\n", {"Elsewhere"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presentation_library fresh;
    std::string error;
    ASSERT_TRUE(fresh.add_stored("t", std::string(by_location) + c.settings, error)) << error;
    Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
    Presentation_resolver r(*k.get(), fresh, *store, evaluator);
    iData_set* set = r.get_data_set();
    ASSERT_NE(set, nullptr);
    // get_data_set builds and configures the set but fills in no rows. The groups exist after this
    // call.
    set->collect_data();
    std::vector<std::string> groups;
    for (const Group_record& g : set->groups()) groups.push_back(g.value);
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(k->collector->root_item(), store->GetQItem("Road"));
    // No case in the table has a setting 11, so the collector gets no options item.
    EXPECT_EQ(k->collector->options_item(), nullptr);
  }
  // the options item the settings name is the collector's
  Presentation_library fresh;
  std::string error;
  // Setting 11 assigns from self, which here is the root: Road's Calendar becomes the options
  // item. It is in place as soon as the data set is built, before a collection.
  ASSERT_TRUE(fresh.add_stored("t", std::string(by_location) + "setting 11 \"o.Calendar = self.Calendar\"\n", error));
  Contract_ptr k = Presentation_resolver::derive_contract(*contract.get());
  Presentation_resolver r(*k.get(), fresh, *store, evaluator);
  ASSERT_NE(r.get_data_set(), nullptr);
  ASSERT_NE(k->collector->options_item(), nullptr);
  EXPECT_EQ(k->collector->options_item(), store->GetQItem("Road")->get_property_item("Calendar"));
}

// A column may ask for its own accumulator on group rows ("=sum ..."): the
// collector accumulates it after the auto code's, and the column shows it.
TEST_F(Sources, ColumnsPresetAddsItsAccumulators) {
  // Of the group row commands, "=acc 0" points at an accumulator the auto code already has and
  // adds none. "=count" and "=max Duration" each add one.
  const char* sums = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
column TEXT "Total" 2000
expr 0 1 "=acc 0"
column TEXT "Count" 2000
expr 0 1 "=count"
column TEXT "Longest" 2000
expr 0 1 "=max Duration"
settings
collect Activity Activities
group "self.Location.Name"
sum "Duration"
)";
  add("t", sums);
  auto r = resolver();
  iData_set* set = r.get_data_set();
  ASSERT_NE(set, nullptr);
  const auto& accumulators = set->collector().definition().accumulators;
  ASSERT_EQ(accumulators.size(), 3u);
  // The number of accumulators that come from the auto code, here the one sum. The columns' own
  // are counted from this base, so it changes when the auto code gets another sum.
  EXPECT_EQ(set->collector().column_accumulator_base(), 1u);
  EXPECT_EQ(accumulators[1].kind, Accumulation::count);
  EXPECT_EQ(accumulators[2].kind, Accumulation::maximum);
  EXPECT_EQ(accumulators[2].expression, "Duration");
  const Column_preset_definition* preset = r.get_columns_preset();
  ASSERT_NE(preset, nullptr);
  auto number = [&](std::size_t column) {
    // Turns a column's group row command into an index into a group's values. For this preset the
    // results are -1 for "=group", 0 for "=acc 0", then base 1 plus 0 for the count and base 1
    // plus 1 for the maximum.
    return column_accumulator_number(preset, column, preset->columns[column].get_expression_def(0, column_expr::source),
                                     set->collector().column_accumulator_base());
  };
  EXPECT_EQ(number(0), -1);
  EXPECT_EQ(number(1), 0);
  EXPECT_EQ(number(2), 1);
  EXPECT_EQ(number(3), 2);
  set->collect_data();
  // every group's count and longest duration over its items
  for (const Group_record& g : set->groups()) {
    SCOPED_TRACE(g.value);
    // Starting from zero relies on durations that are not negative. For a group with negative ones
    // alone the comparison below would not hold.
    double longest = 0;
    long items = 0;
    for (const qItem* a : g.members) {
      longest = std::max(longest, a->get_property_num("Duration"));
      ++items;
    }
    // Checked before values 1 and 2 are read, which would be out of range if the columns'
    // accumulators had not been added.
    ASSERT_EQ(g.values.size(), 3u);
    EXPECT_EQ(g.values[1], static_cast<double>(items));
    // The maximum of an empty group is left open here; the count, which is 0, is checked for it as
    // well.
    if (items > 0) {
      EXPECT_EQ(g.values[2], longest);
    }
  }
  // a text that is no command makes none
  Accumulator_definition a;
  EXPECT_FALSE(parse_accumulator_command("=sum ", a));
  // "=summary" begins with "=sum", so the parser has to compare the whole command word and not
  // just its start.
  EXPECT_FALSE(parse_accumulator_command("=summary Duration", a));
  EXPECT_TRUE(parse_accumulator_command("=min  Start ", a));
  // Blanks before and after the expression are dropped, so the same expression written with other
  // spacing gives the same text.
  EXPECT_EQ(a.expression, "Start");
}

TEST_F(Sources, ContractFlagGroupsAndOwnedResolver) {
  Presentation_contract& c = *contract.get();
  EXPECT_EQ(c.get_mode_flags(), 1u);
  EXPECT_EQ(c.get_host_flags(), 1u);
  // Set outside both flag groups. The setters have to clear just the bits of their own group; one
  // that wrote the whole word would lose this bit.
  c.option_flags[1] |= 0x20000;  // another bit of word 1 stays
  c.set_mode_flags(contract_option::show_row_text);
  // The second mode replaces the first. If the setter only added bits, both would be set and the
  // value below would not match.
  c.set_mode_flags(contract_option::start_from_item);
  EXPECT_EQ(c.get_mode_flags(), contract_option::start_from_item);
  c.set_host_flags(contract_option::sizes_to_content);
  EXPECT_EQ(c.get_host_flags(), contract_option::sizes_to_content);
  // Changing the host group must leave the mode group alone, although both are set through the
  // same flags of the contract.
  EXPECT_EQ(c.get_mode_flags(), contract_option::start_from_item);
  EXPECT_TRUE(c.option_flags[1] & 0x20000);
  c.set_extension_class("");
  EXPECT_FALSE(contract_flag_test(c.cache_flags, cache_mark::host_extension_class));  // equal: no mark
  c.set_extension_class("KavraGantt");
  EXPECT_TRUE(contract_flag_test(c.cache_flags, cache_mark::host_extension_class));
  // the host's extension class goes into the settings
  add("t", grouped);
  auto r = resolver();
  EXPECT_EQ(r.get_extension_class(), "KavraGantt");
  EXPECT_EQ(*header()
                 .find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings)
                 ->get_expression_def(setting_expr::extension_class),
            "KavraGantt");
  EXPECT_FALSE(r.create_auto_collector()->is_removing_intermediate_accumulators());
  // a resolver with a contract of its own never destroys one still held
  Contract_ptr kept;
  {
    Presentation_resolver owned("t", library, *store, evaluator);
    // Takes a share in the contract that the resolver made for itself, to outlive the resolver at
    // the end of this block.
    kept = owned.contract_ptr();
    EXPECT_NE(owned.get_header(), nullptr);
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->presentation_name, "t");
  // The resolver gave up its share when it went, and the one left belongs to kept.
  EXPECT_EQ(kept->reference_count.load(), 1);
}

// --- derived contracts ---

TEST_F(Sources, DerivingDropsWhatTheMaskNamesAndTheRestCarriesOver) {
  add("t", std::string(grouped) + "save_scroll\n");
  struct Case {
    const char* name;
    std::uint32_t mask;
    // True means the derived contract must come without that part. The requests list names the
    // flags that must be set on it, and any of the four not listed must be clear.
    bool source, columns, collector, header, settings;
    std::vector<std::uint32_t> requests;
  } cases[] = {
      {"nothing", 0, false, false, false, false, false, {}},
      {"source", derive_mask::source, true, false, true, false, true, {}},
      {"columns", derive_mask::columns, false, true, false, false, false, {}},
      {"collector", derive_mask::collector, false, false, true, false, false, {}},
      {"presentation", derive_mask::presentation, false, false, false, true, false, {}},
      {"source from the pattern",
       derive_mask::source_from_pattern,
       true,
       false,
       true,
       false,
       true,
       {contract_option::auto_code_from_pattern}},
      {"columns from the pattern",
       derive_mask::columns_from_pattern,
       false,
       true,
       false,
       false,
       false,
       {contract_option::preset_from_pattern}},
      {"settings from the pattern",
       derive_mask::settings_from_pattern,
       false,
       false,
       false,
       false,
       true,
       {contract_option::settings_from_pattern}},
      {"columns rebuilt",
       derive_mask::rebuild_columns,
       false,
       true,
       false,
       false,
       false,
       {contract_option::rebuild_preset}},
      {"the frame's refresh", 0xb, true, true, true, true, true, {}},
      {"the histogram's",
       0x140a,
       true,
       true,
       true,
       true,
       true,
       {contract_option::auto_code_from_pattern, contract_option::settings_from_pattern}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contract_ptr from = Presentation_resolver::derive_contract(*contract.get());
    from->pattern_name = "pattern";
    from->synchronous = true;
    // requests still pending on the source are not carried over
    contract_flag_set(from->option_flags, contract_option::rebuild_preset);
    // The calls below fill each cached part of the source first. A null in the derived contract
    // then proves that the mask dropped it, since it cannot have been missing from the start.
    Presentation_resolver r(*from.get(), library, *store, evaluator);
    ASSERT_NE(r.get_data_set(), nullptr);
    // This read serves and clears the rebuild request set above, which is why the request has to
    // be set once more before deriving.
    ASSERT_NE(r.get_columns_preset(), nullptr);
    ASSERT_NE(r.get_settings(), nullptr);
    ASSERT_NE(r.get_auto_code(), nullptr);
    ASSERT_TRUE(r.get_save_scroll_position());
    ASSERT_FALSE(r.get_path_key().empty());
    ASSERT_EQ(r.get_source_kind(), Source_kind::member_collection);
    // the preset is taken before the request is served
    contract_flag_set(from->option_flags, contract_option::rebuild_preset);

    // The member takes a mask, unlike the static derive_contract used above to make the source
    // contract.
    Contract_ptr d = r.derive_contract(c.mask);
    ASSERT_TRUE(d);
    EXPECT_NE(d.get(), from.get());
    EXPECT_EQ(d->reference_count.load(), 1);
    EXPECT_EQ(d->presentation_name, "t");
    EXPECT_EQ(d->root.get(), from->root.get());
    EXPECT_EQ(d->pattern_name, "pattern");
    EXPECT_TRUE(d->synchronous);
    // Data set, collector and auto code go together, as each is built on the next. A data set kept
    // without its collector would go on showing rows of the old instructions.
    EXPECT_EQ(d->data_set == nullptr, c.source || c.collector);
    EXPECT_EQ(d->collector == nullptr, c.source || c.collector);
    EXPECT_EQ(d->auto_code == nullptr, c.source || c.collector);
    // the collection reset of the histogram keeps the source's resolution
    EXPECT_EQ(d->source_kind == Source_kind::unresolved,
              (c.mask & (derive_mask::source | derive_mask::source_from_pattern)) != 0);
    EXPECT_EQ(d->preset == nullptr, c.columns);
    EXPECT_EQ(d->header == nullptr, c.header);
    EXPECT_EQ(d->settings == nullptr, c.settings);
    // The path key depends on the source and is dropped with it, while the save-scroll answer goes
    // with the columns. A kept mark would make the derived contract trust an outdated value.
    EXPECT_EQ(contract_flag_test(d->cache_flags, cache_mark::path_key), !c.source);
    EXPECT_EQ(contract_flag_test(d->cache_flags, cache_mark::save_scroll), !c.columns);
    for (std::uint32_t request : {contract_option::auto_code_from_pattern, contract_option::preset_from_pattern,
                                  contract_option::settings_from_pattern, contract_option::rebuild_preset})
      EXPECT_EQ(contract_flag_test(d->option_flags, request),
                std::find(c.requests.begin(), c.requests.end(), request) != c.requests.end())
          << std::hex << request;
    // the source keeps its parts
    EXPECT_NE(from->data_set, nullptr);
    EXPECT_NE(from->preset, nullptr);
    // what was dropped is worked out again
    Presentation_resolver again(*d.get(), library, *store, evaluator);
    EXPECT_NE(again.get_header(), nullptr);
    EXPECT_NE(again.get_settings(), nullptr);
    EXPECT_NE(again.get_columns_preset(), nullptr);
    ASSERT_NE(again.get_data_set(), nullptr);
    EXPECT_EQ(again.get_source_kind(), Source_kind::member_collection);
    // Where the mask kept the data set, both contracts share one object. Otherwise the derived one
    // has built its own, and the source still holds the old one.
    EXPECT_EQ(again.get_data_set() == from->data_set.get(), !(c.source || c.collector));
  }
}

TEST_F(Sources, DerivingCancelsTheStartedCollectionAndLeavesItsDataSetBehind) {
  // The background setting lets collect_rows return while the job may still be unfinished. The
  // derivation below needs such a job to cancel.
  add("t", std::string(grouped) + "setting 2 \"1\"\n");
  Data_set_worker worker;
  Main_thread_queue main;
  Contract_ptr from = Presentation_resolver::derive_contract(*contract.get());
  Presentation_resolver r(*from.get(), library, *store, evaluator);
  bool done = false;
  ASSERT_TRUE(r.collect_rows(worker, main, [&] { done = true; }));
  // Held here because deriving takes the job out of the contract, and its state is still examined
  // afterwards.
  Collection_job_ptr job = from->collection_job;
  ASSERT_TRUE(job);
  ASSERT_NE(r.get_columns_preset(), nullptr);
  // A shared pointer, so the set of the cancelled job can be examined later and cannot be freed
  // and its address reused by a new set.
  std::shared_ptr<iData_set> started = from->data_set;

  // The mask names nothing to drop, so what is missing from the result is due to the cancelled job
  // alone.
  Contract_ptr d = r.derive_contract(0);
  EXPECT_TRUE(job->is_cancel_requested());
  EXPECT_FALSE(from->collection_job);
  EXPECT_FALSE(d->collection_job);
  // the cancelled job never fills its data set: the derived contract builds its own
  EXPECT_EQ(d->data_set, nullptr);
  EXPECT_NE(d->preset, nullptr);  // what the mask keeps stays
  worker.drain();
  // After the worker is drained, whatever it posted is delivered here. The loop ends when nothing
  // arrives within 20 ms or 20 entries have run, so the checks below cannot pass merely by looking
  // too early.
  for (int i = 0; i < 20 && main.wait(std::chrono::milliseconds(20));) i += static_cast<int>(main.pump());
  EXPECT_FALSE(job->is_installed());
  EXPECT_EQ(started->get_active_set().count(), 0);
  Presentation_resolver again(*d.get(), library, *store, evaluator);
  // Overrides the background setting, so the rows are counted right after the call. It is set
  // after the resolver was built and takes effect because collect_rows reads the contract.
  d->synchronous = true;
  ASSERT_TRUE(again.collect_rows(worker, main));
  EXPECT_NE(d->data_set, started);
  EXPECT_GT(d->data_set->get_active_set().count(), 0);
  // a second derivation finds no job any more and keeps the data set
  Contract_ptr second = r.derive_contract(0);
  // The source kept its set although the cancelled job left it empty. With no job in the contract,
  // deriving hands the same object on.
  EXPECT_EQ(second->data_set, from->data_set);

  // a job whose rows are in keeps its data set
  Contract_ptr other = Presentation_resolver::derive_contract(*contract.get());
  Presentation_resolver r2(*other.get(), library, *store, evaluator);
  done = false;
  ASSERT_TRUE(r2.collect_rows(worker, main, [&] { done = true; }));
  // The job has to be finished before deriving, otherwise this would repeat the cancelled case
  // above.
  for (int i = 0; i < 100 && !done; ++i)
    if (main.wait(std::chrono::milliseconds(50))) main.pump();
  ASSERT_TRUE(done);
  Contract_ptr kept = r2.derive_contract(0);
  // The filled set is shared and not collected again, so the derived contract has its rows at
  // once.
  EXPECT_EQ(kept->data_set, other->data_set);
  EXPECT_GT(kept->data_set->get_active_set().count(), 0);
}

TEST_F(Sources, DerivedContractsOwnTheirComboPresetAndKeepTheStoredExtensionClass) {
  add("t", std::string(grouped) + "setting 0 \"KavraGantt\"\n");
  Contract_ptr from = Presentation_resolver::derive_contract(*contract.get());
  auto combo = std::make_unique<Column_preset_definition>();
  combo->columns.push_back({"Name", Cell_type::text, 0, 2000, true, {}, {}});
  from->combo_preset = std::move(combo);
  // The contract owns the combo preset, and preset is a plain pointer to it. Whoever replaces one
  // has to set the other, or the pointer is left dangling.
  from->preset = from->combo_preset.get();
  Presentation_resolver r(*from.get(), library, *store, evaluator);
  EXPECT_EQ(r.get_extension_class(), "KavraGantt");
  Contract_ptr d = r.derive_contract(derive_mask::knob);
  ASSERT_TRUE(d->combo_preset);
  EXPECT_NE(d->combo_preset.get(), from->combo_preset.get());
  // The copy needs its pointer moved to its own preset. Copying the pointer alone would leave it
  // aimed at the source's preset, which goes away with the source.
  EXPECT_EQ(d->preset, d->combo_preset.get());
  // Lets go of the source contract. The resolver r was built on it and is not used after this
  // point.
  from = Contract_ptr();  // the source may go first
  EXPECT_EQ(d->preset->columns.size(), 1u);
  // an emptied class is read again, never written over the stored one
  EXPECT_TRUE(d->extension_class.empty());
  Presentation_resolver again(*d.get(), library, *store, evaluator);
  // The class comes from the stored settings again. Had the empty one been treated as the host's
  // choice, it would have been written into them and the check below would find an empty text.
  EXPECT_EQ(again.get_extension_class(), "KavraGantt");
  EXPECT_EQ(*header()
                 .find_as<General_spreadsheet_presentation_settings>(component_kind::general_settings)
                 ->get_expression_def(setting_expr::extension_class),
            "KavraGantt");
}

}  // namespace
