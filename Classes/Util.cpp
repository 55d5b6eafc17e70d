#include "Util.h"

#include <climits>
#include <memory>

#include "Language.h"
#include "ParentalGate.h"
#include "SettingsKeys.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

Util* Util::s_player = nullptr;

namespace {

// Owns the instance behind s_player; it outlives every scene of the process.
std::unique_ptr<Util>& sharedUtil() {
    static std::unique_ptr<Util> holder;
    return holder;
}

eng::SettingsStore& store() {
    return eng::SettingsStore::shared();
}

}  // namespace

Util* Util::getInstance() {
    if (!s_player) {
        sharedUtil() = std::make_unique<Util>();
        s_player = sharedUtil().get();
    }
    return s_player;
}

void Util::resetInstance() {
    sharedUtil().reset();
    s_player = nullptr;
}

Util::Util() {
    init();
}

Util::~Util() {
    // A box destroyed after the state (at process exit) must not reach through s_player.
    if (s_player == this) s_player = nullptr;
}

void Util::init() {
    soundEnabled = store().getBoolForKey(SettingsKeys::kIsBackSound, true);
    gameAutoPlay = store().getBoolForKey(SettingsKeys::kIsGameAutoPlay, false);
}

void Util::savePopupInfo() {
    auto& s = store();
    const double stored = s.getDoubleForKey(SettingsKeys::kPopupSettingTime, -1.0);
    if (stored < 0.0) {
        if (s.getIntegerForKey(SettingsKeys::kPopupIndex, -1) >= 0) return;
    } else if (s.getDoubleForKey(SettingsKeys::kPopupSettingTime, 0.0) == popupSettingTime) {
        return;
    }
    s.setIntegerForKey(SettingsKeys::kPopupIndex, 0);
    s.setDoubleForKey(SettingsKeys::kIntervalPopupTime, 0.0);
    s.setDoubleForKey(SettingsKeys::kPopupSettingTime, popupSettingTime);
    s.flush();
}

bool Util::isTimeToShowPopup() {
    const double last = store().getDoubleForKey(SettingsKeys::kIntervalPopupTime, 0.0);
    const double period = static_cast<double>(popupPeriod) * 3600000.0;
    return period + last < serverTime;
}

void Util::setPopupIndex(int index) {
    const int n = static_cast<int>(popupList.size());
    auto& s = store();
    s.setIntegerForKey(SettingsKeys::kPopupIndex, index >= 0 && index < n ? index : 0);
    s.setDoubleForKey(SettingsKeys::kIntervalPopupTime, serverTime);
    s.setDoubleForKey(SettingsKeys::kPopupSettingTime, popupSettingTime);
    s.flush();
}

int Util::getPopupIndex() {
    return store().getIntegerForKey(SettingsKeys::kPopupIndex, -1);
}

std::string Util::getLanguage() {
    return Language::current(Language::Default::Korean).name();
}

std::string Util::getOS() {
    return "android";
}

std::string Util::getImageName(const std::string& url) {
    const auto png = url.find(".png");
    if (png == std::string::npos || png == 0) return "";
    const auto slash = url.rfind('/', png - 1);
    if (slash == std::string::npos) return "";
    std::string name = url.substr(slash + 1);
    // A query string after ".png" may hold separators; such a name could leave the
    // writable directory when joined to it. A NUL or other control byte would cut or
    // garble the name on disk.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return "";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "";
    }
    return name;
}

bool Util::isWifiConnected() {
    return eng::HostBridge::shared().isWifiConnected();
}

bool Util::isNetWorkConnected() {
    return eng::HostBridge::shared().isNetworkConnected();
}

int Util::getVersionCode() {
    return eng::HostBridge::shared().getVersionCode(INT_MAX);
}

std::string Util::getPackageID() {
    return eng::HostBridge::shared().getPackageID();
}

namespace {

// Every way out of the game: asked for once the gate has been passed.
void leave(std::function<bool(eng::HostBridge&)> open, Util::PageOutcome outcome) {
    auto opened = std::make_shared<bool>(false);
    ParentalGate::ask(
        [open = std::move(open), opened] { *opened = open(eng::HostBridge::shared()); },
        [opened, outcome = std::move(outcome)] {
            if (outcome) outcome(*opened);
        });
}

}  // namespace

void Util::move_app(std::string target, PageOutcome outcome) {
    leave([target](eng::HostBridge& host) { return host.moveAppStore(target); },
          std::move(outcome));
}

void Util::openNativeWebView(std::string address, PageOutcome outcome) {
    leave([address](eng::HostBridge& host) { return host.showWebView(address); },
          std::move(outcome));
}

void Util::moveEventWebView(std::string address, PageOutcome outcome) {
    leave([address](eng::HostBridge& host) { return host.moveWebView(address); },
          std::move(outcome));
}

void Util::moveYoutube(std::string address, PageOutcome outcome) {
    leave([address](eng::HostBridge& host) { return host.moveYoutube(address); },
          std::move(outcome));
}

void Util::updateApp() {
    ParentalGate::ask([] { eng::HostBridge::shared().forceUpdateApp(); },
                      [] {
                          // Whatever came of the gate and the page, the app ends: settings
                          // made durable, then the loop that runs the scenes closes it with
                          // exit status 0.
                          eng::SettingsStore::shared().flush();
                          eng::SceneManager::shared().end();
                      });
}
