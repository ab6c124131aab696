/*
 * Keeps a table of register states and edits bits in one instruction word that is stored
 * elsewhere. Reads and writes find their register through at(), so a number outside the table
 * reads as zero and changes nothing. Setting or moving a state can also flag the last instruction
 * word, so that word has to be in place before the register changes; with none set, the flag is
 * dropped.
 */
#include "platform/kernel/basic/vmi_buf.h"

Vmi_buf::reg* Vmi_buf::at(std::int16_t r) noexcept {
  return r >= 0 && static_cast<std::size_t>(r) < m_registers.size() ? &m_registers[static_cast<std::size_t>(r)]
                                                                    : nullptr;
}
const Vmi_buf::reg* Vmi_buf::at(std::int16_t r) const noexcept {
  return r >= 0 && static_cast<std::size_t>(r) < m_registers.size() ? &m_registers[static_cast<std::size_t>(r)]
                                                                    : nullptr;
}

void Vmi_buf::mark_temporary(const reg& r) noexcept {
  // The bit is only ever set here; giving the register another source later does not take it out
  // of the word again.
  if (r.source == source_temporary && (r.type == 2 || r.type == 3)) add_temporary_object_bit();
}

void Vmi_buf::set_reg_state(std::int16_t reg_no, std::uint8_t source, std::int8_t type, std::uint32_t type_code,
                            Symbol_info* variable) noexcept {
  reg* r = at(reg_no);
  if (!r) return;
  r->source = source;
  r->type = type;
  r->type_code = type_code;
  r->variable = variable;
  mark_temporary(*r);
}

void Vmi_buf::mov_reg_state(std::int16_t to, std::int16_t from) noexcept {
  reg* d = at(to);
  reg* s = at(from);
  if (!d || !s) return;
  // Without this test, a move onto itself would be wiped by the clearing step. The VM register
  // type travels with the state and is zeroed in the old register.
  if (d != s) {
    *d = *s;
    *s = {};
  }
  mark_temporary(*d);
}

void Vmi_buf::store_reg_state(std::int16_t reg_no, reg_state& state) const noexcept {
  const reg* r = at(reg_no);
  state = r ? reg_state{r->source, r->type, r->variable, r->type_code} : reg_state{};
}

void Vmi_buf::restore_reg_state(std::int16_t reg_no, const reg_state& state) noexcept {
  // Restoring a temporary object flags whichever instruction is last now. The VM register type
  // stays as it is, since the memo does not carry it.
  set_reg_state(reg_no, state.source, state.type, state.type_code, state.variable);
}

std::uint8_t Vmi_buf::get_reg_state(std::int16_t reg_no, std::int8_t& type) const noexcept {
  const reg* r = at(reg_no);
  type = r ? r->type : 0;
  return r ? r->source : 0;
}

std::uint8_t Vmi_buf::get_reg_source(std::int16_t reg_no) const noexcept {
  const reg* r = at(reg_no);
  return r ? r->source : 0;
}

std::uint8_t Vmi_buf::reset_reg_source(std::int16_t reg_no, std::uint8_t source) noexcept {
  reg* r = at(reg_no);
  if (!r) return 0;
  const std::uint8_t previous = r->source;
  // Unlike set_reg_state(), this flags no instruction, even for source_temporary.
  r->source = source;
  return previous;
}

std::int8_t Vmi_buf::get_reg_type(std::int16_t reg_no) const noexcept {
  const reg* r = at(reg_no);
  return r ? r->type : 0;
}

std::uint32_t Vmi_buf::get_reg_type_code(std::int16_t reg_no) const noexcept {
  const reg* r = at(reg_no);
  return r ? r->type_code : 0;
}

void Vmi_buf::reset_reg_state(std::int16_t reg_no) noexcept {
  reg* r = at(reg_no);
  if (!r) return;
  r->source = 0;
  r->type = 0;
  r->type_code = 0;
  r->variable = nullptr;
}

Symbol_info* Vmi_buf::get_reg_variable(std::int16_t reg_no) const noexcept {
  const reg* r = at(reg_no);
  return r ? r->variable : nullptr;
}

const char* Vmi_buf::get_value_lex_src(std::int16_t reg_no) const noexcept {
  const reg* r = at(reg_no);
  // The variable field holds a text pointer only for literals, so the source is checked before the
  // cast.
  return r && r->source == source_literal ? reinterpret_cast<const char*>(r->variable) : nullptr;
}

void Vmi_buf::set_vm_reg_type(std::int16_t reg_no, std::int16_t vm_type, std::int16_t) noexcept {
  if (reg* r = at(reg_no)) r->vm_type = vm_type;
}

std::int16_t Vmi_buf::get_vm_reg_type(std::int16_t reg_no) const noexcept {
  const reg* r = at(reg_no);
  return r ? r->vm_type : 0;
}

void Vmi_buf::increment_last_instr(std::int32_t count) noexcept {
  if (!m_last) return;
  // A stored 6 plus 3 gives 9: the three bits take 9 & 7 = 1 and the extra-length bit stands for
  // the 8. The 64-bit sum keeps an extreme count from overflowing before it is clamped.
  std::int64_t s = static_cast<std::int64_t>((*m_last >> 20) & 7u) + count;
  if (s < 0) s = 0;
  if (s > 15) s = 15;
  std::uint32_t w = *m_last & ~(7u << 20);
  w |= static_cast<std::uint32_t>(s & 7) << 20;
  if (s >= 8) w |= extra_length_bit;
  *m_last = w;
}

void Vmi_buf::add_extra_length_bit() noexcept {
  if (m_last) *m_last |= extra_length_bit;
}

void Vmi_buf::add_temporary_object_bit() noexcept {
  if (m_last) *m_last |= temporary_object_bit;
}
