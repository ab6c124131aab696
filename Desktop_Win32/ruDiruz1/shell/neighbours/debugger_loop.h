#pragma once
// The Basic debugger's break loop: while it runs its own message loop the
// application's idle pass does nothing.

#include "shell/loop/idle_order.h"

class Debugger_loop_scope {
public:
  Debugger_loop_scope() : m_was(g_bDebuggerLoopActive.exchange(1)) {}
  Debugger_loop_scope(const Debugger_loop_scope&) = delete;
  Debugger_loop_scope& operator=(const Debugger_loop_scope&) = delete;
  // Every way out of the loop clears the flag (a nested loop leaves it set).
  ~Debugger_loop_scope() { g_bDebuggerLoopActive.store(m_was); }

private:
  int m_was;
};
