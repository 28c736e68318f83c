#include "zq_webview/updater/minisign.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace zq_webview::updater {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool ed25519_verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t, 64> sig,
                    const std::array<std::uint8_t, 32>& key) {
    PkeyPtr pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), message.data(), message.size()) == 1;
}

std::array<std::uint8_t, 64> ed25519_sign(std::span<const std::uint8_t> message,
                                          const std::array<std::uint8_t, 32>& seed) {
    std::array<std::uint8_t, 64> sig{};
    PkeyPtr pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    MdCtxPtr ctx(EVP_MD_CTX_new());
    std::size_t length = sig.size();
    if (!pkey || !ctx ||
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig.data(), &length, message.data(), message.size()) != 1)
        sig.fill(0);
    return sig;
}

std::vector<std::uint8_t> blake2b512(std::span<const std::uint8_t> message) {
    std::vector<std::uint8_t> digest(64);
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_blake2b512(),
                   nullptr) != 1)
        digest.clear();
    return digest;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(n >> shift) & 63]);
    }
    if (i + 1 == bytes.size()) {
        std::uint32_t n = bytes[i] << 16;
        out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out +=
            {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
    }
    return out;
}

zq::Result<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') compact.push_back(c);
    if (compact.size() % 4 != 0) return zq::fail(std::string("invalid base64: bad length"));
    std::vector<std::uint8_t> out;
    out.reserve(compact.size() / 4 * 3);
    for (std::size_t i = 0; i < compact.size(); i += 4) {
        std::uint32_t n = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = compact[i + j];
            std::uint32_t value = 0;
            if (c == '=') {
                // Padding only at the very end, and at most two.
                if (i + 4 != compact.size() || j < 2)
                    return zq::fail(std::string("invalid base64"));
                ++padding;
            } else {
                if (padding > 0) return zq::fail(std::string("invalid base64"));
                auto pos = kAlphabet.find(c);
                if (pos == std::string_view::npos) return zq::fail(std::string("invalid base64"));
                value = static_cast<std::uint32_t>(pos);
            }
            n = (n << 6) | value;
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

zq::Result<MinisignPublicKey, std::string> parse_public_key(std::string_view text) {
    auto fail = [](std::string why) { return zq::fail("minisign public key: " + std::move(why)); };
    // The configuration holds the whole key file in base64; its second line is the key itself.
    std::string file(text);
    if (auto decoded = base64_decode(text); decoded)
        if (std::string inner(decoded->begin(), decoded->end());
            inner.starts_with("untrusted comment:"))
            file = std::move(inner);
    std::string key_line = file;
    if (file.starts_with("untrusted comment:")) {
        auto lines = lines_of(file);
        if (lines.size() < 2) return fail("missing key line");
        key_line = std::string(lines[1]);
    }
    auto raw = base64_decode(key_line);
    if (!raw) return fail(raw.error());
    if (raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
        return fail("not an Ed25519 key");
    MinisignPublicKey key;
    std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

zq::Status<std::string> verify_signature(std::span<const std::uint8_t> message,
                                         std::string_view signature_base64,
                                         const MinisignPublicKey& key) {
    auto fail = [](std::string why) { return zq::fail("minisign signature: " + std::move(why)); };
    auto file = base64_decode(signature_base64);
    if (!file) return fail("the signature is not base64");
    std::string text(file->begin(), file->end());
    auto lines = lines_of(text);
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:"))
        return fail("malformed signature file");
    constexpr std::string_view kTrusted = "trusted comment: ";
    if (!lines[2].starts_with(kTrusted)) return fail("missing trusted comment");
    auto trusted_comment = lines[2].substr(kTrusted.size());

    auto sig_line = base64_decode(lines[1]);
    if (!sig_line || sig_line->size() != 74) return fail("malformed signature line");
    bool prehashed = (*sig_line)[0] == 'E' && (*sig_line)[1] == 'D';
    bool plain = (*sig_line)[0] == 'E' && (*sig_line)[1] == 'd';
    if (!prehashed && !plain) return fail("unsupported signature algorithm");
    if (!std::equal(key.key_id.begin(), key.key_id.end(), sig_line->begin() + 2))
        return fail("the signature was made with another key");
    std::span<const std::uint8_t, 64> sig(sig_line->data() + 10, 64);

    bool valid = false;
    if (prehashed) {
        auto digest = blake2b512(message);
        valid = !digest.empty() && ed25519_verify(digest, sig, key.key);
    } else {
        valid = ed25519_verify(message, sig, key.key);
    }
    if (!valid) return fail("signature verification failed");

    auto global = base64_decode(lines[3]);
    if (!global || global->size() != 64) return fail("malformed global signature");
    std::vector<std::uint8_t> bound(sig.begin(), sig.end());
    bound.insert(bound.end(), trusted_comment.begin(), trusted_comment.end());
    if (!ed25519_verify(bound, std::span<const std::uint8_t, 64>(global->data(), 64), key.key))
        return fail("trusted comment verification failed");
    return zq::ok();
}

MinisignKeyPair generate_key_pair() {
    MinisignKeyPair pair;
    RAND_bytes(pair.secret.key_id.data(), static_cast<int>(pair.secret.key_id.size()));
    RAND_bytes(pair.secret.seed.data(), static_cast<int>(pair.secret.seed.size()));
    PkeyPtr pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, pair.secret.seed.data(),
                                              pair.secret.seed.size()));
    std::size_t length = pair.public_key.key.size();
    if (pkey) EVP_PKEY_get_raw_public_key(pkey.get(), pair.public_key.key.data(), &length);
    pair.public_key.key_id = pair.secret.key_id;

    std::vector<std::uint8_t> raw{'E', 'd'};
    raw.insert(raw.end(), pair.public_key.key_id.begin(), pair.public_key.key_id.end());
    raw.insert(raw.end(), pair.public_key.key.begin(), pair.public_key.key.end());
    std::string file = "untrusted comment: minisign public key\n" + base64_encode(raw) + "\n";
    pair.public_key_text =
        base64_encode({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    return pair;
}

std::string sign(std::span<const std::uint8_t> message, const MinisignSecretKey& key,
                 std::string_view trusted_comment, bool prehashed) {
    auto signed_bytes =
        prehashed ? blake2b512(message) : std::vector<std::uint8_t>(message.begin(), message.end());
    auto sig = ed25519_sign(signed_bytes, key.seed);
    std::vector<std::uint8_t> sig_line{'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
    sig_line.insert(sig_line.end(), key.key_id.begin(), key.key_id.end());
    sig_line.insert(sig_line.end(), sig.begin(), sig.end());
    std::vector<std::uint8_t> bound(sig.begin(), sig.end());
    bound.insert(bound.end(), trusted_comment.begin(), trusted_comment.end());
    auto global = ed25519_sign(bound, key.seed);
    std::string file =
        "untrusted comment: signature from minisign secret key\n" + base64_encode(sig_line) +
        "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64_encode(global) + "\n";
    return base64_encode({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

}  // namespace zq_webview::updater
