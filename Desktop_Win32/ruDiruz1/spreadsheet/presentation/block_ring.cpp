#include "spreadsheet/presentation/block_ring.h"
