// The browse info of Basic: what the compiled modules of a runtime say about
// their procedures. A Basic_browse_index is taken once over the modules (it
// keeps them alive, not the runtime) and answers where a procedure is
// defined, which procedures it calls and is called by, what data it reads
// and writes, and how complex it is. The module's own statements are a
// procedure too ("<statements>"); expressions are left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/basic_code.h"

class Basic_runtime;

struct Basic_browse_symbol {
  std::string module;
  std::string name;       // as written; a method is "Type::Name"
  int line = 0;           // of the header (1-based)
  procedure_kind kind = procedure_kind::sub;
};

// How a datum is reached: as a variable, as a member, or through the
// elements of a collection (the step after it is a member of an element).
enum Basic_access : int { access_variable = -1, access_member = 0, access_elements = 260 };

// One row of a data impact view: a datum read or written, or a procedure called.
struct Basic_data_impact {
  enum kind_t { read = 1, write = 3, call = 5 } kind = read;
  // "Module::Variable" for a module variable, "self.Name" for a member of the
  // running object, ".Name" for a member of another object, a global name as it stands
  std::string datum;
  std::size_t callee = 0;  // for call: the procedure's index
  // The row as the views write it: owner (a module or a type; empty when not
  // known) "::" name. A call's owner is the procedure's module or type.
  std::string owner;
  std::string name;
  int access = access_variable;

  [[nodiscard]] std::string text() const { return owner.empty() ? name : owner + "::" + name; }
  // Same kind, datum or procedure and access (names in any case).
  [[nodiscard]] bool same_as(const Basic_data_impact& other) const;
};

// One step of an access path from the running object.
struct Basic_access_step {
  std::string name;
  std::string owner;  // the type the step is a member of; empty when not known
  int access = access_member;
};

// What a procedure reaches from the object that runs it: a member read or
// written along a path ("self.A.B"), or a procedure called on it (a global
// procedure runs with the caller's object). `in` is the procedure in which
// the access happens; for a linked list, a procedure called on the way.
struct Basic_dependency {
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  Basic_data_impact::kind_t kind = Basic_data_impact::read;
  std::vector<Basic_access_step> chain;  // from the object; a call's last step names the procedure
  std::size_t callee = none;             // for call
  std::size_t in = none;

  // "self." and the steps: "||" after a step through elements, "." otherwise;
  // a global procedure called is written as "Module::Name".
  [[nodiscard]] std::string path() const;
  [[nodiscard]] bool same_as(const Basic_dependency& other) const;
};

class Basic_browse_index {
public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  explicit Basic_browse_index(const Basic_runtime& runtime);
  explicit Basic_browse_index(std::vector<basic_module_ref> modules);

  [[nodiscard]] const std::vector<Basic_browse_symbol>& symbols() const noexcept { return m_symbols; }
  // A global procedure by name (any case), else a method "Type::Name"; none when unknown.
  [[nodiscard]] std::size_t find(std::string_view name) const;
  // The procedure whose text holds the line of the module (the last header
  // at or before it); none before the first.
  [[nodiscard]] std::size_t enclosing(std::string_view module, int line) const;

  // Procedures called, global ones and methods, in the order first called, each once.
  [[nodiscard]] const std::vector<std::size_t>& calls(std::size_t symbol) const;
  // Procedures that call it, in index order, each once.
  [[nodiscard]] const std::vector<std::size_t>& callers(std::size_t symbol) const;
  // The data read and written and the procedures called, each once, in order met.
  [[nodiscard]] std::vector<Basic_data_impact> data_impact(std::size_t symbol) const;

  // What the procedure reaches from its running object, in order met (an
  // access met twice is listed twice).
  [[nodiscard]] std::vector<Basic_dependency> dependencies(std::size_t symbol) const;
  // Its dependencies and, after each call made on the same object or on a
  // member of it, those of the procedure called, their paths starting from
  // this procedure's object; each procedure is followed once.
  [[nodiscard]] std::vector<Basic_dependency> linked_dependencies(std::size_t symbol) const;
  // A dependency as a data impact row: its kind, the last step's owner and
  // name, or the procedure called.
  [[nodiscard]] Basic_data_impact impact_of(const Basic_dependency& dependency) const;
  // The dependencies as data impact rows, in order.
  [[nodiscard]] std::vector<Basic_data_impact> impact_from_dependencies(std::size_t symbol) const;

  // A procedure of the module by name ("Type::Name" for a method); none when
  // the module has none.
  [[nodiscard]] std::size_t find_in(std::string_view module, std::string_view name) const;
  // The procedure's parameters, then its locals, in their order.
  [[nodiscard]] std::vector<std::string> locals(std::size_t symbol) const;
  // What the module's statements may name by itself: the public procedures
  // and module variables of every module and the module's own private ones
  // (methods left out), each once, in name order (any case).
  [[nodiscard]] std::vector<std::string> global_names(std::string_view module) const;

  // The module of a global procedure, the type of a method.
  [[nodiscard]] std::string owner_of(std::size_t symbol) const;
  // The procedure's name without its type.
  [[nodiscard]] std::string name_of(std::size_t symbol) const;

  // Call depth (itself 1; a call back into the chain counts 1), the largest
  // count of direct callees along the calls, the direct callee count and the
  // count of kinds of data owners, summed.
  [[nodiscard]] int complexity(std::size_t symbol) const;
  // The icon of a procedure row by its complexity: 132 up to 5, 131 up to
  // 10, 133 up to 15, 134 up to 20, 135 above.
  [[nodiscard]] static int complexity_icon(int complexity) noexcept;
  // "Module::Name" as the lists show a procedure.
  [[nodiscard]] std::string row_text(std::size_t symbol) const;

private:
  void build();
  [[nodiscard]] int call_depth(std::size_t s, std::vector<char>& visited) const;
  [[nodiscard]] int call_fanout(std::size_t s, std::vector<char>& visited) const;
  // A method by the name it is called by: of the type, or of any type when
  // the type is not known.
  [[nodiscard]] std::size_t find_method(std::string_view type, std::string_view name) const;
  // The calls alone (their paths left empty) when calls_only.
  [[nodiscard]] std::vector<Basic_dependency> dependencies(std::size_t symbol, bool calls_only) const;

  std::vector<basic_module_ref> m_modules;
  std::vector<Basic_browse_symbol> m_symbols;
  // per symbol: its module and procedure
  std::vector<std::pair<const Basic_module*, const Basic_procedure*>> m_code;
  std::unordered_map<std::string, std::size_t> m_by_name;
  std::unordered_map<const Basic_procedure*, std::size_t> m_by_code;
  std::unordered_map<std::string, std::vector<std::size_t>> m_methods;  // by name, in index order
  std::vector<std::vector<std::size_t>> m_calls, m_callers;
};
