#pragma once
// The embedded pages: every file of the pages' build, Brotli-compressed, found by a perfect hash.
// Each lookup decompresses into a fresh buffer; nothing is cached.

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq_webview/context.hpp>

namespace morvessa_app {

class AssetTable final : public zq_webview::AssetSource {
  public:
    std::optional<std::string> get(std::string_view key) const override;
    // The script hashes ("'sha256-…'") followed by the page's own (there are none).
    std::vector<std::string> script_hashes(std::string_view page_key) const;
    std::vector<std::string> keys() const;
};

}  // namespace morvessa_app
