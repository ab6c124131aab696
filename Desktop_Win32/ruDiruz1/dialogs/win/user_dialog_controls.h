#pragma once
// The controls of a repository dialog, made by the dialog controls builder.
//
// `make_user_dialog` gives a repository dialog over this builder.

#include <memory>

#include "platform/vqprp/win/user_dialog.h"

class Dialog_controls_builder;

[[nodiscard]] std::unique_ptr<iUser_dialog_controls> make_user_dialog_controls();
// A new dialog (the developer environment's kind when asked) over them.
[[nodiscard]] std::unique_ptr<CUserDialog> make_user_dialog(bool developer = false);
// The builder of a dialog made so; null for another dialog.
[[nodiscard]] Dialog_controls_builder* user_dialog_builder(CUserDialog& dialog);
