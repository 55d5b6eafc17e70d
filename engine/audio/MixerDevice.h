// The process's one SDL audio device and SDL_mixer instance, opened on first use and
// closed when the last handle goes. Falls back to SDL's silent "dummy" driver when no
// sound device can be opened (one log line per opening), so decoding and timing still work.
// Depends on SDL2 and SDL_mixer. Main thread only.
#pragma once

#include <memory>

struct Mix_Chunk;

namespace eng {

class MixerDevice {
  public:
    // Speakers: the user's sound device if there is one. Silent: the dummy driver only
    // (decoding without making a sound). A device already open is shared as it is.
    enum class Output { Speakers, Silent };

    static std::shared_ptr<MixerDevice> acquire(Output output);

  private:
    struct Key {};

  public:
    explicit MixerDevice(Key) {}
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    // False only when not even the dummy driver could be opened: nothing can be decoded.
    bool isOpen() const { return open_; }
    // Seconds of sound a decoded chunk holds in the device's sample format.
    double secondsOf(const Mix_Chunk& chunk) const;

  private:
    // nullptr: SDL's choice (the user's device); otherwise that driver.
    bool openWith(const char* driver);

    bool open_ = false;
    double bytesPerSecond_ = 0;
};

}  // namespace eng
