// The picture header reader and the decoder, on any bytes: the header reader states a size
// the decoder then keeps to, nothing over the limit is decoded, and what decodes is exactly
// the size the header stated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSandbox.h"
#include "engine/media/ImageDecoding.h"

namespace {

// Small, so that a stated size the fuzzer grows is refused before its pixels are made.
constexpr eng::ImageLimit kLimit{256, 256};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    int width = 0, height = 0;
    const bool sized = eng::readImageSize(bytes, width, height);
    if (sized) fuzzing::check(width > 0 && height > 0, "a stated size is never empty");
    eng::DecodedImage image;
    const bool decoded = eng::decodeImage(bytes, image, eng::PixelOrder::RGBA, kLimit);
    if (!decoded) return 0;
    fuzzing::check(sized, "only a picture whose header reads is decoded");
    fuzzing::check(width <= kLimit.width && height <= kLimit.height, "within the limit");
    fuzzing::check(image.width == width && image.height == height, "the size the header stated");
    fuzzing::check(image.rgba.size() == std::size_t(width) * std::size_t(height) * 4,
                   "every pixel there");
    return 0;
}
