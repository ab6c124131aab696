/*
 * Implements a copy-on-write string on a shared_ptr, along with a replaceable collation function.
 * Copies share one text, and the in-place edits (SetLen, GetBuffer, MakeUpper and the appends) go
 * through writable, which first gives this string a text of its own. Trim and Replace build a
 * fresh text and swap the pointer, so other holders keep reading the old one.
 */
#include "platform/zoZE010/vq_string.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

int collate_by_locale(const char* a, const char* b) {
  const int r = std::strcoll(a, b);
  // strcoll promises only the sign of its result, so a 5 or a -17 is folded to 1 or -1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::atomic<string_collate_function> g_collate{&collate_by_locale};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Constant-initialised, so static initialisers in other files can already use it.
constinit const vq_string g_aEmptyStr;

int string_collate_fun(const char* a, const char* b) {
  return g_collate.load(std::memory_order_acquire)(a ? a : "", b ? b : "");
}

string_collate_function set_string_collate_fun(string_collate_function fun) noexcept {
  return g_collate.exchange(fun ? fun : &collate_by_locale, std::memory_order_acq_rel);
}

vq_string::vq_string(const char* text) {
  if (text) m_text = std::make_shared<std::string>(text);
}

vq_string::vq_string(const char* text, int length) {
  if (text) m_text = std::make_shared<std::string>(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

vq_string::vq_string(std::string_view text) : m_text(std::make_shared<std::string>(text)) {}

vq_string::vq_string(const std::string& text) : m_text(std::make_shared<std::string>(text)) {}

vq_string vq_string::FromLong(long value) {
  char buf[16];
  // The cast keeps the text within "-2147483648", 11 characters and the terminator, which fits buf
  // on platforms with a wider long too.
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(static_cast<std::int32_t>(value)));
  return vq_string(buf);
}

char vq_string::operator[](int index) const noexcept {
  return index >= 0 && index < GetLength() ? (*m_text)[static_cast<std::size_t>(index)] : '\0';
}

vq_string vq_string::SubStr(int start, int count) const {
  const int len = GetLength();
  if (start < 0) start = 0;
  if (start >= len) return vq_string(std::string_view());
  const int avail = len - start;
  // Comparing with what is left avoids overflow in start + count: "abcde" from 3 with count 9
  // gives "de".
  if (count < 0 || count > avail) count = avail;
  return vq_string(view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

std::string& vq_string::writable() {
  if (!m_text)
    m_text = std::make_shared<std::string>();
  else if (m_text.use_count() > 1)
    m_text = std::make_shared<std::string>(*m_text);
  return *m_text;
}

void vq_string::SetLen(int length) { writable().resize(length > 0 ? static_cast<std::size_t>(length) : 0, ' '); }

// A copy made later shares this buffer, so finish writing through the pointer before copying the
// string.
char* vq_string::GetBuffer() { return writable().data(); }

void vq_string::Trim() {
  if (!m_text) return;
  std::string_view v = view();
  std::size_t b = 0, e = v.size();
  while (b < e && is_blank(v[b])) ++b;
  while (e > b && is_blank(v[e - 1])) --e;
  if (b == 0 && e == v.size()) return;
  m_text = std::make_shared<std::string>(v.substr(b, e - b));
}

void vq_string::Replace(const vq_string& what, const vq_string& with) {
  if (what.IsEmpty() || !m_text) return;
  const std::string_view src = view(), w = what.view(), r = with.view();
  std::string out;
  std::size_t pos = 0;
  bool changed = false;
  // The search goes on behind each hit and never rescans inserted text: "aaa" with "aa" replaced
  // by "b" becomes "ba".
  for (std::size_t hit; (hit = src.find(w, pos)) != std::string_view::npos; pos = hit + w.size()) {
    out.append(src.substr(pos, hit - pos)).append(r);
    changed = true;
  }
  if (!changed) return;
  out.append(src.substr(pos));
  m_text = std::make_shared<std::string>(std::move(out));
}

void vq_string::MakeUpper() {
  if (IsEmpty()) return;
  for (char& c : writable())
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

vq_string& vq_string::operator+=(const vq_string& other) {
  // Appending a string without text leaves a null string null, while appending an empty text gives
  // it one.
  if (!other.IsNull()) writable().append(other.view());
  return *this;
}

vq_string& vq_string::operator+=(char c) {
  writable().push_back(c);
  return *this;
}
