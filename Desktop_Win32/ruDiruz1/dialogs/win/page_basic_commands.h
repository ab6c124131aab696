#pragma once
// A run-time property page as Basic sees it: the command class
// "CDynPropertyPage" with its name and the system commands "GetControl" and
// "GetGrid". The object keeps the page's window, never the page's address:
// each command finds the page again through the window's map and fails once
// the page is gone.

#include <memory>
#include <string>

class CDynPropertyPage;
class Basic_object;

// The page's Basic object; `name` is what "Name" answers.
[[nodiscard]] std::shared_ptr<Basic_object> make_page_basic_object(CDynPropertyPage& page, std::string name);
