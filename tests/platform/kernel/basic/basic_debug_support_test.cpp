// What the debugger's break loop and register-state accessors, and the
// procedure catalogue, read of the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/basic/basic_catalogue.h"
#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/basic/vmi_buf.h"

namespace {

// F8 shows how modifiers combine: alone or with control it steps into, with shift it steps over,
// and with shift and control it steps out. The system flag is a separate case: F10 steps over only
// when it is set, while F5 loses its go command under it.
TEST(Break_loop, KeysAndCommandsGiveDebugCommands) {
  struct Case {
    int key;
    bool shift, control, system;
    debug_command expected;
  } cases[] = {
      {debug_key::pause, false, false, false, debug_command::stop},
      {debug_key::f5, false, false, false, debug_command::go},
      {debug_key::f8, false, false, false, debug_command::step_into},
      {debug_key::f8, false, true, false, debug_command::step_into},
      {debug_key::f8, true, false, false, debug_command::step_over},
      {debug_key::f8, true, true, false, debug_command::step_out},
      {debug_key::f11, false, false, false, debug_command::step_into},
      {debug_key::f11, true, false, false, debug_command::step_out},
      {debug_key::f12, false, false, false, debug_command::reserved},
      {debug_key::f4, false, false, false, debug_command::none},
      {'A', true, true, false, debug_command::none},
      {debug_key::f10, false, false, true, debug_command::step_over},
      {debug_key::f5, false, false, true, debug_command::none},
      {debug_key::f10, false, false, false, debug_command::none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(debug_command_for_key(c.key, c.shift, c.control, c.system), c.expected)
        << c.key << " shift " << c.shift << " control " << c.control << " system " << c.system;
  // An id without a command of its own must give none, whether it lies right after the known ones,
  // as 33111 does, or below them, as 33098 does.
  const std::pair<int, debug_command> ids[] = {
      {33104, debug_command::go},       {33105, debug_command::step_over}, {33106, debug_command::step_into},
      {33109, debug_command::step_out}, {33110, debug_command::stop},      {33111, debug_command::none},
      {33098, debug_command::none},
  };
  for (const auto& [id, expected] : ids) EXPECT_EQ(debug_command_for_id(id), expected) << id;
}

// The flag is set exactly while the handler runs, also when it throws, and
// the runtime tells the handler it is stopped.
TEST(Break_loop, FlagIsSetOnlyWhileTheHandlerRuns) {
  // Samples the global flag and the runtime's stopped state from inside the callback, the only
  // point where both should be true. Answering step_into makes the following line stop as well, so
  // one breakpoint gives several samples.
  struct Handler : Basic_break_handler {
    std::vector<bool> flags, stopped;
    bool throw_now = false;
    debug_command on_break(Basic_runtime& rt, const Basic_frame&) override {
      flags.push_back(debugger_break_loop_active.load());
      stopped.push_back(rt.is_stopped());
      if (throw_now) throw std::runtime_error("window gone");
      return debug_command::step_into;
    }
  } handler;
  Viz_interpreter vi;
  vi.runtime().load_module("M", "Function F()\n  Dim x\n  x = 1\n  F = x\nEnd Function\n");
  vi.runtime().set_break_handler(&handler);
  vi.runtime().set_breakpoint("M", 3);
  EXPECT_FALSE(debugger_break_loop_active.load());
  EXPECT_EQ(vi.Evaluate("F()").to_int(), 1);
  ASSERT_GE(handler.flags.size(), 2u);
  for (bool f : handler.flags) EXPECT_TRUE(f);
  for (bool s : handler.stopped) EXPECT_TRUE(s);
  EXPECT_FALSE(debugger_break_loop_active.load());
  EXPECT_FALSE(vi.runtime().is_stopped());
  // The breakpoint is still set, so the second evaluation stops again and the handler's exception
  // leaves through Evaluate. Both states must be cleared on that path too, or the runtime would
  // look stopped for good.
  handler.throw_now = true;
  EXPECT_THROW(vi.Evaluate("F()"), std::runtime_error);
  EXPECT_FALSE(debugger_break_loop_active.load());
  EXPECT_FALSE(vi.runtime().is_stopped());
  vi.runtime().set_break_handler(nullptr);
}

// The variable word plays the last emitted instruction: the buffer holds its address, so whatever
// the buffer marks on that instruction shows up as bits here. The buffer has 16 registers, so
// valid indexes run from 0 to 15.
struct Vmi_fixture : ::testing::Test {
  std::uint32_t word = 0;
  Vmi_buf buf{16};
  // Only a recognisable non-null address is needed. The tests compare this pointer and never read
  // a Symbol_info through it.
  Symbol_info* symbol = reinterpret_cast<Symbol_info*>(&word);
  void SetUp() override { buf.set_last_instruction(&word); }
};

// The bit belongs to source 4 with type 2 or 3 only. The other rows sit just outside that rule:
// types 1 and 4 with the right source, and type 2 with source 3.
TEST_F(Vmi_fixture, TemporaryObjectBitFollowsSourceAndType) {
  struct Case {
    std::uint8_t source;
    std::int8_t type;
    bool marks;
  } cases[] = {{4, 2, true}, {4, 3, true}, {4, 1, false}, {3, 2, false}, {0, 0, false}, {4, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + "/" + std::to_string(c.type));
    // The same state reaches register 1 by three routes: set directly, restored from a saved
    // record, or moved from register 2. Each must mark the instruction alike.
    for (int how = 0; how < 3; ++how) {
      word = 0;
      if (how == 0) buf.set_reg_state(1, c.source, c.type, 77, symbol);
      // The record's fields run source, type, variable, type code, while the setter takes the type
      // code before the variable.
      if (how == 1) buf.restore_reg_state(1, reg_state{c.source, c.type, symbol, 77});
      if (how == 2) {
        buf.set_reg_state_unsafe(2, c.source, c.type, 77, symbol);
        // Cleared again after filling register 2, so that a bit found below can only come from the
        // move.
        word = 0;
        buf.mov_reg_state(1, 2);
      }
      EXPECT_EQ((word & Vmi_buf::temporary_object_bit) != 0, c.marks) << how;
      EXPECT_EQ(buf.get_reg_source(1), c.source);
      EXPECT_EQ(buf.get_reg_type(1), c.type);
      EXPECT_EQ(buf.get_reg_type_code(1), 77u);
      EXPECT_EQ(buf.get_reg_variable(1), symbol);
    }
  }
  // Without a last instruction only the register changes.
  buf.set_last_instruction(nullptr);
  buf.set_reg_state(3, 4, 2, 1, nullptr);
  EXPECT_EQ(buf.get_reg_source(3), 4);
}

TEST_F(Vmi_fixture, StatesMoveStoreAndReset) {
  buf.set_reg_state(2, 2, 5, 0x1234, symbol);
  buf.set_vm_reg_type(2, 9, 123);
  // A move carries the VM type along with the state and leaves the source register zeroed, so
  // register 2 must not be read for its old contents afterwards.
  buf.mov_reg_state(1, 2);
  EXPECT_EQ(buf.get_reg_type_code(1), 0x1234u);
  EXPECT_EQ(buf.get_vm_reg_type(1), 9);
  EXPECT_EQ(buf.get_reg_source(2), 0);
  EXPECT_EQ(buf.get_vm_reg_type(2), 0);
  EXPECT_EQ(buf.get_reg_variable(2), nullptr);
  // Moving a register onto itself keeps it.
  buf.mov_reg_state(1, 1);
  EXPECT_EQ(buf.get_reg_type_code(1), 0x1234u);
  EXPECT_EQ(buf.get_vm_reg_type(1), 9);

  reg_state saved;
  buf.store_reg_state(1, saved);
  EXPECT_EQ(saved.source, 2);
  EXPECT_EQ(saved.type, 5);
  EXPECT_EQ(saved.variable, symbol);
  // The reset clears the state proper but not the VM type, which is held apart from it; a caller
  // that wants both gone has to reset the VM type itself.
  buf.reset_reg_state(1);
  EXPECT_EQ(buf.get_reg_type_code(1), 0u);
  EXPECT_EQ(buf.get_vm_reg_type(1), 9);  // stays
  buf.restore_reg_state(1, saved);
  std::int8_t type = 0;
  // The source is the return value and the type comes back through the reference argument.
  EXPECT_EQ(buf.get_reg_state(1, type), 2);
  EXPECT_EQ(type, 5);
  // Returns the source it replaces, here 2, and puts 5 in its place. The out-of-range loop below
  // relies on that 5.
  EXPECT_EQ(buf.reset_reg_source(1, 5), 2);
  EXPECT_EQ(buf.get_reg_source(1), 5);

  Vmi_reg_memo memo;
  Vmi_buf::setup_reg_memo_state(memo, 3, 1, 8, symbol);
  EXPECT_EQ(memo.source, 3);
  EXPECT_EQ(memo.type_code, 8u);

  // Registers outside the buffer read as zero and are not written.
  for (std::int16_t r : {std::int16_t{-1}, std::int16_t{16}, std::int16_t{32767}}) {
    buf.set_reg_state(r, 4, 2, 1, symbol);
    EXPECT_EQ(buf.get_reg_source(r), 0);
    EXPECT_EQ(buf.reset_reg_source(r, 1), 0);
    // A valid move would zero its source register. With the destination out of range nothing may
    // happen at all, so register 1 keeps its source 5.
    buf.mov_reg_state(r, 1);
    EXPECT_EQ(buf.get_reg_source(1), 5);
  }
}

TEST(File_tracer, AssigningAnotherTracerKeepsItsOwnFile) {
  CFileTracer mine("trace-a.txt");
  const CFileTracer other("trace-b.txt");
  // Assignment returns the left-hand object as usual but does not take over the file name, so two
  // tracers never end up on one file through it.
  CFileTracer& result = (mine = other);
  EXPECT_EQ(&result, &mine);
  EXPECT_EQ(mine.file(), "trace-a.txt");
  EXPECT_EQ(other.file(), "trace-b.txt");
}

TEST_F(Vmi_fixture, LiteralSourceText) {
  static const char text[] = "\"abc\"";
  for (std::uint8_t source : {0, 1, 2, 3, 4, 5}) {
    // The literal's text travels in the variable field, cast to the symbol pointer type. Only
    // source 3 marks it as text; for the other sources the same non-null pointer must not be
    // handed out, so the result is null.
    buf.set_reg_state(4, source, 1, 0, reinterpret_cast<Symbol_info*>(const_cast<char*>(text)));
    EXPECT_EQ(buf.get_value_lex_src(4), source == 3 ? text : nullptr) << int(source);
  }
}

// The count sits in bits 20 to 23, so adding 1 adds 0x00100000. It is clamped to 0..15: 7 + 100
// gives 0x00F00000 and 1 - 5 gives 0. The bits around the field must survive, as in 0xF00FFFFF + 3
// = 0xF03FFFFF.
TEST_F(Vmi_fixture, LengthCountOfTheLastInstruction) {
  struct Case {
    std::uint32_t before;
    std::int32_t add;
    std::uint32_t after;
  } cases[] = {
      {0x00000001u, 1, 0x00100001u},
      {0x00700000u, 1, 0x00800000u},  // carries into the extra-length bit
      {0x00300000u | 0x08000000u, 2, 0x08500000u},
      {0x00100000u, -1, 0x00000000u},
      {0x00100000u, -5, 0x00000000u},   // held at 0: no other bit changes
      {0x00700000u, 100, 0x00F00000u},  // held at 15
      {0xF00FFFFFu, 3, 0xF03FFFFFu},
  };
  for (const auto& c : cases) {
    word = c.before;
    buf.increment_last_instr(c.add);
    EXPECT_EQ(word, c.after) << std::hex << c.before << " + " << std::dec << c.add;
  }
  word = 0;
  buf.add_extra_length_bit();
  buf.add_temporary_object_bit();
  EXPECT_EQ(word, Vmi_buf::extra_length_bit | Vmi_buf::temporary_object_bit);
  buf.set_last_instruction(nullptr);
  // With no last instruction there is no word to change, so these calls only have to return.
  buf.increment_last_instr(1);
  buf.add_extra_length_bit();
}

TEST(Procedure_catalogue, ProceduresWithKindNameParametersAndLine) {
  const basic_module_ref m = compile_basic_module("Tools", R"(Dim counter
Sub Reset()
  counter = 0
End Sub

Private Function Twice(x, y)
  Twice = x * 2
End Function
Method Activity::Finish(days)
  Finish = self.Start + days
End Method
counter = 1
)");
  const auto procs = basic_module_procedures(*m);
  ASSERT_EQ(procs.size(), 3u);
  // Entries are expected in source order. The type name is filled for methods only and is empty
  // for subs and functions.
  struct Expected {
    procedure_kind kind;
    const char* name;
    const char* type;
    std::vector<std::string> parameters;
    int line;
    bool is_private;
  } expected[] = {
      {procedure_kind::sub, "Reset", "", {}, 2, false},
      {procedure_kind::function, "Twice", "", {"x", "y"}, 6, true},
      {procedure_kind::method, "Finish", "Activity", {"days"}, 9, false},
  };
  for (std::size_t i = 0; i < procs.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(procs[i].kind, expected[i].kind);
    EXPECT_EQ(procs[i].name, expected[i].name);
    EXPECT_EQ(procs[i].type_name, expected[i].type);
    EXPECT_EQ(procs[i].parameters, expected[i].parameters);
    EXPECT_EQ(procs[i].line, expected[i].line);
    EXPECT_EQ(procs[i].is_private, expected[i].is_private);
  }
  Basic_runtime rt;
  rt.add_module(m);
  // Spells the type in lower case on purpose: the lookup below must join methods from both modules
  // whatever the case of the type name, and leave out the one of Resource.
  rt.load_module("More", "Method activity::Start2()\nEnd Method\nMethod Resource::Load()\nEnd Method\n");
  std::vector<std::string> names;
  for (const auto& p : basic_type_methods(rt, "ACTIVITY")) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Finish", "Start2"}));
  EXPECT_TRUE(basic_type_methods(rt, "Calendar").empty());
}

}  // namespace
