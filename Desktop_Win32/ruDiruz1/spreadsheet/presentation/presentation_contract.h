// The presentation state of one spreadsheet and the resolver that works out
// its stored parts on first use and caches them in it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/locks/counted_ptr.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/zoZE010/h_target.h"

// "A"/"B" flags: the low three bits of the constant pick one of eight words;
// setting ORs the constant in, clearing ANDs its complement, testing looks at
// the bits above bit 2.
using Contract_flag_words = std::array<std::uint32_t, 8>;
inline void contract_flag_set(Contract_flag_words& w, std::uint32_t c) noexcept { w[c & 7] |= c; }
inline void contract_flag_clear(Contract_flag_words& w, std::uint32_t c) noexcept { w[c & 7] &= ~c; }
inline bool contract_flag_test(const Contract_flag_words& w, std::uint32_t c) noexcept { return (w[c & 7] & c & ~7u) != 0; }

// Cache marks (B): resolved in word 0, attempted in word 1.
namespace contract_mark {
inline constexpr std::uint32_t header = 0x10, settings = 0x20, preset = 0x40, collector = 0x80, data_set = 0x100,
                               source = 0x200;
inline constexpr std::uint32_t attempted(std::uint32_t mark) noexcept { return mark | 1; }
}  // namespace contract_mark

enum class Source_kind : std::int32_t { unresolved = 0, store_collection = 3, member_collection = 4 };

class Presentation_contract : public h_target {
 public:
  std::string presentation_name;
  kernel::qItem_ptr root;         // the source item, null for a type's instances
  std::string source_type;        // when no root: the type whose instances are shown
  Contract_flag_words option_flags{};
  Contract_flag_words cache_flags{};

  // Cached parts (owned by the library or shared with the data set).
  kernel::Presentation_header* header = nullptr;
  kernel::General_spreadsheet_presentation_settings* settings = nullptr;
  kernel::Column_preset_definition* preset = nullptr;
  kernel::Auto_collector_instructions* collector_instructions = nullptr;
  std::shared_ptr<kernel::Auto_data_collector> collector;
  std::shared_ptr<kernel::iData_set> data_set;
  Source_kind source_kind = Source_kind::unresolved;
};

using Contract_ptr = counted_ptr<Presentation_contract>;

// Every read of a presentation goes through a resolver built around its
// contract; it holds a counted reference and never destroys a contract that
// others still hold.
class Presentation_resolver {
 public:
  Presentation_resolver(Presentation_contract& contract, kernel::Presentation_library& library, kernel::qStore& store,
                        kernel::iRow_evaluator& evaluator)
      : m_contract(&contract), m_library(&library), m_store(&store), m_evaluator(&evaluator) {}

  [[nodiscard]] Presentation_contract& contract() const noexcept { return *m_contract.get(); }
  kernel::Presentation_header* get_header();
  kernel::General_spreadsheet_presentation_settings* get_settings();
  kernel::Column_preset_definition* get_columns_preset();
  kernel::Auto_collector_instructions* get_collector_instructions();
  Source_kind get_source_kind();
  // The data set with its collector, built on first use; rows not collected.
  kernel::iData_set* get_data_set();

  // Saves and restores the expand state and the scroll path in the header.
  void save_expand_state();
  void restore_expand_state();
  void save_scroll_path(std::int32_t top_row);
  [[nodiscard]] std::int32_t saved_top_row();

  // A new contract with the same host settings and nothing resolved.
  [[nodiscard]] static Contract_ptr derive_contract(const Presentation_contract& from);

 private:
  bool tried(std::uint32_t mark) {
    return contract_flag_test(m_contract->cache_flags, contract_mark::attempted(mark));
  }
  void attempt(std::uint32_t mark) { contract_flag_set(m_contract->cache_flags, contract_mark::attempted(mark)); }

  Contract_ptr m_contract;
  kernel::Presentation_library* m_library;
  kernel::qStore* m_store;
  kernel::iRow_evaluator* m_evaluator;
};
