// A store server whose main store thread is also the calling thread, as the
// program's user-interface thread runs it.
#pragma once

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"

namespace kernel_test {

// Attaches `server` to `store`; its new main store thread is the calling thread.
inline qThread* serve_on_this_thread(kernel::Store_server& server, kernel::qStore& store) {
  server.attach(&store);
  qThread* thread = server.allocate_qthread("0", 2, nullptr);
  server.set_main_thread(thread);
  kernel::set_current_calling_thread(thread);
  return thread;
}

inline void stop_serving(kernel::Store_server& server) {
  kernel::set_current_calling_thread(nullptr);
  server.attach(nullptr);
}

// Runs `f` in a write scope of `thread` and commits what it changed.
template <class F>
void commit_edit(qThread& thread, F f) {
  {
    kernel::Store_write_scope scope(thread);
    f();
  }
  thread.commit_transaction(true, false);
}

}  // namespace kernel_test
