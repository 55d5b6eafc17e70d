#include "MyDownloader.h"

#include "MyDownloaderDelegate.h"
#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/net/FileDownloader.h"
#include "engine/time/MainThreadQueue.h"

std::atomic<bool> MyDownloader::isPause{false};
std::atomic<bool> MyDownloader::isCompress{false};

// What the worker shares with the object: the texts and limits, fixed before the worker
// starts, the cancel flag, and the main-thread-only reporting state, so that a released
// object is never reached.
struct MyDownloader::Job {
    Job(std::string u, std::string s) : url(std::move(u)), storagePath(std::move(s)) {}
    const std::string url;
    const std::string storagePath;
    Limits limits;
    std::atomic<bool> cancelled{false};
    MyDownloaderDelegate* delegate = nullptr;  // main thread
    bool alive = true;                         // main thread; false once the object is gone
};

namespace {

// The part after the last "/", the whole URL when it has none.
std::string fileNameOf(const std::string& url) {
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

MyDownloader::MyDownloader(const std::string& url, const std::string& storagePath)
    : downloader_(std::make_unique<eng::FileDownloader>()),
      job_(std::make_shared<Job>(url, storagePath)) {
    isPause = false;
    isCompress = false;
}

MyDownloader::~MyDownloader() {
    job_->alive = false;
    job_->cancelled = true;
    downloader_.reset();
    if (worker_.joinable()) worker_.join();
}

void MyDownloader::setDelegate(MyDownloaderDelegate* delegate) {
    job_->delegate = delegate;
}

void MyDownloader::setLimits(const Limits& limits) {
    job_->limits = limits;
}

bool MyDownloader::createDirectory(const std::string& path) {
    return eng::Paths::createDirectory(path);
}

bool MyDownloader::download() {
    if (!downloader_ || worker_.joinable()) return false;
    if (!createDirectory(job_->storagePath)) {
        eng::log("can not create directory %s", job_->storagePath.c_str());
        return false;
    }
    const std::string target = job_->storagePath + fileNameOf(job_->url);
    const std::shared_ptr<Job> job = job_;
    downloader_->setProgressCallback([job](const eng::DownloadTask&, std::int64_t,
                                           std::int64_t received, std::int64_t expected) {
        // Nothing to report while the size is unknown.
        if (!job->delegate || expected <= 0) return;
        job->delegate->onProgress(
            static_cast<int>(static_cast<float>(received * 100) / static_cast<float>(expected)));
    });
    // The downloader is this object's and runs no callback once it is gone, so `this` is
    // alive here; the thread is joined by the destructor.
    downloader_->setSuccessCallback([this, job](const eng::DownloadTask&) {
        isCompress = true;  // from here on pause() changes nothing
#ifdef BUSRIDE_NO_THREADS
        runWorker(job);  // the browser build has no threads: unpacked here, told through the queue
#else
        worker_ = std::thread(&MyDownloader::runWorker, job);
#endif
    });
    downloader_->setErrorCallback(
        [job](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, int, const std::string&) {
            if (job->delegate) job->delegate->onError(DOWNLOAD_FAILED);
        });
    downloader_->createDownloadFileTask(job_->url, target, "");
    return true;
}

namespace {

bool unpack(const std::string& storagePath, const std::string& name,
            const MyDownloader::Limits& limits, const std::atomic<bool>* cancel) {
    MyDownloader::isCompress = true;
    return ZipExtraction(storagePath, limits, cancel).run(name) == ZipExtraction::Result::Done;
}

}  // namespace

void MyDownloader::runWorker(const std::shared_ptr<Job>& job) {
    const bool unpacked =
        unpack(job->storagePath, fileNameOf(job->url), job->limits, &job->cancelled);
    eng::MainThreadQueue::shared().post([job, unpacked] {
        if (!job->alive || !job->delegate) return;
        if (unpacked) {
            job->delegate->onSuccess();
        } else {
            job->delegate->onError(UNZIP_FAILED);
        }
    });
}

void MyDownloader::downloadAndUncompress() {
    runWorker(job_);
}

bool MyDownloader::uncompress(const std::string& name) {
    return unpack(job_->storagePath, name, job_->limits, &job_->cancelled);
}

bool MyDownloader::pause() {
    if (isCompress) return isPause;
    downloader_.reset();  // cancels the transfer; none of its callbacks runs afterwards
    isPause = true;
    return true;
}
