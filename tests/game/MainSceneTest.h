// Shared by the main menu's tests: the game fixture plus a small HTTP server on loopback
// that answers the init data (an answer the test writes, "${BASE}" standing for its own
// address), serves the promotion pictures from the asset tree and records every request
// it is sent; the selection scene replaced by a counted placeholder; helpers that step
// frames until an answer has arrived and that find the menu's popups.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonRPC.h"
#include "GameTestFixture.h"
#include "MainScene.h"
#include "OfflinePlay.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/LoopbackHttp.h"

namespace game::test {

inline constexpr const char* kPackage = "com.example.busride";
inline constexpr const char* kInitPath = "/rpc/mobile/other/main/init/v2";

// What the init answer holds; `json()` writes it.
struct InitAnswer {
    int active = 1;
    int versionCode = 1;
    int popupPeriod = 1;
    double time = 1.0e12;  // server milliseconds
    std::string moreIcon = "icon_more.png";
    std::string youtubeIcon = "icon_youtube.png";
    int events = 0;
    int popups = 0;
    double eventInterval = 3600000;
    double fixDate = 1000;
    std::string eventButton = "Join";
    std::string caption = "Another game";
    std::string eventPicture = "event_1.png";  // the same picture for every event
    std::string popupPicture = "popup_1.png";

    std::string json() const {
        std::ostringstream out;
        out.precision(17);
        out << "{\"popup_period\":" << popupPeriod << ",\"review_period\":0,\"time\":" << time
            << ",\"status_info\":{\"active\":" << active << ",\"version_code\":" << versionCode
            << "},\"youtube_info\":{\"link\":\"https://video.example.org/channel\",\"img\":"
            << "\"${BASE}/pictures/" << youtubeIcon << "\"},\"more_info\":{\"view_order\":1,"
            << "\"package\":\"com.example.more\",\"icon\":\"${BASE}/pictures/" << moreIcon
            << "\"},\"event_info\":[";
        for (int i = 1; i <= events; ++i) {
            out << (i > 1 ? "," : "") << "{\"tbl_key\":\"ev" << i << "\",\"event_name\":\"event "
                << i << "\",\"interval\":" << eventInterval
                << ",\"event_link\":\"https://events.example.org/" << i
                << "\",\"img_url\":\"${BASE}/pictures/" << eventPicture << "\",\"btn_text\":\""
                << eventButton << "\",\"fix_date\":" << fixDate << "}";
        }
        out << "],\"popup_list\":[";
        for (int i = 1; i <= popups; ++i) {
            out << (i > 1 ? "," : "") << "{\"view_order\":" << i << ",\"package\":\"com.example.app"
                << i << "\",\"img_url\":\"${BASE}/pictures/\",\"img\":\"" << popupPicture
                << "\",\"img_text\":\"" << caption << " " << i << "\",\"fix_date\":" << fixDate
                << "}";
        }
        out << "]}";
        return out.str();
    }
};

// The RPC and picture server on 127.0.0.1.
class MenuServer {
  public:
    MenuServer() {
        http_.server().Post(kInitPath, [this](const httplib::Request& req, httplib::Response& res) {
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bodies_[kInitPath].push_back(req.body);
                answer = answer_;
            }
            // A held answer keeps the loading cover up until the test lets it go.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (hold_ && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (answer.empty()) {
                res.status = 500;
                return;
            }
            res.set_content(withBase(answer), "application/json");
        });
        http_.server().Post(R"(/rpc/mobile/advertise/(\w+))", [this](const httplib::Request& req,
                                                                     httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            bodies_["/rpc/mobile/advertise/" + req.matches[1].str()].push_back(req.body);
            res.set_content("{}", "application/json");
        });
        http_.server().Get(
            R"(/pictures/([\w.]+))", [](const httplib::Request& req, httplib::Response& res) {
                std::ifstream file(picturePath(req.matches[1].str()), std::ios::binary);
                if (!file) {
                    res.status = 404;
                    return;
                }
                std::ostringstream bytes;
                bytes << file.rdbuf();
                res.set_content(bytes.str(), "image/png");
            });
        http_.start();
    }
    ~MenuServer() {
        hold_ = false;
        http_.stop();
    }

    std::string base() const { return http_.base(); }
    // An empty answer makes the init request fail (status 500).
    void setAnswer(const std::string& json) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = json;
    }
    void setHeld(bool held) { hold_ = held; }
    std::vector<std::string> bodies(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = bodies_.find(path);
        return it == bodies_.end() ? std::vector<std::string>{} : it->second;
    }

    // Pictures by name: the server's own, or (for other sizes) any picture of the tree
    // named by its path with '/' written as '.'.
    static std::string picturePath(const std::string& name) {
        std::ifstream own(kAssets + "server/" + name);
        if (own) return kAssets + "server/" + name;
        std::string path = name;
        const std::size_t ext = path.rfind(".png");
        for (std::size_t i = 0; i < ext && ext != std::string::npos; ++i)
            if (path[i] == '.') path[i] = '/';
        return kAssets + path;
    }

  private:
    std::string withBase(std::string text) const {
        for (std::size_t at; (at = text.find("${BASE}")) != std::string::npos;)
            text.replace(at, 7, base());
        return text;
    }

    testsupport::LoopbackHttp http_;
    std::atomic<bool> hold_{false};
    mutable std::mutex mutex_;
    std::string answer_ = InitAnswer().json();
    std::map<std::string, std::vector<std::string>> bodies_;
};

class MenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        hostBridge->setPackageID(kPackage);
        CommonRPC::setRpcServer(server.base());
        MainScene::setPolicySite("https://policy.example.org/");
        MainScene::setSelectionSceneFactory([this] {
            ++selectionScenes;
            auto scene = eng::Scene::create();
            scene->setName("selection-placeholder");
            return scene;
        });
    }
    void TearDown() override {
        // Transfers in flight end before the server and the folders go.
        eng::HttpClient::destroyInstance();
        CommonRPC::destroyInstance();
        CommonRPC::setRpcServer("");
        MainScene::setSelectionSceneFactory(nullptr);
        MainScene::setPolicySite("");
        OfflinePlay::setQuitWhenOffline(false);
        GameTest::TearDown();
    }

    // Steps frames (virtual time) until done() or 10 s of real time.
    bool stepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Opens a new main scene and waits until the init answer has been handled.
    MainScene* openMenu() {
        harness.run(MainScene::createScene());
        MainScene* menu = mainScene;
        EXPECT_NE(menu, nullptr);
        if (menu) {
            EXPECT_TRUE(stepUntil([menu] { return !menu->getChildByTag(2); }));
        }
        return menu;
    }

    void setKorean(bool korean) {
        settings().setIntegerForKey("is_korean", korean ? 1 : 0);
        settings().flush();
    }

    int initRequests() const { return static_cast<int>(server.bodies(kInitPath).size()); }
    std::vector<std::string> reports(const std::string& kind) const {
        return server.bodies("/rpc/mobile/advertise/" + kind);
    }
    // Waits (frames) until `count` reports of this kind arrived.
    bool waitForReports(const std::string& kind, std::size_t count) {
        return stepUntil([&] { return reports(kind).size() >= count; });
    }

    bool hostCalled(const std::string& line) const {
        const auto& calls = hostBridge->calls();
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

    // The item with `tag` in a menu somewhere under `root`.
    static eng::MenuItem* itemUnder(eng::Node* root, int tag) {
        if (!root) return nullptr;
        for (const auto& child : root->getChildren()) {
            auto* item = dynamic_cast<eng::MenuItem*>(child.get());
            if (item && item->getTag() == tag && dynamic_cast<eng::Menu*>(root)) return item;
            if (auto* found = itemUnder(child.get(), tag)) return found;
        }
        return nullptr;
    }
    // Taps the item and lets a frame pass.
    bool tapItem(eng::Node* root, int tag) {
        eng::MenuItem* item = itemUnder(root, tag);
        if (!item || !harness.tapNode(item)) return false;
        harness.step();
        return true;
    }

    bool isQuitRequested() { return eng::SceneManager::shared().isQuitRequested(); }

    // Runs a scene with a full-window button (counting its presses in pressesBelow) and
    // `popup` over it at z-order 180.
    template <class T>
    T* showOverButton(eng::RefPtr<T> popup) {
        auto scene = eng::Scene::create();
        auto below = eng::Menu::create();
        below->setPosition(0, 0);
        auto button =
            eng::MenuItem::create(eng::Size(1024, 614), [this](eng::Ref*) { ++pressesBelow; });
        button->setAnchorPoint({0, 0});
        button->setPosition(0, 0);
        below->addItem(button);
        scene->addChild(below);
        T* shown = popup.get();
        popup->setAnchorPoint({0, 0});
        popup->setPosition(0, 0);
        scene->addChild(popup, 180);
        harness.run(scene);
        return shown;
    }
    // Taps spread over the window away from `keepOff`'s box; how many landed inside it.
    int tapAround(const eng::Node* keepOff) {
        const eng::Rect box = eng::Harness::worldBoundingBox(keepOff);
        int inside = 0;
        for (float x = 20; x < 1024; x += 100)
            for (float y = 15; y < 614; y += 100) {
                if (box.containsPoint({x, y})) {
                    ++inside;
                    continue;
                }
                harness.tap({x, y});
            }
        harness.step();
        return inside;
    }

    int pressesBelow = 0;

    MenuServer server;
    int selectionScenes = 0;
};

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace game::test
