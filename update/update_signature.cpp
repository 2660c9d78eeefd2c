/*
 * Signs and verifies update archives with Ed25519 through OpenSSL's EVP interface, with a strict
 * base64 of its own for carrying signatures as text. Keys come from PEM text through readKey,
 * which refuses anything but an Ed25519 key. Verification decodes the signature, checks its
 * length, and runs a one-shot verify over the whole archive. OpenSSL objects are held in
 * unique_ptr with matching deleters, so every early return frees them.
 */
#include "update/update_signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <memory>

namespace lanxi {

namespace embedded {
extern const std::string_view kUpdatePublicKey;
} // namespace embedded

namespace {

// An Ed25519 signature is 64 bytes; a decoded value of any other length is refused before OpenSSL
// sees it.
constexpr size_t kEd25519SignatureBytes = 64;
// A symbol's position in the alphabet is its 6-bit value: indexing encodes and find() decodes.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Reads one PEM key; only Ed25519 keys count, so no other algorithm can stand in for the
// maker's (an RSA key would also accept a NULL digest).
KeyPtr readKey(std::string_view pem, bool privateKey) {
    // BIO_new_mem_buf takes an int length, so a longer text cannot be passed, and an empty one
    // holds no key.
    if (pem.empty() || pem.size() > INT_MAX) {
        return nullptr;
    }
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    KeyPtr key(privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                          : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
        return nullptr;
    }
    return key;
}

bool isBlank(char c) {
    // Only these four characters are skipped; other whitespace is an error in DecodeBase64.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    // Four symbols for each started group of three bytes; a 64-byte signature needs 88.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each whole group of three bytes gives 24 bits, split into four 6-bit indexes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives two symbols and "==", two leftover bytes give three symbols and "=";
    // for example "M" encodes as "TQ==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        const bool two = i + 1 < bytes.size();
        if (two) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string symbols;
    for (char c : text) {
        if (!isBlank(c)) {
            symbols += c;
        }
    }
    // After blanks are dropped, the symbols must come in whole groups of four, so unpadded base64
    // is refused.
    if (symbols.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    for (size_t i = 0; i < symbols.size(); i += 4) {
        const bool last = i + 4 == symbols.size();
        unsigned v = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = symbols[i + j];
            if (c == '=') {
                // Padding only at the end of the last group, at most two.
                if (!last || j < 2) {
                    return std::nullopt;
                }
                ++padding;
                // A padding symbol adds six zero bits so the group still holds 24; the padded
                // bytes are dropped below.
                v <<= 6;
                continue;
            }
            const size_t at = kAlphabet.find(c);
            // A real symbol after "=" in the same group is refused, so "QQ=A" fails while "QQ=="
            // gives one byte.
            if (at == std::string_view::npos || padding > 0) {
                return std::nullopt;
            }
            v = v << 6 | static_cast<unsigned>(at);
        }
        // The first byte always comes out; one "=" drops the last byte and two drop the last two.
        // Empty input gives an empty string, not nullopt.
        out += static_cast<char>(v >> 16);
        if (padding < 2) {
            out += static_cast<char>((v >> 8) & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(v & 0xFF);
        }
    }
    return out;
}

bool VerifyUpdateArchive(std::string_view archiveBytes, std::string_view base64Signature,
                         std::string_view publicKeyPem) {
    const std::optional<std::string> signature = DecodeBase64(base64Signature);
    // A signature that is not base64, or not 64 bytes long, fails before any key is read; an empty
    // text decodes to nothing and fails here.
    if (!signature || signature->size() != kEd25519SignatureBytes) {
        return false;
    }
    KeyPtr key = readKey(publicKeyPem, false);
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!key || !context) {
        return false;
    }
    // Ed25519 hashes the message itself: no digest of ours.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Only a return of 1 counts; a mismatch and an error both give false.
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
               signature->size(), reinterpret_cast<const unsigned char*>(archiveBytes.data()),
               archiveBytes.size()) == 1;
}

std::optional<std::string> SignUpdateArchive(std::string_view archiveBytes,
                                             std::string_view privateKeyPem) {
    KeyPtr key = readKey(privateKeyPem, true);
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // The null digest is what Ed25519's one-shot signing takes, as in verification.
    if (!key || !context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return std::nullopt;
    }
    unsigned char signature[kEd25519SignatureBytes];
    size_t length = sizeof signature;
    // The buffer holds exactly one signature, and the length OpenSSL reports is checked again
    // after signing.
    if (EVP_DigestSign(context.get(), signature, &length,
                       reinterpret_cast<const unsigned char*>(archiveBytes.data()),
                       archiveBytes.size()) != 1 ||
        length != kEd25519SignatureBytes) {
        return std::nullopt;
    }
    // The signature is returned as base64 so it can go straight into the page's signature key.
    return EncodeBase64(std::string_view(reinterpret_cast<const char*>(signature), length));
}

std::string_view BuiltInUpdatePublicKey() {
    return embedded::kUpdatePublicKey;
}

} // namespace lanxi
