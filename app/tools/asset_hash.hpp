#pragma once
// The key hash shared by the asset table's generator and its lookup: FNV-1a with a seed.
#include <cstdint>
#include <string_view>

namespace zq_assets {
constexpr uint32_t hash(std::string_view key, uint32_t seed) {
    uint32_t h = 2166136261u ^ (seed * 16777619u);
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}
}  // namespace zq_assets
