/*
 * Holds one value as a type word plus a payload, and converts it by switching on the type code.
 * The two can disagree, since Reset sets any word without a payload, so the conversions also check
 * that the payload is there. Item payloads are plain pointers whose references are counted by hand
 * in the copy, move, assignment and release code. Conversions look at the null flag before the
 * type code, and most of those that cannot succeed raise type_mismatch.
 */
#include "platform/zoZE010/variant.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/zoZE010/h_target.h"

void h_target_add_ref(h_target* target) noexcept {
  if (target) target->reference_count.fetch_add(1);
}

void h_target_release(h_target* target) noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
  // reference.
  if (target && target->reference_count.fetch_sub(1) == 1) target->last_reference_removed();
}

namespace {
std::string error_text(int code) { return "variant error " + std::to_string(code); }

bool is_long_kind(unsigned code) {
  return code == variant::vt_long || code == variant::vt_long_19 || code == variant::vt_long_21;
}
bool is_number_kind(unsigned code) { return code == variant::vt_number || code == variant::vt_number_22; }

std::int32_t read_long_ref(std::int32_t* p) {
  // A null pointer or an address not divisible by 4 reads as 0 instead of being dereferenced.
  if (!p || reinterpret_cast<std::uintptr_t>(p) % 4 != 0) return 0;
  return *p;
}

// Only the text is folded to lower case, so word must be given in lower case.
bool text_is(std::string_view text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}
}  // namespace

variant_error::variant_error(int code) : std::runtime_error(error_text(code)), m_nCode(code) {}

void variant::_Throw(int code) { throw variant_error(code); }

// Replaces the whole type word, flags included, so flags must be added afterwards. It does not
// release an item already held; the callers use it on newly made variants only.
void variant::set(unsigned code, payload value) noexcept {
  m_bHasMemory = true;
  m_nWord = type_word(code);
  m_payload = std::move(value);
}

variant::variant(int value) noexcept { set(vt_long, std::int32_t{value}); }
variant::variant(long value) noexcept { set(vt_long, static_cast<std::int32_t>(value)); }
variant::variant(bool value) noexcept { set(vt_bool, std::int32_t{value ? 1 : 0}); }
variant::variant(double value) noexcept { set(vt_number, vq_number(value)); }
variant::variant(const vq_number& value) noexcept { set(vt_number, value); }
variant::variant(const vq_string& value) noexcept { set(vt_string, value); }
variant::variant(const char* text) { set(vt_string, vq_string(text)); }
variant::variant(const vq_date& value) noexcept {
  set(vt_date, value);
  if (value.IsNull()) m_nWord |= null_flag;
}
variant::variant(const vq_memory& value) noexcept { set(vt_memory, value); }
variant::variant(const date_time_span& value) noexcept { set(vt_span, value); }

variant variant::from_long(long value, unsigned code) {
  if (!is_long_kind(code)) _Throw(variant_error::type_mismatch);
  variant v;
  v.set(code, static_cast<std::int32_t>(value));
  return v;
}

variant variant::from_number(const vq_number& value, unsigned code) {
  if (!is_number_kind(code)) _Throw(variant_error::type_mismatch);
  variant v;
  v.set(code, value);
  return v;
}

variant variant::long_ref(std::int32_t* target) noexcept {
  variant v;
  v.set(vt_long_ref, long_ref_payload{target});
  return v;
}

variant variant::item(h_target* target) noexcept {
  variant v;
  // set does no counting, so the reference is taken here; the destructor of the last variant
  // holding it gives it back.
  h_target_add_ref(target);
  v.set(vt_item, item_payload{target});
  return v;
}

variant variant::empty_date() noexcept { return variant(vq_date()); }

void variant::add_ref_item() const noexcept {
  if (const auto* p = std::get_if<item_payload>(&m_payload)) h_target_add_ref(p->target);
}

void variant::release_item() noexcept {
  if (auto* p = std::get_if<item_payload>(&m_payload)) {
    h_target* t = p->target;
    // The pointer is cleared before the release because dropping the last reference can run other
    // code, which must not find the item still here.
    p->target = nullptr;
    h_target_release(t);
  }
}

// Copying the payload copies just the item pointer, so the new variant takes its own reference.
variant::variant(const variant& other) noexcept
    : m_nWord(other.m_nWord), m_bHasMemory(other.m_bHasMemory), m_payload(other.m_payload) {
  add_ref_item();
}

variant::variant(variant&& other) noexcept
    : m_nWord(other.m_nWord), m_bHasMemory(other.m_bHasMemory), m_payload(std::move(other.m_payload)) {
  // Moving an item payload leaves the pointer in the source as well. Without this reset both
  // destructors would release the one reference that was moved.
  other.m_payload = std::monostate{};
  other.m_bHasMemory = false;
  other.m_nWord = 0;
}

variant& variant::operator=(const variant& other) noexcept {
  if (this != &other) {
    // The copy takes its reference before the old value is released, so the new item survives even
    // if the old one held its last other reference.
    variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

variant& variant::operator=(variant&& other) noexcept {
  if (this != &other) {
    // Keep the old payload alive until the new one is in place: releasing an
    // item may run code that reads this variant.
    payload old;
    // The first swap leaves this variant with the empty payload, which the second hands to other.
    old.swap(m_payload);
    m_payload.swap(other.m_payload);  // other keeps the empty payload
    m_nWord = other.m_nWord;
    m_bHasMemory = other.m_bHasMemory;
    other.m_bHasMemory = false;
    other.m_nWord = 0;
    // old is a bare payload without a counting destructor, so its item has to be released
    // explicitly.
    if (auto* p = std::get_if<item_payload>(&old)) h_target_release(p->target);
  }
  return *this;
}

variant::~variant() { release_item(); }

void variant::SetFlag(std::uint32_t flag, bool on) noexcept {
  // Keeps a flag argument from altering the type code: 0x10010000 is cut to 0x10000000.
  flag &= flag_mask;
  // Even clearing a flag gives the variant memory. Setting the null flag on one without memory
  // yields the word 0x10010000.
  if (!m_bHasMemory) {
    m_bHasMemory = true;
    m_nWord = type_word(vt_null);
  }
  m_nWord = on ? (m_nWord | flag) : (m_nWord & ~flag);
}

bool variant::IsEmpty() const noexcept {
  const unsigned c = GetTypeCode();
  return c == vt_empty || c == vt_null;
}

void variant::Reset(std::uint32_t word, int keep_memory) noexcept {
  // The move leaves this variant empty and without memory. The old payload goes when the function
  // returns, so an item is released after the new word is in place.
  variant old(std::move(*this));
  if (keep_memory) {
    m_bHasMemory = true;
    // The word is stored unchecked: 0x000E0000 gives a number code with no number behind it, for
    // which to_double raises an error.
    m_nWord = word;
  }
}

void variant::FreeMem() noexcept { Reset(0, 0); }

// These getters go by the payload held, not by the type code, and the pointers last only until the
// variant is changed or destroyed.
const vq_string* variant::GetString() const noexcept { return std::get_if<vq_string>(&m_payload); }
const vq_number* variant::GetNumber() const noexcept { return std::get_if<vq_number>(&m_payload); }
const vq_date* variant::GetDate() const noexcept { return std::get_if<vq_date>(&m_payload); }
const vq_memory* variant::GetMemory() const noexcept { return std::get_if<vq_memory>(&m_payload); }
const date_time_span* variant::GetSpan() const noexcept { return std::get_if<date_time_span>(&m_payload); }
std::int32_t* variant::GetLongRef() const noexcept {
  const auto* p = std::get_if<long_ref_payload>(&m_payload);
  return p ? p->target : nullptr;
}
h_target* variant::GetItem() const noexcept {
  const auto* p = std::get_if<item_payload>(&m_payload);
  return p ? p->target : nullptr;
}
std::int32_t variant::GetLongPayload() const noexcept {
  const auto* p = std::get_if<std::int32_t>(&m_payload);
  return p ? *p : 0;
}

long variant::to_long() const noexcept {
  if (IsFlagOn(null_flag)) return 0;
  switch (GetTypeCode()) {
    case vt_long:
    case vt_long_19:
    case vt_long_21:
    case vt_bool:
      return GetLongPayload();
    case vt_string: {
      const vq_string* s = GetString();
      // atol reads leading digits and ignores the rest, so "12abc" gives 12, "2.7" gives 2 and
      // "abc" gives 0, with no error.
      return s ? static_cast<std::int32_t>(std::atol(s->c_str())) : 0;
    }
    case vt_number:
    case vt_number_22: {
      const vq_number* n = GetNumber();
      return n ? n->GetLong() : 0;
    }
    case vt_long_ref:
      return read_long_ref(GetLongRef());
    case vt_span: {
      const date_time_span* s = GetSpan();
      return s ? s->to_long() : 0;
    }
    default:
      return 0;
  }
}

double variant::to_double() const {
  if (IsFlagOn(null_flag)) return 0.0;
  switch (GetTypeCode()) {
    case vt_empty:
    case vt_null:
      return 0.0;
    case vt_long:
    case vt_long_19:
    case vt_long_21:
    case vt_bool:
    case vt_long_ref:
    case vt_span:
      // to_long cannot raise, so a missing payload or a null reference counts as 0 here, unlike a
      // missing number below.
      return static_cast<double>(to_long());
    case vt_number:
    case vt_number_22:
      if (const vq_number* n = GetNumber()) return n->GetDouble();
      break;
    case vt_string: {
      vq_number n;
      if (const vq_string* s = GetString(); s && vq_number::Parse(*s, n)) return n.GetDouble();
      break;
    }
    default:
      break;
  }
  // Dates, memory blocks, items, text that does not parse and number codes without a number end
  // here.
  _Throw(variant_error::type_mismatch);
}

// Goes through double for every kind, including a value that already holds a vq_number.
vq_number variant::to_number() const { return vq_number(to_double()); }

bool variant::to_bool() const {
  if (IsFlagOn(null_flag)) return false;
  switch (GetTypeCode()) {
    case vt_empty:
    case vt_null:
      return false;
    case vt_string: {
      const vq_string* s = GetString();
      // The words are tried before the number, in any letter case: "TRUE" is true, while other
      // text must parse as a number or the call raises.
      if (s && text_is(s->view(), "true")) return true;
      if (s && text_is(s->view(), "false")) return false;
      return to_double() != 0.0;
    }
    default:
      return to_double() != 0.0;
  }
}

vq_string variant::to_string() const {
  if (IsFlagOn(null_flag)) return vq_string(std::string_view());
  switch (GetTypeCode()) {
    case vt_empty:
    case vt_null:
      return vq_string(std::string_view());
    case vt_long:
    case vt_long_19:
    case vt_long_21:
    case vt_long_ref:
      return vq_string::FromLong(to_long());
    case vt_bool:
      return vq_string(GetLongPayload() ? "True" : "False");
    case vt_string:
      if (const vq_string* s = GetString()) return *s;
      return vq_string(std::string_view());
    case vt_number:
    case vt_number_22:
      if (const vq_number* n = GetNumber()) return n->GetString();
      break;
    case vt_date:
      if (const vq_date* d = GetDate()) return d->GetString();
      return vq_string(std::string_view());
    case vt_span:
      if (const date_time_span* s = GetSpan()) return s->GetText();
      break;
    default:
      break;
  }
  // Memory blocks and items have no text, so they raise, as do number and span codes without their
  // payload. A date code without a date gives empty text instead.
  _Throw(variant_error::type_mismatch);
}

// Only dates, text and values that are null or empty convert; an integer or a number raises.
vq_date variant::to_date() const {
  if (IsFlagOn(null_flag)) return vq_date();
  switch (GetTypeCode()) {
    case vt_empty:
    case vt_null:
      return vq_date();
    case vt_date:
      if (const vq_date* d = GetDate()) return *d;
      return vq_date();
    case vt_string: {
      vq_date d;
      if (const vq_string* s = GetString(); s && vq_date::Parse(*s, d)) return d;
      break;
    }
    default:
      break;
  }
  _Throw(variant_error::type_mismatch);
}

variant variant::converted_to(unsigned code) const {
  switch (code) {
    case vt_long:
    case vt_long_19:
    case vt_long_21: {
      const unsigned c = GetTypeCode();
      // Text goes through to_number and not to_long, so text that does not parse raises instead of
      // quietly becoming 0.
      if (c == vt_string || is_number_kind(c)) return from_long(to_number().GetLong(), code);
      // to_long would return 0 for these kinds, so they are refused first. The test ignores the
      // null flag, so a null date is refused too.
      if (c == vt_date || c == vt_memory || c == vt_item) _Throw(variant_error::type_mismatch);
      return from_long(to_long(), code);
    }
    case vt_bool:
      return variant(to_bool());
    case vt_string:
      return variant(to_string());
    case vt_number:
    case vt_number_22:
      // The null flag is not carried over: a flagged number comes out as a plain 0 of the
      // requested code.
      return from_number(to_number(), code);
    case vt_date:
      return variant(to_date());
    case vt_span: {
      const unsigned c = GetTypeCode();
      if (c == vt_date || c == vt_memory || c == vt_item) _Throw(variant_error::type_mismatch);
      // The number is taken as the span's count, the same unit to_long gives for a span, so a span
      // converts to an equal one.
      return variant(date_time_span(static_cast<long>(to_number().GetLong())));
    }
    default:
      _Throw(variant_error::type_mismatch);
  }
}

vq_string variant::get_formatted_variant(const vq_string& format) const {
  // With no format this is plain to_string, so memory blocks and items raise here as they do at
  // the end.
  if (format.IsEmpty()) return to_string();
  if (IsFlagOn(null_flag)) return vq_string(std::string_view());
  const unsigned c = GetTypeCode();
  if (is_long_kind(c) || c == vt_long_ref) return vq_number(to_long()).GetFormattedNumber(format);
  if (is_number_kind(c)) return to_number().GetFormattedNumber(format);
  if (c == vt_date) return to_date().GetFormattedDate(format);
  return to_string();
}

// Gives empty text where to_string would raise a variant_error: memory blocks and items are sorted
// out first, and the catch covers the rest, such as a number code without a number.
vq_string Var2String(const variant& value) {
  const unsigned c = value.GetTypeCode();
  if (c == variant::vt_memory || c == variant::vt_item) return vq_string(std::string_view());
  try {
    return value.to_string();
  } catch (const variant_error&) {
    return vq_string(std::string_view());
  }
}
