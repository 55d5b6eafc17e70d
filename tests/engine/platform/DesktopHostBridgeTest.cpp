/*
 * Checks how the desktop bridge starts an external program to open pages, and how it reports
 * network state and identity. Most tests replace the opener with a small shell script that writes
 * the arguments it received to a file. The path of that file travels through an environment
 * variable inherited by the child, so it must be set before each open, and the test then polls for
 * the file. The network cases need no real interfaces, as they pass made-up lists to a static
 * function.
 */
#include "engine/platform/DesktopHostBridge.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/Log.h"
#include "tests/support/ScratchDir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in for the browser opener: writes how many arguments it got and each one in
// brackets to $BUSRIDE_OPENER_OUT (through a rename, so the test never reads half a file).
const char* kStandIn = R"(#!/bin/sh
out="$BUSRIDE_OPENER_OUT"
{ printf '%s\n' "$#"; for a in "$@"; do printf '[%s]' "$a"; done; } > "$out.tmp"
mv "$out.tmp" "$out"
)";

class DesktopHostBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The script bears the default opener's name so that a search through PATH can find it
        // when this directory is listed first.
        standIn_ = dir_ / "xdg-open";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything tries to run it.
        std::ofstream(standIn_) << kStandIn;
        fs::permissions(standIn_, fs::perms::owner_all);
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        ::unsetenv("BUSRIDE_OPENER_OUT");
    }

    // Where the stand-in writes for the next open.
    fs::path expectOutput(const std::string& name) {
        // Use a new name for each open. waitAndRead takes the mere existence of the file as the
        // sign of completion, so a reused name would return the previous result.
        const fs::path out = dir_ / name;
        ::setenv("BUSRIDE_OPENER_OUT", out.c_str(), 1);
        return out;
    }

    // Waits up to 10 seconds for the file. If it never appears, the result is an empty string,
    // which fails the caller's comparison instead of hanging the test.
    static std::string waitAndRead(const fs::path& out) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!fs::exists(out) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        std::ifstream in(out, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testsupport::ScratchDir scratch_{"busride-opener"};
    // Initialised from scratch_, so it has to stay declared after it.
    const fs::path& dir_ = scratch_.path();
    fs::path standIn_;
};

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    // A null value removes the variable for the scope. The name is kept as a pointer and must
    // outlive the object, which string literals do.
    ScopedEnv(const char* name, const std::string* value) : name_(name) {
        // The old value is copied because the text getenv points to may not survive the setenv
        // that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    // Empty when the variable was not set before, which differs from being set to an empty string.
    // The destructor then unsets it instead of restoring it.
    std::optional<std::string> old_;
};

TEST_F(DesktopHostBridgeTest, AddressesOtherThanHttpAndHttpsAreRefusedWithALogLine) {
    DesktopHostBridge bridge;
    bridge.setOpenerProgram(standIn_);
    const fs::path out = expectOutput("refused");
    // Besides foreign schemes the list holds near misses: a longer scheme that starts with http, a
    // missing "//", a leading space, no scheme at all and an empty address.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)",
                            "mailto:bus@example.org", "httpx://example.org", "http:example.org",
                            " https://example.org", "example.org/page", ""}) {
        SCOPED_TRACE(url);
        LogCapture log;
        EXPECT_FALSE(bridge.openUrl(url));
        EXPECT_TRUE(log.contains(std::string("DesktopHostBridge: refused to open \"") + url +
                                 "\": only http and https addresses are opened"));
        EXPECT_FALSE(bridge.showWebView(url));
        EXPECT_FALSE(bridge.moveWebView(url));
        EXPECT_FALSE(bridge.moveYoutube(url));
        // One line comes from openUrl and one from each of the three page calls, so all four go
        // through the same refusal.
        EXPECT_EQ(log.count(std::string("DesktopHostBridge: refused to open \"") + url +
                            "\": only http and https addresses are opened"),
                  4u);
    }
    EXPECT_FALSE(fs::exists(out));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(DesktopHostBridge::isWebAddress("HTTPS://EXAMPLE.ORG/"));
    EXPECT_TRUE(DesktopHostBridge::isWebAddress("http://example.org"));
}

