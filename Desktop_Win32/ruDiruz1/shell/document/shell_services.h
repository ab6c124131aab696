#pragma once
// What the application shares with its document, main frame and views: the
// process's one store archive and the store service over the archive's store.
// The application owns one and hands it to them; tests make their own.

#include "platform/kernel/store/store_archive.h"
#include "shell/document/store_service.h"

struct Shell_services {
  kernel::Store_archive archive;
  // Declared after the archive, so it goes first and releases the store it holds.
  Store_service store;
};
