// The document's tray messages: the notifier's face of the document (Basic
// actions, its frame, the trace) and the system object's tray members.

#include "assistance/tray/win/system_tray_notifier.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/store_service.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/loop/trace_log.h"

long CZeriVidDoc::evaluate_tray_expression(kernel::qItem* item, const std::string& expression) {
  return EvaluateItemExpression(item, expression);
}

long CZeriVidDoc::GetDisplayIcon(kernel::qItem& item) {
  const std::string& expression = item.GetType().GetIconExpression();
  return expression.empty() ? 0 : EvaluateItemExpression(&item, expression);
}

long CZeriVidDoc::EvaluateItemExpression(kernel::qItem* item, const std::string& expression) {
  kernel::qStore& store = m_services.archive.store();
  Viz_interpreter& basic = m_basic.interpreter_for(store);
  Store_vm vm(basic);
  Store_vm_commander commander(vm);
  Basic_object_binder* binder = basic.object_binder();
  const basic_object_ref self = item && binder ? binder->bind(*item) : nullptr;
  variant result;
  RunInMainTransaction([&] {
    if (!commander.evaluate_ui(result, expression, self, 16))
      trace_line("evaluation failed: " + commander.last_error());
  });
  return result.to_long();
}

void CZeriVidDoc::activate_tray_document_frame() {
  if (iDocument_frame* frame = get_document_frame()) frame->ActivateDocumentFrame(*this);
}

void CZeriVidDoc::trace_tray(const std::string& line) { trace_line(line); }

void CZeriVidDoc::DeleteTrayNotifier() {
  if (!m_pTrayNotifier) return;
  m_pTrayNotifier->OnDocumentClosing();
  m_pTrayNotifier->RemoveDocumentMessages(this);
  m_pTrayNotifier.reset();
}

namespace {

using kernel::Slot_arguments;

CSystemTrayNotifier* current_notifier(CZeriVidDoc*& doc) {
  doc = current_thread_document();
  return doc ? doc->GetTrayNotifier() : nullptr;
}

}  // namespace

void add_tray_system_slots(kernel::iSystem_ext& system) {
  // text, icon, item, action, display time (seconds), extra -> the message's id
  system.add_slot("TrayAddMessage", [](Slot_arguments& a) {
    CZeriVidDoc* doc = nullptr;
    CSystemTrayNotifier* tray = current_notifier(doc);
    if (!tray) return basic_value::from_int(0);
    CMessageInfo m;
    m.document = doc;
    m.text = a.text(0);
    m.icon = a.number(1);
    if (const basic_object_ref item = a.item(2))
      m.item = kernel::qItem_ptr(dynamic_cast<kernel::qItem*>(item->platform_target()));
    m.action = a.text(3);
    m.display_time = a.number(4);
    m.extra = a.number(5);
    return basic_value::from_int(tray->AddMessage(std::move(m)));
  });
  system.add_slot("TrayRemoveMessage", [](Slot_arguments& a) {
    CZeriVidDoc* doc = nullptr;
    if (CSystemTrayNotifier* tray = current_notifier(doc)) tray->RemoveMessage(a.number(0));
    return basic_value();
  });
  system.add_slot("TrayRemoveDocumentMessages", [](Slot_arguments&) {
    CZeriVidDoc* doc = nullptr;
    if (CSystemTrayNotifier* tray = current_notifier(doc)) tray->RemoveDocumentMessages(doc);
    return basic_value();
  });
  system.add_slot("TraySetMessageText", [](Slot_arguments& a) {
    CZeriVidDoc* doc = nullptr;
    if (CSystemTrayNotifier* tray = current_notifier(doc)) tray->SetMessageText(a.number(0), a.text(1));
    return basic_value();
  });
  system.add_slot("TraySetMenuText", [](Slot_arguments& a) {
    CZeriVidDoc* doc = nullptr;
    if (CSystemTrayNotifier* tray = current_notifier(doc)) tray->SetTrayMenuText(a.text(0));
    return basic_value();
  });
  system.add_slot("TraySetCloseAction", [](Slot_arguments& a) {
    CZeriVidDoc* doc = nullptr;
    if (CSystemTrayNotifier* tray = current_notifier(doc)) tray->SetCloseAction(a.text(0));
    return basic_value();
  });
}
