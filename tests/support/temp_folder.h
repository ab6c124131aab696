/*
 * Gives a test its own directory under the system's temporary folder, with helpers that write,
 * read and look for files by path. The directory lasts as long as its Temp_folder object, so its
 * paths go stale with it.
 */
#pragma once
// A fresh folder for one test, removed afterwards.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class Temp_folder {
public:
  // Unique across the test processes that ctest runs side by side.
  explicit Temp_folder(const std::string& name = "test") {
    static std::atomic<int> counter{0};
    static const unsigned process_tag = std::random_device{}();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter separates folders made within one clock tick of the same process.
    m_path = std::filesystem::temp_directory_path() / ("kavra_" + name + "_" + std::to_string(process_tag) + "_" +
                                                       std::to_string(stamp) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
  }
  ~Temp_folder() {
    std::error_code error;
    // Gives back owner rights on the folder that a test may have taken away; through the
    // error_code overloads a failed removal leaves the folder behind instead of throwing from the
    // destructor.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
  }
  Temp_folder(const Temp_folder&) = delete;
  Temp_folder& operator=(const Temp_folder&) = delete;

  // The folder with a trailing separator.
  [[nodiscard]] std::string folder() const { return (m_path / "").string(); }
  [[nodiscard]] std::string file(const std::string& name) const { return (m_path / name).string(); }
  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

inline void write_file(const std::string& path, const std::string& content) {
  // Binary mode keeps line feeds from becoming CR LF on Windows.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }
