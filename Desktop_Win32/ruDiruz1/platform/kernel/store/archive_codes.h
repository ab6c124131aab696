#pragma once
// The codes of the store archive: the bit values of its words and the result
// codes of its operations. Declared here once.

#include <cstdint>

namespace kernel {

// Bit values of the archive's words.
namespace archive_mode {
inline constexpr std::uint32_t stay_open = 0x10;       // the program stays open without a project
inline constexpr std::uint32_t reload_reopens = 0x40;  // reopening after a reload
inline constexpr std::uint32_t auto_save = 0x80;       // timed auto-save allowed
inline constexpr std::uint32_t change_db = 0x1000;     // the "changedb" switch
inline constexpr std::uint32_t allow_db_upgrade = 0x2000;
inline constexpr std::uint32_t store_version_in_db = 0x4000;
inline constexpr std::uint32_t open_repository = 0x10000;    // open(): load the file as a base repository
inline constexpr std::uint32_t auto_save_also = 0x20000000;  // allows timed auto-save as 0x80 does
inline constexpr std::uint32_t save_keep_flag = 0x40000000;  // passed by Save as its mode argument
inline constexpr std::uint32_t ask_to_save = 0x80000000;     // set while a document is open
inline constexpr std::uint32_t open_bits = 0xFF000000;       // what an open asked for; a close clears them
}  // namespace archive_mode

namespace archive_state {
inline constexpr std::uint32_t store_open = 0x4;       // something is open (a project or a repository)
inline constexpr std::uint32_t document_loaded = 0x8;  // a document file was read
inline constexpr std::uint32_t modified = 0x10;        // changed since it was read or saved
}  // namespace archive_state

namespace archive_open_state {
inline constexpr std::uint32_t loaded_by_archive = 0x4;
inline constexpr std::uint32_t document_initialised = 0x10;
inline constexpr std::uint32_t closed_keep_running = 0x20;
inline constexpr std::uint32_t close_pending = 0x40;
}  // namespace archive_open_state

namespace archive_load_option {
inline constexpr std::uint32_t run_open_programs = 0x8000000;  // a project's on-open programs run when it opens
}  // namespace archive_load_option

namespace archive_option {
inline constexpr std::uint32_t save_as = 0x8000;
inline constexpr std::uint32_t replace_read_only = 0x10000;  // the user agreed to replace a read-only file
}  // namespace archive_option

// open() results
inline constexpr int open_ordinary_document = 0;  // not a project: read it through read_document
inline constexpr int open_needs_conversion = 1;
inline constexpr int open_cannot_open = 4;  // the file exists but cannot be read
inline constexpr int open_loaded = 100;
inline constexpr int open_close_application = 101;
inline constexpr int open_already_done = 200;  // nothing to do: the file is the open document
inline constexpr int open_failed = 999;        // refused; last_error() says why
// convert() results
inline constexpr int convert_loaded = 2;
inline constexpr int convert_failed = 3;
inline constexpr int convert_close_application = 101;
// save() results
inline constexpr int save_cannot_write = 4;
inline constexpr int save_by_document = 11;  // written through write_document between before/after_write
inline constexpr int save_done = 100;
inline constexpr int save_failed = 999;
// check() results
inline constexpr int check_ok = 0;
inline constexpr int check_problems = 4;

// Why a file's document check failed, for the document's own wording.
namespace document_check {
inline constexpr int newer_system = 100;  // written by a newer version of the program
}  // namespace document_check

}  // namespace kernel
