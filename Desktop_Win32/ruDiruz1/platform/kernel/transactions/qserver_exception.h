// Failures of the kernel's store work, reported through the store server.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kernel {

class qserver_exception : public std::runtime_error {
public:
  enum Code : std::int32_t {
    general = 0,
    no_transaction = 1,  // undo or redo with nothing to take back
    undo_failed = 2,     // a recorded change could not be reversed
    read_only = 3,       // the change touches a read-only layer
    not_attached = 4,    // the store thread has no store
  };

  qserver_exception(std::int32_t code, std::string text) : std::runtime_error(text), m_code(code) {}

  [[nodiscard]] std::int32_t code() const noexcept { return m_code; }

  // For exceptions raised as heap objects: disposes of one (null is ignored).
  static void delete_exception(qserver_exception* e) noexcept { delete e; }

private:
  std::int32_t m_code;
};

}  // namespace kernel
