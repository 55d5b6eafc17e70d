// The process's one SDL audio device and SDL_mixer instance, opened on first use and
// closed when the last handle goes. Falls back to SDL's silent "dummy" driver when no
// sound device can be opened (one log line per opening), so decoding and timing still work.
// Sounds are mixed kMixHeadroom under their volume so that the mixer's sums do not clip; a
// peak limiter on the mixed output gives the level back and keeps every peak under -1 dBTP.
// Depends on SDL2 and SDL_mixer. Main thread only (the limiter runs on the audio thread).
#pragma once

#include <memory>

#include "engine/audio/PeakLimiter.h"

struct Mix_Chunk;

namespace eng {

class MixerDevice {
  public:
    // Speakers: the user's sound device if there is one. Silent: the dummy driver only
    // (decoding without making a sound). A device already open is shared as it is.
    enum class Output { Speakers, Silent };

    // What every channel's and the music's volume is multiplied by before mixing.
    static constexpr float kMixHeadroom = 0.5f;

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

    static void limit(void* device, unsigned char* stream, int bytes);

    std::unique_ptr<PeakLimiter> limiter_;
    int channels_ = 0;
    bool open_ = false;
    double bytesPerSecond_ = 0;
};

}  // namespace eng
