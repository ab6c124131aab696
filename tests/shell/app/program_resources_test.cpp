// The pictures compiled into kavra.exe are the ones its sources name: every
// image of each icon is in the program exactly as in its .ico file, none lost
// to another icon's image of the same number.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vudure/vudure_resources.h"
#include "shell/resources/resource.h"
#include "support/kavra_process.h"

namespace {

using namespace kavra_test;

#pragma pack(push, 2)
struct Icon_dir {
  std::uint16_t reserved, type, count;
};
// An entry takes 16 bytes, and its offset counts from the start of the .ico file.
struct File_entry {
  std::uint8_t width, height, colours, reserved;
  std::uint16_t planes, bits;
  std::uint32_t bytes, offset;
};
// Matches File_entry up to bytes, then names the image by a 16-bit resource id instead of a file
// offset. The 2-byte packing keeps it at 14 bytes, so the second entry is read at 6 + 14 = 20;
// default alignment would pad it to 16 and read at 22.
struct Group_entry {
  std::uint8_t width, height, colours, reserved;
  std::uint16_t planes, bits;
  std::uint32_t bytes;
  std::uint16_t id;
};
#pragma pack(pop)

// The images of an .ico file, in its order.
std::vector<std::string> file_images(const std::string& bytes) {
  std::vector<std::string> images;
  if (bytes.size() < sizeof(Icon_dir)) return images;
  Icon_dir dir{};
  std::memcpy(&dir, bytes.data(), sizeof dir);
  for (std::uint16_t i = 0; i < dir.count; ++i) {
    File_entry e{};
    const std::size_t at = sizeof dir + i * sizeof e;
    // A table cut short ends the list but keeps the images already read.
    if (at + sizeof e > bytes.size()) break;
    std::memcpy(&e, bytes.data() + at, sizeof e);
    if (e.offset + e.bytes > bytes.size()) break;
    images.push_back(bytes.substr(e.offset, e.bytes));
  }
  return images;
}

// The images the program's icon resource `id` is made of, in its order.
std::vector<std::string> program_images(HMODULE program, int id) {
  std::vector<std::string> images;
  // The type is an integer id in pointer form, so the cast only fits it to the ANSI call.
  HRSRC group = ::FindResourceA(program, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
  if (!group) return images;
  const auto* data = static_cast<const char*>(::LockResource(::LoadResource(program, group)));
  Icon_dir dir{};
  std::memcpy(&dir, data, sizeof dir);
  for (std::uint16_t i = 0; i < dir.count; ++i) {
    Group_entry e{};
    std::memcpy(&e, data + sizeof dir + i * sizeof e, sizeof e);
    HRSRC image = ::FindResourceA(program, MAKEINTRESOURCEA(e.id), reinterpret_cast<LPCSTR>(RT_ICON));
    if (!image) {
      // An empty string holds the place of a missing image, so later images keep their positions
      // and the comparison still fails.
      images.emplace_back();
      continue;
    }
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(program, image)));
    // The length is the resource's own, not the entry's bytes field, and passing it keeps zero
    // bytes inside the image.
    images.emplace_back(bytes, ::SizeofResource(program, image));
  }
  return images;
}

TEST(Program_resources, EachIconHoldsTheImagesOfItsOwnFile) {
  const std::string exe = windows_path(build_folder() + "/bin/kavra.exe");
  if (!file_exists(exe)) GTEST_SKIP() << "kavra.exe is not built";
  // Mapped as data, the program's resources can be read without running its code.
  HMODULE program = ::LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  const std::string sources = windows_path(std::string(KAVRA_TEST_DATA_DIR) + "/../../Desktop_Win32/ruDiruz1/");
  struct Case {
    int id;
    const char* file;
  };
  const Case cases[] = {
      {IDR_MAINFRAME, "shell/resources/res/kavra.ico"},
      {IDR_PROJECT_TYPE, "shell/resources/res/kavra.ico"},
      {VUDURE_ICON_FILTER_MARK, "platform/vudure/res/filter_mark.ico"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> wanted = file_images(read_bytes(sources + windows_path(c.file)));
    // Without this check an unreadable file and a missing icon group would both give empty lists
    // and compare equal.
    ASSERT_FALSE(wanted.empty()) << c.file;
    // Comparing inside EXPECT_TRUE keeps the raw image bytes out of the failure message.
    EXPECT_TRUE(program_images(program, c.id) == wanted) << "icon " << c.id << " is not the picture of " << c.file;
  }
  ::FreeLibrary(program);
}

}  // namespace
