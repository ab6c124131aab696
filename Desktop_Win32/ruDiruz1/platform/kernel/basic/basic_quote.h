// The one way the desktop puts text into Basic statements.
#pragma once

#include <string>
#include <string_view>

// A Basic expression whose value is exactly `text`: a string literal with its
// quotes doubled; characters a literal cannot hold (line breaks, control
// characters, zero bytes) are joined in with Chr(n).
[[nodiscard]] std::string basic_quote_string_literal(std::string_view text);
