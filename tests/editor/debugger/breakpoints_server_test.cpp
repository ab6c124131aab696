// The breakpoints page's data server: its rows are the interpreter's
// breakpoints, its cells read and written through the data ids of the
// page's columns, and bad writes are refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/debugger/breakpoints_server.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vqprp/pages_set.h"

namespace {

using Server = CFitBasicModuleBreakpointsServer;

// Strings are read through their view and other values through to_string(), so a line number held
// as an integer compares as "4" and an active flag as "1".
std::string text(const variant& v) {
  if (const vq_string* s = v.GetString()) return std::string(s->view());
  return std::string(v.to_string().c_str());
}

class BreakpointsServer : public ::testing::Test {
protected:
  void SetUp() override {
    vi.runtime().set_breakpoint("Calc", 4);
    vi.runtime().set_breakpoint("Tools", 9, false);
    server.SetInterpreter(&vi);
  }
  std::string cell(int row, std::int32_t id) {
    variant v;
    return server.GetVData(row, id, v) ? text(v) : "<none>";
  }
  // Declared before the server, which is given its address: members are destroyed in reverse
  // order, so the interpreter outlives the server.
  Viz_interpreter vi;
  Server server;
};

TEST_F(BreakpointsServer, WithoutAnInterpreterItHasNoRows) {
  Server none;
  EXPECT_EQ(none.GetPropertiesCount(), 0);
  // Filled beforehand to show that a failed read leaves the caller's value as it was.
  variant v("kept");
  EXPECT_FALSE(none.GetVData(0, Server::module_id, v));
  EXPECT_EQ(text(v), "kept");
  EXPECT_EQ(none.GetClassId(), 0xF005Fu);
  EXPECT_EQ(none.GetObjectId(), 1);
  EXPECT_EQ(none.GetProperty(5), 5);
}

TEST_F(BreakpointsServer, RowsAreTheInterpretersBreakpointsInOrder) {
  ASSERT_EQ(server.GetPropertiesCount(), 2);
  EXPECT_EQ(cell(0, Server::module_id), "Calc");
  EXPECT_EQ(cell(0, Server::line_id), "4");
  EXPECT_EQ(cell(0, Server::active_id), "1");
  EXPECT_EQ(cell(0, Server::condition_id), "");
  EXPECT_EQ(cell(1, Server::module_id), "Tools");
  EXPECT_EQ(cell(1, Server::active_id), "0");
  // With two rows, 2 is the first row past the end and -1 lies before the start; both are refused.
  EXPECT_EQ(cell(2, Server::module_id), "<none>");
  EXPECT_EQ(cell(-1, Server::module_id), "<none>");
  EXPECT_EQ(cell(0, Server::line_id - 1), "<none>");
}

TEST_F(BreakpointsServer, ColumnsInfoModuleReadOnlyTheOthersEditable) {
  struct Case {
    std::int32_t id;
    bool known, enabled, read_only;
  } const cases[] = {
      {Server::module_id, true, false, true},     {Server::line_id, true, true, false},
      {Server::active_id, true, true, false},     {Server::condition_id, true, true, false},
      {Server::line_id - 1, false, true, false},  {Server::condition_id + 1, false, true, false},
  };
  for (const Case& c : cases) {
    // A fresh info for each id, so no flags carry over from the previous column. For an unknown id
    // the call answers false and the info still reads as enabled and writable.
    CFitDataInfo info;
    EXPECT_EQ(server.GetDataInfo(info, c.id), c.known) << c.id;
    EXPECT_EQ(info.IsEnabled(), c.enabled) << c.id;
    EXPECT_EQ(info.IsReadOnly(), c.read_only) << c.id;
  }
}

TEST_F(BreakpointsServer, WritesSwitchMoveAndConditionABreakpointAndBadOnesAreRefused) {
  std::string error;
  const auto changes = server.changes();
  // Row 1 was set up switched off, so writing 1 has a visible effect.
  EXPECT_TRUE(server.SetVData(1, Server::active_id, variant(static_cast<std::int32_t>(1)), error));
  EXPECT_TRUE(vi.runtime().breakpoints()[1].active);
  EXPECT_TRUE(server.SetVData(0, Server::condition_id, variant("x > 3"), error)) << error;
  EXPECT_EQ(vi.runtime().breakpoints()[0].condition, "x > 3");
  // a line moves the breakpoint, with its condition
  EXPECT_TRUE(server.SetVData(0, Server::line_id, variant("7"), error)) << error;
  EXPECT_FALSE(vi.runtime().has_breakpoint("Calc", 4));
  ASSERT_TRUE(vi.runtime().has_breakpoint("Calc", 7));
  for (const auto& b : vi.runtime().breakpoints()) {
    if (b.module == "Calc") {
      EXPECT_EQ(b.condition, "x > 3");
    }
  }
  EXPECT_GT(server.changes(), changes);

  // One reason for refusal each: the read-only module column, a line below 1, a line that is no
  // number, a row past the end, and a condition that breaks off after its operator.
  struct Bad {
    int row;
    std::int32_t id;
    variant value;
  } const bad[] = {
      {0, Server::module_id, variant("Other")},  {0, Server::line_id, variant("0")},
      {0, Server::line_id, variant("seven")},    {5, Server::active_id, variant(static_cast<std::int32_t>(0))},
      {0, Server::condition_id, variant("x >")},
  };
  const auto before = vi.runtime().breakpoints();
  for (const Bad& b : bad) {
    // Emptied before each write, since a message left by the previous case would satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(server.SetVData(b.row, b.id, b.value, error)) << b.row << " " << b.id;
    EXPECT_FALSE(error.empty()) << b.id;
  }
  // a line that has a breakpoint of the same module already
  vi.runtime().set_breakpoint("Tools", 12);
  const int tools = 0;  // "Tools" 9 is first now: Calc's moved entry went last
  ASSERT_EQ(vi.runtime().breakpoints()[tools].module, "Tools");
  EXPECT_FALSE(server.SetVData(tools, Server::line_id, variant("12"), error));
  EXPECT_NE(error.find("has a breakpoint already"), std::string::npos) << error;
  EXPECT_EQ(vi.runtime().breakpoints().size(), before.size() + 1);
}

TEST_F(BreakpointsServer, RemoveAndGoToActOnTheRowOnly) {
  std::vector<std::string> shown;
  server.go_to = [&](const std::string& module, int line) { shown.push_back(module + ":" + std::to_string(line)); };
  EXPECT_TRUE(server.GoToBreakpoint(1));
  // Row 2 does not exist, so the callback must not run; the single entry in the list below
  // confirms it.
  EXPECT_FALSE(server.GoToBreakpoint(2));
  EXPECT_EQ(shown, (std::vector<std::string>{"Tools:9"}));
  EXPECT_TRUE(server.RemoveBreakpoint(0));
  EXPECT_FALSE(server.RemoveBreakpoint(3));
  ASSERT_EQ(server.GetPropertiesCount(), 1);
  // Removing row 0 moves "Tools" up from row 1.
  EXPECT_EQ(cell(0, Server::module_id), "Tools");
  const auto changes = server.changes();
  // A notification raises the change count by exactly one and leaves the rows alone, even when it
  // names a module whose breakpoint is gone.
  server.OnKernelNotification("Calc", 1, 2, 3, 4);
  EXPECT_EQ(server.changes(), changes + 1);
  EXPECT_EQ(server.GetPropertiesCount(), 1);
}

}  // namespace

