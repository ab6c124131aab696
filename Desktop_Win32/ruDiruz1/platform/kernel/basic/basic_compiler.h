// Compiles Basic text into its compact form. Every failure is a basic_exeption
// (code basic_error::syntax) with the module and line.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/basic/basic_code.h"

// A module (".bas" file or repository module): variables, Sub, Function and
// Method procedures, and module-level statements.
[[nodiscard]] basic_module_ref compile_basic_module(std::string_view module_name, std::string_view source);
// One expression; the module holds a single procedure of kind expression.
[[nodiscard]] basic_module_ref compile_basic_expression(std::string_view text, std::string_view name = "<expression>");
// Statements separated by ':' or line ends; a single statements procedure.
[[nodiscard]] basic_module_ref compile_basic_statements(std::string_view text, std::string_view name = "<statement>");
// A failure of statements compiled or run under the default name, as the
// user reads it: the "<statement>" place that starts it dropped.
[[nodiscard]] std::string statement_error_for_user(std::string_view error);
