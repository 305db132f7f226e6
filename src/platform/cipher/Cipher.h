#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ciphers, coders and digests over byte vectors. No function here throws:
// every failure is an empty optional.
namespace korvel::cipher {

using Bytes = std::vector<std::uint8_t>;

Bytes toBytes(std::string_view text);
std::string toString(const Bytes& bytes);

// Blowfish in ECB mode with PKCS#5 padding to its 8-byte block. The key has
// 4 to 56 bytes; any other length gives nothing. Encryption always adds 1 to 8
// padding bytes.
std::optional<Bytes> blowfishEncrypt(const Bytes& key, const Bytes& plain);
// Nothing when the input is empty or not whole blocks, or the padding is bad
// (the usual sign of a wrong key).
std::optional<Bytes> blowfishDecrypt(const Bytes& key, const Bytes& cipherBytes);

// Base64 with the standard alphabet, "=" padding and no line breaks.
std::string base64Encode(const Bytes& bytes);
// Strict: any character outside the alphabet (spaces and line ends included)
// or misplaced "=" gives nothing. An unpadded final group of 2 or 3
// characters is accepted (as the 63-character key text needs); a lone final
// character is not. Unused low bits of the last character are ignored.
std::optional<Bytes> base64Decode(std::string_view text);

// Digests: 16 and 20 bytes.
Bytes md5(const Bytes& data);
Bytes sha1(const Bytes& data);

// Lower-case hexadecimal, two digits per byte.
std::string toHex(const Bytes& bytes);

}  // namespace korvel::cipher
