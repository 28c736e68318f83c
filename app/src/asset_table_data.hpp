#pragma once
// The generated asset table's layout (see tools/embed_assets.cpp).
#include <cstdint>

namespace zq_assets {
struct AssetRecord {
    const char* key;
    uint32_t offset;  // into the blob
    uint32_t compressed_size;
    uint32_t size;
};
extern const AssetRecord kAssets[];
extern const uint32_t kAssetCount;
extern const uint32_t kBucketSeeds[];
extern const uint32_t kBucketCount;
extern const int32_t kSlots[];
extern const uint32_t kSlotCount;
extern const char* const kScriptHashes[];
extern const uint32_t kScriptHashCount;
}  // namespace zq_assets

extern "C" const unsigned char zq_asset_blob[];
