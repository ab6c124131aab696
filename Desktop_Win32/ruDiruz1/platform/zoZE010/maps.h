// The platform's small maps and arrays.
#pragma once

#include <map>
#include <vector>

#include "platform/zoZE010/vq_string.h"

using long_to_long_map = std::map<long, long>;
using string_to_long_map = std::map<vq_string, long>;
using long_to_string_map = std::map<long, vq_string>;
using string_array = std::vector<vq_string>;
using long_array = std::vector<long>;
