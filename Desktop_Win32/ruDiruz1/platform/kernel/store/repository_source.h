// Readable sources of repositories and sample projects, compiled into store files
// by the build. One statement per line:
//
//   store repository "Kavra20.vsr"        the kind (repository, project, template) and file name
//   uses "system.vsr"                      a base repository, in load order
//   type Activity 100 : sysEntity          a type: name, id, optional parent; ends with "end"
//     property Start date = date 2024-01-08
//     property Links collection Link       ref and collection name the referred type ("any": none)
//     method OnGotoItem sys_OnGotoItem in sysModules
//     icon "self.Icon"  flags 0x80000  next_instance 500
//   item Settings : sysSettings            an item, named or "_"; "Name = value" lines; "end"
//     Colors = [@Red @Green]               "+=" appends to a collection
//   module sysModules                      a Basic module: the lines up to "end module"
//   dialog ActivityPage 5001 size 420 300  a dialog or page definition, up to "end dialog":
//     min 300 200  fixed 40  type 100  icon 0  arrange 1  code "Basic"   (one a line)
//     control 10 edit 8 8 120 20           id, kind (a name or number), x, y, width, height (96 dpi)
//       caption "..."  value "..."  target "..."  state "..."  present "..."   (texts repeat: lines)
//       master 11  flags 0x20  data_type 0x4080005E  user 0  grid_type 0
//       edge left|right|top|bottom OFFSET PERCENT ANCHOR   property _ppName "text"
//     end
//   extra 5001                             controls added to dialog 5001, up to "end extra"
//
// Values: 42, 0x10 (i32), 1.5 (number), "text" (\" \\ \n \t), date 2024-03-01 or
// date 2024-03-01T08:30, hex "00ff", @Name (an item of this file or of a base), null, [...]
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_file.h"

namespace kernel::store {

struct Source_header {
  Store_file_kind kind = Store_file_kind::repository;
  std::string name;
  std::vector<std::string> uses;
};

// Errors read "file:line: what".
bool read_source_header(std::string_view text, std::string_view file, Source_header& header, std::string& error);
// Compiles the source into layer `origin` (its base repositories are layers already).
bool compile_source(qStore& store, std::uint32_t origin, std::string_view text, std::string_view file,
                    std::string& error);

// A dialog definition (and the extra controls the storage adds to it) in the
// text form the compiler reads.
[[nodiscard]] std::string write_dialog_source(const CDialogDef& definition, const CUIStorage* storage = nullptr);

// Days since 1899-12-30 of a calendar date and time; false for an impossible date.
bool civil_to_days(int year, int month, int day, int hour, int minute, double& days);

}  // namespace kernel::store
