/*
 * Carries named byte formats and Unicode text between the program and the Windows clipboard. A
 * write opens the clipboard once, empties it, puts each format and the staged text, if any, and
 * closes it. A read copies the global memory into a Clipboard_read, on a helper thread when a
 * window of another thread owns the clipboard, so that a slow owner costs a bounded wait. Text to
 * go beside the formats is staged before set_data, and take_staged afterwards tells what became of
 * it.
 */
#include "spreadsheet/window/win/win_clipboard.h"

#include <cstring>
#include <memory>

#include "platform/afx/afx_app.h"

namespace {

// Opens the clipboard while it lives; another program holding it leaves it shut.
class Open_clipboard {
public:
  explicit Open_clipboard(HWND owner) : m_open(::OpenClipboard(owner) != FALSE) {}
  ~Open_clipboard() {
    if (m_open) ::CloseClipboard();
  }
  // Closes it now; false when the system refused.
  bool close() {
    if (!m_open) return false;
    // Cleared before the call, so that the destructor does not close the clipboard a second time.
    m_open = false;
    return ::CloseClipboard() != FALSE;
  }
  Open_clipboard(const Open_clipboard&) = delete;
  Open_clipboard& operator=(const Open_clipboard&) = delete;
  explicit operator bool() const noexcept { return m_open; }

private:
  bool m_open = false;
};

// Moveable global memory holding the bytes; null when none could be had.
HGLOBAL global_copy(const void* data, std::size_t size) {
  // A moveable block of size zero cannot be locked, so empty input still takes one byte.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!memory) return nullptr;
  void* p = ::GlobalLock(memory);
  if (!p) {
    ::GlobalFree(memory);
    return nullptr;
  }
  if (size) std::memcpy(p, data, size);
  ::GlobalUnlock(memory);
  return memory;
}

// The clipboard takes the memory only when it accepts it.
bool put(UINT format, HGLOBAL memory) {
  if (!memory) return false;
  if (::SetClipboardData(format, memory)) return true;
  ::GlobalFree(memory);
  return false;
}

// The UTF-8 text as the clipboard's Unicode text; the system makes the ANSI
// text of other programs from it.
HGLOBAL unicode_copy(const std::string& utf8) {
  const int n =
      utf8.empty() ? 0 : ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  // The extra unit is the terminating zero that CF_UNICODETEXT requires: a single "é", two bytes
  // in UTF-8, gives n = 1 and a block of 4 bytes.
  return global_copy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

// One read of a format, shared with the thread that makes it: a thread left
// waiting on a hung owner ends with its own reference.
struct Clipboard_read {
  // `none` is the starting value and stays when the system gives no handle or the lock fails.
  // read_format answers false for it and for `shut` without setting a refusal text.
  enum class Read_outcome { none, read, too_large, shut };
  UINT format = 0;
  // Set only for a read on the calling thread; null opens the clipboard for the current task
  // instead of a window.
  HWND opener = nullptr;
  Read_outcome result = Read_outcome::none;
  SIZE_T size = 0;
  std::vector<std::uint8_t> bytes;
};

void read_clipboard(Clipboard_read& r) {
  const Open_clipboard open(r.opener);
  if (!open) {
    r.result = Clipboard_read::Read_outcome::shut;
    return;
  }
  HANDLE memory = ::GetClipboardData(r.format);
  if (!memory) return;
  r.size = ::GlobalSize(memory);
  // Checked before anything is copied: exactly 32 MiB still passes, one byte more is refused. The
  // size is kept for the refusal text.
  if (r.size > Win_clipboard_medium::read_max_size) {
    r.result = Clipboard_read::Read_outcome::too_large;
    return;
  }
  const void* p = ::GlobalLock(memory);
  if (!p) return;
  r.bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + r.size);
  ::GlobalUnlock(memory);
  r.result = Clipboard_read::Read_outcome::read;
}

DWORD WINAPI read_clipboard_thread(void* parameter) {
  // Owns the heap-held shared_ptr and drops it when the thread ends. The record thus outlives a
  // read_format that stopped waiting.
  const std::unique_ptr<std::shared_ptr<Clipboard_read>> read(static_cast<std::shared_ptr<Clipboard_read>*>(parameter));
  read_clipboard(**read);
  return 0;
}

// Rounds up, so that a size just past the limit does not read as the limit itself: 32 MiB and one
// byte gives "33 MiB".
std::string mib(SIZE_T size) { return std::to_string((size + (SIZE_T{1} << 20) - 1) >> 20) + " MiB"; }

void report_shut_clipboard() { AfxMessageBox("Cannot open clipboard", MB_OK); }

}  // namespace

Win_clipboard_medium& Win_clipboard_medium::instance() {
  static Win_clipboard_medium medium;
  return medium;
}

