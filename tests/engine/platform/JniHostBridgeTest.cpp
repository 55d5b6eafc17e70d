#ifdef ENG_HAVE_JNI
#include "engine/platform/JniHostBridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/JniString.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/engine/platform/TestJvm.h"

namespace eng {
namespace {

using test::takeHostCalls;
using test::testEnv;
using test::testJvm;

// Korean and a character outside the BMP, which Java's own "modified UTF-8" would garble.
const std::string kUrl = "https://example.org/\xEB\xB2\x84\xEC\x8A\xA4?ride=\xF0\x9F\x9A\x8C&a=1";
const std::string kPackage = "org.example.bus.\xEB\xB2\x84\xEC\x8A\xA4.\xF0\x9F\x9A\x8C";

class JniHostBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        takeHostCalls();
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        MainThreadQueue::shared().clear();
    }

    std::unique_ptr<JniHostBridge> bridgeFor(const char* className) {
        auto bridge = JniHostBridge::create(testJvm(), className);
        EXPECT_NE(bridge, nullptr) << className;
        return bridge;
    }

    // Calls every method once, in table order, and says what came back.
    static std::string callEverything(HostBridge& bridge) {
        std::string answers;
        answers += bridge.isWifiConnected() ? "wifi on;" : "wifi off;";
        answers += bridge.isNetworkConnected() ? "network on;" : "network off;";
        answers += "version " + std::to_string(bridge.getVersionCode(-5)) + ";";
        answers += "package '" + bridge.getPackageID() + "'";
        bridge.showWebView(kUrl);
        bridge.moveWebView(kUrl);
        bridge.moveAppStore("com.example.other");
        bridge.moveYoutube(kUrl);
        bridge.forceUpdateApp();
        EXPECT_FALSE(testEnv()->ExceptionCheck());
        return answers;
    }
};

TEST_F(JniHostBridgeTest, FullHostAnswersEveryCallAndGetsItsArguments) {
    auto bridge = bridgeFor("FullHost");
    ASSERT_TRUE(bridge);
    EXPECT_EQ(callEverything(*bridge),
              "wifi on;network off;version 4207;package '" + kPackage + "'");
    // 34 UTF-16 units, the bus being one surrogate pair: the text crossed as real UTF-8.
    const std::string url = kUrl + " (34 UTF-16 units)";
    EXPECT_EQ(takeHostCalls(),
              "isWifiConnectedJNI\nisNetWorkConnectedJNI\ngetVersionCodeJni\ngetPackageID\n"
              "showWebViewJNI " +
                  url + "\nmoveWebView " + url +
                  "\n"
                  "moveAppStoreJNI com.example.other (17 UTF-16 units)\nmoveYoutubeJni " +
                  url +
                  "\n"
                  "forceUpdateAppJNI");
}

TEST_F(JniHostBridgeTest, EachFailedStepFallsBackAndLeavesNoPendingException) {
    const std::string fallbacks = "wifi off;network on;version -5;package ''";
    const std::string everyMethod =
        "isWifiConnectedJNI\nisNetWorkConnectedJNI\ngetVersionCodeJni\ngetPackageID\n"
        "showWebViewJNI\nmoveWebView\nmoveAppStoreJNI\nmoveYoutubeJni\nforceUpdateAppJNI";
    struct Case {
        const char* host;
        std::string methodsRun;
    };
    const Case cases[] = {
        {"BareHost", ""},              // no instance methods
        {"NoEntryHost", ""},           // no static entry
        {"NullEntryHost", ""},         // the entry gives null
        {"ThrowingEntryHost", ""},     // the entry throws
        {"MismatchHost", ""},          // the names exist with other signatures
        {"ThrowingHost", everyMethod}  // each method runs and throws
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        auto bridge = bridgeFor(c.host);
        ASSERT_TRUE(bridge);
        EXPECT_EQ(callEverything(*bridge), fallbacks);
        EXPECT_EQ(takeHostCalls(), c.methodsRun);
        // Still usable after the failures.
        EXPECT_EQ(bridge->getVersionCode(11), 11);
        takeHostCalls();
    }
}

