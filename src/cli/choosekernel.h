// The kernel set the program runs with.
#pragma once

#include "kernel.h"

namespace kshift {

// The set KSHIFT_KERNEL names, as pickkernel() reads it: the fastest the
// CPU can run unless the name is one of those it can.
const kernel* choosekernel();

} // namespace kshift
