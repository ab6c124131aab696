#include "shell/frame/frame_title.h"

namespace {

bool same_title(const std::string& name, const std::string& prefix) {
  std::string trimmed = prefix;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return name == trimmed;
}

}  // namespace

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
