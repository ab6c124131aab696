// The browse info over compiled modules: definitions, calls and callers
// across modules, the data a procedure reads and writes, and the complexity
// marks of procedure rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_browse.h"
#include "platform/kernel/basic/basic_runtime.h"

namespace {

const char* const tools = R"(Dim Count
Function Twice(x)
	Twice = x * 2
End Function
Function Again(x)
	Again = Again(x - 1)
End Function
Sub Leaf()
End Sub
)";

const char* const main_module = R"(Dim Total
Function Run(a)
	Total = Total + Twice(a)
	Count = 1
	self.Name = "x"
	Leaf
	Run = Twice(a) + Twice(1)
End Function
)";

class BasicBrowse : public ::testing::Test {
protected:
  void SetUp() override {
    runtime.load_module("Tools", tools);
    runtime.load_module("Main", main_module);
  }
  std::vector<std::string> texts(const Basic_browse_index& index, const std::vector<std::size_t>& symbols) {
    std::vector<std::string> out;
    for (const std::size_t s : symbols) out.push_back(index.row_text(s));
    return out;
  }
  Basic_runtime runtime;
};

TEST_F(BasicBrowse, DefinitionsCallsAndCallersAcrossModules) {
  const Basic_browse_index index(runtime);
  const std::size_t run = index.find("run"), twice = index.find("TWICE"), leaf = index.find("Leaf");
  ASSERT_NE(run, Basic_browse_index::none);
  ASSERT_NE(twice, Basic_browse_index::none);
  ASSERT_NE(leaf, Basic_browse_index::none);
  EXPECT_EQ(index.find("Nowhere"), Basic_browse_index::none);
  EXPECT_EQ(index.symbols()[twice].module, "Tools");
  EXPECT_EQ(index.symbols()[twice].line, 2);
  // the line inside Run's text, and before any header
  EXPECT_EQ(index.enclosing("main", 5), run);
  EXPECT_EQ(index.enclosing("Main", 1), Basic_browse_index::none);
  EXPECT_EQ(index.enclosing("Tools", 6), index.find("Again"));
  // each callee once, in the order first called
  EXPECT_EQ(texts(index, index.calls(run)), (std::vector<std::string>{"Tools::Twice", "Tools::Leaf"}));
  EXPECT_EQ(texts(index, index.callers(twice)), (std::vector<std::string>{"Main::Run"}));
  EXPECT_TRUE(index.calls(leaf).empty());
  EXPECT_EQ(texts(index, index.callers(index.find("Again"))), (std::vector<std::string>{"Tools::Again"}));
  // a symbol out of range has nothing
  EXPECT_TRUE(index.calls(99999).empty());
  EXPECT_TRUE(index.data_impact(99999).empty());
  EXPECT_EQ(index.complexity(99999), 0);
}

TEST_F(BasicBrowse, DataImpactListsReadsWritesAndCallsOnce) {
  const Basic_browse_index index(runtime);
  std::vector<std::string> rows;
  for (const Basic_data_impact& r : index.data_impact(index.find("Run")))
    rows.push_back((r.kind == Basic_data_impact::read ? "READ " : r.kind == Basic_data_impact::write ? "WRITE " : "CALLS ") +
                   r.datum);
  const auto has = [&](const std::string& row) { return std::count(rows.begin(), rows.end(), row) == 1; };
  EXPECT_TRUE(has("READ Main::Total"));
  EXPECT_TRUE(has("WRITE Main::Total"));
  EXPECT_TRUE(has("WRITE Count"));
  EXPECT_TRUE(has("WRITE self.Name"));
  EXPECT_TRUE(has("CALLS Tools::Twice"));
  EXPECT_TRUE(has("CALLS Tools::Leaf"));
  EXPECT_FALSE(has("READ Twice")) << "a procedure called is no datum";
  EXPECT_EQ(rows.size(), 6u) << ::testing::PrintToString(rows);
}

TEST_F(BasicBrowse, ComplexityAddsDepthFanOutCalleesAndOwnersAndPicksTheIcon) {
  const Basic_browse_index index(runtime);
  // nothing called, no data: depth 1
  EXPECT_EQ(index.complexity(index.find("Leaf")), 1);
  // calling only itself: depth 2, fan-out 1, one callee
  EXPECT_EQ(index.complexity(index.find("Again")), 4);
  // depth 2, fan-out 2, two callees, owners Main, the globals and self
  EXPECT_EQ(index.complexity(index.find("Run")), 9);
  const struct {
    int complexity, icon;
  } cases[] = {{0, 132}, {5, 132}, {6, 131}, {10, 131}, {11, 133}, {15, 133}, {16, 134}, {20, 134}, {21, 135}, {400, 135}};
  for (const auto& c : cases) EXPECT_EQ(Basic_browse_index::complexity_icon(c.complexity), c.icon) << c.complexity;
}

