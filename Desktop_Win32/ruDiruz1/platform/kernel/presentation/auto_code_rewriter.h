// The rewriter of stored collection instructions: instructions of the current
// code format, as a presentation stores them or a command copied them in,
// are brought up to date for the view that uses them. The rewritten copy is
// final (it needs no rewriting again) and carries the options source it was
// rewritten for. Instructions of another format cannot be rewritten: they
// are built anew instead.
#pragma once

#include <memory>
#include <string>

#include "platform/kernel/presentation/presentation_library.h"

namespace kernel {

class Auto_code_rewriter {
public:
  // What a rewrite is given: the options source of the view (its options
  // item's source, with a combo host's texts).
  struct Parameters {
    std::string options_source;
  };
  // A rewritten copy; null for instructions of another code format (or of
  // none: a negative code format is never rewritten). Without parameters
  // the copy keeps the options source it had.
  [[nodiscard]] std::unique_ptr<Auto_collector_instructions> rewrite(const Auto_collector_instructions& code,
                                                                     const Parameters* parameters = nullptr) const;
  // Whether instructions are final already: taken as they are.
  [[nodiscard]] static bool is_final(const Auto_collector_instructions& code) noexcept {
    return code.format == auto_code::current_format && code.number == auto_code::final_number;
  }
};

}  // namespace kernel