TEST_F(JniHostBridgeTest, PageCallsSayWhetherThePageOpened) {
    // One letter per call: web view (https), event page (http), store, video (https),
    // update; 1 = opened. A host of the void form can only be asked: a call that went
    // through counts as opened.
    const std::string received =
        "showWebViewJNI https://a.example.org/ (22 UTF-16 units)\n"
        "moveWebView http://b.example.org/ (21 UTF-16 units)\n"
        "moveAppStoreJNI com.example.other (17 UTF-16 units)\n"
        "moveYoutubeJni https://c.example.org/ (22 UTF-16 units)\nforceUpdateAppJNI";
    const struct {
        const char* host;
        std::string opened;
        std::string calls;
        bool logs;  // a failed call says so; looking for the answering form first does not
    } cases[] = {
        {"FullHost", "11111", received, false},
        {"AnsweringHost", "10110",
         "showWebViewJNI https://a.example.org/\nmoveWebView http://b.example.org/\n"
         "moveAppStoreJNI com.example.other\nmoveYoutubeJni https://c.example.org/\n"
         "forceUpdateAppJNI",
         false},
        {"ThrowingHost", "00000",
         "showWebViewJNI\nmoveWebView\nmoveAppStoreJNI\nmoveYoutubeJni\nforceUpdateAppJNI", true},
        {"BareHost", "00000", "", true},
        {"MismatchHost", "00000", "", true},
        {"NoEntryHost", "00000", "", true},  // the activity cannot be reached
        {"NullEntryHost", "00000", "", true},
        {"ThrowingEntryHost", "00000", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        auto bridge = bridgeFor(c.host);
        ASSERT_TRUE(bridge);
        LogCapture log;
        std::string opened;
        for (bool result :
             {bridge->showWebView("https://a.example.org/"),
              bridge->moveWebView("http://b.example.org/"),
              bridge->moveAppStore("com.example.other"),
              bridge->moveYoutube("https://c.example.org/"), bridge->forceUpdateApp()})
            opened += result ? '1' : '0';
        EXPECT_EQ(opened, c.opened);
        EXPECT_FALSE(testEnv()->ExceptionCheck());
        EXPECT_EQ(takeHostCalls(), c.calls);
        EXPECT_EQ(!log.lines().empty(), c.logs);
    }
}

TEST_F(JniHostBridgeTest, UnknownHostClassGivesNoBridge) {
    EXPECT_EQ(JniHostBridge::create(testJvm(), "NoSuchHost"), nullptr);
    EXPECT_FALSE(testEnv()->ExceptionCheck());
}

TEST_F(JniHostBridgeTest, ReleasesTheLocalReferencesOfEachCall) {
    // Activities, arguments and answers are all tracked by the Java side.
    for (const char* host : {"FreshHost", "BareHost"}) {
        SCOPED_TRACE(host);
        auto bridge = bridgeFor(host);
        ASSERT_TRUE(bridge);
        for (int i = 0; i < 50; ++i) {
            bridge->showWebView(kUrl);
            bridge->moveAppStore("com.example.other");
            bridge->getPackageID();
            bridge->isWifiConnected();
        }
        EXPECT_EQ(test::reachableTracked(), 0);
    }
    takeHostCalls();

    // The check sees a string that native code still holds.
    JNIEnv* env = testEnv();
    jclass host = test::hostClass("HostCallLog");
    jstring held = jni::newJavaString(env, "held");
    env->CallStaticVoidMethod(host, env->GetStaticMethodID(host, "track", "(Ljava/lang/Object;)V"),
                              held);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(test::reachableTracked(), 1);
    env->DeleteLocalRef(held);
    env->DeleteLocalRef(host);
}

TEST_F(JniHostBridgeTest, HostResumeFromAJavaThreadRunsOnTheMainThread) {
    auto bridge = bridgeFor("FullHost");
    ASSERT_TRUE(bridge);
    JNIEnv* env = testEnv();
    jclass host = test::hostClass("FullHost");
    ASSERT_TRUE(JniHostBridge::registerNatives(env, host));
    std::vector<std::thread::id> ran;
    bridge->setResumeHandler([&] { ran.push_back(std::this_thread::get_id()); });
    const jmethodID resume = env->GetStaticMethodID(host, "resumeFromAnotherThread", "()V");

    env->CallStaticVoidMethod(host, resume);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(ran.empty());  // handed over, not run on the host's thread
    MainThreadQueue::shared().drain();
    EXPECT_EQ(ran, std::vector<std::thread::id>{std::this_thread::get_id()});

    // Once the bridge is gone a resume reaches nothing, whether it came before or after.
    env->CallStaticVoidMethod(host, resume);
    ASSERT_FALSE(env->ExceptionCheck());
    bridge.reset();
    env->CallStaticVoidMethod(host, resume);
    ASSERT_FALSE(env->ExceptionCheck());
    MainThreadQueue::shared().drain();
    EXPECT_EQ(ran.size(), 1u);
    env->DeleteLocalRef(host);
}

TEST_F(JniHostBridgeTest, RegisteringOnAClassWithoutTheNativeMethodFails) {
    jclass bare = test::hostClass("BareHost");
    EXPECT_FALSE(JniHostBridge::registerNatives(testEnv(), bare));
    EXPECT_FALSE(testEnv()->ExceptionCheck());
    testEnv()->DeleteLocalRef(bare);
}

}  // namespace
}  // namespace eng
#endif
