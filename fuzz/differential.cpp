// Every kernel this CPU can run must convert exactly as the scalar kernels
// do: through the whole codec, both ways, read whole and cut; and called
// bare on buffers of the exact sizes their contract allows, so that a read
// or write past either end meets the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzzcase.h"
#include "kernel.h"

namespace {

using kshift::kernel;

std::string through(const kernel* k, bool decode, const kshiftfuzz::fuzzcase& c, bool cut) {
    return kshiftfuzz::run(k, decode, c.input, cut ? c.cuts : std::vector<std::size_t>{});
}

std::unique_ptr<unsigned char[]> exactcopy(const unsigned char* p, std::size_t n) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[n]);
    if (n > 0) std::memcpy(copy.get(), p, n);
    return copy;
}

std::string bytes(const unsigned char* p, std::size_t n, int mode) {
    return std::string(reinterpret_cast<const char*>(p), n) + "|mode " + char('0' + mode);
}

std::string encoded(const kernel* k, const unsigned char* src, std::size_t n, int mode) {
    std::unique_ptr<unsigned char[]> dst(new unsigned char[2 * n + 1]);
    std::size_t w = k->encode(src, n, dst.get(), &mode);
    if (w > 2 * n + 1) kshiftfuzz::fault("encode claims more than 2n + 1 bytes");
    return bytes(dst.get(), w, mode);
}

std::string decoded(const kernel* k, const unsigned char* src, std::size_t n, int mode) {
    std::unique_ptr<unsigned char[]> dst(new unsigned char[n]);
    std::size_t produced = 0;
    std::size_t used = k->decode(src, n, dst.get(), &produced, &mode);
    if (used > n || produced > used) kshiftfuzz::fault("decode claims more than it had");
    return bytes(dst.get(), produced, mode) + "|used " + std::to_string(used);
}

void bare(const kernel* k, const std::string& payload) {
    const kernel* s = &kshift::scalarkernel;
    // A few starting offsets, since vector loads care about alignment.
    for (std::size_t skip = 0; skip < 4 && skip <= payload.size(); skip++) {
        std::size_t n = payload.size() - skip;
        auto src = exactcopy(reinterpret_cast<const unsigned char*>(payload.data()) + skip, n);
        std::string name = k->name;
        if (k->findkorean(src.get(), n) != s->findkorean(src.get(), n))
            kshiftfuzz::fault((name + ": findkorean differs").c_str());
        for (int mode : {0, 1}) {
            kshiftfuzz::mustequal((name + ": bare encode").c_str(), encoded(s, src.get(), n, mode),
                                  encoded(k, src.get(), n, mode));
            kshiftfuzz::mustequal((name + ": bare decode").c_str(), decoded(s, src.get(), n, mode),
                                  decoded(k, src.get(), n, mode));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kshiftfuzz::fuzzcase c = kshiftfuzz::readcase(data, size);
    const kernel* const* list = kshift::usablekernels();
    for (int i = 0; list[i] != nullptr; i++) {
        // The scalar set runs too: its bare calls check the buffer contract.
        bare(list[i], c.input.substr(c.payloadat));
        if (list[i] == &kshift::scalarkernel) continue;
        for (bool decode : {false, true}) {
            for (bool cut : {false, true}) {
                std::string want = through(&kshift::scalarkernel, decode, c, cut);
                std::string name = std::string(list[i]->name) + (decode ? ": decode" : ": encode");
                kshiftfuzz::mustequal(name.c_str(), want, through(list[i], decode, c, cut));
            }
        }
    }
    return 0;
}
