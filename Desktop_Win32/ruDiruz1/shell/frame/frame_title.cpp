#include "shell/frame/frame_title.h"

namespace {

bool same_title(const std::string& name, const std::string& prefix) {
  std::string trimmed = prefix;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return name == trimmed;
}

}  // namespace

std::string child_title_text(std::string title, const std::string& caption) {
  constexpr std::size_t longest = 511;
  if (title.size() > longest) {
    std::size_t cut = longest;
    // a UTF-8 character is not split
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    title.resize(cut);
  }
  if (caption.find_first_not_of(" \t") != std::string::npos) title += " - " + caption;
  return title;
}

std::string document_caption(const std::string& title, bool modified) { return modified ? title + " *" : title; }

std::string compose_frame_title(const Frame_title_input& in) {
  std::string title;
  // An application named like the product is named once.
  if (in.has_document && !same_title(in.application_name, in.product_prefix)) title = in.application_name + " ";
  if (in.desktop_manager_enabled) {
    title += in.product_prefix;
    if (in.has_active_child && !in.child_title_text.empty()) title += "[" + in.child_title_text + "]";
    return title;
  }
  // The child frame's own title is the template's placeholder, not the document's:
  // a restored child shows its document in its caption, and Windows adds the
  // caption of a maximised one as " - [...]".
  title += in.product_prefix;
  if (in.has_active_child && in.child_maximized)
    while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}
