#include "shell/frame/frame_title.h"

std::string ComposeFrameTitle(const Frame_title_input& in) {
  std::string title;
  if (in.has_document) title = in.application_name + " ";
  if (in.desktop_manager_enabled) {
    title += in.product_prefix;
    if (in.has_active_child && !in.child_title_text.empty()) title += "[" + in.child_title_text + "]";
    return title;
  }
  std::string child;
  const bool child_part_hidden = in.add_to_title && in.has_active_child && !in.child_maximized && in.has_document;
  if (!child_part_hidden && in.has_active_child) child = in.child_title;
  title += child;
  title += in.product_prefix;
  return title;
}
