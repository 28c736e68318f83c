#include "morvessa_app/asset_table.hpp"

#include <brotli/decode.h>

#include "asset_hash.hpp"
#include "asset_table_data.hpp"

namespace morvessa_app {

namespace {
const zq_assets::AssetRecord* find(std::string_view key) {
    using namespace zq_assets;
    const uint32_t seed = kBucketSeeds[hash(key, 0) % kBucketCount];
    const int32_t index = kSlots[hash(key, seed) % kSlotCount];
    if (index < 0) return nullptr;
    const auto& record = kAssets[index];
    return key == record.key ? &record : nullptr;
}
}  // namespace

std::optional<std::string> AssetTable::get(std::string_view key) const {
    const auto* record = find(key);
    if (!record) return std::nullopt;
    std::string out(record->size, '\0');
    size_t size = out.size();
    auto status = BrotliDecoderDecompress(record->compressed_size, zq_asset_blob + record->offset,
                                          &size, reinterpret_cast<uint8_t*>(out.data()));
    // Content that does not decompress to its recorded size counts as absent.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != record->size) return std::nullopt;
    return out;
}

std::vector<std::string> AssetTable::script_hashes(std::string_view) const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < zq_assets::kScriptHashCount; ++i)
        out.emplace_back(zq_assets::kScriptHashes[i]);
    return out;
}

std::vector<std::string> AssetTable::keys() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < zq_assets::kAssetCount; ++i)
        out.emplace_back(zq_assets::kAssets[i].key);
    return out;
}

}  // namespace morvessa_app
