// The system object's picture slots, called as Basic calls them.
#include "script/system_objects/picture_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/picture_image.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"

namespace {

// Writes the low byte first whatever the byte order of the machine, so 40 becomes the bytes 40, 0,
// 0, 0.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 24-bit DIB header and black pixels.
std::vector<std::uint8_t> dib(int width, int height) {
  std::vector<std::uint8_t> b;
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(width));
  put32(b, static_cast<std::uint32_t>(height));
  // Two 16-bit fields share this word: the low half is the plane count 1, the high half the 24
  // bits per pixel.
  put32(b, 1 | (24 << 16));
  // Four words are written above, and these six bring the header to the 40 bytes it claims in its
  // first field.
  for (int i = 0; i < 6; ++i) put32(b, 0);
  // Each row is padded to a multiple of 4 bytes. A width of 4 needs 12 bytes, so dib(4, 2) is 40 +
  // 24 = 64 bytes long.
  b.resize(b.size() + static_cast<std::size_t>(((width * 3 + 3) / 4) * 4 * height), 0);
  return b;
}

// The kind is only a label on the bytes and is not compared with them here, which lets a test pass
// a DIB under the kind of another format.
basic_value blob(const std::vector<std::uint8_t>& bytes, std::uint32_t kind) {
  return basic_value::from_object(std::make_shared<Basic_binary>(vq_memory(bytes.data(), bytes.size(), kind)));
}

class Picture_slots : public ::testing::Test {
protected:
  Picture_slots() { add_picture_system_slots(system); }

  // An unknown slot name is reported as a failure but does not stop the test; the caller then gets
  // an empty value.
  basic_value call(const char* name, std::vector<basic_value> args) {
    basic_value result;
    EXPECT_TRUE(system.call_method(name, args, result)) << name;
    return result;
  }
  // Null means that the value is no object or an object other than a binary. The pointer is into
  // the object held by v, so v has to outlive it.
  const vq_memory* bytes_of(const basic_value& v) {
    if (!v.is_object()) return nullptr;
    const auto* binary = dynamic_cast<const Basic_binary*>(v.object().get());
    return binary ? &binary->bytes() : nullptr;
  }
  std::string write(const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before a slot opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    written.push_back(path);
    return path.string();
  }
  // Runs after a failed assertion too, so no picture is left behind in the temporary folder.
  ~Picture_slots() override {
    for (const auto& path : written) std::filesystem::remove(path);
  }

  kernel::iSystem_ext system;
  std::vector<std::filesystem::path> written;
};

TEST_F(Picture_slots, PicturesMeasureAsLongsAndOtherValuesAsZero) {
  struct Case {
    const char* what;
    basic_value picture;
    std::int32_t format;
    std::int64_t width, height;
  };
  // The expected sizes are hundredths of a millimetre at 96 pixels per inch: 96 * 2540 / 96 = 2540
  // and 48 * 2540 / 96 = 1270.
  const Case cases[] = {
      {"96 x 48 DIB", blob(dib(96, 48), picture_blob::dib), 0, 2540, 1270},
      {"kind 5", blob(dib(96, 48), picture_blob::no_size), 5, 0, 0},
      {"a DIB of an image-file kind, format -1", blob(dib(96, 48), 4), -1, 0, 0},
      {"a number", basic_value::from_int(12), 5, 0, 0},
      {"a text", basic_value::from_string("picture"), 5, 0, 0},
      {"nothing", basic_value(), 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const basic_value width = call("GetPictureWidth", {c.picture, basic_value::from_int(c.format)});
    // The lower-case name must find the same slot, as names in Basic ignore case.
    const basic_value height = call("getpictureheight", {c.picture, basic_value::from_int(c.format)});
    EXPECT_EQ(width, basic_value::from_int(c.width));
    EXPECT_EQ(height, basic_value::from_int(c.height));
  }
}

TEST_F(Picture_slots, FilesLoadAsBlobsOfTheirKind) {
  const std::vector<std::uint8_t> picture = dib(4, 2);
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  // The file header takes 14 bytes, so the whole file is 14 + 64 = 78 bytes and the pixels start
  // at 14 + 40 = 54.
  put32(bmp, static_cast<std::uint32_t>(14 + picture.size()));
  put32(bmp, 0);
  put32(bmp, 54);
  bmp.insert(bmp.end(), picture.begin(), picture.end());
  // The smallest header that passes for an enhanced metafile: record type 1, its size 88, and the
  // signature at offset 40.
  std::vector<std::uint8_t> emf(88, 0);
  emf[0] = 1;
  emf[4] = 88;
  std::memcpy(emf.data() + 40, " EMF", 4);

  const basic_value bitmap = call("LoadBitmapFile", {basic_value::from_string(write("kavra_slot.bmp", bmp))});
  ASSERT_NE(bytes_of(bitmap), nullptr);
  EXPECT_EQ(bytes_of(bitmap)->GetMemType(), picture_blob::dib);
  // The blob holds 64 bytes, not the file's 78: the file header is left out.
  EXPECT_EQ(bytes_of(bitmap)->size(), picture.size());
  // Integer division cuts the result: 10160 / 96 gives 105.
  EXPECT_EQ(call("GetPictureWidth", {bitmap, basic_value::from_int(0)}), basic_value::from_int(4 * 2540 / 96));

  // A file that cannot be read gives a binary without bytes, not an empty value, so Basic code
  // gets the same type either way.
  const basic_value missing = call("LoadBitmapFile", {basic_value::from_string("no such folder/none.bmp")});
  ASSERT_NE(bytes_of(missing), nullptr);
  EXPECT_TRUE(bytes_of(missing)->empty());

  const basic_value metafile = call("LoadMetafile", {basic_value::from_string(write("kavra_slot.emf", emf))});
  ASSERT_NE(bytes_of(metafile), nullptr);
  EXPECT_EQ(bytes_of(metafile)->GetMemType(), picture_blob::enhanced_metafile);
  EXPECT_EQ(bytes_of(metafile)->size(), emf.size());
  for (const char* what : {"no such folder/none.emf", "kavra_slot.bmp"}) {
    SCOPED_TRACE(what);
    // The bitmap was written first, so front() is its path. The file exists but is no metafile,
    // and must end like a missing one.
    const std::string path = std::string(what) == "kavra_slot.bmp" ? written.front().string() : what;
    const basic_value none = call("LoadMetafile", {basic_value::from_string(path)});
    ASSERT_NE(bytes_of(none), nullptr);
    EXPECT_EQ(bytes_of(none)->GetMemType(), picture_blob::enhanced_metafile);
    EXPECT_TRUE(bytes_of(none)->empty());
  }
}

}  // namespace
