#include "CommonRPC.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "Parameter.h"
#include "SettingsKeys.h"
#include "Util.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/ImageDecoding.h"
#include "engine/net/HttpClient.h"
#include "engine/store/SettingsStore.h"

CommonRPC* CommonRPC::_instance = nullptr;

namespace {

const char* const kDefaultServer = "http://127.0.0.1:2021";
const char* const kInitPath = "/rpc/mobile/other/main/init/v2";

std::string& rpcServerSetting() {
    static std::string value;
    return value;
}

std::string& contentServerSetting() {
    static std::string value;
    return value;
}

CommonRPC::Transport& transportSetting() {
    static CommonRPC::Transport value;
    return value;
}

std::unique_ptr<CommonRPC>& sharedCommonRpc() {
    static std::unique_ptr<CommonRPC> holder;
    return holder;
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// --- reading the answer: a key of another type than expected reads as absent ---

using Json = rapidjson::Value;

// The member's value, or null when the key is absent or JSON null.
const Json* member(const Json& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
    return &it->value;
}

int readInt(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->IsInt() ? v->GetInt() : 0;
}

double readNumber(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->IsNumber() ? v->GetDouble() : 0.0;
}

std::string readText(const Json& object, const char* key, const std::string& fallback = "") {
    const Json* v = member(object, key);
    if (!v || !v->IsString()) return fallback;
    return std::string(v->GetString(), v->GetStringLength());
}

// "apple_id" falls back to the package when the key is absent.
std::string readAppleId(const Json& object, const std::string& package) {
    return member(object, "apple_id") ? readText(object, "apple_id") : package;
}

// An object with at least one member.
const Json* filledObject(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->IsObject() && v->MemberCount() > 0 ? v : nullptr;
}

const Json* array(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->IsArray() ? v : nullptr;
}

// Whether brackets and braces outside strings nest no deeper than `limit`; a linear scan
// that allocates nothing, run before the parser builds anything.
bool nestsWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The first kMaxListEntries elements of the array.
template <typename Visit>
void forFirstEntries(const Json& list, const char* key, Visit visit) {
    const auto items = list.GetArray();
    const std::size_t count = std::min<std::size_t>(items.Size(), CommonRPC::kMaxListEntries);
    if (items.Size() > count) {
        eng::log("____ %s, %s: %u entries, only the first %zu read", "applyInitData", key,
                 items.Size(), count);
    }
    for (std::size_t i = 0; i < count; ++i) visit(items[static_cast<rapidjson::SizeType>(i)]);
}

}  // namespace

// --- instance and settings ---

CommonRPC* CommonRPC::getInstance() {
    if (!_instance) {
        sharedCommonRpc() = std::make_unique<CommonRPC>();
        _instance = sharedCommonRpc().get();
    }
    return _instance;
}

void CommonRPC::destroyInstance() {
    sharedCommonRpc().reset();
    _instance = nullptr;
}

void CommonRPC::setRpcServer(const std::string& baseUrl) {
    rpcServerSetting() = withoutTrailingSlash(baseUrl);
}

void CommonRPC::setContentServer(const std::string& baseUrl) {
    contentServerSetting() = withoutTrailingSlash(baseUrl);
}

void CommonRPC::setTransport(Transport transport) {
    transportSetting() = std::move(transport);
}

std::string CommonRPC::rpcServer() {
    return rpcServerSetting().empty() ? kDefaultServer : rpcServerSetting();
}

std::string CommonRPC::contentServer() {
    return contentServerSetting().empty() ? kDefaultServer : contentServerSetting();
}

CommonRPC::CommonRPC() : alive_(std::make_shared<char>(0)) {}

CommonRPC::~CommonRPC() = default;

void CommonRPC::send(bool post, const std::string& url, std::string body, Handler handler) {
    auto request = eng::make<eng::HttpRequest>();
    request->setRequestType(post ? eng::HttpRequest::Type::Post : eng::HttpRequest::Type::Get);
    request->setUrl(url);
    if (post) request->setRequestData(std::move(body));
    if (handler) {
        request->setResponseCallback([this, alive = std::weak_ptr<char>(alive_), handler](
                                         eng::HttpClient* client, eng::HttpResponse* response) {
            if (alive.lock()) (this->*handler)(client, response);
        });
    }
    if (const Transport& transport = transportSetting()) {
        transport(std::move(request));
    } else {
        eng::HttpClient::shared()->send(std::move(request));
    }
}

void CommonRPC::report(bool result) {
    if (ResultCallback callback = resultCallback) callback(result);
}

// --- init data ---

void CommonRPC::startNetwork(ResultCallback callback) {
    resultCallback = std::move(callback);
    requestInitData();
}

void CommonRPC::setCallback(ResultCallback callback) {
    resultCallback = std::move(callback);
}

void CommonRPC::requestInitData() {
    initAnswerUsable_ = false;
    Parameter parameter;
    parameter.putData("package_name", Util::getInstance()->getPackageID());
    parameter.putData("os", "android");
    send(true, rpcServer() + kInitPath, parameter.makeParameters(),
         &CommonRPC::onHttpInitResultData);
}

void CommonRPC::onHttpInitResultData(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->succeeded()) {
        report(false);
        return;
    }
    const std::vector<char>& body = response->responseData();
    // Never more than one byte over the cap is copied out of the body.
    const auto scanEnd =
        body.begin() + static_cast<std::ptrdiff_t>(std::min(body.size(), kMaxAnswerBytes + 1));
    const std::string answer(body.begin(), std::find(body.begin(), scanEnd, '\0'));
    eng::log(">>>>> %s , RPC_RESULT : %s", "onHttpInitResultData", answer.c_str());
    if (body.size() <= 2) {
        report(false);
        return;
    }
    applyInitData(answer);
    requestImageDownload();
}

