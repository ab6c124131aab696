/*
 * Shows a page item in a window of its own, where its elements are drawn, selected, moved and
 * sized. Open makes the window and its object and builds the page once; from then on window_proc
 * passes messages to on_message. A press starts a drag kept in m_drag, the mouse moves change that
 * copy, and release writes it to the store. A timer compares the store's change count with the one
 * last seen, and follow_changes repaints and builds the page again. Ids are kept instead of item
 * addresses, so each use finds its item anew.
 */
#include "dialogs/win/page_designer.h"

#include <algorithm>
#include <vector>

#include "dialogs/page_design.h"
#include "dialogs/standard_graphics_tools.h"
#include "dialogs/win/dialog_entry_points.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/viz_os/file_names.h"
#include "platform/vudure/win/gdi_canvas.h"

namespace {

// The designers whose windows are open, not owned by the list. Open adds one after its window is
// made and the destructor takes it out, so Find and designer_of_area meet live objects.
std::vector<CPageDesignerWnd*>& designers() {
  static std::vector<CPageDesignerWnd*> open;
  return open;
}

// Handed to the page wizard by Open, so that the tool working in a draw area can reach the
// designer around it; the area is matched by address.
Page_wizard_host* designer_of_area(CDrawArea* area) {
  for (CPageDesignerWnd* d : designers())
    if (&d->area() == area) return d;
  return nullptr;
}

// Registers the window class at the first call and keeps the answer for later ones. A class that
// already exists counts as success.
bool register_class() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // With double clicks reported, the second press of a pair comes as its own message, which
    // on_message leaves to the default handling, so it starts no drag.
    wc.style = CS_DBLCLKS;
    // The class starts with the default procedure; Open puts window_proc in its place once the
    // designer is tied to the window.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32515));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = page_designer_class;
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

constexpr int page_margin = 8;  // the page's offset in the window
constexpr std::int32_t default_width = 400, default_height = 300;
constexpr UINT_PTR follow_timer = 1;
constexpr UINT follow_interval = 150;  // ms
constexpr int handle_size = 5;

// A grip is a set of edge bits, with `move` as a value of its own. Two bits across and down mean a
// corner: left with top and right with bottom share one diagonal cursor, the other two corners
// share the other.
LPCWSTR cursor_of(int grip) {
  using namespace design_grip;
  if (grip == move) return MAKEINTRESOURCEW(32646);  // all ways
  const bool across = (grip & (left | right)) != 0, down = (grip & (top | bottom)) != 0;
  if (across && down) {
    const bool falling = ((grip & left) && (grip & top)) || ((grip & right) && (grip & bottom));
    return MAKEINTRESOURCEW(falling ? 32642 : 32643);
  }
  return MAKEINTRESOURCEW(across ? 32644 : 32645);
}

RECT on_window(const Vu_rect& r) {
  return {page_margin + r.left, page_margin + r.top, page_margin + r.right, page_margin + r.bottom};
}

// A type without the property, and a value of zero or less, both give the fallback, so a page
// never gets an empty sheet: a "Width" of 0 is shown as 400.
std::int32_t size_of(const kernel::qItem& page, const char* name, std::int32_t fallback) {
  const std::int32_t v = page.GetType().get_property_index(name) >= 0 ? page.get_property_i32(name) : 0;
  return v > 0 ? v : fallback;
}

}  // namespace

// Keeps the page's id rather than its address, as the item may be deleted while the window is
// open. The window and the draw area are made later, by Open.
CPageDesignerWnd::CPageDesignerWnd(iStore_document& document, kernel::qItem& page, Document_source current)
    : m_document(&document), m_store(&page.store()), m_page(page.GetId()), m_current(std::move(current)) {}

