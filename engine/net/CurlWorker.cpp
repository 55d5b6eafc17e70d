/*
 * Runs HTTP transfers on one background thread through a curl multi handle. add() wraps a Transfer
 * in an Easy on the caller's thread, queues it under mutex_ and wakes the thread. run() moves the
 * queue into its own map, lets curl work, and gives each finished transfer its outcome before
 * destroying it. The two threads share incoming_ and stopping_ under the mutex, while the map of
 * active transfers belongs to run() alone and needs no lock.
 */
#include "engine/net/CurlWorker.h"

#include <map>
#include <string>

namespace eng {

namespace {

// Both the worker and each Easy call this; call_once makes a second thread wait until the first
// has finished the global setup.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::unique_ptr<TransferWorker> TransferWorker::create() {
    return std::make_unique<CurlWorker>();
}

// One transfer's curl handle, set up from its request on the caller's thread.
class CurlWorker::Easy {
  public:
    // Curl keeps pointers into this object (this, errorBuffer_, the header list, the request
    // body), so an Easy must stay at one address until its handle is cleaned up. That is why it is
    // held by unique_ptr and cannot be copied.
    explicit Easy(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {
        initCurlOnce();
        const TransferRequest& r = transfer_->request();
        const TransferOptions& o = r.options;
        easy_ = curl_easy_init();
        curl_easy_setopt(easy_, CURLOPT_URL, r.url.c_str());
        // Addresses come from server data: only web transfers, never files or other schemes.
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);  // signals cannot reach a worker thread
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(o.connectTimeout.count()));
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(o.transferTimeout.count()));
        // Refuses early when the announced length is already too large; accept() covers the rest.
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(o.maxResponseBytes));
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Easy::onWrite);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        // Curl leaves progress reports off by default; without this onProgress would not be
        // called.
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Easy::onProgress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        // Each append copies the line, but curl does not copy the finished list, so headers_ is
        // kept until the destructor.
        for (const auto& line : r.headers) headers_ = curl_slist_append(headers_, line.c_str());
        if (headers_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        if (r.post) {
            curl_easy_setopt(easy_, CURLOPT_POST, 1L);
            // An explicit size lets the body contain zero bytes. The body itself is not copied by
            // curl; it lives in transfer_.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, r.body.data());
        }
    }
    ~Easy() {
        // The handle goes first because it still points at the header list.
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;

    CURL* handle() const { return easy_; }

    // Completed means curl got a whole answer, whatever the server said: a 404 arrives here as
    // completed with status 404, and judging it is left to the transfer.
    void finish(CURLcode code) {
        TransferOutcome outcome;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &outcome.status);
        outcome.completed = code == CURLE_OK;
        if (!outcome.completed) {
            outcome.errorCode = code;
            // The cap can trip in two ways: accept() refuses a piece, which curl reports as a
            // write error, or curl itself refuses the announced length. Both get the same text.
            if (transfer_->tooLarge() || code == CURLE_FILESIZE_EXCEEDED) {
                outcome.errorText = transfer_->tooLargeText();
            } else {
                outcome.errorText =
                    errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(code);
            }
        }
        transfer_->finish(outcome);
    }

  private:
    // Returning a count other than the one offered makes curl end the transfer with a write error;
    // that is how a refusal by accept() stops it.
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self) {
        const std::size_t bytes = size * count;
        return static_cast<Easy*>(self)->transfer_->accept(data, bytes) ? bytes : 0;
    }
    static int onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                          curl_off_t) {
        static_cast<Easy*>(self)->transfer_->progressed(dlnow, dltotal);
        // A nonzero result would abort the transfer.
        return 0;
    }

    std::unique_ptr<Transfer> transfer_;
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

CurlWorker::CurlWorker() {
    initCurlOnce();
    multi_ = curl_multi_init();
    // Started last, since run() uses multi_ at once.
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Wakes a thread sleeping in curl_multi_poll, so the join need not wait out the poll's
    // time-out. The multi handle is cleaned up only after the join, when nothing else can be using
    // it.
    curl_multi_wakeup(multi_);
    thread_.join();
    incoming_.clear();
    curl_multi_cleanup(multi_);
}

void CurlWorker::add(std::unique_ptr<Transfer> transfer) {
    // Set up before taking the lock, so the worker is held up only for the push.
    auto easy = std::make_unique<Easy>(std::move(transfer));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(std::move(easy));
    }
    curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
    // Keyed by handle because that is what curl's messages identify a transfer by.
    std::map<CURL*, std::unique_ptr<Easy>> active;
    for (;;) {
        std::vector<std::unique_ptr<Easy>> arrived;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked before taking arrivals; those left in incoming_ are cleared by the
            // destructor.
            if (stopping_) break;
            arrived.swap(incoming_);
        }
        for (auto& t : arrived) {
            CURL* easy = t->handle();
            curl_multi_add_handle(multi_, easy);
            active.emplace(easy, std::move(t));
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The message dies with remove_handle: take what it says first.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi_, easy);
            auto it = active.find(easy);
            if (it == active.end()) continue;
            // Owned locally from here, so the transfer is destroyed right after it is told, once
            // its handle has left the multi handle.
            std::unique_ptr<Easy> done = std::move(it->second);
            active.erase(it);
            done->finish(result);
        }
        // Sleeps until a socket is ready, a curl timer is due, a wakeup comes or 1000 ms pass. A
        // wakeup sent before the poll begins is remembered, so an add() just after the swap is not
        // delayed.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Handles must leave the multi handle before the map's destruction cleans them up.
    for (auto& [easy, t] : active) curl_multi_remove_handle(multi_, easy);
}

}  // namespace eng
