#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/QuadShape.h"
#include "engine/render/SdlTexture.h"
#include "engine/render/SpanCopy.h"
#include "engine/render/TriangleSplit.h"

namespace eng {

// Our vertex is laid out as SDL's, so a batch goes to SDL_RenderGeometry without copying.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_BlendMode sdlBlend(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

std::string glRendererString() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* s = getString ? getString(kGlRenderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "opengl";
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::create(const SdlRendererOptions& options) {
    SdlRendererOptions chosen = options;
    if (options.driver == SdlRendererOptions::Driver::Auto) {
        chosen.driver = SdlRendererOptions::Driver::Software;
        if (!options.offscreen) {
            SdlRendererOptions gl = options;
            gl.driver = SdlRendererOptions::Driver::OpenGL;
            std::unique_ptr<SdlRenderer> r(new SdlRenderer(gl));
            const bool opened = r->open();
            if (opened && !isSoftwareRasteriser(r->driverName())) return r;
            if (opened)
                logWarning("SdlRenderer: OpenGL runs on the CPU here (%s); drawing in software",
                           r->driverName().c_str());
        }
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(chosen));
    if (!r->open()) return nullptr;
    return r;
}

bool SdlRenderer::isSoftwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

SdlRenderer::SdlRenderer(const SdlRendererOptions& options)
    : options_(options),
      context_(std::make_shared<SdlRenderContext>()),
      batch_(std::size_t(kMaxQuadsPerDraw) * 4) {
    closeRun();
}

bool SdlRenderer::open() {
    SDL_Renderer* renderer = nullptr;
    if (options_.offscreen) {
        // ARGB8888 is the layout SDL's software blitters are fastest on.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface_) renderer = SDL_CreateSoftwareRenderer(surface_);
        driverName_ = "software (offscreen)";
        softwareRaster_ = true;
    } else {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                logError("SdlRenderer: cannot start video: %s", SDL_GetError());
                return false;
            }
            ownsVideo_ = true;
        }
        const bool software = options_.driver == SdlRendererOptions::Driver::Software;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, software ? "software" : "opengl");
        // Without this the software renderer's window surface goes through GL every frame.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, software ? "0" : "1");
        // Naming a driver turns batching off; we want it on.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        Uint32 flags = SDL_WINDOW_SHOWN | (options_.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                       (software ? 0 : SDL_WINDOW_OPENGL);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
        if (window_) {
            Uint32 rflags = (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) |
                            (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
            renderer = SDL_CreateRenderer(window_, -1, rflags);
        }
        if (renderer) driverName_ = software ? "software" : glRendererString();
        softwareRaster_ = software;
    }
    if (!renderer) {
        logError("SdlRenderer: cannot create renderer: %s", SDL_GetError());
        return false;
    }
    context_->renderer = renderer;
    // Textures take the renderer's first (fastest) format; pixels are converted on upload.
    textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.num_texture_formats > 0) {
        const Uint32 first = info.texture_formats[0];
        if (SDL_BYTESPERPIXEL(first) == 4 && SDL_ISPIXELFORMAT_ALPHA(first)) textureFormat_ = first;
    }
    // A white texel for adding plain colour (see flush).
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = refCast<SdlTexture>(createTexture(1, 1, white));
    return white_ != nullptr;
}

SdlRenderer::~SdlRenderer() {
    white_ = nullptr;
    for (SdlTexture* t : context_->textures) t->releaseHandle();
    if (context_->renderer) SDL_DestroyRenderer(context_->renderer);
    context_->renderer = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlRenderer::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(context_->renderer, &w, &h);
    return {float(w), float(h)};
}