// Runs from WM_NCDESTROY, or from Open when no window could be made; in the second case there is
// no timer and the list does not hold this object.
CPageDesignerWnd::~CPageDesignerWnd() {
  if (m_hWnd) ::KillTimer(m_hWnd, follow_timer);
  auto& open = designers();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// Compares the store as well as the id, so that pages of two stores are told apart.
CPageDesignerWnd* CPageDesignerWnd::Find(const kernel::qItem& page) {
  for (CPageDesignerWnd* d : designers())
    if (d->m_store == &page.store() && d->m_page == page.GetId()) return d;
  return nullptr;
}

CPageDesignerWnd* CPageDesignerWnd::Open(iStore_document& document, kernel::qItem& page, Document_source current) {
  if (!page.get_collection("Controls") || !register_class()) return nullptr;
  if (CPageDesignerWnd* open = Find(page)) {
    ::ShowWindow(open->m_hWnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(open->m_hWnd);
    return open;
  }
  set_page_wizard_host_finder(&designer_of_area);
  auto* designer = new CPageDesignerWnd(document, page, std::move(current));
  const std::int32_t width = size_of(page, "Width", default_width), height = size_of(page, "Height", default_height);
  // The client area is the page with a margin on each side: 400 by 300 becomes 416 by 316 before
  // the frame is added.
  RECT frame{0, 0, width + 2 * page_margin, height + 2 * page_margin};
  ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND owner = ::GetActiveWindow();
  HWND window = ::CreateWindowExW(0, page_designer_class, viz_os::wide_text(designer->title()).c_str(), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    // Without a window no WM_NCDESTROY will come, so the object is deleted by hand here; after
    // this point the window's end deletes it.
    delete designer;
    return nullptr;
  }
  designer->m_hWnd = window;
  designer->m_area = std::make_unique<CWinArea>(window);
  // every press in the designer places a page
  designer->m_area->set_default_tool(page_wizard_tool_id);
  // The designer is listed and stored in the window's user data before window_proc is installed,
  // so the first message through that procedure finds its object.
  designers().push_back(designer);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(designer));
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPageDesignerWnd::window_proc));
  // The size messages sent while the window was being made went to the default procedure, so the
  // draw area gets its first size here.
  RECT client{};
  ::GetClientRect(window, &client);
  designer->m_area->SetPhysicalRect({client.left, client.top, client.right, client.bottom});
  // The count is taken before the build: if the build writes to the store, the next timer tick
  // sees a difference and looks again.
  designer->m_seen_changes = page.store().change_count();
  // a design read from a file is a page at once
  if (build_designed_page(page.store(), page, &designer->m_build_problem)) designer->m_build_problem.clear();
  ::SetTimer(window, follow_timer, follow_interval, nullptr);
  ::ShowWindow(window, SW_SHOWNORMAL);
  return designer;
}

// Asks page() first, so the store is not read once its document has stopped being the current one.
kernel::qItem* CPageDesignerWnd::selected() const {
  if (m_selected.is_null() || !page()) return nullptr;
  kernel::qItem* e = m_store->find_item(m_selected);
  return e && !e->is_deleted() ? e : nullptr;
}

kernel::qItem* CPageDesignerWnd::element_at(POINT at, int& grip) const {
  grip = design_grip::none;
  const kernel::qItem* item = page();
  const kernel::qCollection* controls = item ? item->get_collection("Controls") : nullptr;
  if (!controls) return nullptr;
  // Takes the margin off again: the window point (8, 8) is (0, 0) on the page.
  const Vu_point p{at.x - page_margin, at.y - page_margin};
  // the selected element first, as it is drawn over the others; then the last drawn
  if (kernel::qItem* s = selected()) {
    // Whatever design_grip_at accepts counts for the selected element, while the loop below also
    // asks that the point lies within the rectangle.
    if (const int g = design_grip_at(element_rect(*s), p); g != design_grip::none) {
      grip = g;
      return s;
    }
  }
  // Goes backwards because paint draws in collection order, so the last element under the point is
  // the one seen on top.
  for (std::int32_t i = controls->GetItemsNo() - 1; i >= 0; --i) {
    kernel::qItem* e = controls->GetItemAtPos(i);
    if (!e || e->is_deleted()) continue;
    const Vu_rect r = element_rect(*e);
    // an element not selected is taken whole unless its edge is gripped from inside
    const int g = design_grip_at(r, p);
    if (g != design_grip::none && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      grip = g;
      return e;
    }
  }
  return nullptr;
}

