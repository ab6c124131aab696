#pragma once
// A run-time property page as Basic sees it: the command class
// "CDynPropertyPage" with its name and the system commands "GetControl" and
// "GetGrid"; a repository dialog ("CUserDialog") answers the same commands.
// The object keeps the page's or dialog's window, never its address: each
// command finds it again through the window's map and fails once it is gone.

#include <memory>
#include <string>

class CDynPropertyPage;
class CUserDialog;
class Basic_object;

// The page's Basic object; `name` is what "Name" answers.
[[nodiscard]] std::shared_ptr<Basic_object> make_page_basic_object(CDynPropertyPage& page, std::string name);
// The repository dialog's Basic object; `name` is its definition's name.
[[nodiscard]] std::shared_ptr<Basic_object> make_dialog_basic_object(CUserDialog& dialog, std::string name);
