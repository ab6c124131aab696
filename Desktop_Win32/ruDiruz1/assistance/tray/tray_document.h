#pragma once
// The document as its tray notifier sees it.

#include <string>

namespace kernel {
class qItem;
}

// What the notifier asks of the document it belongs to.
class iTray_document {
public:
  virtual ~iTray_document() = default;
  // A Basic expression evaluated in the document's calling thread (flags 16), on
  // the item or, when null, without item context; the result as a whole number.
  virtual long evaluate_tray_expression(kernel::qItem* item, const std::string& expression) = 0;
  // Brings the document's child frame forward.
  virtual void activate_tray_document_frame() = 0;
  // A step worth a line in the program's trace.
  virtual void trace_tray(const std::string& line) {}
};
