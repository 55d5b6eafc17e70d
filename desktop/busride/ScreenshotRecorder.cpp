/*
 * Passes each shot through two lists: request() and shootTo() queue it, beforeFrame() arms what is
 * due and asks the renderer for a read-back, and afterFrame() writes the armed shots out. The two
 * frame calls must enclose the same frame, because the capture has to be asked for before the
 * frame is drawn.
 */
#include "ScreenshotRecorder.h"

#include <cctype>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"

ScreenshotRecorder::ScreenshotRecorder(std::string folder, eng::SdlRenderer* renderer)
    : folder_(std::move(folder)), renderer_(renderer) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void ScreenshotRecorder::request(const std::string& moment, double delaySeconds, double now) {
    if (folder_.empty()) return;
    std::string name;
    for (char c : moment)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '-';
    pending_.push_back({name, now + delaySeconds, true});
}

void ScreenshotRecorder::shootTo(const std::string& path) {
    // Due at 0, so the next beforeFrame() arms it at whatever game time it is called.
    pending_.push_back({path, 0, false});
}

void ScreenshotRecorder::beforeFrame(double now) {
    if (!renderer_) return;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The margin absorbs rounding in the sum of times, which could otherwise delay a shot by a
        // frame.
        if (it->due <= now + 1e-9) {
            armed_.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (!armed_.empty()) renderer_->captureNextFrame();
}

void ScreenshotRecorder::afterFrame() {
    if (!renderer_) return;
    for (const Pending& shot : armed_) {
        std::string path = shot.path;
        if (shot.numbered) {
            char number[16];
            std::snprintf(number, sizeof number, "%02d-", next_++);
            path = folder_ + number + shot.path + ".png";
        }
        if (renderer_->saveScreenshot(path)) {
            saved_.push_back(path);
            eng::log("screenshot: %s", path.c_str());
        } else {
            eng::log("screenshot: cannot write %s", path.c_str());
        }
    }
    armed_.clear();
}
