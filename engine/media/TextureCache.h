// Pictures by path, each file decoded once (PNG and JPEG) and turned into a texture by
// the renderer that is set. Paths go through Files' search paths. With no renderer set
// textures still carry their sizes (headless tests without drawing).
// With a renderer, addImage reads only the picture's size and hands the decoding to the
// shared worker pool: the texture is made at once (its size is known, it is transparent)
// and its pixels are uploaded on the main thread when the decoded picture comes back
// through the main-thread queue. A texture drawn before that waits for its own picture
// (decoding it on the spot if no worker has started it), so no frame shows it missing and
// the callers' order of calls is unchanged. Without worker threads (the single-threaded
// build, or setBackgroundDecoding(false)) pictures are decoded inside addImage as before.
// Every picture's size is checked from its header before anything is decoded: files below
// the writable directory (downloads) against kDownloadedImageLimit, others against the
// limit that is set. A refused picture below the writable directory is removed from it.
// Main thread only (the workers see file bytes, never the cache).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/media/ImageDecoding.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class TextureCache {
  public:
    static TextureCache& shared();

    void setRenderer(Renderer* renderer);
    Renderer* renderer() const { return renderer_; }

    // On by default where the build has threads.
    void setBackgroundDecoding(bool on) { background_ = on; }
    bool backgroundDecoding() const;

    // For pictures outside the writable directory (the program's own assets).
    void setImageLimit(ImageLimit limit) { imageLimit_ = limit; }
    ImageLimit imageLimit() const { return imageLimit_; }

    // Loads once and keeps it; null and one log line when missing, undecodable or over its
    // limit (a picture whose header reads but whose pixels do not stays transparent, with
    // the line).
    RefPtr<Texture> addImage(const std::string& path);
    // Adds a texture made from straight-alpha RGBA8 pixels under a key of the caller's.
    RefPtr<Texture> addPixels(const std::string& key, int width, int height, const void* rgba);
    RefPtr<Texture> textureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    std::size_t textureCount() const { return textures_.size(); }

    // Pictures still being decoded.
    std::size_t pendingCount() const { return pending_.size(); }
    // Uploads pictures decoded so far (the main-thread queue does this each frame): at
    // least one, and more while the frame's upload budget lasts; the rest wait for the next
    // frame (one drawn before its turn is uploaded as it is drawn).
    void uploadDecoded();
    // The budget: bytes of pixels, and time spent uploading, a frame.
    void setUploadBudget(std::size_t bytes, std::chrono::microseconds time) {
        uploadBytes_ = bytes;
        uploadTime_ = time;
    }
    // Waits for every picture still being decoded and uploads it.
    void finishDecoding();

    struct Job;  // one picture on its way (TextureCache.cpp)

  private:
    static constexpr std::size_t kUploadBytesPerFrame = std::size_t(4) << 20;
    static constexpr std::chrono::microseconds kUploadTimePerFrame{2000};
    struct Pending {
        RefPtr<Texture> texture;
        std::shared_ptr<Job> job;
    };
    void finish(const std::shared_ptr<Job>& job, Texture& texture);
    // The header check; false (with its one log line) for a picture to refuse.
    bool admits(const std::string& full, const std::vector<std::uint8_t>& bytes,
                ImageLimit& limit) const;
    void upload(Job& job, Texture& texture);

    Renderer* renderer_ = nullptr;
    bool background_ = true;
    std::size_t uploadBytes_ = kUploadBytesPerFrame;
    std::chrono::microseconds uploadTime_ = kUploadTimePerFrame;
    ImageLimit imageLimit_;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::vector<Pending> pending_;
};

}  // namespace eng