void CommonRPC::applyInitData(const std::string& answer) {
    if (answer.size() > kMaxAnswerBytes || !nestsWithin(answer, kMaxAnswerDepth)) {
        eng::log("____ %s, answer over %zu bytes or %d levels deep: not read", "applyInitData",
                 kMaxAnswerBytes, kMaxAnswerDepth);
        return;
    }
    rapidjson::Document doc;
    // Iterative: a deeply nested answer cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(answer.c_str(), answer.size());
    if (doc.HasParseError() || !doc.IsObject()) return;

    Util* util = Util::getInstance();
    util->popupPeriod = readInt(doc, "popup_period");
    util->reviewPeriod = readInt(doc, "review_period");
    util->serverTime = readNumber(doc, "time");

    if (const Json* status = member(doc, "status_info"); status && status->IsObject()) {
        initAnswerUsable_ = true;
        util->useBanner = readInt(*status, "use_banner");
        util->useInterstitial = readInt(*status, "use_interstitial");
        util->serverLanguage = readText(*status, "language", "korean");
        util->serverVersionCode = readInt(*status, "version_code");
        util->serviceActive = readInt(*status, "active");
    }

    if (const Json* youtube = filledObject(doc, "youtube_info")) {
        util->youtubeInfo.link = readText(*youtube, "link");
        util->youtubeInfo.img = readText(*youtube, "img");
        if (!util->youtubeInfo.img.empty()) downloadList.push_back(util->youtubeInfo.img);
    }

    if (const Json* more = filledObject(doc, "more_info")) {
        util->moreInfo.view_order = readInt(*more, "view_order");
        util->moreInfo.package = readText(*more, "package");
        util->moreInfo.icon = readText(*more, "icon");
        util->moreInfo.apple_id = readAppleId(*more, util->moreInfo.package);
        if (!util->moreInfo.icon.empty()) downloadList.push_back(util->moreInfo.icon);
    }

    if (const Json* events = array(doc, "event_info")) {
        util->eventList.clear();
        eng::SettingsStore& settings = eng::SettingsStore::shared();
        forFirstEntries(*events, "event_info", [&](const Json& item) {
            EventInfo event;
            event.tbl_key = readText(item, "tbl_key");
            event.event_name = readText(item, "event_name");
            event.interval = readNumber(item, "interval");
            event.event_link = readText(item, "event_link");
            event.img_url = readText(item, "img_url");
            event.btn_text = readText(item, "btn_text");
            event.fix_date = readNumber(item, "fix_date");
            if (util->popupSettingTime == 0.0) util->popupSettingTime = event.fix_date;
            if (event.img_url.empty()) return;
            downloadList.push_back(event.img_url);
            // The event popup stores when the event may show again under this key.
            const double wakeTime = settings.getDoubleForKey(
                SettingsKeys::eventWakeTime(event.tbl_key, event.fix_date), 0.0);
            if (wakeTime <= 0.0 || wakeTime < util->serverTime) {
                util->eventList.push_back(std::move(event));
            }
        });
    }

    if (const Json* popups = array(doc, "popup_list")) {
        util->popupList.clear();
        forFirstEntries(*popups, "popup_list", [&](const Json& item) {
            PopupInfo popup;
            popup.view_order = readInt(item, "view_order");
            popup.package = readText(item, "package");
            popup.apple_id = readAppleId(item, popup.package);
            popup.img_url = readText(item, "img_url");
            popup.img = readText(item, "img");
            popup.img_text = readText(item, "img_text");
            popup.fix_date = readNumber(item, "fix_date");
            if (util->popupSettingTime == 0.0) util->popupSettingTime = popup.fix_date;
            if (popup.img.empty() || popup.img_url.empty()) return;
            downloadList.push_back(popup.img_url + popup.img);
            util->popupList.push_back(std::move(popup));
        });
    }

    if (!util->popupList.empty()) util->savePopupInfo();
}

// --- promotion pictures ---

