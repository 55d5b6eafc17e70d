// Saves frames as PNG at named moments: a request names the moment and how many seconds
// of virtual time later the frame should be taken; files are numbered in the order they
// are saved ("03-main.png"). Also takes single shots to a given path (F12).
// Depends on render/SdlRenderer (frame read-back). Main thread only.
#pragma once

#include <string>
#include <vector>

namespace eng {
class SdlRenderer;
}

class ScreenshotRecorder {
  public:
    // folder empty: numbered moments are dropped (single shots still work).
    ScreenshotRecorder(std::string folder, eng::SdlRenderer* renderer);

    // Moment names become file names: letters, digits and '-' only.
    void request(const std::string& moment, double delaySeconds, double now);
    // One shot of the next frame to this path.
    void shootTo(const std::string& path);

    // Around each frame step: arms the read-back for what is due, then saves it.
    void beforeFrame(double now);
    void afterFrame();

    const std::vector<std::string>& saved() const { return saved_; }
    bool enabled() const { return !folder_.empty(); }

  private:
    struct Pending {
        std::string path;  // moment name, or the full path of a single shot
        double due;
        bool numbered;
    };
    std::string folder_;
    eng::SdlRenderer* renderer_;
    std::vector<Pending> pending_;
    std::vector<Pending> armed_;
    std::vector<std::string> saved_;
    int next_ = 1;
};
