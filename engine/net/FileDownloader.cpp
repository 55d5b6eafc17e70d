/*
 * Downloads each file into a temporary next to its target and renames it into place once the whole
 * answer has arrived with a 2xx status. createDownloadFileTask() opens the temporary and gives the
 * transfer to the worker, which feeds it through consume() and ends it with finish(). Reports are
 * posted to the main-thread queue with their own copies of the data, because the transfer may be
 * gone when they run. They reach the callbacks through a weak pointer to Core, the only state
 * shared between transfers and the downloader.
 */
#include "engine/net/FileDownloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/net/TransferWorker.h"
#include "engine/time/MainThreadQueue.h"

namespace eng {

// Main-thread side: the callbacks. Transfers hold it only weakly, so nothing is called
// once the downloader is gone.
struct FileDownloader::Core {
    // Read when a report runs on the main thread, without a lock. An empty callback just drops the
    // report.
    ProgressCallback progress;
    SuccessCallback success;
    ErrorCallback error;

    // Copies before calling: a callback may replace itself or destroy the downloader.
    void reportError(const DownloadTask& task, ErrorCode code, int internal,
                     const std::string& message) {
        if (ErrorCallback cb = error) cb(task, code, internal, message);
    }
};

namespace {

// Process id and counter keep simultaneous downloads of one target apart: "a.zip" might become
// "a.zip.part-4312-0". Staying in the target's directory keeps the later rename within one file
// system.
std::string temporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

class FileTransfer : public Transfer {
  public:
    using Core = FileDownloader::Core;
    using ErrorCode = FileDownloader::ErrorCode;

    // The base is initialised before task_, so it reads requestURL while task is still whole; the
    // move comes after.
    FileTransfer(DownloadTask task, const TransferOptions& options, std::weak_ptr<Core> core)
        : Transfer({task.requestURL, false, {}, {}, options}),
          task_(std::move(task)),
          core_(std::move(core)) {
        temporary_ = temporaryNameFor(task_.storagePath);
        // O_EXCL fails on an existing name instead of writing into someone else's file.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) ioErrno_ = errno;
    }

    // A cancelled transfer is destroyed without finish(), so its temporary is removed here.
    ~FileTransfer() override { discard(); }

    bool isOpen() const { return fd_ >= 0; }

    // Reports why the temporary file could not be made (main thread, through the queue).
    void reportOpenFailure() {
        fail(ErrorCode::FileIO, ioErrno_,
             "cannot create " + temporary_ + ": " + std::strerror(ioErrno_));
    }

    void finish(const TransferOutcome& outcome) override {
        const long status = outcome.status;
        if (!outcome.completed) {
            // A failed write reaches the worker only as a refused piece, and comes back as a
            // transfer error. ioErrno_ tells the disk's failure from the network's.
            if (ioErrno_ != 0) {
                fail(ErrorCode::FileIO, ioErrno_,
                     "cannot write " + temporary_ + ": " + std::strerror(ioErrno_));
            } else {
                fail(ErrorCode::Network, outcome.errorCode, outcome.errorText);
            }
            return;
        }
        // The body of an error page was written to the temporary as well; fail() removes it, so a
        // 404 never replaces the target.
        if (status < 200 || status > 299) {
            fail(ErrorCode::HttpStatus, static_cast<int>(status),
                 "HTTP status " + std::to_string(status));
            return;
        }
        // Covers bytes not yet reported. With 500 written and no known length it reports 500 of
        // 500; if 500 was already reported it posts nothing.
        reportProgress(written_, expected_ > 0 ? expected_ : written_);
        // Data is flushed before the rename, so the target's name does not appear ahead of its
        // contents.
        const bool synced = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        // The descriptor is closed either way; this keeps discard() from closing it again or
        // unlinking the name.
        fd_ = -1;
        if (!synced || !closed || std::rename(temporary_.c_str(), task_.storagePath.c_str()) != 0) {
            // Saved before unlink can change it. The unlink is done here because discard(), called
            // by fail(), does nothing once fd_ is -1.
            const int err = errno;
            ::unlink(temporary_.c_str());
            fail(ErrorCode::FileIO, err,
                 "cannot store " + task_.storagePath + ": " + std::strerror(err));
            return;
        }
        post([task = task_](Core& core) {
            if (FileDownloader::SuccessCallback cb = core.success) cb(task);
        });
    }

