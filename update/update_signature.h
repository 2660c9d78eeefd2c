#pragma once
// Signatures of update archives: Ed25519 over the archive's bytes, carried as base64 by the
// update page's 签名= key. Nothing is installed unless its signature verifies under the
// maker's public key, which is built into the program.
#include <optional>
#include <string>
#include <string_view>

namespace lanxi {

// True only when `base64Signature` (ASCII blanks and line breaks ignored) is a valid Ed25519
// signature of `archiveBytes` under the PEM public key `publicKeyPem`. Any other key type, a
// key or signature that does not parse, or a signature of the wrong length gives false.
bool VerifyUpdateArchive(std::string_view archiveBytes, std::string_view base64Signature,
                         std::string_view publicKeyPem);

// The base64 Ed25519 signature of `archiveBytes` under the PEM private key `privateKeyPem`;
// nullopt when the key does not parse or is not an Ed25519 key. For the maker's release step.
std::optional<std::string> SignUpdateArchive(std::string_view archiveBytes,
                                             std::string_view privateKeyPem);

// The maker's public key (PEM) built into the program: the file LANXI_UPDATE_PUBLIC_KEY named
// at configure time, by default the demo key the demo sites sign with.
std::string_view BuiltInUpdatePublicKey();

// Standard base64 with padding, and its strict inverse: ASCII blanks and line breaks are
// skipped, anything else outside the alphabet or misplaced padding gives nullopt.
std::string EncodeBase64(std::string_view bytes);
std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace lanxi