namespace {

// The page request, with and without its lowest bit, adds the breakpoints
// page over the server; anything else leaves the requester's set as it was.
TEST(BreakpointsServerPages, ThePageRequestAddsTheBreakpointsPageAndOtherCommandsLeaveTheSetAlone) {
  struct Case {
    std::uint32_t command;
    // Both the expected return value and the number of pages added, so the set should hold 1 +
    // answer pages.
    int answer;
  } const cases[] = {
      {0xE00000, 1}, {0xE00001, 1}, {0xE00002, 0}, {0xE00003, 0}, {0xC00000, 0}, {0x1E00000, 0}, {0, 0},
  };
  for (const Case& c : cases) {
    Server server;
    CPagesSet set;
    // A page already in the set shows that the request appends: this one stays at index 0 and the
    // new one lands at 1.
    set.AddPage(7, "kept");
    EXPECT_EQ(server.HandleCommand(c.command, 0, &set, nullptr, nullptr), c.answer) << std::hex << c.command;
    ASSERT_EQ(set.GetCount(), 1 + c.answer) << std::hex << c.command;
    EXPECT_EQ(set.GetPtrAt(0)->name, "kept");
    if (c.answer == 0) continue;
    const SPageRequestInfo& page = *set.GetPtrAt(1);
    EXPECT_EQ(PageIdentifier2PageId(page.identifier), -33);
    EXPECT_EQ(PageIdentifier2Context(page.identifier), 0);
    // The page refers to this very server, not to a copy of it.
    EXPECT_EQ(page.server.get(), &server);
    EXPECT_EQ(page.text1, "");
    EXPECT_EQ(page.text2, "");
    EXPECT_EQ(page.name, "");
    // the server's rows are still its interpreter's
    EXPECT_EQ(server.GetPropertiesCount(), 0);
  }
}

TEST(BreakpointsServerPages, WithoutARequesterNothingIsAddedAndTheServerOutlivesTheSetsThatHeldIt) {
  Viz_interpreter vi;
  vi.runtime().set_breakpoint("Calc", 4);
  Server server(&vi);
  // Even the page request answers 0 when there is no set to add to.
  EXPECT_EQ(server.HandleCommand(0xE00000, 0, nullptr, nullptr, nullptr), 0);
  for (int round = 0; round < 2; ++round) {
    CPagesSet set;
    ASSERT_EQ(server.HandleCommand(0xE00001, 0, &set, nullptr, nullptr), 1);
    // The copy refers to the same server once more. Both sets end with each round while the server
    // is a local of the test, so releasing them must not destroy it; the second round repeats this
    // on the same server.
    CPagesSet copy = set;
    ASSERT_EQ(copy.GetCount(), 1);
  }
  // the page's server is its own: the sets gone, it still serves its rows
  EXPECT_EQ(server.GetPropertiesCount(), 1);
  variant v;
  ASSERT_TRUE(server.GetVData(0, Server::module_id, v));
  EXPECT_EQ(text(v), "Calc");
}

}  // namespace
