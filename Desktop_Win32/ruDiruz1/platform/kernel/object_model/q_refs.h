// Store objects are counted by the platform's h_target and held by counted_ptr.
#pragma once

#include "platform/zoZE010/counted_ptr.h"
#include "platform/zoZE010/h_target.h"

namespace kernel {

template <class T>
using q_ptr = counted_ptr<T>;

}  // namespace kernel
