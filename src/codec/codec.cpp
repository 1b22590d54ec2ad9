#include "codec.h"

namespace kshift {

namespace {

std::variant<encoder, decoder> make(bool decode, const kernel* k) {
    if (decode) return std::variant<encoder, decoder>(std::in_place_type<decoder>, k);
    return std::variant<encoder, decoder>(std::in_place_type<encoder>, k);
}

} // namespace

codec::codec(bool decode, const kernel* k) : way(make(decode, k)) {}

std::size_t codec::convert(const unsigned char* src, std::size_t n, unsigned char* out) {
    return std::visit([&](auto& w) { return w.convert(src, n, out); }, way);
}

std::size_t codec::finish(unsigned char* out) {
    return std::visit([&](auto& w) { return w.finish(out); }, way);
}

std::size_t codec::room(std::size_t n) const {
    return std::visit([&](const auto& w) { return w.room(n); }, way);
}

void codec::reset() {
    std::visit([](auto& w) { w.reset(); }, way);
}

} // namespace kshift
