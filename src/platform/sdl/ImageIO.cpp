// Picture decoding and PNG writing through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/display/Image.h"

namespace korvel {

namespace {

// Pictures come from downloads too: the size is read from the header and
// checked before anything is decoded, since a small file may declare a
// picture of gigabytes.
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;
constexpr std::size_t kMaxFileBytes = 64u << 20;

struct Header {
    const char* type;  // for IMG_LoadTyped_RW
    std::uint32_t width, height;
};

std::uint32_t be16(const std::uint8_t* p) {
    return (p[0] << 8) | p[1];
}
std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t le24(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
}
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::optional<Header> jpegHeader(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return std::nullopt;
        std::uint8_t m = p[i + 1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        std::size_t len = be16(p + i + 2);
        if (len < 2) return std::nullopt;
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (i + 9 > n) return std::nullopt;
            return Header{"JPG", be16(p + i + 7), be16(p + i + 5)};
        }
        if (m == 0xD9 || m == 0xDA) return std::nullopt;  // image data before any frame header
        i += 2 + len;
    }
    return std::nullopt;
}

// A GIF's frames may be larger than its screen, and the decoder sizes its
// buffer by a frame: every frame counts. The walk follows the decoder's, which
// passes over bytes it does not know.
std::optional<Header> gifHeader(const std::uint8_t* p, std::size_t n) {
    std::uint32_t w = le16(p + 6), h = le16(p + 8);
    bool frame = false;
    auto skipSubBlocks = [&](std::size_t& i) {
        while (i < n && p[i] != 0) i += 1 + p[i];
        ++i;
    };
    std::size_t i = 13;
    if (p[10] & 0x80) i += 3u << ((p[10] & 7) + 1);  // global colour table
    while (i < n && p[i] != 0x3B) {                  // up to the trailer
        if (p[i] == 0x2C) {                          // image descriptor
            if (i + 10 > n) break;
            w = std::max({w, le16(p + i + 5), le16(p + i + 1) + le16(p + i + 5)});
            h = std::max({h, le16(p + i + 7), le16(p + i + 3) + le16(p + i + 7)});
            frame = true;
            std::uint8_t flags = p[i + 9];
            i += 10;
            if (flags & 0x80) i += 3u << ((flags & 7) + 1);  // local colour table
            ++i;                                             // code size
            skipSubBlocks(i);
        } else if (p[i] == 0x21) {  // extension
            i += 2;
            skipSubBlocks(i);
        } else {
            ++i;
        }
    }
    if (!frame) return std::nullopt;
    return Header{"GIF", w, h};
}

// The kind and size a picture declares; nothing for any other kind of file.
std::optional<Header> readHeader(const std::uint8_t* p, std::size_t n) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
        return Header{"PNG", be32(p + 16), be32(p + 20)};
    if (n >= 13 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return gifHeader(p, n);
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return jpegHeader(p, n);
    if (n >= 30 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0) {
        const std::uint8_t* c = p + 12;
        if (std::memcmp(c, "VP8 ", 4) == 0)
            return Header{"WEBP", le16(p + 26) & 0x3FFF, le16(p + 28) & 0x3FFF};
        if (std::memcmp(c, "VP8L", 4) == 0 && p[20] == 0x2F) {
            std::uint32_t bits =
                p[21] | (p[22] << 8) | (p[23] << 16) | (std::uint32_t(p[24]) << 24);
            return Header{"WEBP", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
        }
        if (std::memcmp(c, "VP8X", 4) == 0)
            return Header{"WEBP", le24(p + 24) + 1, le24(p + 27) + 1};
    }
    return std::nullopt;
}

bool acceptable(const Header& h) {
    return h.width > 0 && h.height > 0 && h.width <= kMaxSide && h.height <= kMaxSide &&
           std::uint64_t(h.width) * h.height <= kMaxPixels;
}

ImagePtr fromSurface(SDL_Surface* s) {
    if (!s) return nullptr;
    // Whatever the header said, never convert more than the limits allow.
    if (!acceptable(
            Header{"", static_cast<std::uint32_t>(s->w), static_cast<std::uint32_t>(s->h)})) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    auto img = std::make_shared<Image>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(img->pixels.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}
}  // namespace

ImagePtr loadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    return loadImageBytes(bytes);
}

ImagePtr loadImageBytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > kMaxFileBytes) return nullptr;
    auto header = readHeader(bytes.data(), bytes.size());
    if (!header || !acceptable(*header)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    return fromSurface(IMG_LoadTyped_RW(rw, 1, header->type));
}

bool savePng(const Image& img, const std::string& path) {
    if (img.width <= 0 || img.height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.pixels.data()), img.width,
                                                        img.height, 32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace korvel
