/*
 * Reads KSHIFT_KERNEL on every call; when it is unset, pickkernel() gets a null name.
 */
#include "choosekernel.h"

#include <cstdlib>

namespace kshift {

const kernel* choosekernel() {
    return pickkernel(usablekernels(), std::getenv("KSHIFT_KERNEL"));
}

} // namespace kshift
