#include "engine/net/CurlWorker.h"

#include <map>

namespace eng {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlWorker::Transfer::Transfer(const std::string& url, const TransferOptions& options)
    : maxBytes_(options.maxResponseBytes) {
    initCurlOnce();
    easy_ = curl_easy_init();
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    // Addresses come from server data: only web transfers, never files or other schemes.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);  // signals cannot reach a worker thread
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(options.transferTimeout.count()));
    // Refuses early when the announced length is already too large; onWrite covers the rest.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
}

CurlWorker::Transfer::~Transfer() {
    curl_easy_cleanup(easy_);
}

long CurlWorker::Transfer::responseCode() const {
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string CurlWorker::Transfer::failureText(CURLcode code) const {
    if (exceeded_ || code == CURLE_FILESIZE_EXCEEDED) {
        return "response larger than " + std::to_string(maxBytes_) + " bytes";
    }
    if (errorBuffer_[0] != '\0') return errorBuffer_;
    return curl_easy_strerror(code);
}

std::size_t CurlWorker::Transfer::onWrite(char* data, std::size_t size, std::size_t count,
                                          void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    if (bytes > t->maxBytes_ - t->received_) {
        t->exceeded_ = true;
        return 0;
    }
    t->received_ += bytes;
    return t->consume(data, bytes) ? bytes : 0;
}

int CurlWorker::Transfer::onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                                     curl_off_t) {
    static_cast<Transfer*>(self)->progressed(dlnow, dltotal);
    return 0;
}

CurlWorker::CurlWorker() {
    initCurlOnce();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    incoming_.clear();
    curl_multi_cleanup(multi_);
}

void CurlWorker::add(std::unique_ptr<Transfer> transfer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> arrived;
        {
            std::lock_guard<std::mutex> lock(mutex_);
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
            std::unique_ptr<Transfer> done = std::move(it->second);
            active.erase(it);
            done->finish(result);
        }
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : active) curl_multi_remove_handle(multi_, easy);
}

}  // namespace eng
