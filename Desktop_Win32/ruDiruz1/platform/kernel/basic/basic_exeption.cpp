/*
 * Composes the full error text once, at construction, so adding a place later means making a new
 * error from the stored parts.
 */
#include "platform/kernel/basic/basic_exeption.h"

#include <cstdio>

#include "platform/viz_os/checked.h"

// The base class is initialised first, so compose reads message and module before they are moved
// into the members.
basic_exeption::basic_exeption(int code, std::string message, std::string module, int line)
    : std::runtime_error(compose(message, module, line)),
      m_code(code),
      m_message(std::move(message)),
      m_module(std::move(module)),
      m_line(line) {}

basic_exeption basic_exeption::placed(const std::string& module, int line) const {
  if (has_place()) return *this;
  return basic_exeption(m_code, m_message, module, line);
}

std::string basic_exeption::compose(const std::string& message, const std::string& module, int line) {
  if (line <= 0) return message;
  std::string where = module.empty() ? std::string("line ") : module + ", line ";
  return where + std::to_string(line) + ": " + message;
}

void throw_basic_exeption(const std::string& message, int code) { throw basic_exeption(code, message); }

void basic_internal_fault(const char* what) {
  std::fprintf(stderr, "basic: internal fault: %s\n", what);
  // Flushed before the assertion, which may end the process.
  std::fflush(stderr);
  KAVRA_ASSERT(!"the interpreter's code and operands hold");
  throw basic_exeption(basic_error::internal_fault, std::string("internal: ") + what);
}
