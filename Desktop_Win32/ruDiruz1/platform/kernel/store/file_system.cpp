/*
 * Reads, maps and replaces whole files for the store, and keeps two saves of one file apart with a
 * lock file beside it. A save writes a temporary file in the target's folder, flushes and closes
 * it, and then renames it over the target, so the old content stays in place until the new one is
 * complete. System error codes are reduced to a File_error, which reads and saves leave in m_cause
 * next to the message text. Names are UTF-8 and are converted before they reach the file system
 * library or the wide Windows calls.
 */
#include "platform/kernel/store/file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/viz_os/file_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kernel::store {

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// What a save's lock file holds, so that one left by a program that died can be
// told from a user's file of that name.
constexpr char lock_marker[] = "kavra save lock\n";
// Leaves out the closing zero of the array, so that the marker is written and compared as plain
// text.
constexpr std::size_t lock_marker_size = sizeof lock_marker - 1;
constexpr char temp_infix[] = ".~";
constexpr char temp_suffix[] = ".tmp";
constexpr std::size_t temp_digits = 8;

// Eight hexadecimal digits that are unlikely to repeat between calls or processes. They are not
// promised to be unique, so callers create their files with a call that fails when the name
// exists.
std::string unique_digits() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
  x ^= static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32;
#else
  x ^= static_cast<std::uint64_t>(::getpid()) << 32;
#endif
  x ^= counter.fetch_add(0x9E3779B97F4A7C15ull) + reinterpret_cast<std::uintptr_t>(&counter);
  // The process number sits in the upper half, but only the lower 32 bits are printed. These steps
  // mix the upper half down into them.
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  char digits[temp_digits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(x & 0xFFFFFFFFu));
  return digits;
}

std::string temp_name_for(const std::string& path) { return path + temp_infix + unique_digits() + temp_suffix; }

// Used on both platforms, since read_head opens its file through the C library and gets an errno
// on Windows too.
File_error cause_of_errno(int e) {
  switch (e) {
    case ENOENT:
      return File_error::not_found;
    case ENOTDIR:
      return File_error::folder_missing;
    case EACCES:
    case EPERM:
      return File_error::access_denied;
    case EROFS:
      return File_error::read_only;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return File_error::in_use;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return File_error::disk_full;
    case EISDIR:
      return File_error::folder_in_the_way;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
      return File_error::bad_name;
    default:
      return File_error::other;
  }
}

#ifdef _WIN32

File_error cause_of(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
      return File_error::not_found;
    // A missing path means that a folder on the way to the file is not there, which is told apart
    // from a missing file in an existing folder.
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
      return File_error::folder_missing;
    case ERROR_ACCESS_DENIED:
      return File_error::access_denied;
    case ERROR_WRITE_PROTECT:
      return File_error::read_only;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return File_error::in_use;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return File_error::disk_full;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return File_error::bad_name;
    default:
      return File_error::other;
  }
}

// The system allocates the message buffer, so it has to be given back with LocalFree. Line ends,
// blanks and full stops are cut from the end because callers put the text inside brackets. A code
// without a text still yields its number.
std::string system_text(DWORD e) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, e, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? viz_os::utf8_text(std::wstring_view(buffer, n)) : std::string();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return "system error " + std::to_string(e) + (text.empty() ? "" : ": " + text);
}

// Owns one handle and closes it at the end of its scope. close() may be called early to learn
// whether closing worked; it then empties the holder, so the destructor does not close the handle
// a second time.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE v) : h(v) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
  bool close() {
    if (!ok()) return true;
    const bool closed = ::CloseHandle(h) != FALSE;
    h = INVALID_HANDLE_VALUE;
    return closed;
  }
};

#else

File_error cause_of(int e) { return cause_of_errno(e); }

std::string system_text(int e) { return std::string("system error: ") + std::strerror(e); }

// The same ownership for a file descriptor. Empty is -1 and not 0, because 0 is a valid
// descriptor.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int v) : fd(v) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }
  bool ok() const { return fd >= 0; }
  bool close() {
    if (!ok()) return true;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
  }
};

#endif

struct File_closer {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

}  // namespace

