// The game's online services: the init-data request and its answer (into Util and the
// picture queue), the promotion pictures, the show/click/event reports, and the optional
// certificate bundle refresh before the init request. The RPC and content servers' base
// addresses are process settings (the desktop program sets them from its options).
// Depends on Util, Parameter, MyDownloader, engine/net, engine/store, engine/media (Files).
// Main thread only; HTTP answers and downloader outcomes arrive there.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MyDownloader.h"
#include "MyDownloaderDelegate.h"
#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class CommonRPC : public MyDownloaderDelegate {
  public:
    using ResultCallback = std::function<void(bool)>;

    // Bounds on what an init answer may make the game do. A real answer is a few KB, three
    // levels deep, with a handful of events and popups. The answer is read as a stream
    // (InitAnswer): one nested deeper than kMaxAnswerDepth is handled as one that does not
    // parse (state unchanged, the queued pictures still fetched). Of "event_info" and
    // "popup_list" only the first kMaxListEntries elements are read and the rest skipped as
    // they stream past (one log line), so the memory the reading takes does not grow with
    // the answer's length (the transfer's own cap bounds the answer) and the picture queue
    // grows by at most that many per list. Stored records (event wake times, the popup
    // rotation) are kept for entries left unread. The log shows the first
    // kMaxLoggedAnswerBytes of the answer.
    static constexpr std::size_t kMaxLoggedAnswerBytes = 16 * 1024;
    static constexpr int kMaxAnswerDepth = 16;
    static constexpr std::size_t kMaxListEntries = 64;
    // Below the writable directory: the certificate bundle is unpacked into a folder of
    // its own, so no entry of it can replace or remove a file the game keeps there (the
    // settings store and its side files, the picture cache).
    static constexpr const char* kBundleFolder = "ssl/";

    // The process-wide instance, made on first use by whoever needs it; never destroyed
    // while the game runs.
    static CommonRPC* _instance;
    static CommonRPC* getInstance();
    // Tests only: drops the instance; answers still in flight for it are ignored.
    static void destroyInstance();

    // Base addresses such as "http://127.0.0.1:2021" (a trailing "/" is dropped); both
    // default to http://127.0.0.1:2021. An empty text goes back to the default.
    static void setRpcServer(const std::string& baseUrl);
    static void setContentServer(const std::string& baseUrl);
    static std::string rpcServer();
    static std::string contentServer();
    // Where the requests go: the engine's HTTP client unless replaced (fuzzing answers
    // them itself, without a network). An empty function puts the client back.
    using Transport = std::function<void(eng::RefPtr<eng::HttpRequest>)>;
    static void setTransport(Transport transport);
    // Told of every result the init data's callback is given, right after it: whether the
    // step ended well and whether the server answered the init request at all. For the
    // programs around the game (a line on why the notice shows); empty: nobody is told.
    struct Result {
        bool ok = false;
        bool answered = false;
    };
    using ResultListener = std::function<void(const Result&)>;
    static void setResultListener(ResultListener listener);

    CommonRPC();
    ~CommonRPC() override;
    CommonRPC(const CommonRPC&) = delete;
    CommonRPC& operator=(const CommonRPC&) = delete;

    // --- init data ---
    // Replaces the callback, then sends the init request.
    void startNetwork(ResultCallback callback);
    void setCallback(ResultCallback callback);
    void requestInitData();
    void onHttpInitResultData(eng::HttpClient* client, eng::HttpResponse* response);
    // Steps of the answer handler after the transport checks: parses the answer text and
    // applies it to Util and downloadList; an answer that is not JSON changes nothing.
    void applyInitData(const std::string& answer);
    void applyInitData(const char* text, std::size_t length);
    // The last init answer was a JSON object with the service's status: one the menu can
    // act on (else it plays offline where OfflinePlay allows).
    bool initAnswerUsable() const { return initAnswerUsable_; }

    // --- promotion pictures and reports ---
    // Fetches downloadList's pictures one after another into the writable directory
    // (skipping those on disk and those refused before), then reports true; a failed
    // picture reports false and stays first in the list. A picture whose header does not
    // read or states more than kDownloadedImageLimit is refused: not stored, one log line,
    // and not fetched again by this instance.
    void requestImageDownload();
    void resultImageDownload(eng::HttpClient* client, eng::HttpResponse* response);
    // action "show" or "click"; any other action is not sent.
    void setUserAction(const std::string& action, const std::string& package, const std::string& os,
                       const std::string& country, int home, int list, int banner, int popup,
                       const std::string& targetPackage);
    void setEventAction(const std::string& package, const std::string& os,
                        const std::string& country, const std::string& type,
                        const std::string& eventName);

    // --- certificate bundle refresh; ends in requestInitData or resultCallback(false) ---
    void checkSSLFile();
    void requestSSLVersion();
    void onHttpRequestSSLVersionCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void downloadSSLFILE();

    void onError(MyDownloader::ErrorCode code) override;
    void onProgress(int percent) override;
    void onSuccess() override;

    // Picture URLs still to fetch; the first is the next (or the one in flight).
    std::vector<std::string> downloadList;
    ResultCallback resultCallback;

  private:
    bool initAnswerUsable_ = false;
    bool initAnswered_ = false;  // the last init request had an answer
    using Handler = void (CommonRPC::*)(eng::HttpClient*, eng::HttpResponse*);
    void send(bool post, const std::string& url, std::string body, Handler handler);
    void report(bool result);
    void releaseDownloader();

    // Kept until it has called back, then released.
    std::unique_ptr<MyDownloader> sslDownloader_;
    std::set<std::string> refusedPictures_;  // URLs
    // The server's bundle version, stored once its bundle is unpacked.
    std::string pendingSslVersion_;
    // Answers hold it weakly: none reaches an object that is gone.
    std::shared_ptr<char> alive_;
};
