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

// SDL's one-time set-up that decoding relies on. Called on the main thread before the
// first picture goes to a worker, so that no worker does it while the main thread uses SDL.
void prepareImageDecoding();

// False for anything SDL_image cannot decode.
bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out,
                 PixelOrder order = PixelOrder::RGBA);

// The pixel size a PNG or JPEG file states before its pixels; false for other files or a
// header that is cut short.
bool readImageSize(const std::vector<std::uint8_t>& bytes, int& width, int& height);

}  // namespace eng
