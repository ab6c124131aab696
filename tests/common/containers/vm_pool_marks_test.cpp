/*
 * Checks that marks taken over a set of record pools can rewind them: later records are destroyed,
 * earlier ones stay, and the pools are rewound in a fixed order. The order is observed from inside
 * the records' destructors, which append to a shared event list and also look at the plain pool,
 * whose slots log nothing themselves. That makes the globals part of the fixture: they have to
 * point at the current pools before a rewind and be silenced before the pools die. Further tests
 * run the real record types through their own rewind functions and check the two modes of
 * delete_object.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "common/containers/vm_pool_marks.h"

namespace {

// Records that log their destruction, and the plain pool's rewind as soon as
// a destructor sees it happened.
std::vector<std::string> g_events;
const Plain_stack_pool* g_plain = nullptr;
// The plain pool's free slot at the time of the marks. A test sets it before restore_vm_state,
// because the destructors compare the pool's current free slot with it.
const Plain_pool_slot* g_plain_marked_free = nullptr;
bool g_plain_seen = false;

template <int Id>
struct Logged {
  static constexpr const char* names[] = {"symbol", "context_info", "context_node", "expression_node", "ocl"};
  int id;
  explicit Logged(int i) : id(i) {}
  ~Logged() {
    // The first destructor to find the plain pool back at its mark logs "plain" ahead of its own
    // name, so the entry lands between the last record destroyed before that rewind and the first
    // one after it. The flag is tested first, so once it is set g_plain is not touched again.
    if (!g_plain_seen && g_plain->current_block()->next_free == g_plain_marked_free) {
      g_events.push_back("plain");
      g_plain_seen = true;
    }
    g_events.push_back(names[Id]);
  }
};

using Marks = Vm_state_marks_of<Logged<0>, Logged<1>, Logged<2>, Logged<3>, Logged<4>>;

// Each pool gets blocks of four. The tests put at most three records in each, so the plain pool
// stays in one block and comparing next_free alone is enough to tell whether it was rewound.
struct Logged_pools {
  Stack_pool<Logged<0>> symbols{4};
  Stack_pool<Logged<1>> context_infos{4};
  Stack_pool<Logged<2>> context_nodes{4};
  Stack_pool<Logged<3>> expression_nodes{4};
  Stack_pool<Logged<4>> ocls{4};
  Plain_stack_pool plain{4};

  void add_one_each() {
    symbols.create(0);
    context_infos.create(0);
    context_nodes.create(0);
    expression_nodes.create(0);
    ocls.create(0);
    plain.create();
  }
};

class VmStateMarks : public ::testing::Test {
protected:
  void SetUp() override {
    g_events.clear();
    g_plain_seen = false;
    g_plain = &pools.plain;
  }
  // plain is the last member of Logged_pools and so is destroyed first. The Logged destructors
  // that follow would otherwise read its current block through g_plain after it is gone.
  void TearDown() override { g_plain_seen = true; }  // pools' own destruction
  Logged_pools pools;
};

// One record per pool lies before the marks and two after, so each name is expected twice. While
// the two ocl records die the plain pool is still two slots past its mark; the first
// expression_node destructor finds it rewound, which puts "plain" third.
TEST_F(VmStateMarks, RestoreRewindsOclThenPlainThenExpressionContextNodeContextInfoSymbol) {
  pools.add_one_each();
  const Marks marks(pools.symbols, pools.context_infos, pools.context_nodes, pools.expression_nodes, pools.ocls,
                    pools.plain);
  g_plain_marked_free = marks.plain.free_slot;
  pools.add_one_each();
  pools.add_one_each();
  restore_vm_state(marks);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"ocl", "ocl", "plain", "expression_node", "expression_node", "context_node",
                                      "context_node", "context_info", "context_info", "symbol", "symbol"}));
}

TEST_F(VmStateMarks, RestoreRightAfterTheMarksDestroysNothing) {
  pools.add_one_each();
  pools.add_one_each();
  const Marks marks(pools.symbols, pools.context_infos, pools.context_nodes, pools.expression_nodes, pools.ocls,
                    pools.plain);
  g_plain_marked_free = marks.plain.free_slot;
  restore_vm_state(marks);
  // An empty list also means that no "plain" was logged, since that entry can come only from a
  // destructor.
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(pools.ocls.record_count(), 2u);
  EXPECT_EQ(pools.plain.current_block()->next_free, marks.plain.free_slot);
}

// The evaluation's own record types through their named rewinds.
template <class T, class Make>
void check_named_rewind(void (*rewind)(const Pool_mark<T>&), Make make, const char* name) {
  // Two records to a block: the kept one and i = 2 fill the first block, and i = 3 to 6 fill two
  // more. The second rewind therefore has to come back across block boundaries.
  Stack_pool<T> pool(2);
  T* kept = make(pool, 1);
  const Pool_mark<T> mark(pool);
  rewind(mark);  // right after the mark: nothing changes
  EXPECT_EQ(pool.record_count(), 1u) << name;
  EXPECT_EQ(pool.current_block(), mark.block) << name;
  EXPECT_EQ(pool.current_block()->next_free, mark.free_slot) << name;
  for (int i = 2; i < 7; ++i) make(pool, i);  // spills into two more blocks
  rewind(mark);
  EXPECT_EQ(pool.record_count(), 1u) << name;
  // Creating once more shows that the pool is usable after the rewind and that its next record
  // lands exactly on the slot the mark remembered.
  EXPECT_EQ(make(pool, 9), mark.free_slot) << name;  // the freed slot is reused
  (void)kept;
}

TEST(VmPoolRewinds, EachNamedRewindRestoresItsPool) {
  // Texts long enough to live on the heap, so a record left undestroyed leaks.
  const std::string text(64, 'x');
  check_named_rewind<kernel::Symbol_info>(
      rewind_symbol_info_pool,
      [&](auto& p, int i) {
        return p.create(kernel::Symbol_info{kernel::Symbol_kind::property, text, i});
      },
      "symbol_info");
  check_named_rewind<Context_info>(
      rewind_context_info_pool,
      [](auto& p, int i) {
        return p.create(Context_info{nullptr, i});
      },
      "context_info");
  // The number is ignored here because a Context_node is created without arguments.
  check_named_rewind<Context_node>(
      rewind_context_node_pool, [](auto& p, int) { return p.create(); }, "context_node");
  check_named_rewind<Expression_node>(
      rewind_expression_node_pool,
      [&](auto& p, int i) {
        return p.create(Expression_node{i, vq_string(text)});
      },
      "expression_node");
  check_named_rewind<Ocl_read_context_info>(
      rewind_ocl_read_context_info_pool,
      [&](auto& p, int i) {
        return p.create(Ocl_read_context_info{i, vq_string(text)});
      },
      "ocl_read_context_info");
}

TEST(VmPoolRewinds, RecordsBeforeTheMarkKeepTheirValues) {
  Stack_pool<Expression_node> expressions(2);
  Stack_pool<kernel::Symbol_info> symbols(2);
  Stack_pool<Context_info> infos(2);
  Stack_pool<Context_node> nodes(2);
  Stack_pool<Ocl_read_context_info> ocls(2);
  Plain_stack_pool plain(2);
  Expression_node* kept = expressions.create(Expression_node{7, vq_string("a + b")});
  kernel::Symbol_info* symbol = symbols.create(kernel::Symbol_info{kernel::Symbol_kind::method, "Run", 3});
  // The marks come after the two kept records, while infos, nodes, ocls and plain are still empty.
  // Restoring must leave the first two pools at one record and bring the others back to zero.
  const Vm_state_marks marks(symbols, infos, nodes, expressions, ocls, plain);
  for (int i = 0; i < 3; ++i) {
    expressions.create(Expression_node{i, vq_string("later expression text, long enough")});
    // These records point at the symbol created before the marks, which outlives them.
    infos.create(Context_info{symbol, i});
    ocls.create(Ocl_read_context_info{i, vq_string("later filter text, long enough")});
  }
  restore_vm_state(marks);
  EXPECT_EQ(kept->kind, 7);
  EXPECT_EQ(kept->text, vq_string("a + b"));
  EXPECT_EQ(symbol->name, "Run");
  EXPECT_EQ(infos.record_count(), 0u);
  EXPECT_EQ(ocls.record_count(), 0u);
  EXPECT_EQ(expressions.record_count(), 1u);
}

TEST(OclReadContextInfo, DeleteObjectDestroysAndFreesOnlyWithBitZero) {
  // A heap-held filter text: a missing destructor or free shows as a leak.
  auto* heap = new Ocl_read_context_info{5, vq_string(std::string(80, 'f'))};
  // The return value is compared as an address; the object behind it is already gone.
  EXPECT_EQ(heap->delete_object(1), heap);

  // Stack storage, aligned for the record. delete_object(0) may run the destructor, which releases
  // the text, but must not free this memory.
  alignas(Ocl_read_context_info) unsigned char storage[sizeof(Ocl_read_context_info)];
  auto* in_place = ::new (storage) Ocl_read_context_info{6, vq_string(std::string(80, 'g'))};
  EXPECT_EQ(in_place->delete_object(0), in_place);
  EXPECT_EQ(static_cast<void*>(in_place), static_cast<void*>(storage));
}

}  // namespace
