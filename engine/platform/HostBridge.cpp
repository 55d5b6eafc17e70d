#include "engine/platform/HostBridge.h"

#include "engine/platform/DesktopHostBridge.h"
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

unsigned long openedPages = 0;

}  // namespace

HostBridge& HostBridge::shared() {
    auto& bridge = sharedBridge();
    if (!bridge) bridge = std::make_unique<DesktopHostBridge>();
    return *bridge;
}

void HostBridge::setShared(std::unique_ptr<HostBridge> bridge) {
    sharedBridge() = std::move(bridge);
}

HostBridge::HostBridge() : resume_(std::make_shared<ResumeState>()) {}

HostBridge::~HostBridge() = default;

void HostBridge::setResumeHandler(ResumeHandler handler) {
    resume_->handler = std::move(handler);
}

void HostBridge::onHostResume() {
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

bool HostBridge::notePageOpened(bool opened) {
    if (opened) ++openedPages;
    return opened;
}

}  // namespace eng