// On Windows the lock file is opened without sharing and deleted when its handle
// closes (also when the process dies); elsewhere it is an flock on a file that the
// holder removes.
Save_lock::Result Save_lock::acquire(const std::string& target) {
  // Must come before m_path changes: outside Windows, release() removes the file that m_path
  // names, and that has to be the lock held until now.
  release();
  m_path = save_lock_path(target);
  auto name = viz_os::path_from_utf8(m_path);
  if (!name) {
    m_cause = File_error::bad_name;
    return Result::failed;
  }
  // A round is repeated when the lock file vanished between two calls or, on Windows, after a
  // leftover one was deleted. The limit keeps a busy folder from holding the caller here for ever.
  for (int attempt = 0; attempt < 4; ++attempt) {
#ifdef _WIN32
    const std::wstring& w = name->native();
    // CREATE_NEW tests for the file and makes it in one step, so two saves cannot both succeed.
    // The share mode 0 makes a later open by another program fail while the lock is held.
    HANDLE h = ::CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      m_handle = reinterpret_cast<std::intptr_t>(h);
      DWORD written = 0;
      ::WriteFile(h, lock_marker, static_cast<DWORD>(lock_marker_size), &written, nullptr);
      return Result::acquired;
    }
    const DWORD e = ::GetLastError();
    // These four codes can mean that a lock file is already there, so they are looked into below.
    // Any other code is final.
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS && e != ERROR_ACCESS_DENIED &&
        e != ERROR_SHARING_VIOLATION) {
      m_cause = cause_of(e);
      m_text = system_text(e);
      return Result::failed;
    }
    // No attributes means no such file. If creating was denied all the same, the folder itself
    // refuses new files and another round would not help.
    if (::GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES) {
      if (e == ERROR_ACCESS_DENIED && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        m_cause = File_error::access_denied;
        m_text = system_text(e);
        return Result::failed;
      }
      continue;  // it went between the two calls
    }
    // There is such a file: a running save holds it, or it was left behind.
    Handle other(::CreateFileW(w.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!other.ok()) {
      const DWORD oe = ::GetLastError();
      if (oe == ERROR_FILE_NOT_FOUND) continue;
      return Result::busy;  // held without sharing, or being deleted by its holder
    }
    char head[lock_marker_size] = {};
    DWORD got = 0;
    ::ReadFile(other.h, head, static_cast<DWORD>(lock_marker_size), &got, nullptr);
    other.close();
    // A file without the marker belongs to somebody else and is left untouched. One that has it
    // and could be opened is not held any more, so it is deleted and the next round creates a new
    // one.
    if (got != lock_marker_size || std::memcmp(head, lock_marker, lock_marker_size) != 0) return Result::in_the_way;
    ::DeleteFileW(w.c_str());  // a lock whose holder is gone
#else
    const char* p = m_path.c_str();
    // The lock is made whole (marked and locked) under a name of its own and then
    // linked into place, so that nobody ever sees a lock file that is not yet locked.
    const std::string staging = m_path + "." + unique_digits();
    int fd = ::open(staging.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      m_cause = cause_of(errno);
      // Creating a file cannot fail because that file is absent, so "not found" here speaks of the
      // folder.
      if (m_cause == File_error::not_found) m_cause = File_error::folder_missing;
      m_text = system_text(errno);
      return Result::failed;
    }
    const bool marked = ::write(fd, lock_marker, lock_marker_size) == static_cast<ssize_t>(lock_marker_size);
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int linked = marked && locked ? ::link(staging.c_str(), p) : -1;
    // Kept at once, since the unlink and close that follow may overwrite errno.
    const int link_error = errno;
    ::unlink(staging.c_str());
    if (linked == 0) {
      m_fd = fd;
      return Result::acquired;
    }
    ::close(fd);
    // Only a lock file already in place leads on to the checks below. A failed mark, a failed
    // flock or any other link error ends the attempt.
    if (!marked || !locked || link_error != EEXIST) {
      m_cause = marked && locked ? cause_of(link_error) : File_error::other;
      m_text = system_text(marked && locked ? link_error : EIO);
      return Result::failed;
    }
    Descriptor other(::open(p, O_RDWR | O_CLOEXEC));
    if (!other.ok()) {
      if (errno == ENOENT) continue;
      m_cause = cause_of(errno);
      m_text = system_text(errno);
      return Result::failed;
    }
    // An flock goes with the process that held it, so getting it here shows that no running save
    // holds this file.
    if (::flock(other.fd, LOCK_EX | LOCK_NB) != 0) return Result::busy;
    struct stat held {
    }, named{};
    // The opened file may have been unlinked by its holder before it was locked here. Such a lock
    // would guard a file that no name leads to, so the name must still lead to the same inode on
    // the same device.
    if (::fstat(other.fd, &held) != 0 || ::stat(p, &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev)
      continue;  // its holder removed it meanwhile
    char head[lock_marker_size] = {};
    const ssize_t got = ::pread(other.fd, head, lock_marker_size, 0);
    if (got != static_cast<ssize_t>(lock_marker_size) || std::memcmp(head, lock_marker, lock_marker_size) != 0)
      return Result::in_the_way;
    // a lock whose holder is gone: it is ours now
    m_fd = other.fd;
    // The descriptor now belongs to the lock. Without this the destructor of other would close it
    // and drop the flock with it.
    other.fd = -1;
    return Result::acquired;
#endif
  }
  // Four rounds without a decision mean that others keep taking and dropping the lock, which is
  // the same to the caller as a running save.
  return Result::busy;
}