  protected:
    // write() may take less than it is given: of 8192 bytes it might take 5000, and the loop goes
    // on with the remaining 3192.
    bool consume(const char* data, std::size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                // Interrupted by a signal before writing anything, so the same bytes are tried
                // again.
                if (errno == EINTR) continue;
                ioErrno_ = errno;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
            written_ += n;
        }
        return true;
    }

    void progressed(std::int64_t received, std::int64_t expected) override {
        expected_ = expected;
        reportProgress(received, expected);
    }

  private:
    void reportProgress(std::int64_t received, std::int64_t expected) {
        // The worker may call with no new bytes; those calls are dropped. Counts of 1000 and then
        // 2500 give steps of 1000 and 1500, so the steps add up to the received total.
        if (received <= reported_) return;
        const std::int64_t step = received - reported_;
        reported_ = received;
        post([task = task_, step, received, expected](Core& core) {
            if (FileDownloader::ProgressCallback cb = core.progress)
                cb(task, step, received, expected);
        });
    }

    void fail(ErrorCode code, int internal, std::string message) {
        // Before posting, so the temporary is already gone when the error callback runs.
        discard();
        post([task = task_, code, internal, message = std::move(message)](Core& core) {
            core.reportError(task, code, internal, message);
        });
    }

    // Never leaves the partial file behind.
    void discard() {
        // A negative fd_ means the file was never opened, or finish() or an earlier discard() has
        // dealt with it.
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
    }

    template <class Fn>
    void post(Fn fn) {
        MainThreadQueue::shared().post([core = core_, fn = std::move(fn)]() {
            // Locked on the main thread when the report runs. The shared pointer keeps Core alive
            // through the callback, even if that callback destroys the downloader.
            if (auto c = core.lock()) fn(*c);
        });
    }

    DownloadTask task_;
    std::weak_ptr<Core> core_;
    std::string temporary_;
    int fd_ = -1;
    // Zero while no file operation has failed; otherwise the errno of the failed open or write.
    int ioErrno_ = 0;
    std::int64_t written_ = 0;
    std::int64_t reported_ = 0;
    std::int64_t expected_ = 0;
};

FileDownloader::FileDownloader(const TransferOptions& options)
    : options_(options), core_(std::make_shared<Core>()), worker_(TransferWorker::create()) {}

FileDownloader::~FileDownloader() {
    worker_.reset();  // cancels and joins; cancelled transfers remove their temporary files
    // Reports still in the queue now find no Core and are dropped.
    core_.reset();
}

// Takes effect for running downloads too, since reports look the callback up when they run. With
// no lock, the setters belong on the main thread.
void FileDownloader::setProgressCallback(ProgressCallback callback) {
    core_->progress = std::move(callback);
}

void FileDownloader::setSuccessCallback(SuccessCallback callback) {
    core_->success = std::move(callback);
}

void FileDownloader::setErrorCallback(ErrorCallback callback) {
    core_->error = std::move(callback);
}

DownloadTask FileDownloader::createDownloadFileTask(const std::string& url,
                                                    const std::string& storagePath,
                                                    const std::string& identifier) {
    DownloadTask task{url, storagePath, identifier};
    auto transfer = std::make_unique<FileTransfer>(task, options_, core_);
    if (transfer->isOpen()) {
        worker_->add(std::move(transfer));
    } else {
        // The transfer is destroyed on return, but the queued report has its own copies. The
        // failure thus comes through the error callback, and the task is returned as usual.
        transfer->reportOpenFailure();
    }
    return task;
}

}  // namespace eng
