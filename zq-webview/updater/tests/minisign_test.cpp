#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zq_webview/updater/minisign.hpp>

namespace zu = zq_webview::updater;

namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string decoded_text(const std::string& base64) {
    auto raw = zu::base64_decode(base64);
    return raw ? std::string(raw->begin(), raw->end()) : std::string();
}

std::string encoded_text(const std::string& text) {
    return zu::base64_encode(bytes(text));
}

}  // namespace

TEST(Base64, RoundTripsEveryPaddingAndRejectsJunk) {
    for (std::string text : {"", "a", "ab", "abc", "abcd", "\xff\x00\x10"}) {
        auto decoded = zu::base64_decode(zu::base64_encode(bytes(text)));
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
    }
    EXPECT_EQ(zu::base64_encode(bytes("ab")), "YWI=");
    for (std::string_view junk : {"YWI", "Y=WI", "YW==YWI=", "YW*=", "=AAA"})
        EXPECT_FALSE(zu::base64_decode(junk)) << junk;
}

TEST(Minisign, TheShippedPublicKeyParses) {
    const char* shipped =
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzNFNkI3QjI4M0NFOTlFOQpSV1RwbWM2RHNyZm"
        "13eTRHdEt4cmZoS1FPSUwyOVJxcUl4YXk1NlhPU2N3MFhVRTA3UnhoTU9sZwo=";
    auto key = zu::parse_public_key(shipped);
    ASSERT_TRUE(key) << key.error();
    // The key id is stored little-endian; the comment shows it big-endian.
    EXPECT_EQ(key->key_id[0], 0xE9);
    EXPECT_EQ(key->key_id[7], 0xC3);
}

TEST(Minisign, VerifiesBothFormsAndRefusesEveryTampering) {
    auto pair = zu::generate_key_pair();
    auto key = zu::parse_public_key(pair.public_key_text);
    ASSERT_TRUE(key) << key.error();
    auto package = bytes("the package bytes");

    for (bool prehashed : {true, false}) {
        auto signature = zu::sign(package, pair.secret, "timestamp:1 file:pkg", prehashed);
        EXPECT_TRUE(zu::verify_signature(package, signature, *key)) << prehashed;
        auto other = bytes("the package bytes!");
        auto wrong = zu::verify_signature(other, signature, *key);
        ASSERT_FALSE(wrong);
        EXPECT_NE(wrong.error().find("signature"), std::string::npos);
    }
    // An empty package is signed and checked like any other.
    EXPECT_TRUE(zu::verify_signature({}, zu::sign({}, pair.secret, "empty"), *key));

    auto signature = decoded_text(zu::sign(package, pair.secret, "trusted text"));
    struct Case {
        const char* name;
        std::string file;
    };
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string copy = signature;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    std::vector<Case> cases = {
        {"trusted comment changed", replaced("trusted text", "trusted texT")},
        {"trusted comment missing", replaced("trusted comment: ", "comment: ")},
        {"truncated", signature.substr(0, signature.size() / 2)},
        {"not base64", "@@@"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(zu::verify_signature(package, encoded_text(c.file), *key)) << c.name;
    EXPECT_FALSE(zu::verify_signature(package, "@@@", *key));

    auto stranger = zu::generate_key_pair();
    auto foreign = zu::verify_signature(package, zu::sign(package, stranger.secret, "x"), *key);
    ASSERT_FALSE(foreign);
    EXPECT_NE(foreign.error().find("another key"), std::string::npos);
}

TEST(Minisign, RefusesKeysThatAreNotEd25519) {
    EXPECT_FALSE(zu::parse_public_key(""));
    EXPECT_FALSE(zu::parse_public_key(zu::base64_encode(bytes("untrusted comment: x\n"))));
    EXPECT_FALSE(zu::parse_public_key(zu::base64_encode(std::vector<std::uint8_t>(42, 'X'))));
}
