#include "platform/kernel/store/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kernel::store {

namespace {
std::string quoted(const std::string& path) { return "\"" + path + "\""; }

bool sync_to_disk(std::FILE* f) {
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}
}  // namespace

bool File_system::read_file(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                            bool* missing) {
  if (missing) *missing = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (missing) *missing = true;
    error = quoted(path) + ": the file does not exist";
    return false;
  }
  if (std::filesystem::is_directory(path, ec)) {
    error = quoted(path) + ": is a folder, not a file";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = quoted(path) + ": cannot be opened for reading (" + std::strerror(errno) + ")";
    return false;
  }
  // Read in one piece at the size the file has, then on in case it grew meanwhile.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::filesystem::file_size(path, ec)));
  if (ec) bytes.clear();
  std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  bytes.resize(got);
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    error = quoted(path) + ": read error";
    return false;
  }
  out = std::move(bytes);
  return true;
}

bool File_system::exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool File_system::write_file_replace(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                     std::string& error) {
  const std::string temp = path + ".tmp";
  auto give_up = [&](std::FILE* f, const std::string& why) {
    if (f) std::fclose(f);
    std::remove(temp.c_str());
    error = quoted(path) + ": " + why;
    return false;
  };
  std::FILE* f = failing(Write_step::create_temp, path) ? nullptr : std::fopen(temp.c_str(), "wb");
  if (!f) return give_up(nullptr, "cannot create the temporary file " + quoted(temp));
  if (failing(Write_step::write, path) || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    return give_up(f, "cannot write the file (disk full?)");
  if (failing(Write_step::flush, path) || std::fflush(f) != 0 || !sync_to_disk(f))
    return give_up(f, "cannot flush the file to disk");
  const bool closed = std::fclose(f) == 0;
  if (failing(Write_step::close, path) || !closed) return give_up(nullptr, "cannot close the file");
  std::error_code ec;
  if (failing(Write_step::replace, path))
    ec = std::make_error_code(std::errc::permission_denied);
  else
    std::filesystem::rename(temp, path, ec);
  if (ec) return give_up(nullptr, "cannot replace the file: it is write protected or in use (" + ec.message() + ")");
  return true;
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
  const char sep = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
  return folder + sep + name;
}

std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace kernel::store
