/*
 * Runs the start-up exchange with the servers as a chain of callbacks on one shared instance. An
 * optional certificate bundle check leads into the init request; its answer is written into Util
 * and fills downloadList, whose pictures are then fetched one at a time until the list is empty.
 * The chain ends in report(), which tells the result callback and then the listener; a failed step
 * ends it early with false. Advertising reports go out through the same send() but have no
 * handler, so their outcome reaches nobody. Server addresses, transport and listener are kept
 * outside the instance and outlive it.
 */
#include "CommonRPC.h"

#include <algorithm>
#include <cstring>

#include "InitAnswer.h"
#include "Parameter.h"
#include "SettingsKeys.h"
#include "Util.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/ImageDecoding.h"
#include "engine/net/HttpClient.h"
#include "engine/store/SettingsStore.h"

// A plain pointer to what sharedCommonRpc() owns. getInstance() and destroyInstance() change the
// two together; resetting only the holder would leave this one dangling.
CommonRPC* CommonRPC::_instance = nullptr;

namespace {

const char* const kDefaultServer = "http://127.0.0.1:2021";
const char* const kInitPath = "/rpc/mobile/other/main/init/v2";

// A static inside a function is made on first use, so the setting also works when touched during
// the start-up of other static objects. Empty stands for the default server.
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

CommonRPC::ResultListener& resultListenerSetting() {
    static CommonRPC::ResultListener listener;
    return listener;
}

std::unique_ptr<CommonRPC>& sharedCommonRpc() {
    static std::unique_ptr<CommonRPC> holder;
    return holder;
}

// Takes off all trailing slashes, so "host//" becomes "host". The request paths begin with "/",
// and joining them then gives exactly one.
std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// Of a list of `listed` entries only the first are read; one line says so.
void logCut(const char* key, std::size_t listed) {
    // A list of exactly 64 entries was read whole and logs nothing; 65 is the first length that
    // does.
    if (listed <= CommonRPC::kMaxListEntries) return;
    eng::log("____ %s, %s: %zu entries, only the first %zu read", "applyInitData", key, listed,
             CommonRPC::kMaxListEntries);
}

// "apple_id" falls back to the package when the key is absent.
std::string readAppleId(const InitAnswer::Fields& object, const std::string& package) {
    // The key's presence decides, not its content: an "apple_id" that is there but empty is not
    // replaced by the package.
    return object.has("apple_id") ? object.readText("apple_id") : package;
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

// Destroying the object also ends alive_, which is how callbacks still under way notice. The
// picture queue and the refused URLs go with it, and the next getInstance() starts afresh.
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

// The byte behind alive_ is never read; only its lifetime matters, which is that of this object.
CommonRPC::CommonRPC() : alive_(std::make_shared<char>(0)) {}

CommonRPC::~CommonRPC() = default;

// Common way out for the requests made here. The body is used only for a POST, and a null handler
// means no response callback is set.
void CommonRPC::send(bool post, const std::string& url, std::string body, Handler handler) {
    auto request = eng::make<eng::HttpRequest>();
    request->setRequestType(post ? eng::HttpRequest::Type::Post : eng::HttpRequest::Type::Get);
    request->setUrl(url);
    if (post) request->setRequestData(std::move(body));
    if (handler) {
        request->setResponseCallback([this, alive = std::weak_ptr<char>(alive_), handler](
                                         eng::HttpClient* client, eng::HttpResponse* response) {
            // The weak pointer is tested before this is touched, since the instance may have been
            // destroyed while the request was under way. The test does not prolong its life, so it
            // relies on destruction happening on the same thread.
            if (alive.lock()) (this->*handler)(client, response);
        });
    }
    if (const Transport& transport = transportSetting()) {
        transport(std::move(request));
    } else {
        eng::HttpClient::shared()->send(std::move(request));
    }
}

void CommonRPC::setResultListener(ResultListener listener) {
    resultListenerSetting() = std::move(listener);
}

// Works on copies because the callback may do anything to this object: start a new request, which
// clears initAnswered_, replace resultCallback while it is running, or destroy the instance. After
// the callback no member is read.
void CommonRPC::report(bool result) {
    const bool answered = initAnswered_;
    if (ResultCallback callback = resultCallback) callback(result);
    if (ResultListener listener = resultListenerSetting()) listener({result, answered});
}

// --- init data ---

void CommonRPC::startNetwork(ResultCallback callback) {
    // The callback goes in first, because a replaced transport may answer before send() returns.
    resultCallback = std::move(callback);
    requestInitData();
}

void CommonRPC::setCallback(ResultCallback callback) {
    resultCallback = std::move(callback);
}

void CommonRPC::requestInitData() {
    // Both flags are cleared before sending, so a failed request cannot leave the state of an
    // earlier answer standing.
    initAnswerUsable_ = false;
    initAnswered_ = false;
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
    initAnswered_ = true;
    const std::vector<char>& body = response->responseData();
    // The text ends at the first zero byte, if there is one: a 10-byte body with a zero at index 7
    // gives a length of 7. An empty body is not searched.
    const void* nul = body.empty() ? nullptr : std::memchr(body.data(), '\0', body.size());
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - body.data()) : body.size();
    // The body has no terminating zero of its own, so the precision in the format bounds the read.
    // It must be an int, and the cap of 16384 keeps the cast in range.
    eng::log(">>>>> %s , RPC_RESULT : %.*s", "onHttpInitResultData",
             static_cast<int>(std::min(length, kMaxLoggedAnswerBytes)), body.data());
    // Counts the whole body, not the text up to a zero byte. A bare "{}" is therefore a failure,
    // though initAnswered_ stays true.
    if (body.size() <= 2) {
        report(false);
        return;
    }
    // The outcome of the parsing is not looked at here. An answer that could not be read still
    // leads to the picture fetch, so report(true) may come with initAnswerUsable_ false; callers
    // need both.
    applyInitData(body.data(), length);
    requestImageDownload();
}

void CommonRPC::applyInitData(const std::string& answer) {
    applyInitData(answer.data(), answer.size());
}

void CommonRPC::applyInitData(const char* text, std::size_t length) {
    InitAnswer answer;
    const InitAnswer::Outcome outcome =
        InitAnswer::read(text, length, kMaxAnswerDepth, kMaxListEntries, answer);
    if (outcome == InitAnswer::Outcome::TooDeep) {
        eng::log("____ %s, answer nested over %d levels deep: not read", "applyInitData",
                 kMaxAnswerDepth);
    }
    // Nothing in Util or the queue has been touched up to here, so an answer that was not read
    // leaves the former state whole.
    if (outcome != InitAnswer::Outcome::Read) return;

    Util* util = Util::getInstance();
    const InitAnswer::Fields& top = answer.top;
    // These three are written even when the answer lacks a status. serverTime must be set before
    // the event loop below, which compares wake times with it.
    util->popupPeriod = top.readInt("popup_period");
    util->reviewPeriod = top.readInt("review_period");
    util->serverTime = top.readNumber("time");

    if (const auto& status = answer.status) {
        initAnswerUsable_ = true;
        util->useBanner = status->readInt("use_banner");
        util->useInterstitial = status->readInt("use_interstitial");
        util->serverLanguage = status->readText("language", "korean");
        util->serverVersionCode = status->readInt("version_code");
        util->serviceActive = status->readInt("active");
    }

    // An absent or empty object keeps the values of an earlier answer, as it does for the "more"
    // block below.
    if (const auto& youtube = answer.youtube; youtube && youtube->members > 0) {
        util->youtubeInfo.link = youtube->readText("link");
        util->youtubeInfo.img = youtube->readText("img");
        // URLs are queued without a check for duplicates. Once the first copy is stored or
        // refused, requestImageDownload() skips the others.
        if (!util->youtubeInfo.img.empty()) downloadList.push_back(util->youtubeInfo.img);
    }

    if (const auto& more = answer.more; more && more->members > 0) {
        util->moreInfo.view_order = more->readInt("view_order");
        util->moreInfo.package = more->readText("package");
        util->moreInfo.icon = more->readText("icon");
        util->moreInfo.apple_id = readAppleId(*more, util->moreInfo.package);
        if (!util->moreInfo.icon.empty()) downloadList.push_back(util->moreInfo.icon);
    }

    if (const auto& events = answer.events) {
        // The old list is dropped only when the answer holds this one: an empty list clears it, an
        // absent one leaves it alone. The popup list follows the same rule.
        util->eventList.clear();
        logCut("event_info", events->listed);
        eng::SettingsStore& settings = eng::SettingsStore::shared();
        for (const InitAnswer::Fields& item : events->entries) {
            EventInfo event;
            event.tbl_key = item.readText("tbl_key");
            event.event_name = item.readText("event_name");
            event.interval = item.readNumber("interval");
            event.event_link = item.readText("event_link");
            event.img_url = item.readText("img_url");
            event.btn_text = item.readText("btn_text");
            event.fix_date = item.readNumber("fix_date");
            // Zero means not set yet, so the first non-zero fix_date wins, with events read before
            // popups. This comes before the picture check, so an entry that is then passed over
            // can still supply the time.
            if (util->popupSettingTime == 0.0) util->popupSettingTime = event.fix_date;
            if (event.img_url.empty()) continue;
            // Queued before the wake time is checked, so the picture of an event that is not due
            // yet is fetched as well.
            downloadList.push_back(event.img_url);
            // The event popup stores when the event may show again under this key.
            const double wakeTime = settings.getDoubleForKey(
                SettingsKeys::eventWakeTime(event.tbl_key, event.fix_date), 0.0);
            // With a server time of 1000, an event with a stored wake time of 0 or 900 is listed,
            // while one with 1000 or 1500 is left out.
            if (wakeTime <= 0.0 || wakeTime < util->serverTime) {
                util->eventList.push_back(std::move(event));
            }
        }
    }

    if (const auto& popups = answer.popups) {
        util->popupList.clear();
        logCut("popup_list", popups->listed);
        for (const InitAnswer::Fields& item : popups->entries) {
            PopupInfo popup;
            popup.view_order = item.readInt("view_order");
            popup.package = item.readText("package");
            popup.apple_id = readAppleId(item, popup.package);
            popup.img_url = item.readText("img_url");
            popup.img = item.readText("img");
            popup.img_text = item.readText("img_text");
            popup.fix_date = item.readNumber("fix_date");
            if (util->popupSettingTime == 0.0) util->popupSettingTime = popup.fix_date;
            // Both parts are needed, as the picture's URL is img_url with img joined straight on;
            // no slash is put between them.
            if (popup.img.empty() || popup.img_url.empty()) continue;
            downloadList.push_back(popup.img_url + popup.img);
            util->popupList.push_back(std::move(popup));
        }
    }

    // Saved only when there is something to save, so an answer without popups does not overwrite
    // the stored record with an empty list.
    if (!util->popupList.empty()) util->savePopupInfo();
}

// --- promotion pictures ---

void CommonRPC::requestImageDownload() {
    Util* util = Util::getInstance();
    const std::string folder = eng::Files::shared().getWritablePath();
    // The pictures skipped here leave the list in one erase, so a long list empties in
    // linear time.
    std::size_t next = 0;
    // Stops at the first picture that still has to be fetched. If the first two of three URLs are
    // on disk, next ends at 2 and the erase below leaves the third in front.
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
    // The URL stays in the list while its request runs; resultImageDownload() takes it out once an
    // answer has been dealt with.
    send(false, downloadList.front(), {}, &CommonRPC::resultImageDownload);
}

void CommonRPC::resultImageDownload(eng::HttpClient*, eng::HttpResponse* response) {
    // The list is left as it is, so the next requestImageDownload() tries the same picture again.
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
    // The URL leaves the list even if the write failed. It would then be neither on disk nor
    // refused, and keeping it would make the call below request it again without end. It may
    // already be gone if a second fetch handled it first.
    const auto it = std::find(downloadList.begin(), downloadList.end(), url);
    if (it != downloadList.end()) downloadList.erase(it);
    requestImageDownload();
}

// --- reports ---

void CommonRPC::setUserAction(const std::string& action, const std::string& package,
                              const std::string& os, const std::string& country, int home, int list,
                              int banner, int popup, const std::string& targetPackage) {
    // The action becomes part of the request path and also picks the parameter name, so only the
    // two known words may pass.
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
    // The target goes out under one name only: "popup_package" for a show, "click_package" for a
    // click.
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
    // Compared byte for byte, so even a trailing newline counts as a new version. With nothing
    // stored the comparison is against "0", and a server that answers "0" causes no download.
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
    // Assigning here destroys a downloader left from an earlier call. The delegate is set before
    // download() because the outcome arrives through it.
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
    // Written and flushed before the init request goes out, so a failure later in the chain does
    // not cause the bundle to be fetched again.
    settings.setStringForKey(SettingsKeys::kCurrentSslVersion, pendingSslVersion_);
    settings.flush();
    requestInitData();
}

// The stored version stays as it was, so the next checkSSLFile() sees the difference again and
// retries. No init request follows; the chain ends here.
void CommonRPC::onError(MyDownloader::ErrorCode) {
    releaseDownloader();
    report(false);
}

// The delegate interface asks for this method; progress has no effect on the chain.
void CommonRPC::onProgress(int) {}
