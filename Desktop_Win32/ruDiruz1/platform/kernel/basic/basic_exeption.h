// basic_exeption: every failure of Basic code, with a message and where it happened.
#pragma once

#include <stdexcept>
#include <atomic>
#include <string>

// Error codes carried by basic_exeption.
namespace basic_error {
inline constexpr int syntax = 1;
inline constexpr int unknown_name = 3;
inline constexpr int unknown_member = 4;
inline constexpr int bad_arguments = 5;
inline constexpr int overflow = 6;
inline constexpr int stopped = 7;   // the debugger ended the run
inline constexpr int too_deep = 8;  // calls nested too deeply
inline constexpr int too_long = 9;  // a run took more loop turns than its bound
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 50;
inline constexpr int internal_fault = 51;  // the interpreter's own fault, never the script's
inline constexpr int raised = 252;  // Error statement and code called from Basic
}  // namespace basic_error

// The level of the warnings the platform's error reports show: the profile's
// "Settings" value "WarningLevel", read at start-up (1 when absent).
struct CBugInfo {
  static inline std::atomic<int> m_nSystemWarningLevel{1};
};

class basic_exeption : public std::runtime_error {
public:
  basic_exeption(int code, std::string message, std::string module = {}, int line = 0);

  [[nodiscard]] int GetErrorCode() const noexcept { return m_code; }
  // The message alone, without the place.
  [[nodiscard]] const std::string& GetErrComment() const noexcept { return m_message; }
  [[nodiscard]] const std::string& module() const noexcept { return m_module; }
  // 1-based line of the module or statement text; 0 when not known.
  [[nodiscard]] int line() const noexcept { return m_line; }
  [[nodiscard]] bool has_place() const noexcept { return m_line > 0; }
  // The same error placed in a module and line (a place once set is kept).
  [[nodiscard]] basic_exeption placed(const std::string& module, int line) const;

private:
  static std::string compose(const std::string& message, const std::string& module, int line);

  int m_code;
  std::string m_message;
  std::string m_module;
  int m_line;
};

// Raised by code that Basic calls (the system object, script types).
[[noreturn]] void throw_basic_exeption(const std::string& message, int code = basic_error::raised);

// The interpreter found its own code or operands broken (a bad slot, an
// operand stack run short): traced on standard error; an invariant broken in
// checked builds, else an internal_fault error for the caller.
[[noreturn]] void basic_internal_fault(const char* what);
