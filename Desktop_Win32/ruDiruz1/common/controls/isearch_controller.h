// CISearchController: the owner of the status bar's find box. The box calls
// it on every change of its text, when it closes, and for the keys it offers.
#pragma once

#include "platform/zoZE010/vq_string.h"

class CISearchController {
public:
  CISearchController() = default;
  CISearchController(const CISearchController&) = delete;
  CISearchController& operator=(const CISearchController&) = delete;
  // A box still holding this controller forgets it.
  virtual ~CISearchController() {
    if (forget_hook) forget_hook(this);
  }
  static inline void (*forget_hook)(CISearchController*) = nullptr;
  virtual void on_search_text_changed(const vq_string& text) = 0;
  // Enter, Esc or loss of focus closed the box.
  virtual void on_search_closed(const vq_string& text, int flag) = 0;
  [[nodiscard]] virtual bool wants_search_key(int key) = 0;
  virtual bool on_search_key(int key) = 0;
};
