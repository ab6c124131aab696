/*
 * Converts between UTF-8 and UTF-16 and opens and reads files by UTF-8 name. The checks, the
 * repair and to_utf16 all rest on decode, and from_utf16 and the repair write through append_utf8.
 * A replace flag decides whether bad input ends in an empty optional or becomes U+FFFD; opening a
 * file or making a path takes the strict way.
 */
#include "platform/viz_os/file_names.h"

#include <cerrno>
#include <utility>

namespace viz_os {

namespace {

// One code point from UTF-8 at `i`; false for a malformed, overlong or surrogate
// sequence.
bool decode(std::string_view s, std::size_t& i, char32_t& cp) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  int n;
  char32_t min;
  // The lead byte gives the number of continuation bytes and the smallest code point that needs
  // that length. E2 82 AC sets n to 2 and cp to 2, which grows to 0x82 and then to 0x20AC.
  if ((b0 & 0xE0) == 0xC0) {
    n = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    // A stray continuation byte (0x80 to 0xBF) or a lead byte from 0xF8 up ends here.
    return false;
  }
  // The lead byte and n more must fit. i is below the size, so the subtraction cannot wrap.
  if (s.size() - i <= static_cast<std::size_t>(n)) return false;
  for (int k = 1; k <= n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // C0 80 would give 0, below the minimum of 0x80, and is refused as overlong. The index moves
  // only after this check, so on failure a caller must step forward itself or loop for ever.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += static_cast<std::size_t>(n) + 1;
  return true;
}

}  // namespace

// Does not check cp: a surrogate would be written as three bytes that decode refuses, so callers
// replace it first.
void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool next_code_point(std::string_view text, std::size_t& at, char32_t& cp) noexcept {
  return at < text.size() && decode(text, at, cp);
}

bool is_utf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    if (!decode(text, i, cp)) return false;
  }
  return true;
}

std::string utf8_repaired(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    char32_t cp;
    if (decode(text, i, cp)) {
      out.append(text.substr(at, i - at));
    } else {
      append_utf8(0xFFFD, out);
      // Only one byte is skipped, so that a good character right after the damage is kept: E2 82
      // 41 becomes two U+FFFD and then "A".
      ++i;
    }
  }
  return out;
}

// A high surrogate is held in m_high and gives no output until the next unit decides. D83D then
// DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high one followed by "A" returns two code
// points, U+FFFD and "A"; one at the very end of the input stays held.
std::u32string Utf16_joiner::take(char16_t unit) {
  std::u32string out;
  const char16_t high = std::exchange(m_high, 0);
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high) {
      out += static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return out;
    }
    out += U'\xFFFD';
    return out;
  }
  if (high) out += U'\xFFFD';
  if (unit >= 0xD800 && unit <= 0xDBFF)
    m_high = unit;
  else
    out += static_cast<char32_t>(unit);
  return out;
}

namespace {

template <class Char>
std::optional<std::basic_string<Char>> to_utf16(std::string_view utf8, bool replace) {
  std::basic_string<Char> out;
  // Enough for the whole result: one to three bytes make one unit, four bytes make two, and a bad
  // byte makes one.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    if (!decode(utf8, i, cp)) {
      if (!replace) return std::nullopt;
      cp = 0xFFFD;
      ++i;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<Char>(0xD800 + (cp >> 10));
      out += static_cast<Char>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<Char>(cp);
    }
  }
  return out;
}

template <class Char>
std::optional<std::string> from_utf16(std::basic_string_view<Char> utf16, bool replace) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = static_cast<char16_t>(utf16[i]);
    // The i + 1 test comes before the next unit is read, so a high surrogate at the end falls
    // through to the lone surrogate branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && static_cast<char16_t>(utf16[i + 1]) >= 0xDC00 &&
        static_cast<char16_t>(utf16[i + 1]) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(utf16[i + 1]) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (!replace) return std::nullopt;
      cp = 0xFFFD;
    }
    append_utf8(cp, out);
  }
  return out;
}

}  // namespace

