// Pictures from file bytes: the size from the header alone (PNG and JPEG), or the whole
// picture decoded by SDL_image to straight-alpha RGBA8. Any thread once prepared: worker
// threads decode while the main thread draws.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

struct DecodedImage {
    int width = 0;
    int height = 0;
    PixelOrder order = PixelOrder::RGBA;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top first, no padding, in order
    bool opaque = false;             // every alpha is 255
    AlphaTiles tiles;                // for big pictures that are not opaque
};

// The largest picture that may be decoded, side by side; checked from the header before
// any pixel is decoded. Pictures from the network get kDownloadedImageLimit.
struct ImageLimit {
    int width = 4096;
    int height = 4096;
};
inline constexpr ImageLimit kDownloadedImageLimit{4096, 4096};

// SDL's one-time set-up that decoding relies on. Called on the main thread before the
// first picture goes to a worker, so that no worker does it while the main thread uses SDL.
void prepareImageDecoding();

// PNG and JPEG only. False for a header that does not read, a picture over the limit (then
// nothing is decoded), pixels that do not decode, or pixels of another size than the header
// stated.
bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out,
                 PixelOrder order = PixelOrder::RGBA, ImageLimit limit = {});

// The pixel size a PNG or JPEG file states before its pixels; false for other files or a
// header that is cut short.
bool readImageSize(const std::vector<std::uint8_t>& bytes, int& width, int& height);

// Whether the header reads and states a size within the limit; width and height are set
// whenever the header reads.
bool fitsImageLimit(const std::vector<std::uint8_t>& bytes, ImageLimit limit, int& width,
                    int& height);

}  // namespace eng
