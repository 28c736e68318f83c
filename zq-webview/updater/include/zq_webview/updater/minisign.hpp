#pragma once
// Signatures of update packages in the minisign format: an Ed25519 key with an 8-byte key id, a
// signature over the package (or, for the prehashed form, over its BLAKE2b-512 digest), and a
// global signature binding the trusted comment to it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>

namespace zq_webview::updater {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// Reads a public key given as the base64 text of a whole minisign public-key file (comment line
// and key line), or as the bare key line itself.
zq::Result<MinisignPublicKey, std::string> parse_public_key(std::string_view text);

// Verifies `message` against a signature given as the base64 text of a whole .minisig file.
// Fails, naming the signature, for a wrong key id, a bad signature, a bad trusted comment or any
// malformed part.
zq::Status<std::string> verify_signature(std::span<const std::uint8_t> message,
                                         std::string_view signature_base64,
                                         const MinisignPublicKey& key);

// Base64 with padding, as minisign writes it; decoding ignores line breaks and rejects the rest.
std::string base64_encode(std::span<const std::uint8_t> bytes);
zq::Result<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text);

// Signing, for the stand-in release server and tests: the shell never signs.
struct MinisignSecretKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> seed{};
};
struct MinisignKeyPair {
    MinisignSecretKey secret;
    MinisignPublicKey public_key;
    // The base64 text of the public-key file, the form the shell's configuration holds.
    std::string public_key_text;
};
MinisignKeyPair generate_key_pair();
// The base64 text of a whole .minisig file over `message`.
std::string sign(std::span<const std::uint8_t> message, const MinisignSecretKey& key,
                 std::string_view trusted_comment, bool prehashed = true);

}  // namespace zq_webview::updater
