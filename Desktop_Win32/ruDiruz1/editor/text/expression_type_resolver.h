// Expression_type_resolver: which store type the Basic expression before a
// member dot stands for. It reads the expression's last operand with the
// lexer and follows it from its root (SELF, ELEMENT, DATA, SETTINGS, a module
// variable declared with a type, System.AllInstances("Type")(i)); a name
// reached through a member dot is not looked up. Nothing is evaluated.
// Results are type ids; -3 unknown, -1 failure.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/lex_auto.h"

namespace kernel {
class qItem;
class qType;
class qStore;
struct CControlDef;
struct CDialogDef;
}  // namespace kernel
class Ascii_editor_line_iterator;

inline constexpr int type_unknown = -3;
inline constexpr int type_failure = -1;

// The document's types as the resolver sees them.
class Expression_type_document {
public:
  virtual ~Expression_type_document() = default;
  [[nodiscard]] virtual const kernel::qType* GetEntityType(int id) const = 0;
  [[nodiscard]] virtual const kernel::qType* GetEntityType(std::string_view name) const = 0;
  // The type of DATA; -1 when there is none.
  [[nodiscard]] virtual int GetDataTypeId() const = 0;
};

// The types of a store. DATA is what Basic finds under that name: the
// store's item named "Data".
class Store_type_document : public Expression_type_document {
public:
  explicit Store_type_document(const kernel::qStore& store) noexcept : m_store(&store) {}
  [[nodiscard]] const kernel::qType* GetEntityType(int id) const override;
  [[nodiscard]] const kernel::qType* GetEntityType(std::string_view name) const override;
  [[nodiscard]] int GetDataTypeId() const override;

private:
  const kernel::qStore* m_store;
};

// The module-level names of a Basic text declared with a type
// ("Dim name As Type", also Private, Public, Static and Global).
class CModuleBrowseInfo {
public:
  CModuleBrowseInfo() = default;
  explicit CModuleBrowseInfo(std::string_view module_text) { scan(module_text); }
  void scan(std::string_view module_text);
  // The type name of a name declared before the position (the last such
  // declaration counts); empty when unknown. Names ignore case.
  [[nodiscard]] std::string GetTypeName(std::string_view name, int position) const;

private:
  struct Declaration {
    std::string name;  // upper-cased
    std::string type;
    int position;
  };
  std::vector<Declaration> m_declarations;
};

class Expression_type_resolver {
public:
  static constexpr int max_depth = 100;

  explicit Expression_type_resolver(const Expression_type_document* document) noexcept : m_document(document) {}

  void set_browse_info(const CModuleBrowseInfo* info) noexcept { m_browse = info; }
  void set_position_limit(int limit) noexcept { m_position_limit = limit; }
  void clear_result() { m_token.clear(); }

  // Follows the expression start..last (last included).
  int evaluate(const char* start, const char* last, int self_type, int element_type);
  // The last operand of the text start..last.
  [[nodiscard]] std::string extract_operand(const char* start, const char* last);
  // The type of the text's last operand as if a member dot followed it.
  // `member` (optional) names a member: it is cleared when the type found
  // exists and has no property of that name.
  int resolve_member(std::string_view text, int self_type, int element_type, std::string* member = nullptr);
  // The type of a dialog control item's data text: kind 1 "SourceData", 2
  // "DestData", 3 "StateExpr". A control with a "ParentCtrl" (other than
  // itself) takes its parent's type as SELF; a chain of parents that comes
  // back to a control, an empty text or a parent without a type gives -1
  // (and clears `member`).
  int resolve(const kernel::qItem& control, int kind, int self_type, int element_type, std::string* member = nullptr);
  // The same over a dialog definition's records: the parent is the record
  // whose id the control names as its master; kind 1 is its value text, 2
  // its target, 3 its state expression.
  int resolve_control_def(const kernel::CControlDef& control, const kernel::CDialogDef& dialog, int kind, int self_type,
                          int element_type, std::string* member = nullptr);
  // The type before the end column of the iterator's current line, reaching
  // back over earlier lines while the operand is unknown.
  int resolve_at_line(Ascii_editor_line_iterator& it, int end_column, int self_type, int element_type);

private:
  struct Level {
    int element = type_unknown;
    int result = type_unknown;
    bool saved_valid = false;
  };
  int next_token();
  [[nodiscard]] Level& level() noexcept { return m_depth < 0 ? m_outer : m_levels[static_cast<std::size_t>(m_depth)]; }
  [[nodiscard]] bool token_is(const char* upper_name) const;
  [[nodiscard]] int type_id_of(std::string_view name) const;
  int evaluate_system(int result);
  // Each text of the chain, the outermost first, each taking the type the
  // one before it gave as SELF.
  int resolve_chain(const std::vector<std::string>& texts, int self_type, std::string* member);

  const Expression_type_document* m_document;
  const CModuleBrowseInfo* m_browse = nullptr;
  int m_position_limit = INT_MAX;
  Lex_auto m_lexer;
  const char* m_last = nullptr;
  int m_code = 0;
  int m_previous = 0;
  std::string m_token;
  int m_self = type_unknown;
  Level m_outer;
  Level m_levels[max_depth];
  int m_depth = -1;
  bool m_valid = true;
};

// A control of a built dialog as its definition stands: what a Basic object
// standing for such a control gives the resolver.
class Dialog_control_record {
public:
  virtual ~Dialog_control_record() = default;
  // The dialog's definition (its extra controls among its records) and the
  // control's id in it; false when the control is gone.
  virtual bool control_record(kernel::CDialogDef& dialog, long& control_id) const = 0;
};

// The names of a type's members (properties, then methods), sorted once each.
[[nodiscard]] std::vector<std::string> type_member_names(const kernel::qType& type);
