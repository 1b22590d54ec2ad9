// Run-time choice of the block kernels.
#include <cstdlib>
#include <cstring>

#include "kernel.h"

namespace kshift {

const kernel* activekernel = &scalarkernel;

const kernel* const* usablekernels() {
    static const kernel* const list[] = {&scalarkernel, nullptr};
    return list;
}

void choosekernel() {
    const kernel* const* list = usablekernels();
    const char* want = std::getenv("KSHIFT_KERNEL");
    activekernel = list[0];
    for (int i = 0; list[i] != nullptr; i++) {
        if (want != nullptr && std::strcmp(want, list[i]->name) == 0) {
            activekernel = list[i];
            return;
        }
        if (want == nullptr) activekernel = list[i];
    }
}

} // namespace kshift
