// Picture bytes from downloads: the header check and the decoders behind it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    korvel::ImagePtr img = korvel::loadImageBytes(bytes);
    if (img && img->pixels.size() != static_cast<std::size_t>(img->width) * img->height * 4)
        __builtin_trap();
    return 0;
}
