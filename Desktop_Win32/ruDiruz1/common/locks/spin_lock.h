#pragma once
// The spin lock of the shared lists and queues, and its scoped guard.

#include "platform/viz_os/spin_lock.h"
