// The column knob of an XY chart's presentation: it changes one thing of the
// default knob, the instructions the chart's rows are collected by. They are
// looked for in the presentation of the chart's default presentation name
// and in the same presentation of the base repositories, built when there
// are none (or they are of an older code format), rewritten for the chart
// (the kernel's rewriter) when they are not final, and a copy of what is
// built or rewritten is kept in the presentation as its "AUTO " component.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/presentation/knob_interface.h"

namespace kernel {
class Presentation_library;
class qStore;
class iRow_evaluator;
struct Auto_collector_instructions;
}  // namespace kernel

// The name the knob keeps the chart's instructions under (with its blank).
inline constexpr const char* xy_auto_component_name = "AUTO ";

// What the knob works with: the presentations and the store of the chart's
// document, the evaluator of its rows, the chart's contract and the name of
// the presentation the instructions belong to.
struct Xy_knob_context {
  kernel::Presentation_library* library = nullptr;
  kernel::qStore* store = nullptr;
  kernel::iRow_evaluator* evaluator = nullptr;
  Presentation_contract* contract = nullptr;
  std::string default_presentation;
};

class Xy_knob : public Spreadsheet_manipulator_knob {
public:
  explicit Xy_knob(const Xy_knob_context* context) noexcept : m_context(context) {}
  // A new copy the caller owns; null without a presentation (the resolver
  // then builds the instructions of the source itself).
  std::unique_ptr<kernel::Auto_collector_instructions> get_auto_collector_instructions(
      const variant& source, int kind, const Tree_definition_summary* summary, kernel::qItem* owner) override;
  // How many times instructions were built, and rewritten, since the knob was made.
  [[nodiscard]] int built() const noexcept { return m_built; }
  [[nodiscard]] int rewritten() const noexcept { return m_rewritten; }

private:
  const Xy_knob_context* m_context;
  int m_built = 0;
  int m_rewritten = 0;
};
