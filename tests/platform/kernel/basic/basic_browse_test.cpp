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

}  // namespace
