// File access of the store, with a crash-safe replace and a hook to inject failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kernel::store {

enum class Write_step { create_temp, write, flush, close, replace };

class File_system {
public:
  virtual ~File_system() = default;
  // False with `error` (naming the file) when the file cannot be read; `missing`
  // tells a file that is not there from one that cannot be read.
  virtual bool read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                         bool* missing = nullptr);
  [[nodiscard]] virtual bool exists(const std::string& path);
  // Writes `path` + ".tmp", flushes it to disk and then replaces `path` with it. On
  // any failure the temporary file is removed and `path` is left as it was.
  virtual bool write_file_replace(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

  // Tests: returning true makes that step fail as if the system had refused it.
  std::function<bool(Write_step, const std::string& path)> fail_step;

private:
  bool failing(Write_step step, const std::string& path) { return fail_step && fail_step(step, path); }
};

// Joins a folder and a file name with the separator the folder already uses.
[[nodiscard]] std::string join_path(const std::string& folder, const std::string& name);
[[nodiscard]] std::string folder_of(const std::string& path);

}  // namespace kernel::store
