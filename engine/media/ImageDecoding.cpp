#include "engine/media/ImageDecoding.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/time/WorkerPool.h"

namespace eng {

void prepareImageDecoding() {
    static const bool initialised = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // SDL works out the CPU's features on first use, without a lock: two threads doing
        // it at once (a worker making a surface, the main thread converting a sound) can
        // leave SSE2 out for the rest of the process, and then no sound converts.
        SDL_SIMDGetAlignment();
        // A decoder's complaint leaves SDL's per-thread error text on a worker thread.
        WorkerPool::addThreadExitHook(SDL_TLSCleanup);
        return true;
    }();
    (void)initialised;
}

bool fitsImageLimit(const std::vector<std::uint8_t>& bytes, ImageLimit limit, int& width,
                    int& height) {
    return readImageSize(bytes, width, height) && width <= limit.width && height <= limit.height;
}

bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, PixelOrder order,
                 ImageLimit limit) {
    // The decoders allocate what the header states: a few hundred bytes can ask for GBs.
    int width = 0, height = 0;
    if (!fitsImageLimit(bytes, limit, width, height)) return false;
    prepareImageDecoding();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return false;
    // The decoder of the format whose header was read, whatever else the bytes resemble.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, bytes[0] == 0x89 ? "PNG" : "JPG");
    if (!loaded) return false;
    // RGBA32 (BGRA32) is R, G, B, A (B, G, R, A) bytes in memory on any byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(
        loaded, order == PixelOrder::BGRA ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    if (rgba->w != width || rgba->h != height) {  // another header than the one checked
        SDL_FreeSurface(rgba);
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int row = 0; row < out.height; ++row)
        std::memcpy(out.rgba.data() + std::size_t(row) * out.width * 4,
                    src + std::size_t(row) * rgba->pitch, std::size_t(out.width) * 4);
    SDL_FreeSurface(rgba);
    out.order = order;
    out.opaque = true;
    for (std::size_t i = 3; out.opaque && i < out.rgba.size(); i += 4)
        out.opaque = out.rgba[i] == 255;
    if (!out.opaque && AlphaTiles::worthIt(out.width, out.height))
        out.tiles = AlphaTiles::of(out.rgba.data(), out.width, out.height);
    return true;
}

namespace {

unsigned be16(const std::uint8_t* p) {
    return unsigned(p[0]) << 8 | p[1];
}

unsigned be32(const std::uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}

bool pngSize(const std::vector<std::uint8_t>& b, int& width, int& height) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return false;
    const unsigned w = be32(b.data() + 16), h = be32(b.data() + 20);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return false;
    width = int(w);
    height = int(h);
    return true;
}

// Walks the markers up to the first start-of-frame, which holds the size.
bool jpegSize(const std::vector<std::uint8_t>& b, int& width, int& height) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            i += 2;
            continue;
        }
        const unsigned length = be16(&b[i + 2]);
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (i + 9 > b.size() || length < 7) return false;
            const unsigned h = be16(&b[i + 5]), w = be16(&b[i + 7]);
            if (w == 0 || h == 0) return false;
            width = int(w);
            height = int(h);
            return true;
        }
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

}  // namespace

bool readImageSize(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
    return pngSize(bytes, width, height) || jpegSize(bytes, width, height);
}

}  // namespace eng
