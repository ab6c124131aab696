// The register states of Vmi_buf, the buffer Basic code is turned into
// virtual-machine instructions in: where each register's value comes from,
// its type and symbol, and the flag bits of the last instruction emitted.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Symbol_info;

struct reg_state {
  std::uint8_t source = 0;
  std::int8_t type = 0;
  Symbol_info* variable = nullptr;
  std::uint32_t type_code = 0;
};
using Vmi_reg_memo = reg_state;

class Vmi_buf {
public:
  static constexpr std::uint8_t source_literal = 3;    // variable points to the literal's text
  static constexpr std::uint8_t source_temporary = 4;  // with type 2 or 3: a temporary object
  static constexpr std::uint32_t extra_length_bit = 0x00800000u;
  static constexpr std::uint32_t temporary_object_bit = 0x08000000u;

  explicit Vmi_buf(std::size_t register_count = 256) : m_registers(register_count) {}

  // The word of the instruction last emitted; null when there is none.
  void set_last_instruction(std::uint32_t* word) noexcept { m_last = word; }

  // Registers outside the buffer read as zero and are not written.
  void set_reg_state(std::int16_t reg, std::uint8_t source, std::int8_t type, std::uint32_t type_code,
                     Symbol_info* variable) noexcept;
  void set_reg_state_unsafe(std::int16_t reg, std::uint8_t source, std::int8_t type, std::uint32_t type_code,
                            Symbol_info* variable) noexcept {
    set_reg_state(reg, source, type, type_code, variable);
  }
  // Moves the state to `to` and clears `from`; a register moved onto itself keeps its state.
  void mov_reg_state(std::int16_t to, std::int16_t from) noexcept;
  static void setup_reg_memo_state(Vmi_reg_memo& memo, std::uint8_t source, std::int8_t type, std::uint32_t type_code,
                                   Symbol_info* variable) noexcept {
    memo = {source, type, variable, type_code};
  }
  void store_reg_state(std::int16_t reg, reg_state& state) const noexcept;
  void restore_reg_state(std::int16_t reg, const reg_state& state) noexcept;
  std::uint8_t get_reg_state(std::int16_t reg, std::int8_t& type) const noexcept;
  [[nodiscard]] std::uint8_t get_reg_source(std::int16_t reg) const noexcept;
  std::uint8_t reset_reg_source(std::int16_t reg, std::uint8_t source) noexcept;
  [[nodiscard]] std::int8_t get_reg_type(std::int16_t reg) const noexcept;
  [[nodiscard]] std::uint32_t get_reg_type_code(std::int16_t reg) const noexcept;
  // Clears all but the VM register type.
  void reset_reg_state(std::int16_t reg) noexcept;
  [[nodiscard]] Symbol_info* get_reg_variable(std::int16_t reg) const noexcept;
  // The literal's text of a literal register, else null.
  [[nodiscard]] const char* get_value_lex_src(std::int16_t reg) const noexcept;
  void set_vm_reg_type(std::int16_t reg, std::int16_t vm_type, std::int16_t unused = 0) noexcept;
  [[nodiscard]] std::int16_t get_vm_reg_type(std::int16_t reg) const noexcept;

  // Adds to the 3-bit length count (bits 20 to 22) of the last instruction; a
  // count of 8 to 15 carries into the extra-length bit. The count is held to
  // 0..15, so no other bit of the word changes.
  void increment_last_instr(std::int32_t count) noexcept;
  void add_extra_length_bit() noexcept;
  void add_temporary_object_bit() noexcept;

private:
  struct reg {
    std::uint8_t source = 0;
    std::int8_t type = 0;
    std::int16_t vm_type = 0;
    Symbol_info* variable = nullptr;
    std::uint32_t type_code = 0;
  };
  [[nodiscard]] reg* at(std::int16_t r) noexcept;
  [[nodiscard]] const reg* at(std::int16_t r) const noexcept;
  void mark_temporary(const reg& r) noexcept;

  std::uint32_t* m_last = nullptr;
  std::vector<reg> m_registers;
};

// A trace bound to its own file: assigning another tracer keeps this one's
// file and what it wrote (nothing is copied).
class CFileTracer {
public:
  explicit CFileTracer(std::string file = {}) : m_file(std::move(file)) {}
  CFileTracer(const CFileTracer&) = delete;
  CFileTracer& operator=(const CFileTracer&) noexcept { return *this; }
  [[nodiscard]] const std::string& file() const noexcept { return m_file; }

private:
  std::string m_file;
};
