/*
 * These tests check Ed25519 signing and verification of update archives, with signatures carried
 * as base64 text. `SignUpdateArchive` signs with a PEM private key and `VerifyUpdateArchive`
 * checks against a PEM public key, using the demo site's key pair and archive. A case table
 * changes one thing at a time, whether bytes, signature or key, and only the untouched combination
 * may verify. Signing rejects anything but an Ed25519 private key. The base64 helpers are checked
 * on their own for round trips and strictness.
 */
#include "update/update_signature.h"

#include "tools/demo_site/demo_archive.h"

#include <gtest/gtest.h>

using namespace lanxi;

namespace {

// Another algorithm's key (P-256) and another Ed25519 key.
constexpr const char* kEcKey = "-----BEGIN PUBLIC KEY-----\n"
                               "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE327IN7aerGNqgrWpEtkEkRPjdOUP\n"
                               "SLTumU1BhKTb0c7ptibi1KdR1ttMat7RZHChdRGbA0DyIDxPfV4g9JoKVg==\n"
                               "-----END PUBLIC KEY-----\n";
constexpr const char* kOtherEd25519Key =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAekeGXGFyjOpwTcYIxLzPNdebMP8r6NEbtfPTDAq2PjA=\n"
    "-----END PUBLIC KEY-----\n";

TEST(UpdateSignature, OnlyTheSignatureOfTheseBytesUnderTheMakersKeyVerifies) {
    const std::string archive = demo::DemoUpdateArchive("2.5");
    const std::string publicKey(demo::DemoUpdatePublicKey());
    const std::optional<std::string> signature =
        SignUpdateArchive(archive, demo::DemoUpdatePrivateKey());
    ASSERT_TRUE(signature);
    // Base64 of 64 bytes takes 22 groups of four characters, 88 in all, with the last group
    // padded.
    EXPECT_EQ(signature->size(), 88u); // 64 bytes
    EXPECT_EQ(SignUpdateArchive(archive, demo::DemoUpdatePrivateKey()), signature)
        << "Ed25519 signs deterministically";

    std::string flipped = archive;
    // Only the lowest bit of the middle byte is flipped, so a one-bit change must be enough to
    // fail.
    flipped[flipped.size() / 2] ^= 1;
    std::string wrapped = *signature;
    // The CRLF and space inserted at position 40 must be skipped when decoding, so a wrapped
    // signature still verifies.
    wrapped.insert(40, "\r\n ");
    const std::string otherSignature =
        *SignUpdateArchive(demo::DemoUpdateArchive("2.6"), demo::DemoUpdatePrivateKey());
    struct Case {
        const char* what;
        std::string bytes;
        std::string signature;
        std::string key;
        bool valid;
    } cases[] = {
        {"the signed bytes", archive, *signature, publicKey, true},
        {"line breaks and blanks in the signature", archive, wrapped, publicKey, true},
        {"one bit changed", flipped, *signature, publicKey, false},
        {"a signature of other bytes", archive, otherSignature, publicKey, false},
        {"a signature cut short", archive, signature->substr(0, 84), publicKey, false},
        {"a signature that is no base64", archive, "!" + signature->substr(1), publicKey, false},
        {"no signature", archive, "", publicKey, false},
        {"another Ed25519 key", archive, *signature, kOtherEd25519Key, false},
        {"a key of another algorithm", archive, *signature, kEcKey, false},
        {"the private key as the public key", archive, *signature,
         std::string(demo::DemoUpdatePrivateKey()), false},
        {"no key", archive, *signature, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VerifyUpdateArchive(c.bytes, c.signature, c.key), c.valid);
    }
}

TEST(UpdateSignature, SigningNeedsAnEd25519PrivateKey) {
    // Passing the public key must fail, so signing needs the private half, not just any key of the
    // right algorithm.
    EXPECT_FALSE(SignUpdateArchive("x", demo::DemoUpdatePublicKey()));
    EXPECT_FALSE(SignUpdateArchive("x", "not a key"));
    EXPECT_FALSE(SignUpdateArchive("x", ""));
}

TEST(UpdateSignature, Base64IsStandardAndStrict) {
    const std::pair<std::string, std::string> pairs[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : pairs) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EncodeBase64(bytes), text);
        // Each pair must round-trip both ways. The last pair shows the standard `/` character and
        // a zero byte kept inside the string.
        EXPECT_EQ(DecodeBase64(text), bytes);
    }
    // Blanks, tabs and line breaks are skipped anywhere in the input.
    EXPECT_EQ(DecodeBase64(" Zm9v\r\nYmFy\t"), "foobar");
    // Refused inputs include padding that is short or too long, data after the padding, `!`, `=`
    // in the middle, and the URL-safe `-`. Each makes `DecodeBase64` return nothing.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm=v", "Zm9-"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeBase64(bad));
    }
}

} // namespace
