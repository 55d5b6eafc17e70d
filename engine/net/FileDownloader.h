// Downloads files over HTTP through the platform's transport (a libcurl worker thread; the
// browser's fetch), each into a temporary file beside
// its target that is renamed into place only when the whole answer arrived with a 2xx
// status: a failed or cancelled download never leaves a half file under the target name.
// Progress, then success or error, run on the main thread through MainThreadQueue::shared();
// destroying the downloader cancels its transfers and none of its callbacks runs afterwards.
// Depends on engine/time, net/TransferWorker. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/DownloadTask.h"
#include "engine/net/TransferOptions.h"

namespace eng {

class TransferWorker;
class FileTransfer;

class FileDownloader {
  public:
    enum class ErrorCode {
        Network = 1,     // no complete answer: refused, timed out, too large, ...
        HttpStatus = 2,  // the server answered with a status other than 2xx
        FileIO = 3,      // the temporary file could not be made, written or renamed
    };

    // Bytes in the last step, bytes received so far, bytes expected (0 while unknown).
    using ProgressCallback =
        std::function<void(const DownloadTask& task, std::int64_t bytesReceived,
                           std::int64_t totalBytesReceived, std::int64_t totalBytesExpected)>;
    using SuccessCallback = std::function<void(const DownloadTask& task)>;
    // internalCode: the transport's code for Network (libcurl's numbering), the HTTP status for
    // HttpStatus, errno for FileIO.
    using ErrorCallback = std::function<void(const DownloadTask& task, ErrorCode code,
                                             int internalCode, const std::string& message)>;

    explicit FileDownloader(const TransferOptions& options = {});
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    void setProgressCallback(ProgressCallback callback);
    void setSuccessCallback(SuccessCallback callback);
    void setErrorCallback(ErrorCallback callback);

    // Starts at once; the outcome arrives through the callbacks, never inside this call.
    DownloadTask createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                        const std::string& identifier = "");

  private:
    friend class FileTransfer;
    struct Core;
    TransferOptions options_;
    std::shared_ptr<Core> core_;
    std::unique_ptr<TransferWorker> worker_;
};

}  // namespace eng
