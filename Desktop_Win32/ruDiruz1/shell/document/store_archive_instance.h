#pragma once
// The process's one store archive, which the application, the frame and the
// document share.

#include "platform/kernel/store/store_archive.h"

[[nodiscard]] kernel::Store_archive& GetStoreArchive();