TEST_F(DesktopHostBridgeTest, ShellMetacharactersReachTheOpenerAsOneUntouchedArgument) {
    // The default opener name, found through PATH.
    const std::string path = dir_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    // The scratch directory comes first, so the script hides a real xdg-open. The rest of PATH is
    // kept because the script itself needs mv.
    ScopedEnv pathEnv("PATH", &path);
    // Unset, so that a value from the developer's environment cannot replace the default name.
    ScopedEnv openerEnv("ENG_URL_OPENER", nullptr);
    DesktopHostBridge bridge;
    ASSERT_EQ(bridge.openerProgram(), "xdg-open");

    const std::string mark = (dir_ / "ran").string();
    // Each numbered file belongs to one way a shell could act on the text: $() would create ran1,
    // a semicolon ran2, a pipe ran3, backquotes ran4 and a redirection ran5. The tail adds globs,
    // printf formats, a newline and braces.
    const std::string url = "https://example.org/a b?q='x'\"y\"&z=$(touch " + mark + "1);touch " +
                            mark + "2|touch " + mark + "3`touch " + mark + "4`>" + mark +
                            "5<x \\ * ~ %s %n\n#!{a,b}";
    const fs::path out = expectOutput("argv");
    EXPECT_TRUE(bridge.openUrl(url));
    // The leading 1 is the argument count. Had the address been split at its spaces or its
    // newline, the count would be higher.
    EXPECT_EQ(waitAndRead(out), "1\n[" + url + "]");
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(fs::exists(mark + std::to_string(i))) << i;
}