std::optional<std::u16string> utf16_from_utf8(std::string_view utf8) { return to_utf16<char16_t>(utf8, false); }

std::optional<std::string> utf8_from_utf16(std::u16string_view utf16) { return from_utf16(utf16, false); }

std::optional<std::filesystem::path> path_from_utf8(std::string_view utf8) {
#ifdef _WIN32
  auto wide = to_utf16<wchar_t>(utf8, false);
  if (!wide) return std::nullopt;
  return std::filesystem::path(*wide);
#else
  // The conversion serves only as a validity check here; the name's own bytes go into the path.
  if (!utf16_from_utf8(utf8)) return std::nullopt;
  return std::filesystem::path(std::string(utf8));
#endif
}

std::string folder_with_backslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

std::string utf8_from_path(const std::filesystem::path& path) {
#ifdef _WIN32
  return from_utf16(std::wstring_view(path.native()), true).value_or(std::string());
#else
  return path.native();
#endif
}

std::FILE* open_file(const std::string& utf8_name, const char* mode) {
#ifdef _WIN32
  auto name = to_utf16<wchar_t>(utf8_name, false);
  if (!name) {
    // read_small_file looks at errno after a null result, so a malformed name counts as failed and
    // not as missing.
    errno = EINVAL;
    return nullptr;
  }
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return ::_wfopen(name->c_str(), wide_mode.c_str());
#else
  if (!utf16_from_utf8(utf8_name)) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(utf8_name.c_str(), mode);
#endif
}

Small_file read_small_file(const std::string& utf8_name, std::string& text, std::size_t max_size) {
  text.clear();
  std::FILE* file = open_file(utf8_name, "rb");
  if (!file) return errno == ENOENT ? Small_file::missing : Small_file::failed;
  // the size first, so that a huge file costs nothing; a device or pipe is
  // read up to the limit
#ifdef _WIN32
  const long long size = ::_fseeki64(file, 0, SEEK_END) == 0 ? ::_ftelli64(file) : -1;
#else
  const long long size = ::fseeko(file, 0, SEEK_END) == 0 ? static_cast<long long>(::ftello(file)) : -1;
#endif
  // Besides going back to the start, this clears the error flag a failed seek may have left, so
  // the later ferror speaks only of the reads.
  std::rewind(file);
  if (size >= 0 && static_cast<unsigned long long>(size) > max_size) {
    std::fclose(file);
    return Small_file::too_large;
  }
  char buffer[8192];
  Small_file result = Small_file::read;
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    // Checked before appending, so text stays within the limit even when the size was unknown or
    // the file has grown since. A file of exactly max_size bytes passes.
    if (text.size() + n > max_size) {
      result = Small_file::too_large;
      break;
    }
    text.append(buffer, n);
  }
  if (result == Small_file::read && std::ferror(file)) result = Small_file::failed;
  std::fclose(file);
  // A partly read text is dropped; callers find content only together with Small_file::read.
  if (result != Small_file::read) text.clear();
  return result;
}

std::string too_large_message(std::string_view what, std::string_view utf8_name, std::size_t max_size) {
  // MiB are named only when the limit is a whole number of them: 1500000 gives 1, which shifts
  // back to 1048576, so the message says "1500000 bytes".
  const std::size_t mib = max_size >> 20;
  const std::string limit =
      mib << 20 == max_size ? std::to_string(mib) + " MiB" : std::to_string(max_size) + " bytes";
  return "The " + std::string(what) + " " + std::string(utf8_name) + " is larger than " + limit +
         " and is not read.";
}

#ifdef _WIN32
// With replace set the conversion has no path to an empty optional, so the result is dereferenced
// unchecked.
std::wstring wide_text(std::string_view utf8) { return *to_utf16<wchar_t>(utf8, true); }

std::string utf8_text(std::wstring_view wide) { return *from_utf16(wide, true); }
#endif

}  // namespace viz_os
