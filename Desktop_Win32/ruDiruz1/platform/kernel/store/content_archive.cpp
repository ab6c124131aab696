/*
 * Keeps the list of content archives by pointer without owning them, so an archive must be
 * unregistered before it is destroyed. Lookup by tag can have one answer at most, because
 * registering refuses a tag already taken.
 */
#include "platform/kernel/store/content_archive.h"

#include <algorithm>

namespace kernel {

namespace {
std::vector<Content_archive*>& archives() {
  // Made on first use, so archives may register while other static objects are still being
  // constructed.
  static std::vector<Content_archive*> all;
  return all;
}
}  // namespace

bool register_content_archive(Content_archive& archive) {
  for (Content_archive* a : archives())
    if (a == &archive || a->id() == archive.id() || a->tag() == archive.tag()) return false;
  archives().push_back(&archive);
  return true;
}

void unregister_content_archive(Content_archive& archive) { std::erase(archives(), &archive); }

const std::vector<Content_archive*>& content_archives() { return archives(); }

Content_archive* find_content_archive(std::uint32_t tag) {
  for (Content_archive* a : archives())
    if (a->tag() == tag) return a;
  return nullptr;
}

}  // namespace kernel
