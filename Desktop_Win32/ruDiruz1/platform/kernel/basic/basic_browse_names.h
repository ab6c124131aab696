// The names query of the browse info: which names may be typed at the
// caret. The text before the caret is read for the procedure it stands in
// (the last header above it that no End closed) and for the lexemes at the
// caret: a name being typed lists the procedure's parameters and locals,
// then the global names, those that start with the word (letters in any
// case); right after "!" the global names alone. In a header's parameter
// list, in a comment or a literal, after an operator or a keyword nothing
// is listed. After a member dot the members of the expression's type are
// the caller's to list (`member` is set).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/basic_code.h"

class Basic_browse_index;

struct Basic_statement_context {
  std::string procedure;         // of the enclosing header, "Type::Name" for a method; empty outside
  bool in_parameter_list = false;  // the caret stands in that header's parentheses
  int last = -1;                 // lexeme codes of the last lexeme starting before the caret
  int previous = -1;             // and of the one before it (-1: none)
  std::string word;              // the name being typed, when the last lexeme is one
  // After a member dot: the name before the dot when nothing but it stands
  // before (no dot before it); empty otherwise.
  std::string owner;
};

// Reads the module's text up to the caret.
[[nodiscard]] Basic_statement_context read_statement_context(std::string_view before_caret);

struct Basic_names_answer {
  // result flags: the lists searched that were not empty
  static constexpr int procedure_names = 0x20, global_list = 0x80;
  // the limits of the global list: its first names only without a prefix, and
  // not searched once the procedure's names fill the list
  static constexpr std::size_t unprefixed_limit = 100, global_list_cut = 300;

  std::vector<std::string> names;
  int flags = 0;
  std::string prefix;      // the word the names complete
  std::string first_word;  // the first row's name; empty without rows
  bool member = false;     // after a member dot: nothing listed here
};

// True when the name starts with the prefix: ASCII letters compare without
// regard to case, every other character exactly. Blanks before the prefix
// are passed over.
[[nodiscard]] bool basic_name_has_prefix(std::string_view name, std::string_view prefix) noexcept;

// What the names query reads of the compiled modules for one module being
// edited: plain names only, so that it can be read on another thread than
// the one that compiles. Taken once while the modules stay the same.
struct Basic_names_source {
  // The global names in name order (any case), each once.
  std::vector<std::string> globals;
  // The parameters and then the locals of each procedure of the module, by
  // its key (basic_name_key of "Name", or of "Type::Name" for a method).
  std::unordered_map<std::string, std::vector<std::string>> locals;
  // The members of the system object, offered after "system.".
  std::vector<std::string> system_members;
};

// What the module's statements may name by itself: the public procedures
// and module variables of every module and the module's own private ones
// (methods left out), each once, in name order (any case).
[[nodiscard]] std::vector<std::string> basic_global_names(const std::vector<basic_module_ref>& modules,
                                                          std::string_view module);
[[nodiscard]] std::shared_ptr<const Basic_names_source> make_names_source(const std::vector<basic_module_ref>& modules,
                                                                          std::string_view module);

// The query over a names source (none: only `own_names`).
[[nodiscard]] Basic_names_answer query_browse_names(const Basic_names_source* source, std::string_view before_caret,
                                                    const std::vector<std::string>& own_names = {});

// The query over the compiled modules (none: only `own_names`) for the
// module being edited. `own_names` are global names the edited text defines
// itself, listed with the others.
[[nodiscard]] Basic_names_answer query_browse_names(const Basic_browse_index* index, std::string_view module,
                                                    std::string_view before_caret,
                                                    const std::vector<std::string>& own_names = {});