// An index over a runtime's modules stays usable when the runtime lets the
// modules go.
TEST_F(BasicBrowse, TheIndexKeepsItsModulesWhenTheRuntimeDropsThem) {
  const Basic_browse_index index(runtime);
  runtime.unload_module("Tools");
  EXPECT_EQ(texts(index, index.calls(index.find("Run"))), (std::vector<std::string>{"Tools::Twice", "Tools::Leaf"}));
}

// Methods of a type that reach their object's data along paths, call
// methods on it and on its members, and a global procedure that runs with
// the caller's object.
const char* const plan = R"(Dim Count
Method Activity::Finish(days)
	self.Duration = days
	self.Done = self.Done + 1
	self.Done = self.Done + 2
	self.Items(1).Name = "x"
	self.Mark
	self.Parent.Mark
	Count = Count + 1
	Tell
End Method
Method Activity::Mark()
	self.Flag = 1
	self.Parent.Note = self.Parent.Note
	Tell
End Method
Sub Tell()
	self.Told = True
	For Each x In self.Items
		x.Seen = 1
	Next
End Sub
Method Resource::Load()
	self.Mark = 2
End Method
)";

struct Dependency_text {
  std::string kind, path, owner, in;
  bool operator==(const Dependency_text&) const = default;
};
void PrintTo(const Dependency_text& d, std::ostream* os) {
  *os << "{" << d.kind << " " << d.path << " | " << d.owner << " | " << d.in << "}";
}

std::vector<Dependency_text> texts_of(const Basic_browse_index& index, const std::vector<Basic_dependency>& found) {
  std::vector<Dependency_text> out;
  for (const Basic_dependency& d : found)
    out.push_back({d.kind == Basic_data_impact::read ? "READ" : d.kind == Basic_data_impact::write ? "WRITE" : "CALLS",
                   d.path(), d.chain.empty() ? std::string() : d.chain.back().owner, index.row_text(d.in)});
  return out;
}

TEST(BasicBrowseDependencies, PathsFromTheRunningObjectInTheOrderMet) {
  Basic_runtime runtime;
  runtime.load_module("Plan", plan);
  const Basic_browse_index index(runtime);
  const std::size_t finish = index.find("Activity::Finish"), mark = index.find("Activity::Mark");
  ASSERT_NE(finish, Basic_browse_index::none);
  ASSERT_NE(mark, Basic_browse_index::none);
  EXPECT_EQ(index.owner_of(finish), "Activity");
  EXPECT_EQ(index.name_of(finish), "Finish");
  EXPECT_EQ(index.owner_of(index.find("Tell")), "Plan");
  const std::string in = "Plan::Activity::Finish";
  // a datum met twice is listed twice; module variables are not reached from
  // the object; through elements "||", the last step without separator; a
  // method of the object's type is a call, the same name of another type's
  // method is not taken for it
  EXPECT_EQ(texts_of(index, index.dependencies(finish)),
            (std::vector<Dependency_text>{
                {"WRITE", "self.Duration", "Activity", in},
                {"READ", "self.Done", "Activity", in},
                {"WRITE", "self.Done", "Activity", in},
                {"READ", "self.Done", "Activity", in},
                {"WRITE", "self.Done", "Activity", in},
                {"WRITE", "self.Items||Name", "", in},
                {"CALLS", "self.Mark", "Activity", in},
                {"CALLS", "self.Parent.Mark", "", in},
                {"CALLS", "Plan::Tell", "Plan", in},
            }));
  // a member read through a local is no path from the object
  EXPECT_EQ(texts_of(index, index.dependencies(index.find("Tell"))),
            (std::vector<Dependency_text>{{"WRITE", "self.Told", "", "Plan::Tell"},
                                          {"READ", "self.Items", "", "Plan::Tell"}}));
  // Resource has no method Mark: a member written
  EXPECT_EQ(texts_of(index, index.dependencies(index.find("Resource::Load"))),
            (std::vector<Dependency_text>{{"WRITE", "self.Mark", "Resource", "Plan::Resource::Load"}}));
  // methods called are calls: on the object's type, or of any type on another object
  const auto texts = [&](const std::vector<std::size_t>& symbols) {
    std::vector<std::string> out;
    for (const std::size_t s : symbols) out.push_back(index.row_text(s));
    return out;
  };
  EXPECT_EQ(texts(index.calls(finish)), (std::vector<std::string>{"Plan::Activity::Mark", "Plan::Tell"}));
  EXPECT_EQ(texts(index.callers(mark)), (std::vector<std::string>{"Plan::Activity::Finish"}));
  EXPECT_TRUE(index.calls(index.find("Resource::Load")).empty());
  EXPECT_TRUE(index.dependencies(99999).empty());
  EXPECT_TRUE(index.linked_dependencies(99999).empty());
}

