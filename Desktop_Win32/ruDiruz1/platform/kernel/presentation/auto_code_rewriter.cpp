/*
 * Returns an updated copy of stored instructions, leaving the caller's object as it was.
 */
#include "platform/kernel/presentation/auto_code_rewriter.h"

namespace kernel {

std::unique_ptr<Auto_collector_instructions> Auto_code_rewriter::rewrite(const Auto_collector_instructions& code,
                                                                         const Parameters* parameters) const {
  if (code.format != auto_code::current_format) return nullptr;
  auto rewritten = std::make_unique<Auto_collector_instructions>(code);
  // Together with the format checked above, this number makes is_final true for the copy.
  rewritten->number = auto_code::final_number;
  if (parameters) rewritten->options_source = parameters->options_source;
  return rewritten;
}

}  // namespace kernel
