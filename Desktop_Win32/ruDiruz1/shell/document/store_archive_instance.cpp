/*
 * Builds the archive on the first call; later calls share it.
 */
#include "shell/document/store_archive_instance.h"

kernel::Store_archive& GetStoreArchive() {
  static kernel::Store_archive archive;
  return archive;
}