// The linked list follows each call once: a method called on a member
// reaches its data through that member; the procedure in which each access
// happens stays its own.
TEST(BasicBrowseDependencies, LinkedDependenciesFollowTheCallsFromTheCallersObject) {
  Basic_runtime runtime;
  runtime.load_module("Plan", plan);
  const Basic_browse_index index(runtime);
  const std::size_t finish = index.find("Activity::Finish");
  const std::string f = "Plan::Activity::Finish", m = "Plan::Activity::Mark", t = "Plan::Tell";
  EXPECT_EQ(texts_of(index, index.linked_dependencies(finish)),
            (std::vector<Dependency_text>{
                {"WRITE", "self.Duration", "Activity", f},
                {"READ", "self.Done", "Activity", f},
                {"WRITE", "self.Done", "Activity", f},
                {"READ", "self.Done", "Activity", f},
                {"WRITE", "self.Done", "Activity", f},
                {"WRITE", "self.Items||Name", "", f},
                {"CALLS", "self.Mark", "Activity", f},
                {"WRITE", "self.Flag", "Activity", m},
                {"READ", "self.Parent.Note", "", m},
                {"WRITE", "self.Parent.Note", "", m},
                {"CALLS", "Plan::Tell", "Plan", m},
                {"WRITE", "self.Told", "", t},
                {"READ", "self.Items", "", t},
                {"CALLS", "self.Parent.Mark", "", f},
                {"CALLS", "Plan::Tell", "Plan", f},
            }));
}

// A call chain as long as a large repository is linked whole, each
// procedure's accesses after the call that reaches it, and measured.
TEST(BasicBrowseDependencies, ALongCallChainIsLinkedWhole) {
  constexpr int modules = 200, per_module = 200, n = modules * per_module;
  Basic_runtime runtime;
  for (int m = 0; m < modules; ++m) {
    std::string source;
    for (int i = m * per_module; i < (m + 1) * per_module; ++i) {
      source += "Sub P" + std::to_string(i) + "()\n";
      source += i + 1 < n ? "\tP" + std::to_string(i + 1) + "\n" : "\tself.Last = 1\n";
      source += "End Sub\n";
    }
    runtime.load_module("C" + std::to_string(m), source);
  }
  const Basic_browse_index index(runtime);
  const std::vector<Basic_dependency> linked = index.linked_dependencies(index.find("P0"));
  ASSERT_EQ(linked.size(), static_cast<std::size_t>(n));
  const std::string last = "C" + std::to_string(modules - 1) + "::P" + std::to_string(n - 1);
  EXPECT_EQ(linked[n - 2].path(), last);
  EXPECT_EQ(linked.back().path(), "self.Last");
  EXPECT_EQ(index.row_text(linked.back().in), last);
  // and its complexity measured: depth n, fan-out 1, one callee, no data owner
  EXPECT_EQ(index.complexity(index.find("P0")), n + 2);
}

TEST(BasicBrowseDependencies, DependenciesAsDataImpactRows) {
  Basic_runtime runtime;
  runtime.load_module("Plan", plan);
  const Basic_browse_index index(runtime);
  std::vector<std::string> rows;
  for (const Basic_data_impact& r : index.impact_from_dependencies(index.find("Activity::Finish")))
    rows.push_back(std::to_string(r.kind) + " " + r.text());
  EXPECT_EQ(rows, (std::vector<std::string>{"3 Activity::Duration", "1 Activity::Done", "3 Activity::Done",
                                            "1 Activity::Done", "3 Activity::Done", "3 Name", "5 Activity::Mark",
                                            "5 Activity::Mark", "5 Plan::Tell"}));
  // what the procedure's code touches, module variables and members of
  // other objects too; the member of an element is no member of the object
  std::vector<std::string> collected;
  for (const Basic_data_impact& r : index.data_impact(index.find("Activity::Finish")))
    collected.push_back(std::to_string(r.kind) + " " + r.datum);
  EXPECT_EQ(collected, (std::vector<std::string>{"3 self.Duration", "1 self.Done", "3 self.Done", "3 .Name",
                                                 "1 self.Parent", "1 Plan::Count", "3 Plan::Count",
                                                 "5 Plan::Activity::Mark", "5 Plan::Tell"}));
  // equal rows are the same datum or procedure by any case
  Basic_data_impact a, b;
  a.owner = "Activity";
  a.name = "Done";
  b.owner = "ACTIVITY";
  b.name = "done";
  EXPECT_TRUE(a.same_as(b));
  b.kind = Basic_data_impact::write;
  EXPECT_FALSE(a.same_as(b));
}

}  // namespace
