// File access of the store, with a crash-safe replace and a hook to inject failures.
// Names are UTF-8; the system sees them as wide names on Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::store {

enum class Write_step { create_temp, write, flush, close, replace };

// Why a file operation failed, taken from the system's error.
enum class File_error {
  none,
  not_found,          // the file does not exist
  folder_missing,     // its folder does not exist
  folder_in_the_way,  // a folder has the file's name
  access_denied,
  read_only,  // the file (or its medium) is read-only
  in_use,     // another program holds the file
  disk_full,
  bad_name,         // not a name the system takes
  saved_elsewhere,  // another program is saving the same file at this moment
  other,
};

// The cause as a clause for a message: "the disk is full".
[[nodiscard]] std::string_view file_error_text(File_error cause) noexcept;

struct Replace_options {
  // The user agreed to replace a read-only file; the new file stays read-only.
  bool replace_read_only = false;
  // The caller holds the file's save lock (File_system::lock_for_save).
  bool lock_held = false;
};

// The lock a save of one file holds from before its bytes are made until its new
// file is in place, so that two programs never save one file at the same time. It
// is a lock file beside the target (save_lock_path), which a program that dies
// cannot leave in force.
class Save_lock {
public:
  enum class Result { acquired, busy, in_the_way, failed };
  Save_lock() = default;
  Save_lock(const Save_lock&) = delete;
  Save_lock& operator=(const Save_lock&) = delete;
  ~Save_lock();

  Result acquire(const std::string& target);
  void release();
  [[nodiscard]] bool held() const noexcept;
  [[nodiscard]] const std::string& path() const noexcept { return m_path; }
  [[nodiscard]] File_error cause() const noexcept { return m_cause; }
  [[nodiscard]] const std::string& text() const noexcept { return m_text; }

private:
  std::string m_path;
  File_error m_cause = File_error::other;
  std::string m_text;
  std::intptr_t m_handle = -1;  // Windows
  int m_fd = -1;                // elsewhere
};

// A file's bytes for reading: mapped into memory while this lives (no copy, and
// no fresh memory to fill), or read into memory where the system cannot map it.
class Mapped_file {
public:
  Mapped_file() = default;
  Mapped_file(const Mapped_file&) = delete;
  Mapped_file& operator=(const Mapped_file&) = delete;
  ~Mapped_file() { unmap(); }

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept {
    return m_view ? std::span<const std::uint8_t>(m_view, m_size) : std::span<const std::uint8_t>(m_copy);
  }
  [[nodiscard]] bool is_mapped() const noexcept { return m_view != nullptr; }
  void unmap() noexcept;

private:
  friend class File_system;
  const std::uint8_t* m_view = nullptr;
  std::size_t m_size = 0;
  std::vector<std::uint8_t> m_copy;
};

class File_system {
public:
  virtual ~File_system() = default;
  // False with `error` (naming the file) when the file cannot be read; `missing`
  // tells a file that is not there from one that cannot be read.
  virtual bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                         bool* missing = nullptr);
  // The whole file as `out`, mapped where the system can; the errors of read_file.
  virtual bool map_file(const std::string& path, Mapped_file& out, std::string& error, bool* missing = nullptr);
  // At most `limit` bytes from the start of the file, and the file's whole size.
  virtual bool read_head(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                         std::uint64_t& size, std::string& error, bool* missing = nullptr);
  [[nodiscard]] virtual bool exists(const std::string& path);
  // The file exists and may not be written (its read-only attribute, or no write
  // permission bit).
  [[nodiscard]] virtual bool is_read_only(const std::string& path);
  // Writes a new temporary file beside `path` (a unique name, created exclusively),
  // flushes it to disk and renames it over `path`, which keeps its attributes. A
  // second program saving the same file at the same moment fails with
  // File_error::saved_elsewhere; a read-only `path` is refused unless the options
  // allow it. On any failure the temporary file is removed and `path` is left as it
  // was.
  virtual bool write_file_replace(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error,
                                  const Replace_options& options = {});
  // Takes the save lock of `path`; false with `error` when another program holds it
  // (File_error::saved_elsewhere) or it cannot be made.
  virtual bool lock_for_save(const std::string& path, Save_lock& lock, std::string& error);
  // Removes the temporary files that interrupted saves of `path` left beside it,
  // unless a save of `path` is running; the number removed.
  virtual int remove_stale_temporaries(const std::string& path);

  // The cause of the last failed read or write.
  [[nodiscard]] File_error last_cause() const noexcept { return m_cause; }

  // Tests: returning true makes that step fail as if the system had refused it.
  std::function<bool(Write_step, const std::string& path)> fail_step;
  // Tests: runs while a save holds its target, after the temporary file was written
  // and before it replaces the target.
  std::function<void(const std::string& temp)> before_replace;

protected:
  File_error m_cause = File_error::none;

private:
  bool failing(Write_step step, const std::string& path) { return fail_step && fail_step(step, path); }
  int remove_stale_temporaries_locked(const std::string& path);
};

// Joins a folder and a file name with the separator the folder already uses.
[[nodiscard]] std::string join_path(const std::string& folder, const std::string& name);
[[nodiscard]] std::string folder_of(const std::string& path);

// The lock file a save of `path` holds while it runs, and whether a name in the
// folder of `path` is one of the temporary files of its saves.
[[nodiscard]] std::string save_lock_path(const std::string& path);
[[nodiscard]] bool is_save_temporary_of(std::string_view file_name, std::string_view target_name);

}  // namespace kernel::store
