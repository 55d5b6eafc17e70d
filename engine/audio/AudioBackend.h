// The sound device behind the music and audio engines: short sounds on voices, plus one
// streamed background-music track. Implemented over SDL_mixer (SdlMixerBackend) and as a
// virtual-time recorder for tests and headless runs (RecordingBackend).
// Paths are full paths (the engines resolve asset names first). Main thread only.
#pragma once

#include <string>

namespace eng {

// A playing sound. Handles are positive, unique for the backend's life and never reused,
// so a stale handle can never reach a newer sound. 0 means "no voice".
using Voice = int;

enum class PlaybackState { Stopped, Playing, Paused };

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // Decodes the file into the backend's cache; false when it is missing or not a sound.
    virtual bool load(const std::string& path) = 0;
    virtual void unload(const std::string& path) = 0;
    // Seconds of the decoded sound, or a negative value when it cannot be decoded.
    virtual double duration(const std::string& path) = 0;

    // Loads the file if needed. Volume is 0..1. Returns 0 when the file cannot be played.
    virtual Voice play(const std::string& path, bool loop, float volume) = 0;
    // The calls below ignore ended, stopped and unknown voices.
    virtual void stop(Voice voice) = 0;
    // A paused voice keeps its position; resume continues from there.
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual void setVolume(Voice voice, float volume) = 0;
    // Stopped once the sound has ended, been stopped, or was never started.
    virtual PlaybackState state(Voice voice) = 0;

    // One background track at a time: playing a new one replaces the old. False when
    // the file cannot be played (the old track is stopped either way).
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // 0..1; kept for later tracks too.
    virtual void setMusicVolume(float volume) = 0;
    virtual PlaybackState musicState() = 0;
};

}  // namespace eng
