#include "platform/display/Image.h"

#include <atomic>

namespace korvel {

namespace {
std::atomic<std::uint64_t> g_nextImage{1};
}

Image::Image() : id(g_nextImage++) {}
Image::Image(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0), id(g_nextImage++) {}

}  // namespace korvel