Save_lock::~Save_lock() { release(); }

void Save_lock::release() {
#ifdef _WIN32
  // Closing is enough, as the file was opened to be deleted with its handle.
  if (m_handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_handle = -1;
#else
  // The name is removed while the flock is still held. In the other order a second save could take
  // over the file in between, and its lock file would then be unlinked from under it.
  if (m_fd >= 0) {
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
  }
#endif
}

bool Save_lock::held() const noexcept {
#ifdef _WIN32
  return m_handle != -1;
#else
  return m_fd >= 0;
#endif
}

// Each text completes a message that begins with the quoted path, as in "a.txt": it is read-only.
std::string_view file_error_text(File_error cause) noexcept {
  switch (cause) {
    case File_error::none:
      return "no error";
    case File_error::not_found:
      return "the file does not exist";
    case File_error::folder_missing:
      return "its folder does not exist";
    case File_error::folder_in_the_way:
      return "a folder of that name is in the way";
    case File_error::access_denied:
      return "access to it is denied";
    case File_error::read_only:
      return "it is read-only";
    case File_error::in_use:
      return "it is in use by another program";
    case File_error::disk_full:
      return "the disk is full";
    case File_error::bad_name:
      return "its name cannot be used for a file";
    case File_error::saved_elsewhere:
      return "another program was saving the same file at the same moment, and this save was not written";
    case File_error::other:
      return "the system refused it";
  }
  return "the system refused it";
}

bool File_system::read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                            bool* missing) {
  std::uint64_t size = 0;
  // SIZE_MAX as the limit means the whole file; the size is of no use here, since the vector
  // carries it.
  return read_head(path, SIZE_MAX, out, size, error, missing);
}

// A Mapped_file holds either a view of the file or a copy in memory, and this drops whichever it
// has. The size is cleared after the view is released because munmap needs it.
void Mapped_file::unmap() noexcept {
  if (m_view) {
#ifdef _WIN32
    ::UnmapViewOfFile(m_view);
#else
    ::munmap(const_cast<std::uint8_t*>(m_view), m_size);
#endif
  }
  m_view = nullptr;
  m_size = 0;
  m_copy.clear();
  m_copy.shrink_to_fit();
}

#ifndef _WIN32
namespace {
// The pages are mapped in one call rather than one fault at a time.
#ifdef MAP_POPULATE
constexpr int populate = MAP_POPULATE;
#else
constexpr int populate = 0;
#endif
}  // namespace
#endif

