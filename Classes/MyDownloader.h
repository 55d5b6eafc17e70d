// Fetches one zip archive into a directory with the engine's file downloader, unpacks it
// there on a worker thread it owns (ZipExtraction: bounded in size, nothing outside the
// directory), deletes the archive and tells its delegate the outcome on the main thread.
// Depends on engine/net, engine/time (MainThreadQueue), ZipExtraction. Main thread, except
// the worker's unpacking.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "ZipExtraction.h"

namespace eng {
class FileDownloader;
}

class MyDownloaderDelegate;

class MyDownloader {
  public:
    enum ErrorCode {
        DOWNLOAD_FAILED = 1,  // the transfer failed
        UNZIP_FAILED = 2,     // the archive cannot be opened or its directory read, an
                              // entry is damaged, or it goes over the unpacking limits
    };
    using Limits = ZipExtraction::Limits;

    // storagePath ends with "/": the archive and its entries go directly below it.
    MyDownloader(const std::string& url, const std::string& storagePath);
    // Cancels a transfer in flight and an unpacking already running (which then removes
    // what it wrote), waits for the worker to end and reports nothing more.
    ~MyDownloader();
    MyDownloader(const MyDownloader&) = delete;
    MyDownloader& operator=(const MyDownloader&) = delete;

    // Not owned; must stay valid until it has been told the outcome or this object is gone.
    void setDelegate(MyDownloaderDelegate* delegate);
    // Before download() or uncompress(); the defaults are ZipExtraction's.
    void setLimits(const Limits& limits);

    // Starts the transfer. False when nothing was started (the storage directory cannot be
    // made, logged; the delegate then hears nothing) or after pause().
    bool download();
    // Unpacks the downloaded archive and reports the outcome through the main-thread queue;
    // what the worker thread runs.
    void downloadAndUncompress();
    // Unpacks storage path + name into the storage path and deletes the archive on every
    // path. False when the archive cannot be opened or its directory cannot be read, when
    // an entry is damaged or it goes over the limits (then nothing of it is left).
    bool uncompress(const std::string& name);
    // One directory, mode 0777 under the process umask; true when made or already there.
    static bool createDirectory(const std::string& path);
    // Cancels the transfer (the object cannot download again) and returns true, unless
    // unpacking has begun: then nothing changes and the current isPause is returned.
    bool pause();

    // Process-wide, reset by every construction; isCompress is set when unpacking begins
    // (read on the main thread, written by the worker), isPause when pause() cancelled.
    static std::atomic<bool> isPause;
    static std::atomic<bool> isCompress;

  private:
    struct Job;
    static void runWorker(const std::shared_ptr<Job>& job);

    std::unique_ptr<eng::FileDownloader> downloader_;
    std::shared_ptr<Job> job_;
    std::thread worker_;  // started by a finished transfer, joined by the destructor
};
