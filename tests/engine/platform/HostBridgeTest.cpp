/*
 * Covers what host bridges share: handing a resume over to the main thread, replacing the global
 * bridge, and the recording bridge used as a test double. A resume may arrive on another thread,
 * so it is only queued, and the handler runs when the test thread drains the queue.
 */
#include "engine/platform/HostBridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/DesktopHostBridge.h"
#include "engine/platform/RecordingHostBridge.h"
#include "engine/time/MainThreadQueue.h"

namespace eng {
namespace {

class HostBridgeTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Both the shared bridge and the queue outlive a test, so they are reset here to keep one
        // test from affecting the next.
        HostBridge::setShared(nullptr);
        MainThreadQueue::shared().clear();
    }
};

TEST_F(HostBridgeTest, ResumeFromTheHostsThreadRunsOnTheMainThreadAtTheNextDrain) {
    RecordingHostBridge bridge;
    std::vector<std::thread::id> ran;
    bridge.setResumeHandler([&] { ran.push_back(std::this_thread::get_id()); });
    std::thread host([&] { bridge.onHostResume(); });
    // Joining first ensures that the resume has been posted, so the empty list below shows that
    // the handler was deferred and not merely late.
    host.join();
    EXPECT_TRUE(ran.empty());
    MainThreadQueue::shared().drain();
    EXPECT_EQ(ran, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(HostBridgeTest, ResumeReachesNothingOnceTheBridgeIsGone) {
    int ran = 0;
    {
        RecordingHostBridge bridge;
        bridge.setResumeHandler([&] { ++ran; });
        // Queued while the bridge is alive but drained after its destruction, so the queued task
        // must notice that the bridge is gone.
        bridge.onHostResume();
    }
    MainThreadQueue::shared().drain();
    EXPECT_EQ(ran, 0);

    // Without a handler a resume is simply dropped.
    RecordingHostBridge quiet;
    quiet.onHostResume();
    // The task is queued even without a handler, hence the count of 1, and then finds nothing to
    // call.
    EXPECT_EQ(MainThreadQueue::shared().drain(), 1u);
}

TEST_F(HostBridgeTest, SharedBridgeCanBeReplacedAndReset) {
    auto recording = std::make_unique<RecordingHostBridge>();
    recording->setNetworkConnected(false);
    // Taken before ownership moves to the shared slot, to compare identities afterwards.
    HostBridge* installed = recording.get();
    HostBridge::setShared(std::move(recording));
    EXPECT_EQ(&HostBridge::shared(), installed);
    EXPECT_FALSE(HostBridge::shared().isNetworkConnected());

    HostBridge::setShared(nullptr);
    EXPECT_NE(dynamic_cast<DesktopHostBridge*>(&HostBridge::shared()), nullptr);
}

TEST_F(HostBridgeTest, RecordingBridgeAnswersLikeABareHostAndListsCalls) {
    RecordingHostBridge bridge;
    EXPECT_FALSE(bridge.isWifiConnected());
    EXPECT_TRUE(bridge.isNetworkConnected());
    // Until a version is set, the caller's fallback comes back unchanged.
    EXPECT_EQ(bridge.getVersionCode(3), 3);
    EXPECT_EQ(bridge.getPackageID(), "");
    bridge.moveAppStore("com.example.other");
    bridge.forceUpdateApp();
    EXPECT_EQ(bridge.calls(),
              (std::vector<std::string>{"isWifiConnected", "isNetworkConnected", "getVersionCode 3",
                                        "getPackageID", "moveAppStore com.example.other",
                                        "forceUpdateApp"}));
    bridge.setVersionCode(9);
    EXPECT_EQ(bridge.getVersionCode(3), 9);
}

}  // namespace
}  // namespace eng
