#include "platform/cipher/Cipher.h"

#include <gtest/gtest.h>

using namespace korvel::cipher;

namespace {

Bytes hex(std::string_view h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}

// Eric Young's published Blowfish ECB vectors: key, clear, cipher.
TEST(Blowfish, KnownAnswersPerBlock) {
    struct V {
        const char* key;
        const char* clear;
        const char* cipher;
    };
    const V vectors[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
    };
    for (const V& v : vectors) {
        SCOPED_TRACE(v.key);
        auto out = blowfishEncrypt(hex(v.key), hex(v.clear));
        ASSERT_TRUE(out);
        // A whole block of clear text gets a whole block of padding after it.
        ASSERT_EQ(out->size(), 16u);
        EXPECT_EQ(toHex(Bytes(out->begin(), out->begin() + 8)), v.cipher);
        EXPECT_EQ(blowfishDecrypt(hex(v.key), *out), hex(v.clear));
    }
}

TEST(Blowfish, PaddingAlwaysAddsOneToEightBytes) {
    Bytes key = toBytes("a key of some length");
    for (std::size_t n : {0u, 1u, 4u, 7u, 8u, 9u, 15u, 16u, 100u}) {
        SCOPED_TRACE(n);
        Bytes plain(n, 0x41);
        auto out = blowfishEncrypt(key, plain);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), (n / 8 + 1) * 8);
        EXPECT_EQ(blowfishDecrypt(key, *out), plain);
    }
    // The pad bytes themselves: in ECB each block stands alone, so the one
    // block of a 4-byte text must equal that text with four bytes of 4,
    // enciphered as the first block of a longer input.
    auto out = blowfishEncrypt(key, {0x00, 0x02, 0x31, 0x30});
    auto longer = blowfishEncrypt(key, {0x00, 0x02, 0x31, 0x30, 4, 4, 4, 4});
    ASSERT_TRUE(out && longer);
    EXPECT_EQ(Bytes(longer->begin(), longer->begin() + 8), *out);
}

TEST(Blowfish, FailuresGiveNoResult) {
    Bytes key = toBytes("right key");
    auto good = blowfishEncrypt(key, toBytes("some text to protect"));
    ASSERT_TRUE(good);

    EXPECT_FALSE(blowfishEncrypt(Bytes(3, 1), toBytes("x")));   // key too short
    EXPECT_FALSE(blowfishEncrypt(Bytes(57, 1), toBytes("x")));  // key too long
    EXPECT_TRUE(blowfishEncrypt(Bytes(4, 1), toBytes("x")));
    EXPECT_TRUE(blowfishEncrypt(Bytes(56, 1), toBytes("x")));
    EXPECT_FALSE(blowfishDecrypt(Bytes(3, 1), *good));
    EXPECT_FALSE(blowfishDecrypt(key, Bytes{}));
    EXPECT_FALSE(blowfishDecrypt(key, Bytes(good->begin(), good->end() - 1)));  // not whole blocks
    EXPECT_FALSE(blowfishDecrypt(key, Bytes(7, 0)));

    // Blocks whose last byte deciphers to a bad pad: enciphered pads of 0 and 9.
    for (std::uint8_t pad : {0, 9, 0xFF}) {
        SCOPED_TRACE(int(pad));
        Bytes block(8, 0x20);
        block[7] = pad;
        auto c = blowfishEncrypt(key, block);
        ASSERT_TRUE(c);
        EXPECT_FALSE(blowfishDecrypt(key, Bytes(c->begin(), c->begin() + 8)));
    }
    // A pad whose bytes disagree (last byte 2, the one before 3).
    Bytes block(8, 0x20);
    block[6] = 3;
    block[7] = 2;
    auto c = blowfishEncrypt(key, block);
    EXPECT_FALSE(blowfishDecrypt(key, Bytes(c->begin(), c->begin() + 8)));
}

// RFC 4648, section 10.
TEST(Base64, KnownAnswers) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64Encode(toBytes(plain)), coded);
        EXPECT_EQ(base64Decode(coded), toBytes(plain));
    }
    // Long input stays on one line; every byte value round-trips.
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    std::string coded = base64Encode(all);
    EXPECT_EQ(coded.find('\n'), std::string::npos);
    EXPECT_EQ(coded.size(), 344u);
    EXPECT_EQ(base64Decode(coded), all);
}

TEST(Base64, UnpaddedFinalGroupsDecode) {
    EXPECT_EQ(base64Decode("Zg"), toBytes("f"));
    EXPECT_EQ(base64Decode("Zm8"), toBytes("fo"));
    EXPECT_EQ(base64Decode("Zm9vYmE"), toBytes("fooba"));
    // A 63-character key text of letters and digits gives 47 key bytes.
    std::string keyText(63, 'k');
    auto key = base64Decode(keyText);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 47u);
    EXPECT_TRUE(blowfishEncrypt(*key, toBytes("x")));
}

TEST(Base64, RefusesWhatIsNotBase64) {
    const char* bad[] = {
        "Zm9v YmFy",   // space
        "Zm9v\nYmFy",  // line end
        "Zm9v*mFy",    // outside the alphabet
        "Zm9v-_",      // the URL alphabet
        "Z",           // a lone final character
        "Zm9vY",       // same, after a whole group
        "Zg=",         // short padding
        "Zg===",       // too much padding
        "Zm9v=",       // padding after a whole group
        "=Zm9v",       // padding first
        "Zg==Zm8=",    // data after padding
        "Zm=8",        // padding inside a group
        "====",
        "\xC3\xA9\xC3\xA9",  // non-ASCII
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64Decode(text), std::nullopt);
    }
    EXPECT_EQ(base64Decode(std::string_view("Zm\0v", 4)), std::nullopt);
}

// RFC 1321 appendix A.5 and FIPS 180 examples.
TEST(Digests, KnownAnswers) {
    EXPECT_EQ(toHex(md5(toBytes(""))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(toHex(md5(toBytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(toHex(md5(toBytes("message digest"))), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(
        toHex(md5(toBytes(
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890"))),
        "57edf4a22be3c955ac49da2e2107b67a");
    EXPECT_EQ(toHex(sha1(toBytes(""))), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(toHex(sha1(toBytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(toHex(sha1(toBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Hex, TwoLowerCaseDigitsPerByte) {
    EXPECT_EQ(toHex({}), "");
    EXPECT_EQ(toHex({0x00, 0x0F, 0xA5, 0xFF}), "000fa5ff");
}

}  // namespace
