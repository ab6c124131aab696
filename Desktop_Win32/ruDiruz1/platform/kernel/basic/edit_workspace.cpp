/*
 * Keeps the undo queue, bookmarks and view positions of each named text. CEditWorkspace finds or
 * creates an SDocWorkspace by lower-cased name and owns it. Inside, the undo steps form a doubly
 * linked list in which `current` separates what can be undone from what can be redone. Adding a
 * step cuts off the redo side first.
 */
#include "platform/kernel/basic/edit_workspace.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

SUndoQueueElem::~SUndoQueueElem() { std::free(text); }

// Deletes the steps behind `step`, or the whole list when it is null. It leaves `current` alone,
// so a caller must make sure that it does not point at a deleted step.
void SDocWorkspace::drop_after(SUndoQueueElem* step) noexcept {
  SUndoQueueElem* doomed = step ? step->next : first;
  while (doomed) {
    SUndoQueueElem* next = doomed->next;
    delete doomed;
    --m_steps;
    doomed = next;
  }
  if (step) {
    step->next = nullptr;
    last = step;
  } else {
    first = last = nullptr;
  }
}

void SDocWorkspace::AddUndoStep(int type, int position, int caret_position, int length, const char* text, char character,
                                int number) {
  // With steps 1-2-3 and current at 2, step 3 goes and the new step follows 2. With everything
  // undone current is null, and the list is emptied.
  drop_after(current);
  auto* step = new SUndoQueueElem;
  step->type = type;
  step->step_a = step->step_b = number;
  step->position = position;
  step->caret_position = caret_position;
  step->character = character;
  step->text_length = length;
  if (text && length > 0) {
    step->text_capacity = length + 1;
    step->text = static_cast<char*>(std::malloc(static_cast<std::size_t>(step->text_capacity)));
    // The step is not linked yet, so deleting it leaves the list intact.
    if (!step->text) {
      delete step;
      throw std::bad_alloc();
    }
    std::memcpy(step->text, text, static_cast<std::size_t>(length));
    step->text[length] = '\0';
  }
  // After the cut `last` equals `current`, so the new step joins directly behind the current one.
  step->previous = last;
  if (last)
    last->next = step;
  else
    first = step;
  last = current = step;
  ++m_steps;
}

void SDocWorkspace::PrepareJoinUndoStep() { drop_after(current); }

void SDocWorkspace::FreeUndoQueue() noexcept {
  drop_after(nullptr);
  // drop_after does not reset this; without it current would point at freed memory.
  current = nullptr;
}

std::string CEditWorkspace::key_of(const vq_string& name) {
  std::string key(name.c_str(), static_cast<std::size_t>(name.GetLength()));
  // The cast matters: tolower is undefined for negative char values.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

SDocWorkspace* CEditWorkspace::GetDocWorkspace(const vq_string& name) const {
  auto found = m_entries.find(key_of(name));
  return found == m_entries.end() ? nullptr : found->second.get();
}

bool g_bShowSymbolLinesGlobal = false;

SDocWorkspace* CEditWorkspace::AddDocWorkspace(const vq_string& name) {
  // The first use of a name inserts a null pointer, filled on the next line. Entries live on the
  // heap, so pointers handed out stay valid as the map grows.
  auto& entry = m_entries[key_of(name)];
  if (!entry) entry = std::make_unique<SDocWorkspace>();
  return entry.get();
}

int CEditWorkspace::GetCursorLineNo(const vq_string& name) const {
  // Looks up without creating an entry, so asking about an unknown name leaves no trace.
  const SDocWorkspace* entry = GetDocWorkspace(name);
  return entry ? entry->cursor_line : -1;
}

int CEditWorkspace::GetDocumentLineNo(const vq_string& name) const {
  const SDocWorkspace* entry = GetDocWorkspace(name);
  return entry ? entry->first_line : -1;
}

void CEditWorkspace::TextLinesChanged(const vq_string& name, int line, int delta, int marked_line, int position_class) {
  m_changes.push_back({std::string(name.c_str()), line, delta, marked_line, position_class});
}

void SDocWorkspace::SetBookmark(int line, bool flag) {
  if (line < 0) return;
  auto found = std::find(bookmarks.begin(), bookmarks.end(), static_cast<long>(line));
  if (found == bookmarks.end()) bookmarks.push_back(line);
  else if (flag) bookmarks.erase(found);
}
