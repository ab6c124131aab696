/*
 * Defines the shared message counter, constant-initialised to 0 before dynamic initialisers run.
 */
#include "platform/zoZE010/sync.h"

Sync_long next_message_ticket{0};
