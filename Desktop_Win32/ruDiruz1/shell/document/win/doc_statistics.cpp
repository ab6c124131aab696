// The project document's services for scripts: the user-operation statistics
// as the saved block a script keeps in a memory property, the splash picture,
// and the system object's members over them.
#include <cstring>
#include <memory>
#include <string>

#include "assistance/user_informer.h"
#include "controls/views/win/info_bar.h"
#include "dialogs/win/page_designer.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vqprp/win/splash_wnd.h"
#include "platform/vudure/win/gdi_objects.h"
#include "script/system_objects/item_clipboard_slots.h"
#include "script/system_objects/histogram_slots.h"
#include "script/system_objects/picture_slots.h"
#include "script/system_objects/sheet_slots.h"
#include "script/system_objects/type_slots.h"
#include "script/system_objects/win/dialog_slots.h"
#include "script/system_objects/win/text_slots.h"
#include "shell/loop/trace_log.h"
#include "shell/settings/activity_register.h"
#include "shell/document/win/zerivid_doc.h"
#include "spreadsheet/paint/cell_bitmap.h"

void CZeriVidDoc::SaveOperationStatistics(vq_memory& block) const {
  const std::vector<std::uint8_t> bytes = m_pOperationStatistics->Save();
  block.SetData(bytes.data(), bytes.size());
}

Operation_statistics_load CZeriVidDoc::LoadOperationStatistics(const vq_memory& block) {
  return m_pOperationStatistics->Load(std::span<const std::uint8_t>(block.data(), block.size()));
}

namespace {

// A packed DIB starts with its info header, whose first word is its size.
bool is_packed_dib(const vq_memory& dib) {
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
  std::uint32_t header = 0;
  std::memcpy(&header, dib.data(), sizeof header);
  return header == sizeof(BITMAPINFOHEADER) || header == sizeof(BITMAPV4HEADER) || header == sizeof(BITMAPV5HEADER);
}

// The picture as a bitmap compatible with the window's screen; null when it fails.
HBITMAP compatible_bitmap(HWND window, const Cell_bitmap& picture) {
  HDC screen = ::GetDC(window);
  if (!screen) return nullptr;
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, picture.width, picture.height);
  if (memory && bitmap) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const BITMAPINFO info = top_down_dib_info(picture.width, picture.height);
    ::SetDIBitsToDevice(memory, 0, 0, static_cast<DWORD>(picture.width), static_cast<DWORD>(picture.height), 0, 0, 0,
                        static_cast<UINT>(picture.height), picture.pixels.data(), &info, DIB_RGB_COLORS);
    ::SelectObject(memory, old);
  } else if (bitmap) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(window, screen);
  return bitmap;
}

}  // namespace

bool CZeriVidDoc::ShowSplashBitmap(const vq_memory& dib, std::int32_t) {
  bool shown = true;
  if (has_user_interface()) {
    CSplashWnd::HideSplashScreen();
    CWnd* main = AfxGetMainWnd();
    Cell_bitmap picture;
    HBITMAP bitmap = nullptr;
    if (is_packed_dib(dib) && decode_cell_bitmap(std::span<const std::uint8_t>(dib.data(), dib.size()), picture) &&
        main && main->m_hWnd)
      bitmap = compatible_bitmap(main->m_hWnd, picture);
    if (bitmap) {
      CSplashWnd::EnableSplashScreen(bitmap, TRUE);
      CSplashWnd::ShowSplashScreen(main->m_hWnd);
      ::SetActiveWindow(main->m_hWnd);
    }
    shown = bitmap != nullptr;
  }
  SetFlag(splash_replaced, true);
  return shown;
}

CZeriVidDoc* current_thread_document() noexcept {
  qThread* thread = kernel::current_calling_thread();
  if (!thread || !thread->store_state) return nullptr;
  // Only a document puts itself there.
  return static_cast<CZeriVidDoc*>(thread->store_state->document);
}

namespace {

using kernel::Slot_arguments;

COperationStatistics* current_statistics() {
  CZeriVidDoc* doc = current_thread_document();
  return doc ? &doc->GetOperationStatistics() : nullptr;
}

// The memory block a property of an item holds; null when the property does not
// read or holds something else.
const Basic_binary* memory_property(const basic_object_ref& item, const std::string& property, basic_value& value) {
  if (!item || property.empty() || !item->get_property(property, value) || !value.is_object()) return nullptr;
  return dynamic_cast<const Basic_binary*>(value.object().get());
}

basic_value long_value(std::int32_t v) { return basic_value::from_int(v); }

// The calling document and the memory property named by a slot's first two
// arguments (an item and a property name); block is null when either is missing.
struct Statistics_block_slot {
  CZeriVidDoc* doc = nullptr;
  basic_object_ref item;
  std::string property;
  basic_value value;
  const Basic_binary* block = nullptr;
};

Statistics_block_slot statistics_block_slot(Slot_arguments& a) {
  Statistics_block_slot slot;
  slot.doc = current_thread_document();
  slot.item = a.item(0);
  slot.property = a.text(1);
  if (slot.doc) slot.block = memory_property(slot.item, slot.property, slot.value);
  return slot;
}

}  // namespace

