// What the kernel asks of the document it works for.
#pragma once

#include <cstdint>

class iDocument_services {
public:
  virtual ~iDocument_services() = default;
  // An error the kernel met in the document's work (its Basic error code), told
  // before the kernel goes on with it. The answer is whether the document has
  // reported it itself; `reported` is the kernel's own guess and the answer
  // unless the document decides otherwise.
  virtual bool ReportError(std::int32_t code, bool reported) { return reported; }
};
