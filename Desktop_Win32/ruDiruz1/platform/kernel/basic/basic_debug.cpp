#include "platform/kernel/basic/basic_debug.h"

debug_command debug_command_for_key(int key, bool shift, bool control, bool system_key) noexcept {
  if (system_key) return key == debug_key::f10 ? debug_command::step_over : debug_command::none;
  switch (key) {
    case debug_key::pause:
      return debug_command::stop;
    case debug_key::f5:
      return debug_command::go;
    case debug_key::f8:
      if (!shift) return debug_command::step_into;
      return control ? debug_command::step_out : debug_command::step_over;
    case debug_key::f11:
      return shift ? debug_command::step_out : debug_command::step_into;
    case debug_key::f12:
      return debug_command::reserved;
    default:
      return debug_command::none;
  }
}

debug_command debug_command_for_id(int command_id) noexcept {
  switch (command_id) {
    case debug_command_id::go:
      return debug_command::go;
    case debug_command_id::step_over:
      return debug_command::step_over;
    case debug_command_id::step_into:
      return debug_command::step_into;
    case debug_command_id::step_out:
      return debug_command::step_out;
    case debug_command_id::stop:
      return debug_command::stop;
    default:
      return debug_command::none;
  }
}