void CommonRPC::requestImageDownload() {
    Util* util = Util::getInstance();
    const std::string folder = eng::Files::shared().getWritablePath();
    // The pictures skipped here leave the list in one erase, so a long list empties in
    // linear time.
    std::size_t next = 0;
    for (; next < downloadList.size(); ++next) {
        const std::string& url = downloadList[next];
        const std::string name = util->getImageName(url);
        if (name.empty()) {
            // No file name to store it under (no ".png" after a "/", or one that would
            // leave the writable directory): nothing to fetch.
            eng::log("____ %s, skip picture %s", "requestImageDownload", url.c_str());
        } else if (refusedPictures_.count(url) == 0 &&
                   !eng::Files::shared().isFileExist(folder + name)) {
            break;
        }
    }
    downloadList.erase(downloadList.begin(),
                       downloadList.begin() + static_cast<std::ptrdiff_t>(next));
    if (downloadList.empty()) {
        report(true);
        return;
    }
    send(false, downloadList.front(), {}, &CommonRPC::resultImageDownload);
}

void CommonRPC::resultImageDownload(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->succeeded()) {
        report(false);
        return;
    }
    // The answered URL, not blindly the first one: a second init answer may have started
    // its own fetch of the same list meanwhile.
    const std::string url = response->request()->url();
    const std::string name = Util::getInstance()->getImageName(url);
    if (!name.empty()) {
        const std::vector<char>& body = response->responseData();
        std::vector<std::uint8_t> bytes(body.begin(), body.end());
        const std::string path = eng::Files::shared().getWritablePath() + name;
        int width = 0, height = 0;
        if (!eng::fitsImageLimit(bytes, eng::kDownloadedImageLimit, width, height)) {
            // Decoding it would take more memory than the device has, at every start.
            refusedPictures_.insert(url);
            eng::log("____ %s, picture %s refused (%dx%d, not a picture within %dx%d)",
                     "resultImageDownload", url.c_str(), width, height,
                     eng::kDownloadedImageLimit.width, eng::kDownloadedImageLimit.height);
        } else if (eng::Files::shared().writeDataToFile(bytes, path)) {
            // Written beside its name and renamed when complete: a failed write never
            // leaves a half picture that the next start would take as present.
            eng::SettingsStore::shared().setBoolForKey(name, true);
            eng::SettingsStore::shared().flush();
        }
    }
    const auto it = std::find(downloadList.begin(), downloadList.end(), url);
    if (it != downloadList.end()) downloadList.erase(it);
    requestImageDownload();
}

// --- reports ---

void CommonRPC::setUserAction(const std::string& action, const std::string& package,
                              const std::string& os, const std::string& country, int home, int list,
                              int banner, int popup, const std::string& targetPackage) {
    if (action != "show" && action != "click") {
        eng::log("____ %s, unknown action %s not sent", "setUserAction", action.c_str());
        return;
    }
    Parameter parameter;
    parameter.putData("package", package);
    parameter.putData("os", os);
    parameter.putData("country", country);
    parameter.putData("home", home);
    parameter.putData("list", list);
    parameter.putData("banner", banner);
    parameter.putData("popup", popup);
    parameter.putData(action == "show" ? "popup_package" : "click_package", targetPackage);
    send(true, rpcServer() + "/rpc/mobile/advertise/" + action, parameter.makeParameters(),
         nullptr);
}

void CommonRPC::setEventAction(const std::string& package, const std::string& os,
                               const std::string& country, const std::string& type,
                               const std::string& eventName) {
    Parameter parameter;
    parameter.putData("package", package);
    parameter.putData("os", os);
    parameter.putData("country", country);
    parameter.putData("type", type);
    parameter.putData("event_name", eventName);
    send(true, rpcServer() + "/rpc/mobile/advertise/event", parameter.makeParameters(), nullptr);
}

// --- certificate bundle refresh ---

void CommonRPC::checkSSLFile() {
    requestSSLVersion();
}

void CommonRPC::requestSSLVersion() {
    send(false, contentServer() + "/ssl_version.html", {},
         &CommonRPC::onHttpRequestSSLVersionCompleted);
}

void CommonRPC::onHttpRequestSSLVersionCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->succeeded()) {
        report(false);
        return;
    }
    const std::vector<char>& body = response->responseData();
    const std::string version(body.begin(), body.end());
    eng::SettingsStore& settings = eng::SettingsStore::shared();
    if (version == settings.getStringForKey(SettingsKeys::kCurrentSslVersion, "0")) {
        requestInitData();
        return;
    }
    // Stored once the bundle is in place: a failed bundle is fetched again next time.
    pendingSslVersion_ = version;
    downloadSSLFILE();
}

void CommonRPC::downloadSSLFILE() {
    sslDownloader_ = std::make_unique<MyDownloader>(
        contentServer() + "/ssl.zip", eng::Files::shared().getWritablePath() + kBundleFolder);
    sslDownloader_->setDelegate(this);
    if (!sslDownloader_->download()) {
        // Nothing started (the directory cannot be made): no outcome would ever follow.
        releaseDownloader();
        report(false);
    }
}

void CommonRPC::releaseDownloader() {
    sslDownloader_.reset();
}

void CommonRPC::onSuccess() {
    releaseDownloader();
    eng::SettingsStore& settings = eng::SettingsStore::shared();
    settings.setStringForKey(SettingsKeys::kCurrentSslVersion, pendingSslVersion_);
    settings.flush();
    requestInitData();
}

void CommonRPC::onError(MyDownloader::ErrorCode) {
    releaseDownloader();
    report(false);
}

void CommonRPC::onProgress(int) {}