// Gives a read-only view of the file without copying it, and falls back to a plain read into
// out.m_copy whenever a view cannot be had. The caller therefore gets the same errors either way,
// and success does not mean that the file was mapped.
bool File_system::map_file(const std::string& path, Mapped_file& out, std::string& error, bool* missing) {
  out.unmap();
  // The checks and messages of a plain read: a name that is no file, a missing file.
  auto name = viz_os::path_from_utf8(path);
  std::error_code ec;
  if (!name || !fs::is_regular_file(*name, ec)) return read_file(path, out.m_copy, error, missing);
  const std::uint64_t size = fs::file_size(*name, ec);
  // An empty file cannot be mapped on either platform, and a size beyond SIZE_MAX would not fit
  // the address space.
  if (ec || size == 0 || size > SIZE_MAX) return read_file(path, out.m_copy, error, missing);
#ifdef _WIN32
  // Others may read the file meanwhile, no one may change it.
  HANDLE file = ::CreateFileW(name->native().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER real{};
    HANDLE mapping = nullptr;
    // The size was taken by name before the file was opened. If it differs now, the view would not
    // match m_size, so the plain read takes over.
    if (::GetFileSizeEx(file, &real) && static_cast<std::uint64_t>(real.QuadPart) == size)
      mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ::CloseHandle(file);
    if (mapping) {
      void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      ::CloseHandle(mapping);  // the view keeps the mapping
      if (view) {
        out.m_view = static_cast<const std::uint8_t*>(view);
        out.m_size = static_cast<std::size_t>(size);
        if (missing) *missing = false;
        m_cause = File_error::none;
        return true;
      }
    }
  }
#else
  const int fd = ::open(name->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    void* view = MAP_FAILED;
    // The same check of the size taken earlier. It matters more here, as nothing stops others from
    // changing the file, and touching a mapped page past its end raises a signal.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size)
      view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | populate, fd, 0);
    ::close(fd);
    // The mapping stays valid after the descriptor is closed, so the view alone has to be released
    // later.
    if (view != MAP_FAILED) {
      out.m_view = static_cast<const std::uint8_t*>(view);
      out.m_size = static_cast<std::size_t>(size);
      if (missing) *missing = false;
      m_cause = File_error::none;
      return true;
    }
  }
#endif
  // Not mappable (or changed under us): read as a copy, with the plain read's errors.
  return read_file(path, out.m_copy, error, missing);
}