void SdlRenderer::beginFrame(Color4B clear) {
    stats_ = {};
    closeRun();
    runTexture_ = nullptr;
    const Size out = outputSize();
    outputWidth_ = out.width;
    outputHeight_ = out.height;
    drawing_ = options_.submitDraws && (!drawOnlyCaptured_ || captureNext_ || captureAll_);
    if (!drawing_) return;
    findSpanTarget();
    SDL_SetRenderDrawColor(context_->renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(context_->renderer);
}

void SdlRenderer::drawQuads(Texture* texture, const Vertex* vertices, int quadCount,
                            BlendMode blend) {
    if (quadCount <= 0) return;
    std::copy(vertices, vertices + std::size_t(quadCount) * 4,
              beginQuads(texture, quadCount, blend));
}

void SdlRenderer::closeRun() {
    runCursor_ = runEnd_ = batch_.data();
}

Vertex* SdlRenderer::openRun(Texture* texture, int quadCount, BlendMode blend) {
    if (quadCount <= 0) return runCursor_;  // nothing to write
    constexpr std::size_t kRunVertices = std::size_t(kMaxQuadsPerDraw) * 4;
    const std::size_t need = std::size_t(quadCount) * 4;
    std::size_t used = batchSize();
    if (used > 0 &&
        (texture != runTexture_.get() || blend != runBlend_ || used + need > kRunVertices)) {
        flush();
        used = 0;
    }
    if (texture != runTexture_.get()) runTexture_ = texture;
    runBlend_ = blend;
    // Room for a whole run, or for one call that brings more (the next call starts anew).
    const std::size_t room = std::max(used + need, kRunVertices);
    // Grown only for such a call and never shrunk, so handing out room constructs nothing.
    if (batch_.size() < room) batch_.resize(room);
    Vertex* out = batch_.data() + used;
    runCursor_ = out + need;
    runEnd_ = batch_.data() + room;
    return out;
}

namespace {

// Whether SDL's software path would copy the quad as a rectangle rather than fill it: its
// corners exactly on a rectangle, and its texture straight along it (mirrored or not).
bool sdlCopiesAsRectangle(const Vertex* q) {
    const Vertex &a = q[0], &b = q[1], &c = q[2];
    const bool acrossFirst = a.y == b.y && b.x == c.x;  // a-b horizontal, b-c vertical
    const bool downFirst = a.x == b.x && b.y == c.y;
    if (!acrossFirst && !downFirst) return false;
    return acrossFirst ? (a.v == b.v && b.u == c.u) : (a.u == b.u && b.v == c.v);
}

// Both of its triangles exact halves of one rectangle, as SDL checks before it copies: only
// then is a big quad safe from the triangle fill's overflow (see TriangleSplit).
bool sdlCopiesWhole(const Vertex* q) {
    const bool across =
        q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x;
    const bool down = q[0].x == q[1].x && q[1].y == q[2].y && q[2].x == q[3].x && q[3].y == q[0].y;
    return (across || down) && sdlCopiesAsRectangle(q);
}

bool axisAligned(const Vertex* q) {
    return (q[0].y == q[1].y && q[1].x == q[2].x) || (q[0].x == q[1].x && q[1].y == q[2].y);
}

}  // namespace

// SDL's software renderer draws a pair of triangles that form an exact axis-aligned
// rectangle as a plain copy of the texture's sub-rectangle, which is right only while u
// follows the screen's x and v its y (mirrored or not). A quad whose texture runs a quarter
// turn against the screen (an atlas frame stored turned, a sprite turned by a multiple of
// 90 degrees) gets 1/256 px off one corner, which keeps it on the triangle path.
void SdlRenderer::keepTurnedQuadsOffTheCopyPath(Vertex* first, std::size_t size) {
    for (std::size_t i = 0; i + 3 < size; i += 4)
        if (axisAligned(first + i) && !sdlCopiesAsRectangle(first + i)) first[i].x += 1.0f / 256;
}

// Blending an opaque picture at full opacity changes nothing, but costs SDL's software
// path about as much as the copy itself (a full-screen background: several milliseconds).
bool SdlRenderer::sameColour(const Vertex* q) {
    return q[1].color == q[0].color && q[2].color == q[0].color && q[3].color == q[0].color;
}

bool SdlRenderer::copiesWithoutBlending(const SdlTexture* texture, const Vertex* first,
                                        std::size_t size) const {
    if (!softwareRaster_ || !texture || !texture->isOpaque() || runBlend_ != BlendMode::Alpha)
        return false;
    for (std::size_t i = 0; i < size; ++i)
        if (first[i].color.a != 255) return false;
    return true;
}

// Quads that cannot show are dropped. In software, quads that are upright rectangles (within
// a rounding slack) are copied or filled as rectangles: SDL fills triangles pixel by pixel
// with a coverage test, several times slower than a copy, and takes its own rectangle path
// only for corners that are exactly equal. The rest go as triangles, in their order.
void SdlRenderer::flush() {
    const std::size_t size = batchSize();
    if (size == 0) return;
    stats_.quads += int(size / 4);
    ++stats_.drawCalls;
    awaitPixelsIfShown(runTexture_.get(), batch_.data(), int(size / 4),
                       {outputWidth_, outputHeight_});
    if (!drawing_) return closeRun();
    // A size-only texture (made before any renderer was set) draws as plain colour.
    auto* sdlTexture = dynamic_cast<SdlTexture*>(runTexture_.get());
    SDL_Texture* handle = sdlTexture ? sdlTexture->handle() : nullptr;
    if (sdlTexture && !handle) {  // no pixels yet: transparent
        stats_.culled += int(size / 4);
        return closeRun();
    }
    // Plain colour fills untextured (twice as fast in software) except when adding, which
    // SDL's software path gets right only for textured triangles: those take a white texel.
    // Drawn straight into the frame, plain colour is the white texel tinted, like a picture
    // (SDL's blended fills cost several times as much).
    const bool whiteTexel = !handle && (runBlend_ == BlendMode::Additive || spanTarget_.pixels);
    if (whiteTexel) handle = white_->handle();
    const bool rectangles =
        softwareRaster_ && uprightRectangles_ && (!whiteTexel || spanTarget_.pixels);
    const int texWidth = handle && !whiteTexel ? sdlTexture->width() : 0;
    const int texHeight = handle && !whiteTexel ? sdlTexture->height() : 0;
    const SdlTexture* drawn = whiteTexel ? white_.get() : sdlTexture;
    // The texture's pixels for the span copy, locked from the first quad that needs them to
    // the end of the run (in software, locking reaches the pixels SDL keeps and copies nothing).
    PixelBuffer spanSource;
    bool spans = handle && spanTarget_.pixels;
    auto lockedForSpans = [&] {
        if (spans && !spanSource.pixels) spans = lockForSpans(handle, spanSource);
        return spans;
    };
    const bool opaqueTexture = whiteTexel || (sdlTexture && sdlTexture->isOpaque());

    Vertex* v = batch_.data();
    std::size_t kept = 0, sent = 0;  // triangles kept at the front; how many already sent
    for (std::size_t i = 0; i < size; i += 4) {
        const Vertex* q = v + i;
        if (unseen(q, outputWidth_, outputHeight_)) {
            ++stats_.culled;
            continue;
        }
        UprightRect r;
        if (rectangles && uprightRect(q, texWidth, texHeight, r)) {
            drawTriangles(handle, sdlTexture, v + sent, kept - sent);
            sent = kept;
            if (whiteTexel) r.u0 = r.v0 = 0, r.u1 = r.v1 = 1;
            if (drawn && lockedForSpans()) {
                copyRectangle(spanSource, *drawn, r, q[0].color);
            } else {
                drawRectangle(handle, sdlTexture, r, q[0].color);
            }
            continue;
        }
        // Everything else textured of one colour that SDL would fill (not copy): spans, as
        // the triangle fill draws it.
        if (spans && sameColour(q) && !sdlCopiesAsRectangle(q) && lockedForSpans()) {
            drawTriangles(handle, sdlTexture, v + sent, kept - sent);
            sent = kept;
            drawSpans(spanSource, opaqueTexture, drawn ? &drawn->tiles() : nullptr, q);
            continue;
        }
        if (kept != i) std::copy(q, q + 4, v + kept);
        kept += 4;
    }
    drawTriangles(handle, sdlTexture, v + sent, kept - sent);
    if (spanSource.pixels) SDL_UnlockTexture(handle);
    closeRun();
}

void SdlRenderer::drawTriangles(SDL_Texture* handle, const SdlTexture* texture, Vertex* first,
                                std::size_t size) {
    if (size == 0) return;
    if (softwareRaster_) keepTurnedQuadsOffTheCopyPath(first, size);
    const int quads = int(size / 4);
    if (indices_.size() < std::size_t(quads) * 6) {
        for (int q = int(indices_.size() / 6); q < quads; ++q) {
            const int b = q * 4;
            indices_.insert(indices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    }
    // The blend mode and modulation are read when the call is queued, so setting them per
    // call is safe; the vertex colours carry the tint.
    if (handle) {
        SDL_SetTextureColorMod(handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(handle, 255);
        SDL_SetTextureBlendMode(handle, copiesWithoutBlending(texture, first, size)
                                            ? SDL_BLENDMODE_NONE
                                            : sdlBlend(runBlend_));
    } else {
        SDL_SetRenderDrawBlendMode(context_->renderer, sdlBlend(runBlend_));
    }
    auto send = [&](const Vertex* from, std::size_t count) {
        if (count == 0) return;
        SDL_RenderGeometry(context_->renderer, handle, reinterpret_cast<const SDL_Vertex*>(from),
                           int(count), indices_.data(), int(count / 4) * 6);
    };
    std::size_t sent = 0;
    if (softwareRaster_ && handle && texture) {
        // In order, so overlapping quads still blend as they were sent.
        for (std::size_t i = 0; i < size; i += 4) {
            const Vertex* q = first + i;
            if (sdlCopiesWhole(q) ||
                (!overflowsTriangleFill(q[0], q[1], q[2], texture->width(), texture->height()) &&
                 !overflowsTriangleFill(q[0], q[2], q[3], texture->width(), texture->height())))
                continue;
            send(first + sent, i - sent);
            sent = i + 4;
            split_.clear();
            appendSplitTriangle(q[0], q[1], q[2], texture->width(), texture->height(), split_);
            appendSplitTriangle(q[0], q[2], q[3], texture->width(), texture->height(), split_);
            ++stats_.split;
            // One call a piece: within a call SDL pairs neighbouring triangles that share an
            // edge into rectangles, and takes some pairs of these pieces for one.
            for (std::size_t t = 0; t < split_.size(); t += 3)
                SDL_RenderGeometry(context_->renderer, handle,
                                   reinterpret_cast<const SDL_Vertex*>(split_.data() + t), 3,
                                   nullptr, 0);
        }
    }
    send(first + sent, size - sent);
}

void SdlRenderer::drawRectangle(SDL_Texture* handle, const SdlTexture* texture,
                                const UprightRect& r, Color4B c) {
    ++stats_.rectangles;
    const SDL_Rect dst{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    if (dst.w <= 0 || dst.h <= 0) return;  // covers no pixel centre
    // Opaque over the target at full strength: a plain copy or fill, nothing to blend.
    const bool opaque = runBlend_ == BlendMode::Alpha && c.a == 255;
    if (handle) {
        const bool plain = opaque && texture && texture->isOpaque();
        stats_.unblended += plain;
        const SDL_Rect src{r.u0, r.v0, r.u1 - r.u0, r.v1 - r.v0};
        SDL_SetTextureColorMod(handle, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(handle, c.a);
        // Unscaled, a copy in pieces is the same copy; the empty pieces are left out.
        if (!plain && texture && !texture->tiles().empty() && src.w == dst.w && src.h == dst.h)
            return copyVisibleTiles(handle, *texture, r, c);
        SDL_SetTextureBlendMode(handle, plain ? SDL_BLENDMODE_NONE : sdlBlend(runBlend_));
        SDL_RenderCopy(context_->renderer, handle, &src, &dst);
    } else {
        stats_.unblended += opaque;
        SDL_SetRenderDrawColor(context_->renderer, c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(context_->renderer,
                                   opaque ? SDL_BLENDMODE_NONE : sdlBlend(runBlend_));
        SDL_RenderFillRect(context_->renderer, &dst);
    }
}

bool SdlRenderer::lockForSpans(SDL_Texture* handle, PixelBuffer& out) {
    Uint32 format = 0;
    int access = 0, width = 0, height = 0, pitch = 0;
    void* pixels = nullptr;
    if (SDL_QueryTexture(handle, &format, &access, &width, &height) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING ||
        SDL_LockTexture(handle, nullptr, &pixels, &pitch) != 0)
        return false;
    out = {static_cast<std::uint8_t*>(pixels), width, height, pitch, true};
    return true;
}

// The spans go straight into the target, so what SDL has queued is drawn first.
void SdlRenderer::drawSpans(const PixelBuffer& source, bool opaqueTexture, const AlphaTiles* tiles,
                            const Vertex* q) {
    ++stats_.spans;
    SDL_RenderFlush(context_->renderer);
    const bool plain = runBlend_ == BlendMode::Alpha && opaqueTexture && q[0].color.a == 255;
    copyQuadSpans(q, source, spanTarget_, spanBlend(runBlend_, plain), tiles);
}

// The rectangle copy of drawRectangle, straight into the target: SDL's blits of pieces of
// tiles, and its scaled blended copies, cost several times as much.
void SdlRenderer::copyRectangle(const PixelBuffer& source, const SdlTexture& texture,
                                const UprightRect& r, Color4B c) {
    ++stats_.rectangles;
    SDL_RenderFlush(context_->renderer);
    const bool plain = runBlend_ == BlendMode::Alpha && c.a == 255 && texture.isOpaque();
    stats_.unblended += plain;
    const long width = std::min(r.x1, spanTarget_.width) - std::max(r.x0, 0);
    const long height = std::min(r.y1, spanTarget_.height) - std::max(r.y0, 0);
    const long written =
        copyRect(r, source, spanTarget_, c, spanBlend(runBlend_, plain), &texture.tiles());
    if (width > 0 && height > 0) stats_.skipped += width * height - written;
}

// The triangle fill draws at the viewport's origin, at the renderer's scale and inside its
// clip: spans go where those change nothing, into a target of a layout they know.
void SdlRenderer::findSpanTarget() {
    spanTarget_ = {};
    if (!softwareRaster_ || !spanCopies_) return;
    SDL_Surface* s = surface_ ? surface_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s || SDL_MUSTLOCK(s)) return;
    const Uint32 format = s->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return;
    SDL_Renderer* renderer = context_->renderer;
    SDL_Rect viewport{};
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (viewport.x != 0 || viewport.y != 0 || viewport.w != s->w || viewport.h != s->h ||
        scaleX != 1 || scaleY != 1 || SDL_RenderIsClipEnabled(renderer))
        return;
    spanTarget_ = {static_cast<std::uint8_t*>(s->pixels), s->w, s->h, s->pitch,
                   format == SDL_PIXELFORMAT_ARGB8888};
}

// Runs of tiles of one kind, row by row, grown downwards while the next row has the same run:
// empty runs are skipped, opaque ones at full strength copied without blending, the rest
// blended; pieces off the output are left out. The opaque pieces go first and the blended
// ones after (they never overlap), so the blend mode changes at most twice.
void SdlRenderer::copyVisibleTiles(SDL_Texture* handle, const SdlTexture& texture,
                                   const UprightRect& r, Color4B c) {
    const AlphaTiles& tiles = texture.tiles();
    constexpr int k = AlphaTiles::kSize;
    const int dx = r.x0 - r.u0, dy = r.y0 - r.v0;  // texel to output pixel
    // The part of the source that lands on the output.
    const int u0 = std::max(r.u0, -dx), u1 = std::min(r.u1, int(outputWidth_) - dx);
    const int v0 = std::max(r.v0, -dy), v1 = std::min(r.v1, int(outputHeight_) - dy);
    const bool canSkipBlend = runBlend_ == BlendMode::Alpha && c.a == 255;
    // Without plain copies, opaque tiles are blended with the mixed ones.
    auto kindAt = [&](int column, int row) {
        const AlphaTiles::Kind kind = tiles.at(column, row);
        return kind == AlphaTiles::Opaque && !canSkipBlend ? AlphaTiles::Mixed : kind;
    };
    struct Piece {
        SDL_Rect src;
        AlphaTiles::Kind kind;
    };
    std::vector<Piece> pieces;
    std::vector<std::size_t> open, next;  // pieces ending at the top of this row, and the next
    for (int row = v0 / k; row * k < v1; ++row) {
        const int y0 = std::max(v0, row * k), y1 = std::min(v1, (row + 1) * k);
        next.clear();
        int column = u0 / k;
        while (column * k < u1) {
            const AlphaTiles::Kind kind = kindAt(column, row);
            int end = column + 1;
            while (end * k < u1 && kindAt(end, row) == kind) ++end;
            const int x0 = std::max(u0, column * k), x1 = std::min(u1, end * k);
            column = end;
            if (kind == AlphaTiles::Empty) {
                stats_.skipped += long(x1 - x0) * (y1 - y0);
                continue;
            }
            auto same = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return pieces[i].kind == kind && pieces[i].src.x == x0 &&
                       pieces[i].src.w == x1 - x0;
            });
            if (same != open.end()) {
                pieces[*same].src.h += y1 - y0;
                next.push_back(*same);
            } else {
                next.push_back(pieces.size());
                pieces.push_back({{x0, y0, x1 - x0, y1 - y0}, kind});
            }
        }
        open.swap(next);
    }
    for (AlphaTiles::Kind pass : {AlphaTiles::Opaque, AlphaTiles::Mixed}) {
        bool set = false;
        for (const Piece& p : pieces) {
            if (p.kind != pass) continue;
            if (!set)
                SDL_SetTextureBlendMode(
                    handle, pass == AlphaTiles::Opaque ? SDL_BLENDMODE_NONE : sdlBlend(runBlend_));
            set = true;
            const SDL_Rect dst{p.src.x + dx, p.src.y + dy, p.src.w, p.src.h};
            SDL_RenderCopy(context_->renderer, handle, &p.src, &dst);
        }
    }
}

void SdlRenderer::endFrame() {
    flush();
    runTexture_ = nullptr;
    lastStats_ = stats_;
    if (!drawing_) return;
    if (window_ && (captureNext_ || captureAll_)) readBack();
    captureNext_ = false;
    SDL_RenderPresent(context_->renderer);
}

bool SdlRenderer::readBack() {
    Size size = outputSize();
    capturedWidth_ = int(size.width);
    capturedHeight_ = int(size.height);
    captured_.resize(std::size_t(capturedWidth_) * capturedHeight_ * 4);
    if (SDL_RenderReadPixels(context_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, captured_.data(),
                             capturedWidth_ * 4) != 0) {
        logWarning("SdlRenderer: cannot read the frame back: %s", SDL_GetError());
        captured_.clear();
        return false;
    }
    return true;
}

namespace {

bool everyPixelOpaque(const void* rgbaPixels, int width, int height) {
    if (!rgbaPixels) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(rgbaPixels);
    for (std::size_t i = 3; i < std::size_t(width) * height * 4; i += 4)
        if (bytes[i] != 255) return false;
    return true;
}

}  // namespace

SDL_Texture* SdlRenderer::makeHandle(int width, int height) {
    // In software a streaming texture's pixels can be read in place by the span copy.
    SDL_Texture* handle = SDL_CreateTexture(
        context_->renderer, textureFormat_,
        softwareRaster_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!handle) {
        logError("SdlRenderer: cannot create a %dx%d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(handle, SDL_ScaleModeLinear);
    return handle;
}

RefPtr<Texture> SdlRenderer::createTexture(int width, int height, const void* rgbaPixels) {
    // Without pixels the SDL texture (and its memory) waits for them: a scene asks for many
    // pictures at once, and they arrive one by one.
    if (!rgbaPixels) {
        if (width <= 0 || height <= 0) return nullptr;
        return make<SdlTexture>(width, height, nullptr, context_, false);
    }
    SDL_Texture* handle = makeHandle(width, height);
    if (!handle) return nullptr;
    auto texture = make<SdlTexture>(width, height, handle, context_, false);
    if (rgbaPixels) {
        upload(*texture, rgbaPixels, PixelOrder::RGBA);
        const bool opaque = everyPixelOpaque(rgbaPixels, width, height);
        texture->setOpaque(opaque);
        if (!opaque && AlphaTiles::worthIt(width, height))
            texture->setTiles(AlphaTiles::of(rgbaPixels, width, height));
    }
    return texture;
}

PixelOrder SdlRenderer::preferredPixelOrder() const {
    return textureFormat_ == SDL_PIXELFORMAT_BGRA32 ? PixelOrder::BGRA : PixelOrder::RGBA;
}

bool SdlRenderer::updateTexture(Texture& texture, const void* pixels, PixelOrder order, bool opaque,
                                AlphaTiles tiles) {
    auto* sdl = dynamic_cast<SdlTexture*>(&texture);
    if (!sdl || !pixels || !sdl->belongsTo(context_.get())) return false;
    if (!sdl->handle()) sdl->setHandle(makeHandle(sdl->width(), sdl->height()));
    if (!sdl->handle()) return false;
    upload(*sdl, pixels, order);
    sdl->setOpaque(opaque);
    sdl->setTiles(std::move(tiles));
    return true;
}

void SdlRenderer::upload(SdlTexture& texture, const void* pixels, PixelOrder order) {
    const int width = texture.width(), height = texture.height();
    const Uint32 format =
        order == PixelOrder::BGRA ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
    if (textureFormat_ == format) {
        SDL_UpdateTexture(texture.handle(), nullptr, pixels, width * 4);
    } else {
        upload_.resize(std::size_t(width) * height * 4);
        SDL_ConvertPixels(width, height, format, pixels, width * 4, textureFormat_, upload_.data(),
                          width * 4);
        SDL_UpdateTexture(texture.handle(), nullptr, upload_.data(), width * 4);
    }
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    SDL_Surface* shot = nullptr;
    if (surface_) {
        shot = surface_;
    } else if (!captured_.empty()) {
        shot = SDL_CreateRGBSurfaceWithFormatFrom(captured_.data(), capturedWidth_, capturedHeight_,
                                                  32, capturedWidth_ * 4, SDL_PIXELFORMAT_RGBA32);
    }
    if (!shot) {
        logWarning("SdlRenderer: no frame to save as %s (call captureNextFrame before the frame)",
                   path.c_str());
        return false;
    }
    const bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) logWarning("SdlRenderer: cannot save %s: %s", path.c_str(), SDL_GetError());
    if (shot != surface_) SDL_FreeSurface(shot);
    return ok;
}

Color4B SdlRenderer::readPixel(int x, int y) {
    const std::uint8_t* p = nullptr;
    if (surface_) {
        if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
        Uint32 value = 0;
        std::memcpy(&value,
                    static_cast<const std::uint8_t*>(surface_->pixels) +
                        std::size_t(y) * surface_->pitch + x * 4,
                    4);
        Color4B c;
        SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    if (x >= 0 && y >= 0 && x < capturedWidth_ && y < capturedHeight_ && !captured_.empty()) {
        p = captured_.data() + (std::size_t(y) * capturedWidth_ + x) * 4;
    }
    if (!p) return {0, 0, 0, 0};
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace eng