// True when an element was taken. False clears the selection and lets on_message pass the same
// press on to the draw area's tool.
bool CPageDesignerWnd::press(POINT at) {
  int grip = design_grip::none;
  kernel::qItem* e = element_at(at, grip);
  if (!e) {
    if (!m_selected.is_null()) {
      m_selected = {};
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return false;
  }
  m_selected = e->GetId();
  const Vu_rect r = element_rect(*e);
  // The start and the present place begin equal, so a press released without a move writes
  // nothing. The focus taken next is what brings Escape to this window.
  m_drag = Drag{e->GetId(), grip, at, r, r};
  ::SetFocus(m_hWnd);
  ::SetCapture(m_hWnd);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

// Works from the place at the press and the whole distance since, not from the last step, so
// limits met on the way do not add up. Pressed at (50, 50) and now at (60, 45), the offset is 10
// and -5.
void CPageDesignerWnd::drag_to(POINT at) {
  const kernel::qItem* item = page();
  if (!m_drag || !item) return;
  const Vu_rect sheet{0, 0, size_of(*item, "Width", default_width), size_of(*item, "Height", default_height)};
  const Vu_rect now = dragged_element(m_drag->start, m_drag->grip, at.x - m_drag->from.x, at.y - m_drag->from.y, sheet);
  if (now == m_drag->now) return;
  m_drag->now = now;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPageDesignerWnd::release() {
  if (!m_drag) return;
  // The drag is copied and cleared before the capture is let go, because ReleaseCapture sends
  // WM_CAPTURECHANGED at once, and with m_drag still set that would cancel the drag.
  const Drag drag = *m_drag;
  m_drag.reset();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The element is looked up again, as it or the page may have been deleted during the drag.
  kernel::qItem* e = page() ? m_store->find_item(drag.element) : nullptr;
  if (e && !e->is_deleted() && !(drag.now == drag.start)) {
    qThread* thread = kernel::current_calling_thread();
    {
      // the new place and size are one undo step
      kernel::Undo_section undo(thread);
      const std::pair<const char*, std::int32_t> values[] = {
          {"x", drag.now.left}, {"y", drag.now.top}, {"cx", drag.now.width()}, {"cy", drag.now.height()}};
      // Writes the properties that differ, so a plain move leaves "cx" and "cy" alone.
      for (const auto& [name, value] : values)
        if (e->get_property_i32(name) != value) m_store->set_property(*e, name, kernel::Property_value(value));
      if (thread && thread->store_state) thread->commit_transaction(true, false);
    }
    // Called directly so that the page is built without waiting for the timer, and after the undo
    // section has closed.
    follow_changes();
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Nothing was written during the drag, so dropping m_drag is enough: paint then uses the element's
// stored place again.
void CPageDesignerWnd::cancel_drag() {
  if (!m_drag) return;
  m_drag.reset();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Runs from the timer, after a drag and when the wizard reports a change. With no page to show it
// ends the drag and the selection and leaves the store alone.
void CPageDesignerWnd::follow_changes() {
  // the store is read only while its document is the current one
  kernel::qItem* item = page();
  if (!item) {
    if (m_drag) cancel_drag();
    if (!m_selected.is_null()) {
      m_selected = {};
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return;
  }
  const std::uint64_t changes = m_store->change_count();
  if (changes == m_seen_changes) return;
  m_seen_changes = changes;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  bool changed = false;
  // A failed build leaves its reason in m_build_problem. The property sheets are refreshed by
  // `changed`, whatever the build answered.
  if (build_designed_page(*m_store, *item, &m_build_problem, &changed)) m_build_problem.clear();
  // the bars and explorers showing the page build it again
  if (changed) refresh_entity_property_sheets(m_document);
}

// The document is compared before m_store is touched, as the store may not outlast its document.
// Without a source function the comparison is skipped.
kernel::qItem* CPageDesignerWnd::page() const {
  if (m_current && m_current() != m_document) return nullptr;
  kernel::qItem* item = m_store->find_item(m_page);
  return item && !item->is_deleted() ? item : nullptr;
}

std::string CPageDesignerWnd::title() const {
  const kernel::qItem* item = page();
  std::string name = item ? item->get_property_str("Name") : std::string();
  if (item && name.empty()) name = item->GetName();
  return "Page Designer - " + name;
}

// Answers the page wizard's questions about this page. An unknown key, a missing page or a type
// without "PId" gives false. The area is in page coordinates, without the window's margin.
bool CPageDesignerWnd::GetLongData(std::int32_t key, Page_wizard_cell& cell) {
  kernel::qItem* item = page();
  if (!item) return false;
  switch (key) {
    case page_wizard_data::document:
      cell.document = m_document;
      return true;
    case page_wizard_data::page_id:
      if (item->GetType().get_property_index("PId") < 0) return false;
      cell.number = item->get_property_i32("PId");
      return true;
    case page_wizard_data::page_item:
      cell.item = item;
      return true;
    case page_wizard_data::page_area:
      cell.area = {0, 0, size_of(*item, "Width", default_width), size_of(*item, "Height", default_height)};
      return true;
    default:
      return false;
  }
}

void CPageDesignerWnd::Run(std::uint32_t command) {
  if (command != page_wizard_data::designer_changed) return;
  ::SetWindowTextW(m_hWnd, viz_os::wide_text(title()).c_str());
  follow_changes();
}

void CPageDesignerWnd::RefreshArea() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }

// Turning it on keeps the cursor shown until then; turning it off puts that one back, or the
// class's cursor when there was none.
void CPageDesignerWnd::WaitCursor(bool on) {
  if (on)
    m_waiting = ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  else
    ::SetCursor(m_waiting ? m_waiting : ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32515)));
}

void CPageDesignerWnd::paint(HDC dc) const {
  const kernel::qItem* item = page();
  if (!item) return;
  const RECT sheet{page_margin, page_margin, page_margin + size_of(*item, "Width", default_width),
                   page_margin + size_of(*item, "Height", default_height)};
  ::FillRect(dc, &sheet, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::FrameRect(dc, &sheet, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
  const kernel::qCollection* controls = item->get_collection("Controls");
  if (!controls) return;
  HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  // The selected element's rectangle is only noted in the loop and its frame drawn at the end, so
  // that later elements do not cover it.
  RECT chosen{};
  bool has_chosen = false;
  for (std::int32_t i = 0; i < controls->GetItemsNo(); ++i) {
    const kernel::qItem* e = controls->GetItemAtPos(i);
    if (!e || e->is_deleted()) continue;
    const bool dragged = m_drag && m_drag->element == e->GetId();
    // The dragged element is drawn where the mouse has it, though the store still holds its old
    // place.
    RECT r = on_window(dragged ? m_drag->now : element_rect(*e));
    if (e->GetId() == m_selected) {
      chosen = r;
      has_chosen = true;
    }
    const bool label = e->get_property_i32("Kind") == 0;
    if (!label) ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    const std::wstring text = viz_os::wide_text(label ? e->get_property_str("ControlName") : e->get_property_str("SourceData"));
    RECT inner{r.left + 3, r.top + 1, r.right - 3, r.bottom - 1};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  ::SelectObject(dc, font);
  if (!has_chosen) return;
  // the selected element's frame with a handle at each corner and edge
  RECT frame{chosen.left - 1, chosen.top - 1, chosen.right + 1, chosen.bottom + 1};
  ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // Three positions each way give the handles: an element from 10 to 110 has them at 10, 60 and
  // 110. The centre one is left out.
  const int xs[] = {chosen.left, (chosen.left + chosen.right) / 2, chosen.right};
  const int ys[] = {chosen.top, (chosen.top + chosen.bottom) / 2, chosen.bottom};
  for (int hx = 0; hx < 3; ++hx)
    for (int hy = 0; hy < 3; ++hy) {
      if (hx == 1 && hy == 1) continue;
      // With a handle size of 5, one at 10 reaches from 8 up to but not including 13, which is
      // five pixels around the point.
      RECT h{xs[hx] - handle_size / 2, ys[hy] - handle_size / 2, xs[hx] + handle_size / 2 + 1, ys[hy] + handle_size / 2 + 1};
      ::FillRect(dc, &h, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
}

// This is the last message a window gets, so the object goes here; the user data is cleared first,
// so that nothing reaches the deleted designer through it.
LRESULT CALLBACK CPageDesignerWnd::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* designer = reinterpret_cast<CPageDesignerWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!designer) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    const LRESULT r = ::DefWindowProcW(window, message, wparam, lparam);
    delete designer;
    return r;
  }
  return designer->on_message(message, wparam, lparam);
}

LRESULT CPageDesignerWnd::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE:
      m_area->SetPhysicalRect({0, 0, LOWORD(lparam), HIWORD(lparam)});
      return 0;
    case WM_TIMER:
      if (wparam == follow_timer) {
        follow_changes();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && !m_drag) {
        // WM_SETCURSOR carries no position, so the mouse is asked for. Answering TRUE keeps the
        // default handling from setting the class's cursor again.
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        int grip = design_grip::none;
        if (element_at(at, grip)) {
          ::SetCursor(::LoadCursorW(nullptr, cursor_of(grip)));
          return TRUE;
        }
      }
      break;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE && m_drag) {
        cancel_drag();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // the capture taken away puts the element back
      if (m_drag && reinterpret_cast<HWND>(lparam) != m_hWnd) cancel_drag();
      break;
    case WM_LBUTTONDOWN:
      // a page of another document, or one deleted, takes no clicks
      if (!page()) return 0;
      // The coordinates are read as signed numbers: with the mouse captured, a point left of or
      // above the window is negative. A press that takes no element falls through with no drag
      // set, and so reaches the draw area below.
      if (press({static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))})) return 0;
      [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
      if (m_drag) {
        const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (message == WM_MOUSEMOVE) drag_to(at);
        if (message == WM_LBUTTONUP) {
          // The release may come at another point than the last move, so the place is brought up
          // to date before it is written.
          drag_to(at);
          release();
        }
        return 0;
      }
      LRESULT result = 0;
      if (m_area->handle_message(message, wparam, lparam, result)) return result;
      break;
    }
    default:
      break;
  }
  return ::DefWindowProcW(m_hWnd, message, wparam, lparam);
}

// Adds the slot with its own copy of the document source, which each designer it opens receives
// too.
void add_page_designer_system_slots(kernel::iSystem_ext& system, CPageDesignerWnd::Document_source current) {
  system.add_slot("OpenPageDesigner", [current](kernel::Slot_arguments& a) {
    const basic_object_ref object = a.item(0);
    const auto* stored = dynamic_cast<const kernel::Basic_store_item*>(object.get());
    iStore_document* document = current ? current() : nullptr;
    if (!stored || stored->item().is_deleted() || !document) throw_basic_exeption("OpenPageDesigner: no page item");
    // The designer is given the document and the item's store together, so an item of another
    // store is refused before a window is made.
    if (&stored->item().store() != document->document_store())
      throw_basic_exeption("OpenPageDesigner: the item is not of this project");
    return basic_value::from_bool(CPageDesignerWnd::Open(*document, stored->item(), current) != nullptr);
  });
}