kernel::UOKernel& CZeriVidDoc::GetUserOperations() {
  Viz_interpreter* basic = basic_interpreter();
  if (!m_pUserOperations || &m_pUserOperations->interpreter() != basic) {
    m_pUserOperations = std::make_unique<kernel::UOKernel>(m_services.archive.store(), *basic);
    m_pUserOperations->on_executed = [this](std::int32_t operation) {
      m_pOperationStatistics->OnOperationExecuted(operation);
    };
  }
  return *m_pUserOperations;
}

namespace {

// The operations of the calling thread's document, when the store is its.
kernel::UOKernel* document_user_operations(kernel::qStore& store) {
  CZeriVidDoc* doc = current_thread_document();
  return doc && doc->document_store() == &store ? &doc->GetUserOperations() : nullptr;
}

[[maybe_unused]] const bool user_operations_found = (kernel::set_user_operations_finder(&document_user_operations), true);

}  // namespace

void add_document_system_slots(kernel::iSystem_ext& system) {
  // The kernel saves the open project's access rights through the system object.
  system.set_rights_saver([] {
    CZeriVidDoc* doc = current_thread_document();
    return doc && doc->SaveRightsToDatabase();
  });
  // Settings: the low byte of the first value, each other one unless -1. The
  // answer says whether a document took them.
  system.add_slot("SetOperationSettings", [](Slot_arguments& a) {
    COperationStatistics* s = current_statistics();
    if (s) s->SetSettings(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4));
    return basic_value::from_bool(s != nullptr);
  });
  system.add_slot("GetOperationSetting", [](Slot_arguments& a) {
    COperationStatistics* s = current_statistics();
    return long_value(s ? s->GetSetting(a.number(0)) : 0);
  });
  system.add_slot("GetOperationStatisticsEnabled", [](Slot_arguments&) {
    COperationStatistics* s = current_statistics();
    return long_value(s ? s->GetSetting(0) : 0);
  });
  system.add_slot("NoteOperation", [](Slot_arguments& a) {
    if (COperationStatistics* s = current_statistics()) s->NoteOperation(a.number(0));
    return basic_value();
  });
  system.add_slot("OnOperationExecuted", [](Slot_arguments& a) {
    COperationStatistics* s = current_statistics();
    return long_value(s && s->OnOperationExecuted(a.number(0)) ? 1 : 0);
  });
  system.add_slot("ClearOperationStatistics", [](Slot_arguments&) {
    if (COperationStatistics* s = current_statistics()) s->Clear();
    return basic_value();
  });
  system.add_slot("IsOperationCollapsed", [](Slot_arguments& a) {
    COperationStatistics* s = current_statistics();
    return basic_value::from_bool(s && s->IsCollapsed(a.number(0)));
  });
  system.add_slot("BuildOperationStatusItems", [](Slot_arguments&) {
    if (COperationStatistics* s = current_statistics()) s->BuildOperationStatusItems();
    return basic_value();
  });
  system.add_slot("ApplyOperationStatusItems", [](Slot_arguments&) {
    if (COperationStatistics* s = current_statistics()) s->ApplyOperationStatusItems();
    return basic_value();
  });
  // A picture (a packed DIB) as the splash screen.
  system.add_slot("ShowSplashBitmap", [](Slot_arguments& a) {
    CZeriVidDoc* doc = current_thread_document();
    const basic_value picture = a.value(0);
    const auto* dib = picture.is_object() ? dynamic_cast<const Basic_binary*>(picture.object().get()) : nullptr;
    if (!doc) return basic_value();
    if (!dib || !doc->ShowSplashBitmap(dib->bytes(), a.number(1)))
      throw basic_exeption(basic_error::bad_arguments,
                           "ShowSplashBitmap: the picture is not a device-independent bitmap.");
    return basic_value();
  });
  // The statistics from a memory property of an item, which is written back as it was.
  system.add_slot("LoadOperationStatistics", [](Slot_arguments& a) {
    Statistics_block_slot slot = statistics_block_slot(a);
    if (!slot.block) return basic_value();
    const Operation_statistics_load loaded = slot.doc->LoadOperationStatistics(slot.block->bytes());
    if (!loaded.ok) throw basic_exeption(basic_error::bad_arguments, loaded.error);
    slot.item->set_property(slot.property, slot.value);
    return basic_value();
  });
  // The statistics into a memory property of an item; a property that is not a
  // memory block is left alone.
  system.add_slot("SaveOperationStatistics", [](Slot_arguments& a) {
    Statistics_block_slot slot = statistics_block_slot(a);
    if (!slot.block) return basic_value();
    vq_memory block;
    slot.doc->SaveOperationStatistics(block);
    slot.item->set_property(slot.property, basic_value::from_object(std::make_shared<Basic_binary>(block)));
    return basic_value();
  });
  // The info bar template of the document's explorers (by its key); they follow at once.
  system.add_slot("RegisterInfoBar", [](Slot_arguments& a) {
    CZeriVidDoc* doc = current_thread_document();
    const long key = a.number(0);
    if (!doc) return long_value(0);
    const int bars = register_info_bar_for_document(static_cast<std::uint32_t>(key), doc);
    trace_line("info bar template " + std::to_string(key) + ": " + std::to_string(bars) + " bars");
    return long_value(static_cast<std::int32_t>(key));
  });
  // The document's help file, opened by the help commands, and a second help text.
  system.add_slot("SetHelpFile", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->SetHelpFilePath(a.text(0));
    return basic_value();
  });
  system.add_slot("SetDocumentHelpText", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->SetDocumentHelpText(a.text(0));
    return basic_value();
  });
  system.add_slot("SetDocumentName", [](Slot_arguments& a) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->SetDocumentName(a.text(0));
    return basic_value();
  });
  // Where a script would invalidate every sensor: refused with a message.
  system.add_slot("ReportSensorsLocked", [](Slot_arguments&) {
    return long_value(static_cast<std::int32_t>(informer.message_box("Invalidate all sensors locked", 0)));
  });
  // The toolbar layout into the user-settings presentation, and back from it.
  system.add_slot("SaveUserToolbars", [](Slot_arguments&) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->SaveToolbarPreset();
    return basic_value();
  });
  system.add_slot("LoadUserToolbars", [](Slot_arguments&) {
    if (CZeriVidDoc* doc = current_thread_document()) doc->LoadToolbarPreset(true);
    return basic_value();
  });
  system.add_slot("ReservedH", [](Slot_arguments&) { return long_value(0); });
  system.add_slot("ReservedL", [](Slot_arguments&) { return basic_value(); });
  add_tray_system_slots(system);
  add_picture_system_slots(system);
  add_sheet_system_slots(system);
  add_item_clipboard_system_slots(system);
  const auto histograms = []() -> CHistogramManager* {
    CZeriVidDoc* doc = current_thread_document();
    return doc ? &doc->GetHistogramManager() : nullptr;
  };
  // the histograms computed feed the manager the slots reach
  set_histogram_manager_source(histograms);
  add_histogram_system_slots(system, histograms);
  add_text_system_slots(system);
  add_type_system_slots(system, []() -> kernel::qStore* {
    CZeriVidDoc* doc = current_thread_document();
    return doc ? doc->document_store() : nullptr;
  });
  Dialog_slot_host dialogs;
  dialogs.current_document = []() -> iStore_document* { return current_thread_document(); };
  // the second flag keeps earlier requests queued (they become history visits)
  dialogs.goto_item = [](CFitServer* item, bool activate_first, bool new_view, bool skip_hook) {
    CZeriVidDoc* doc = current_thread_document();
    return doc && doc->GotoItem(item, activate_first, new_view, skip_hook);
  };
  dialogs.log = [](const std::string& line) { Activity_register(8, 5) << line; };
  dialogs.set_document_mode = [](int mode) {
    CZeriVidDoc* doc = current_thread_document();
    if (mode != 0) {
      // carried out by the document's idle work once no Basic runs
      set_current_exp_doc(doc, mode);
      return;
    }
    if (doc) doc->RefreshUserInterface();
    if (CWnd* main = AfxGetMainWnd(); main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      static_cast<CFrameWnd*>(main)->RecalcLayout(TRUE);
  };
  dialogs.run_dialog = [](const std::string& name, const std::string& caption, CFitServer* item, bool resizable,
                          bool maximized, int options) {
    CZeriVidDoc* doc = current_thread_document();
    return doc ? doc->RunDeveloperDialog(name, caption, item, resizable, maximized, options) : 0;
  };
  add_dialog_system_slots(system, std::move(dialogs));
  add_page_designer_system_slots(system, []() -> iStore_document* { return current_thread_document(); });
}
