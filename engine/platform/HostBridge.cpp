/*
 * Holds the process-wide bridge, its page counter and the path of a resume call from the host to
 * the game. onHostResume posts a task to the main-thread queue, and the task looks up the handler
 * only when it runs.
 */
#include "engine/platform/HostBridge.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/WebHostBridge.h"
#else
#include "engine/platform/DesktopHostBridge.h"
#endif
#include "engine/time/MainThreadQueue.h"

namespace eng {

// Main-thread only; the resume tasks hold it weakly.
struct HostBridge::ResumeState {
    ResumeHandler handler;
};

namespace {

std::unique_ptr<HostBridge>& sharedBridge() {
    static std::unique_ptr<HostBridge> bridge;
    return bridge;
}

// Kept outside the bridge so that the count survives setShared.
unsigned long openedPages = 0;

}  // namespace

HostBridge& HostBridge::shared() {
    auto& bridge = sharedBridge();
#ifdef __EMSCRIPTEN__
    if (!bridge) bridge = std::make_unique<WebHostBridge>();
#else
    if (!bridge) bridge = std::make_unique<DesktopHostBridge>();
#endif
    return *bridge;
}

// The old bridge is destroyed here, so references from shared() become invalid and its resume
// handler is not carried over.
void HostBridge::setShared(std::unique_ptr<HostBridge> bridge) {
    sharedBridge() = std::move(bridge);
}

HostBridge::HostBridge() : resume_(std::make_shared<ResumeState>()) {}

HostBridge::~HostBridge() = default;

void HostBridge::setResumeHandler(ResumeHandler handler) {
    resume_->handler = std::move(handler);
}

void HostBridge::onHostResume() {
    // Capturing the state weakly instead of this makes a task that outlives the bridge a no-op.
    MainThreadQueue::shared().post([state = std::weak_ptr<ResumeState>(resume_)] {
        auto s = state.lock();
        if (!s) return;
        // A copy: the handler may replace itself or destroy the bridge.
        if (ResumeHandler handler = s->handler) handler();
    });
}

unsigned long HostBridge::pagesOpened() {
    return openedPages;
}

// Returns its argument so that an implementation can wrap its result in one expression.
bool HostBridge::notePageOpened(bool opened) {
    if (opened) ++openedPages;
    return opened;
}

}  // namespace eng