// Reads at most limit bytes and reports the size of the whole file, so a caller can look at a
// header without loading the rest. The missing flag is set for an absent file alone, which lets
// callers tell that from a file they cannot read. The bytes reach out only on success.
bool File_system::read_head(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                            std::uint64_t& size, std::string& error, bool* missing) {
  if (missing) *missing = false;
  m_cause = File_error::none;
  auto name = viz_os::path_from_utf8(path);
  if (!name) {
    m_cause = File_error::bad_name;
    error = quoted(path) + ": the name is not valid text";
    return false;
  }
  std::error_code ec;
  const auto status = fs::status(*name, ec);
  if (!fs::exists(status)) {
    if (missing) *missing = true;
    m_cause = File_error::not_found;
    error = quoted(path) + ": the file does not exist";
    return false;
  }
  if (fs::is_directory(status)) {
    m_cause = File_error::folder_in_the_way;
    error = quoted(path) + ": is a folder, not a file";
    return false;
  }
  std::unique_ptr<std::FILE, File_closer> f(viz_os::open_file(path, "rb"));
  if (!f) {
    // Saved first, because building the message may change errno.
    const int e = errno;
    m_cause = cause_of_errno(e);
    error = quoted(path) + ": cannot be opened for reading (" + std::strerror(e) + ")";
    return false;
  }
  std::error_code size_error;
  size = fs::file_size(*name, size_error);
  if (size_error) size = 0;
  // The size the system reports is read straight into place and only what was
  // really read is kept; a file that grew meanwhile is read on to its end (or the limit).
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)));
  // With a reported size of 100 and a limit of 64, 64 bytes are read here, the loop after it does
  // not run, and size stays 100. A file that shrank ends the loop early, and the resize drops the
  // unread tail.
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + filled, 1, bytes.size() - filled, f.get());
    if (n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  std::uint8_t buf[65536];
  while (bytes.size() < limit) {
    const std::size_t want = std::min<std::size_t>(sizeof buf, limit - bytes.size());
    const std::size_t n = std::fread(buf, 1, want, f.get());
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  if (std::ferror(f.get()) != 0) {
    m_cause = File_error::other;
    error = quoted(path) + ": read error";
    return false;
  }
  // When the read got to the end of the file, the bytes counted may correct a reported size that
  // was too small: a reported 0 with 10 bytes read becomes 10. When the limit stopped it, the
  // count says nothing about the whole file and the reported size stands.
  if (limit == SIZE_MAX || bytes.size() < limit) size = std::max<std::uint64_t>(size, bytes.size());
  out = std::move(bytes);
  return true;
}

// True for a regular file, also through a link; a folder or a name that cannot be converted gives
// false. It leaves the last cause as it was.
bool File_system::exists(const std::string& path) {
  auto name = viz_os::path_from_utf8(path);
  std::error_code ec;
  return name && fs::is_regular_file(*name, ec);
}

bool File_system::is_read_only(const std::string& path) {
  auto name = viz_os::path_from_utf8(path);
  if (!name) return false;
#ifdef _WIN32
  const DWORD attributes = ::GetFileAttributesW(name->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
#else
  struct stat st {};
  // Read-only means that neither owner, group nor others may write: 0444 qualifies, 0644 does not,
  // whoever is asking.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
#endif
}

// Goes through checks, lock, temporary file, write, flush, close, attributes and rename in that
// order. Until the rename a failure removes the temporary and leaves the target's content alone.
// Where failing() names a step, that step is handled as if the system had refused it, with an
// error code that suits it.
bool File_system::write_file_replace(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error,
                                     const Replace_options& options) {
  m_cause = File_error::none;
  auto give_up = [&](File_error cause, const std::string& why) {
    m_cause = cause;
    error = quoted(path) + ": " + std::string(file_error_text(cause)) + (why.empty() ? "" : " (" + why + ")");
    return false;
  };
  auto target = viz_os::path_from_utf8(path);
  if (!target || path.empty()) return give_up(File_error::bad_name, "the name is not valid text");
  std::error_code ec;
  const fs::path folder = target->parent_path();
  // A bare file name has no parent path and lies in the current folder, so there is nothing to
  // check.
  if (!folder.empty()) {
    const auto folder_status = fs::status(folder, ec);
    if (!fs::exists(folder_status)) return give_up(File_error::folder_missing, "");
    if (!fs::is_directory(folder_status)) return give_up(File_error::folder_missing, "a file is in its place");
  }
  const auto target_status = fs::status(*target, ec);
  const bool target_exists = fs::exists(target_status);
  if (target_exists && fs::is_directory(target_status)) return give_up(File_error::folder_in_the_way, "");
  // Remembered here because on Windows the flag has to come off for the rename and go on again
  // afterwards.
  const bool read_only = target_exists && is_read_only(path);
  if (read_only && !options.replace_read_only) return give_up(File_error::read_only, "");

  // Lives to the end of the function, so the lock also covers the rename. A caller that already
  // holds it must say so through lock_held, as a second acquire would find the lock busy.
  Save_lock own_lock;
  if (!options.lock_held) {
    std::string why;
    if (!lock_for_save(path, own_lock, why)) {
      // lock_for_save has already set the cause and a whole message; give_up would put the path in
      // front a second time.
      error = why;
      return false;
    }
  }
  // Interrupted saves of this file left their temporary files: none is running now.
  (void)remove_stale_temporaries_locked(path);

  std::string temp;
  fs::path temp_path;
  // Does nothing until a temporary has a name. Its own errors are ignored, so that the message
  // tells of the failure that led here.
  auto remove_temp = [&] {
    std::error_code ignored;
    if (!temp_path.empty()) fs::remove(temp_path, ignored);
  };

#ifdef _WIN32
  Handle file;
  DWORD last = ERROR_SUCCESS;
  if (!failing(Write_step::create_temp, path)) {
    for (int attempt = 0; attempt < 16 && !file.ok(); ++attempt) {
      temp = temp_name_for(path);
      temp_path = *viz_os::path_from_utf8(temp);
      file.h = ::CreateFileW(temp_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      last = ::GetLastError();
      // Another name is tried only when this one is taken. Other errors would come back with any
      // name.
      if (!file.ok() && last != ERROR_FILE_EXISTS && last != ERROR_ALREADY_EXISTS) break;
    }
  } else {
    last = ERROR_ACCESS_DENIED;
  }
  if (!file.ok()) {
    temp_path.clear();
    return give_up(cause_of(last) == File_error::not_found ? File_error::folder_missing : cause_of(last),
                   "the temporary file cannot be created: " + system_text(last));
  }
  std::size_t done = 0;
  bool write_failed = failing(Write_step::write, path);
  if (write_failed) last = ERROR_DISK_FULL;
  while (!write_failed && done < bytes.size()) {
    // WriteFile takes a 32-bit length, so the bytes go out in pieces of at most 16 MiB: 40 MiB are
    // written as 16, 16 and 8.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    DWORD written = 0;
    if (!::WriteFile(file.h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      last = ::GetLastError();
      write_failed = true;
      break;
    }
    done += written;
  }
  if (write_failed) {
    // Closed before the removal, since a file opened without sharing cannot be deleted while its
    // handle is open.
    file.close();
    remove_temp();
    // A code without a File_error of its own is reported as disk_full here; the system's own text
    // goes along in the message.
    return give_up(cause_of(last) == File_error::other ? File_error::disk_full : cause_of(last),
                   "cannot write the file: " + system_text(last));
  }
  // The content has to be on the disk before the rename. Otherwise a power failure could leave the
  // target's name on a file whose bytes never arrived.
  if (failing(Write_step::flush, path) || !::FlushFileBuffers(file.h)) {
    last = failing(Write_step::flush, path) ? ERROR_DISK_FULL : ::GetLastError();
    file.close();
    remove_temp();
    return give_up(cause_of(last) == File_error::other ? File_error::disk_full : cause_of(last),
                   "cannot flush the file to disk: " + system_text(last));
  }
  // Also needed for the rename, which the open, unshared handle would block.
  const bool closed = file.close();
  if (failing(Write_step::close, path) || !closed) {
    remove_temp();
    return give_up(File_error::other, "cannot close the file");
  }
  // The new file takes the old one's attributes; read-only goes on after the rename.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (target_exists) {
    const DWORD old = ::GetFileAttributesW(target->c_str());
    if (old != INVALID_FILE_ATTRIBUTES) attributes = old;
    // Only these attributes are carried over. If the old file had none of them,
    // FILE_ATTRIBUTE_NORMAL is set, which is how Windows spells an empty set.
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    ::SetFileAttributesW(temp_path.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
  }
  // The temporary is complete and closed at this point, and the target still has its old content.
  if (before_replace) before_replace(temp);
  if (failing(Write_step::replace, path)) {
    remove_temp();
    return give_up(File_error::access_denied, "cannot replace the file");
  }
  // Windows does not replace a read-only file by a rename. The flag comes off just before, and the
  // old attributes go back on the old file if the move fails or on the new one if it succeeds.
  if (read_only) ::SetFileAttributesW(target->c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!::MoveFileExW(temp_path.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    last = ::GetLastError();
    if (read_only) ::SetFileAttributesW(target->c_str(), attributes);
    remove_temp();
    return give_up(cause_of(last), "cannot replace the file: " + system_text(last));
  }
  if (read_only) ::SetFileAttributesW(target->c_str(), attributes);
#else
  Descriptor file;
  int last = 0;
  if (!failing(Write_step::create_temp, path)) {
    for (int attempt = 0; attempt < 16 && !file.ok(); ++attempt) {
      temp = temp_name_for(path);
      // O_EXCL fails on an existing name, so a file that is already there is not overwritten. The
      // mode is a starting value; an existing target's mode replaces it below.
      file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      last = errno;
      if (!file.ok() && last != EEXIST) break;
    }
  } else {
    last = EACCES;
  }
  if (!file.ok())
    return give_up(cause_of(last) == File_error::not_found ? File_error::folder_missing : cause_of(last),
                   "the temporary file cannot be created: " + system_text(last));
  temp_path = fs::path(temp);
  std::size_t done = 0;
  bool write_failed = failing(Write_step::write, path);
  if (write_failed) last = ENOSPC;
  while (!write_failed && done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 1u << 24));
    if (n <= 0) {
      // A signal interrupted the call before anything was written, so the same piece is tried
      // again.
      if (n < 0 && errno == EINTR) continue;
      // A write that returns 0 sets no errno, so it is treated as a full disk; going on could loop
      // for ever.
      last = n < 0 ? errno : ENOSPC;
      write_failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (write_failed) {
    file.close();
    remove_temp();
    return give_up(cause_of(last) == File_error::other ? File_error::disk_full : cause_of(last),
                   "cannot write the file: " + system_text(last));
  }
  if (failing(Write_step::flush, path) || ::fsync(file.fd) != 0) {
    last = failing(Write_step::flush, path) ? ENOSPC : errno;
    file.close();
    remove_temp();
    return give_up(cause_of(last) == File_error::other ? File_error::disk_full : cause_of(last),
                   "cannot flush the file to disk: " + system_text(last));
  }
  if (target_exists) {
    struct stat st {};
    // Set through the descriptor while it is still open, so the new file has the old permissions
    // before it gets the target's name. The mask keeps the permission bits and drops the file
    // type.
    if (::stat(path.c_str(), &st) == 0) ::fchmod(file.fd, st.st_mode & 07777);
  }
  const bool closed = file.close();
  if (failing(Write_step::close, path) || !closed) {
    remove_temp();
    return give_up(File_error::other, "cannot close the file");
  }
  if (before_replace) before_replace(temp);
  if (failing(Write_step::replace, path)) {
    remove_temp();
    return give_up(File_error::access_denied, "cannot replace the file");
  }
  // rename swaps the name in one step: others find the old file or the new one under it, and a
  // program that has the old one open goes on reading the old content.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    last = errno;
    remove_temp();
    return give_up(cause_of(last), "cannot replace the file: " + system_text(last));
  }
#endif
  return true;
}

// Takes the lock for a caller that wants to hold it over more than one step, and turns the outcome
// into a cause and a message. On success the lock belongs to the caller's object and lasts until
// that is released or destroyed.
bool File_system::lock_for_save(const std::string& path, Save_lock& lock, std::string& error) {
  m_cause = File_error::none;
  auto give_up = [&](File_error cause, const std::string& why) {
    m_cause = cause;
    error = quoted(path) + ": " + std::string(file_error_text(cause)) + (why.empty() ? "" : " (" + why + ")");
    return false;
  };
  switch (lock.acquire(path)) {
    case Save_lock::Result::acquired:
      return true;
    case Save_lock::Result::busy:
      return give_up(File_error::saved_elsewhere, "");
    case Save_lock::Result::in_the_way:
      return give_up(File_error::other, "a file named " + quoted(lock.path()) + " is in the way of the save");
    case Save_lock::Result::failed:
      return give_up(lock.cause(), lock.text());
  }
  // The four cases above all return, so only a value outside them gets here.
  return give_up(File_error::other, "");
}

int File_system::remove_stale_temporaries(const std::string& path) {
  Save_lock lock;
  // Without the lock a save may be running, and its temporary file must stay. Nothing is removed
  // then and the answer is 0.
  if (lock.acquire(path) != Save_lock::Result::acquired) return 0;
  return remove_stale_temporaries_locked(path);
}

// The caller must hold the save lock of path, because a running save's temporary looks just like
// one left behind. Answers how many files were really removed; an error while listing the folder
// ends the search with the count so far.
int File_system::remove_stale_temporaries_locked(const std::string& path) {
  auto target = viz_os::path_from_utf8(path);
  if (!target) return 0;
  fs::path folder = target->parent_path();
  // A directory iterator needs a name, so a bare file name is looked for in the current folder.
  if (folder.empty()) folder = ".";
  const std::string name = viz_os::utf8_from_path(target->filename());
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = viz_os::utf8_from_path(it->path().filename());
    // Entries are compared by file name alone, without the folder, so the files of other targets
    // in the same folder are passed over.
    if (!is_save_temporary_of(entry, name)) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored) && fs::remove(it->path(), ignored)) ++removed;
  }
  return removed;
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
  // Keeps to the folder's own style: a backslash is used only when the folder has backslashes and
  // no slash. C:\a with b gives C:\a\b, while docs with b gives docs/b.
  const char sep = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
  return folder + sep + name;
}

// The last separator of either kind ends the folder and is not part of it: C:\a\b.txt gives C:\a,
// and a bare name gives an empty string.
std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// a.txt is locked by a.txt.~lock in the same folder. That name is too short to pass as a save's
// temporary, so the clean-up of leftovers does not touch it.
std::string save_lock_path(const std::string& path) { return path + ".~lock"; }

// Accepts exactly the names that temp_name_for builds, apart from ASCII case in the target's part.
// For a.txt, the name a.txt.~0123abcd.tmp fits with 5 + 2 + 8 + 4 = 19 characters. The length is
// checked first, so the positions used below lie within the name.
bool is_save_temporary_of(std::string_view file_name, std::string_view target_name) {
  const std::size_t infix = std::char_traits<char>::length(temp_infix);
  const std::size_t suffix = std::char_traits<char>::length(temp_suffix);
  if (target_name.empty() || file_name.size() != target_name.size() + infix + temp_digits + suffix) return false;
  // Names compare without regard to ASCII case, as the folders of Windows do.
  for (std::size_t i = 0; i < target_name.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(file_name[i]) != lower(target_name[i])) return false;
  }
  if (file_name.substr(target_name.size(), infix) != temp_infix) return false;
  for (std::size_t i = 0; i < temp_digits; ++i) {
    const char c = file_name[target_name.size() + infix + i];
    // Lower case only, as unique_digits writes its digits that way.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return file_name.substr(file_name.size() - suffix) == temp_suffix;
}

}  // namespace kernel::store
