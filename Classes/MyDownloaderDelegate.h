// The listener of a MyDownloader: told the progress of the transfer and then exactly one
// outcome, success (the archive was unpacked) or an error code. No dependencies beyond
// MyDownloader's error codes. Called on the main thread only.
#pragma once

#include "MyDownloader.h"

class MyDownloaderDelegate {
  public:
    virtual ~MyDownloaderDelegate() = default;
    virtual void onError(MyDownloader::ErrorCode code) = 0;
    // Percent of the archive received, 0-100.
    virtual void onProgress(int percent) = 0;
    virtual void onSuccess() = 0;
};