bool Win_clipboard_medium::set_data(const std::map<std::string, std::vector<std::uint8_t>>& formats) {
  const bool with_text = m_staged_state == Staged::pending;
  // Counts as refused until the clipboard is open and emptied, so that both early returns below
  // leave the right state for take_staged.
  if (with_text) m_staged_state = Staged::refused;
  Open_clipboard open(m_owner);
  if (!open) {
    report_shut_clipboard();
    return false;
  }
  if (!::EmptyClipboard()) return false;
  // From here the old contents are gone. Whether each put succeeded is told by the return value,
  // not by this state.
  if (with_text) m_staged_state = Staged::written;
  bool all = true;
  for (const auto& [name, bytes] : formats) {
    const UINT format = ::RegisterClipboardFormatA(name.c_str());
    // `all` stands last so that a format that fails does not keep the later ones from being put.
    all = format != 0 && put(format, global_copy(bytes.data(), bytes.size())) && all;
  }
  if (with_text) all = put(CF_UNICODETEXT, unicode_copy(m_staged)) && all;
  // Closed by hand rather than by the destructor, so that a failed close turns the answer to
  // false.
  return open.close() && all;
}

bool Win_clipboard_medium::get_data(const std::string& name, std::vector<std::uint8_t>& out) const {
  out.clear();
  m_refusal.clear();
  const UINT format = ::RegisterClipboardFormatA(name.c_str());
  // This test needs no open clipboard, so a format that is absent costs no wait and leaves
  // refusal() empty.
  if (!format || !::IsClipboardFormatAvailable(format)) return false;
  return read_format(format, out);
}

bool Win_clipboard_medium::has_data(const std::string& name) const {
  const UINT format = ::RegisterClipboardFormatA(name.c_str());
  return format && ::IsClipboardFormatAvailable(format);
}

bool Win_clipboard_medium::get_text(std::string& utf8) const {
  utf8.clear();
  m_refusal.clear();
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
  std::vector<std::uint8_t> bytes;
  if (!read_format(CF_UNICODETEXT, bytes)) return false;
  // up to the first terminating zero
  std::size_t n = bytes.size() / sizeof(wchar_t);
  const auto* wide = reinterpret_cast<const wchar_t*>(bytes.data());
  // The block can be larger than the text, so the scan stops at the first zero: "ab", a zero and
  // padding give n = 2. Without a zero the whole block is text.
  for (std::size_t i = 0; i < n; ++i)
    if (wide[i] == L'\0') {
      n = i;
      break;
    }
  // WideCharToMultiByte fails for a length of zero, so empty text is answered here: true, with an
  // empty string.
  if (n == 0) return true;
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  utf8.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), utf8.data(), size, nullptr, nullptr);
  return true;
}

bool Win_clipboard_medium::read_format(UINT format, std::vector<std::uint8_t>& out) const {
  auto read = std::make_shared<Clipboard_read>();
  read->format = format;
  // Data another thread's window renders on request comes through a thread of
  // its own, so that an owner that hangs holds this window only so long.
  HWND owner = ::GetClipboardOwner();
  // An owner window of this thread is read directly: it could not render its data while this
  // thread sat waiting for the helper.
  if (owner && ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId()) {
    DWORD_PTR answer = 0;
    // A message without effect finds out whether the owner still handles messages before a thread
    // is spent on it.
    if (!::SendMessageTimeoutA(owner, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, owner_answer_ms, &answer)) {
      m_refusal = "The program that holds the clipboard does not answer: nothing is pasted.";
      return false;
    }
    auto shared = std::make_unique<std::shared_ptr<Clipboard_read>>(read);
    HANDLE thread = ::CreateThread(nullptr, 0, &read_clipboard_thread, shared.get(), 0, nullptr);
    // On failure `shared` still owns the pointer and frees it; ownership passes on only once the
    // thread exists.
    if (!thread) return false;
    (void)shared.release();  // the thread's now
    const DWORD waited = ::WaitForSingleObject(thread, render_wait_ms);
    ::CloseHandle(thread);
    // After a timeout the thread may still be writing to the record, so it is not looked at again.
    // The result below is read only once the thread has ended.
    if (waited != WAIT_OBJECT_0) {
      m_refusal = "The program that holds the clipboard did not hand over its data within " +
                  std::to_string(render_wait_ms / 1000) + " seconds: nothing is pasted.";
      return false;
    }
  } else {
    // an owner window gone since cannot open the clipboard
    read->opener = m_owner && ::IsWindow(m_owner) ? m_owner : nullptr;
    read_clipboard(*read);
  }
  switch (read->result) {
    case Clipboard_read::Read_outcome::read:
      out = std::move(read->bytes);
      return true;
    case Clipboard_read::Read_outcome::too_large:
      m_refusal = "The clipboard holds " + mib(read->size) + " of data, more than the " + mib(read_max_size) +
                  " a paste takes: nothing is pasted.";
      return false;
    default:
      return false;
  }
}

void Win_clipboard_medium::stage_text(std::string utf8) {
  m_staged = std::move(utf8);
  m_staged_state = Staged::pending;
}

Win_clipboard_medium::Staged Win_clipboard_medium::take_staged() noexcept {
  const Staged state = m_staged_state;
  // Reset with the text, so that a second call answers `none` until text is staged again.
  m_staged_state = Staged::none;
  m_staged.clear();
  return state;
}

bool Win_clipboard_medium::set_text(const std::string& utf8, HWND owner) {
  Open_clipboard open(owner ? owner : m_owner);
  if (!open) {
    report_shut_clipboard();
    return false;
  }
  if (!::EmptyClipboard()) return false;
  const bool put_text = put(CF_UNICODETEXT, unicode_copy(utf8));
  return open.close() && put_text;
}