TEST_F(DesktopHostBridgeTest, EachPageCallOpensItsAddress) {
    const std::string standIn = standIn_.string();
    ScopedEnv openerEnv("ENG_URL_OPENER", &standIn);
    DesktopHostBridge bridge;
    EXPECT_EQ(bridge.openerProgram(), standIn);
    bridge.setPackageID("com.example.bus");
    const std::string store = bridge.storeSearchUrl();

    struct Case {
        std::function<bool()> call;
        std::string opened;
    };
    // The store cases show that a package name is escaped before it joins the search address: "&"
    // becomes %26, "=" becomes %3D and a space %20, so a name cannot add a query parameter of its
    // own. The update call uses the bridge's own package ID, set above.
    const Case cases[] = {
        {[&] { return bridge.showWebView("https://example.org/terms"); },
         "https://example.org/terms"},
        {[&] { return bridge.moveWebView("http://example.org/event"); },
         "http://example.org/event"},
        {[&] { return bridge.moveYoutube("https://video.example.org/c"); },
         "https://video.example.org/c"},
        {[&] { return bridge.moveAppStore("com.other.app&x=1 y"); },
         store + "com.other.app%26x%3D1%20y"},
        {[&] { return bridge.forceUpdateApp(); }, store + "com.example.bus"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        const fs::path out = expectOutput("call" + std::to_string(n++));
        EXPECT_TRUE(c.call()) << "the opener started";
        EXPECT_EQ(waitAndRead(out), "1\n[" + c.opened + "]");
    }
}

TEST_F(DesktopHostBridgeTest, MissingOpenerIsLoggedNotFatal) {
    DesktopHostBridge bridge;
    bridge.setOpenerProgram((dir_ / "no-such-opener").string());
    LogCapture log;
    EXPECT_FALSE(bridge.openUrl("https://example.org/"));
    // The address is acceptable here, so false means that the opener could not be started.
    EXPECT_FALSE(bridge.moveAppStore("com.example.other")) << "nothing opened";
    EXPECT_TRUE(log.containsSubstring("DesktopHostBridge: cannot start"));
    EXPECT_EQ(bridge.runningOpeners(), 0u);
}

TEST_F(DesktopHostBridgeTest, OpenersAreReapedAndOneStillRunningDoesNotHoldUpShutdown) {
    // A quick opener is waited for (no zombie left); a slow one, as when the opener is the
    // browser itself, is left running when the bridge goes, and the bridge goes at once.
    const fs::path slow = dir_ / "slow-opener";
    const fs::path pidFile = dir_ / "slow.pid";
    // The script publishes its process ID by a rename, so a half-written number is never read. The
    // final exec keeps that ID, so the number still names the process once it has become sleep.
    std::ofstream(slow) << "#!/bin/sh\necho $$ > " << pidFile.string() << ".tmp\nmv "
                        << pidFile.string() << ".tmp " << pidFile.string() << "\nexec sleep 60\n";
    fs::permissions(slow, fs::perms::owner_all);
    // Declared outside the block because the process is checked after the bridge has been
    // destroyed.
    pid_t slowPid = 0;
    {
        DesktopHostBridge bridge;
        bridge.setOpenerProgram(standIn_);
        const fs::path out = expectOutput("quick");
        ASSERT_TRUE(bridge.openUrl("https://example.org/quick"));
        EXPECT_EQ(waitAndRead(out), "1\n[https://example.org/quick]");
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The output file appears before the script has exited, so the count may still be 1 for a
        // moment and has to be polled.
        while (bridge.runningOpeners() > 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(bridge.runningOpeners(), 0u) << "the quick opener was reaped";

        bridge.setOpenerProgram(slow.string());
        ASSERT_TRUE(bridge.openUrl("https://example.org/slow"));
        slowPid = std::stoi(waitAndRead(pidFile));
        EXPECT_EQ(bridge.runningOpeners(), 1u);
    }
    // Stops the test before the signals below if no ID was read, since kill with a process ID of 0
    // would hit the whole process group, the test included.
    ASSERT_GT(slowPid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(slowPid, 0), 0) << "still running after the bridge went";
    ::kill(slowPid, SIGKILL);
    int status = 0;
    // The opener is still a child of the test process, so it is collected here to leave no zombie
    // behind.
    EXPECT_EQ(::waitpid(slowPid, &status, 0), slowPid);
}

TEST(DesktopHostBridge, NetworkStateComesFromLiveNonLoopbackInterfaces) {
    using If = DesktopHostBridge::NetInterface;
    const unsigned live = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* name;
        std::vector<If> interfaces;
        bool connected;
        bool wifi;
    };
    // An interface counts when it is up, running, not loopback and has an IPv4 or IPv6 address.
    // Wifi also needs the wireless interface itself to be live: in the last case wlan0 lacks
    // IFF_RUNNING, so only the cable connects. AF_PACKET entries describe the link and carry no IP
    // address.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"loopback only", {{"lo", live | IFF_LOOPBACK, AF_INET, false}}, false, false},
        {"cable",
         {{"lo", live | IFF_LOOPBACK, AF_INET, false}, {"eth0", live, AF_INET, false}},
         true,
         false},
        {"wireless over IPv6", {{"wlan0", live, AF_INET6, true}}, true, true},
        {"up but no carrier", {{"eth0", IFF_UP, AF_INET, false}}, false, false},
        {"link without address", {{"wlan0", live, AF_PACKET, true}}, false, false},
        {"down wireless, live cable",
         {{"wlan0", IFF_UP, AF_INET, true}, {"eth0", live, AF_INET, false}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = DesktopHostBridge::networkStateOf(c.interfaces);
        EXPECT_EQ(state.connected, c.connected);
        EXPECT_EQ(state.wifi, c.wifi);
    }
}

TEST(DesktopHostBridge, IdentityComesFromTheBuildUnlessSet) {
    DesktopHostBridge bridge;
    EXPECT_EQ(bridge.getPackageID(), ENG_PACKAGE_ID);
    // The argument is a fallback for an unknown version, so -1 must not come back when the build
    // supplies one.
    EXPECT_EQ(bridge.getVersionCode(-1), ENG_VERSION_CODE);
    bridge.setPackageID("org.example.other");
    bridge.setVersionCode(42);
    EXPECT_EQ(bridge.getPackageID(), "org.example.other");
    EXPECT_EQ(bridge.getVersionCode(-1), 42);
}

}  // namespace
}  // namespace eng
