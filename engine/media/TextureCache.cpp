#include "engine/media/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/ImageDecoding.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/WorkerPool.h"

namespace eng {

// Claimed by whichever thread gets to it first: a worker, or the main thread when the
// texture is drawn before any worker started on it.
struct TextureCache::Job {
    std::string path;
    std::vector<std::uint8_t> bytes;
    PixelOrder order = PixelOrder::RGBA;  // the renderer's own, so uploads convert nothing
    ImageLimit limit;
    std::atomic<bool> claimed{false};
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    bool ok = false;
    DecodedImage image;

    bool claim() { return !claimed.exchange(true); }
    void decode() {
        DecodedImage decoded;
        const bool good = decodeImage(bytes, decoded, order, limit);
        std::lock_guard<std::mutex> lock(mutex);
        image = std::move(decoded);
        ok = good;
        done = true;
        bytes.clear();
        bytes.shrink_to_fit();
        doneSignal.notify_all();
    }
    bool isDone() {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
};

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

bool TextureCache::backgroundDecoding() const {
    return background_ && renderer_ && WorkerPool::shared().threads() > 0;
}

void TextureCache::setRenderer(Renderer* renderer) {
    // Textures belong to the renderer that made them; a new one cannot draw the old.
    if (renderer != renderer_) {
        textures_.clear();
        pending_.clear();  // drawn again, each still waits for its own picture
    }
    renderer_ = renderer;
}

RefPtr<Texture> TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::string full = Files::shared().fullPathForFilename(path);
    if (full.empty()) {
        logWarning("TextureCache: missing image %s", path.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(full); it != textures_.end()) return it->second;

    std::vector<std::uint8_t> bytes;
    if (!Files::shared().getContents(full, bytes)) {
        logWarning("TextureCache: cannot decode image %s", full.c_str());
        return nullptr;
    }
    ImageLimit limit;
    if (!admits(full, bytes, limit)) return nullptr;
    int width = 0, height = 0;
    if (backgroundDecoding() && readImageSize(bytes, width, height)) {
        RefPtr<Texture> texture = renderer_->createTexture(width, height, nullptr);
        if (!texture) {
            logWarning("TextureCache: renderer refused image %s", full.c_str());
            return nullptr;
        }
        auto job = std::make_shared<Job>();
        job->path = full;
        job->bytes = std::move(bytes);
        job->order = renderer_->preferredPixelOrder();
        job->limit = limit;
        prepareImageDecoding();
        // The worker holds only the job; the texture stays on this thread.
        WorkerPool::shared().submit([job] {
            if (!job->claim()) return;
            job->decode();
            MainThreadQueue::shared().post([] { TextureCache::shared().uploadDecoded(); });
        });
        Texture* raw = texture.get();
        texture->setPendingPixels([this, job, raw] { finish(job, *raw); });
        pending_.push_back({texture, job});
        textures_[full] = texture;
        return texture;
    }

    DecodedImage image;
    if (!decodeImage(bytes, image, PixelOrder::RGBA, limit)) {
        logWarning("TextureCache: cannot decode image %s", full.c_str());
        return nullptr;
    }
    RefPtr<Texture> texture =
        renderer_ ? renderer_->createTexture(image.width, image.height, image.rgba.data())
                  : make<Texture>(image.width, image.height);
    if (!texture) {
        logWarning("TextureCache: renderer refused image %s", full.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so two names of one file share one texture.
    textures_[full] = texture;
    return texture;
}

bool TextureCache::admits(const std::string& full, const std::vector<std::uint8_t>& bytes,
                          ImageLimit& limit) const {
    const bool downloaded = Files::shared().isBelowWritablePath(full);
    limit = downloaded ? kDownloadedImageLimit : imageLimit_;
    int width = 0, height = 0;
    if (fitsImageLimit(bytes, limit, width, height)) return true;
    // Kept, it would be refused again at every start.
    const bool removed = downloaded && Files::shared().removeFile(full);
    if (width > 0) {
        logWarning("TextureCache: image %s of %dx%d is over %dx%d, refused%s", full.c_str(), width,
                   height, limit.width, limit.height, removed ? " and removed" : "");
    } else {
        logWarning("TextureCache: cannot decode image %s%s", full.c_str(),
                   removed ? ", removed" : "");
    }
    return false;
}

void TextureCache::upload(Job& job, Texture& texture) {
    texture.clearPendingPixels();
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.job.get() == &job; }),
                   pending_.end());
    const bool fits =
        job.ok && job.image.width == texture.width() && job.image.height == texture.height();
    if (!fits)
        logWarning("TextureCache: cannot decode image %s", job.path.c_str());
    else if (!renderer_ ||
             !renderer_->updateTexture(texture, job.image.rgba.data(), job.image.order,
                                       job.image.opaque, std::move(job.image.tiles)))
        logWarning("TextureCache: renderer refused image %s", job.path.c_str());
    job.image = {};
}

// The texture is about to be drawn: its picture is needed now.
void TextureCache::finish(const std::shared_ptr<Job>& job, Texture& texture) {
    if (job->claim()) {
        job->decode();
    } else {
        // Help with the other pictures while a worker finishes this one.
        while (!job->isDone() && WorkerPool::shared().runOne()) {
        }
        std::unique_lock<std::mutex> lock(job->mutex);
        job->doneSignal.wait(lock, [&] { return job->done; });
    }
    upload(*job, texture);
}

void TextureCache::uploadDecoded() {
    // Copies: upload() takes entries out of the list.
    std::vector<Pending> ready;
    for (const Pending& p : pending_)
        if (p.job->isDone()) ready.push_back(p);
    // A few pictures a frame, so a scene's worth arriving together spreads over frames; one
    // drawn before its turn is uploaded as it is drawn.
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (Pending& p : ready) {
        if (bytes > 0 &&
            (bytes >= uploadBytes_ || std::chrono::steady_clock::now() - start >= uploadTime_)) {
            MainThreadQueue::shared().post([] { TextureCache::shared().uploadDecoded(); });
            return;
        }
        bytes += std::size_t(p.texture->width()) * std::size_t(p.texture->height()) * 4;
        upload(*p.job, *p.texture);
    }
}

void TextureCache::finishDecoding() {
    while (!pending_.empty()) {
        Pending p = pending_.front();
        finish(p.job, *p.texture);
    }
}

RefPtr<Texture> TextureCache::addPixels(const std::string& key, int width, int height,
                                        const void* rgba) {
    RefPtr<Texture> texture =
        renderer_ ? renderer_->createTexture(width, height, rgba) : make<Texture>(width, height);
    if (texture) textures_[key] = texture;
    return texture;
}

RefPtr<Texture> TextureCache::textureForKey(const std::string& path) const {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::string full = Files::shared().fullPathForFilename(path);
    if (auto it = textures_.find(full); !full.empty() && it != textures_.end()) return it->second;
    return nullptr;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    if (textures_.erase(path) > 0) return;
    std::string full = Files::shared().fullPathForFilename(path);
    if (!full.empty()) textures_.erase(full);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace eng
