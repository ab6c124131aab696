#pragma once
// The main frame's title rule: the document's application name, the active child
// frame's part and the product prefix.

#include <optional>
#include <string>

// String resource 7 followed by a blank.
inline constexpr const char* product_title = "Kavra 10.1";

struct Frame_title_input {
  bool has_document = false;
  std::string application_name;  // the document's m_strAppName
  bool add_to_title = true;
  bool desktop_manager_enabled = false;
  bool has_active_child = false;  // MDIGetActive is a CZeriVidChildFrame
  bool child_maximized = false;
  std::string child_title;       // the child frame's m_strTitle
  std::string child_title_text;  // CZeriVidChildFrame::GetTitleText
  std::string product_prefix = std::string(product_title) + " ";
};

[[nodiscard]] std::string compose_frame_title(const Frame_title_input& in);

// The caption of a document's window: its title, marked " *" while it has
// changes that are not saved.
[[nodiscard]] std::string document_caption(const std::string& title, bool modified);

// A project window's title: the document's title (at most 511 bytes, cut at a
// character's start), then " - " and the explorer's caption when the caption
// holds more than blanks.
[[nodiscard]] std::string child_title_text(std::string title, const std::string& caption);

// A project window's style: under the desktop list it has no caption, no
// minimize and no maximize box (it is one entry of the list).
inline constexpr unsigned long desktop_list_removed_styles = 0x00C30000ul;
[[nodiscard]] constexpr unsigned long child_frame_style(unsigned long style, bool desktop_list) noexcept {
  return desktop_list ? style & ~desktop_list_removed_styles : style;
}
