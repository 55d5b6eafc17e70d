// The audio engine: sounds started by asset name, each with an integer id, that can be
// stopped, paused and resumed one by one or all together. Ids are positive and not reused
// while the backend lives; -1 means "not started". Runs on an AudioBackend (SDL_mixer
// unless one is set).
// Depends on Files (search paths) and eng::log. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceGroup.h"

namespace eng {

class AudioEngine {
  public:
    static constexpr int kInvalidId = -1;
    // `path` is the name the sound was started with.
    using FinishCallback = std::function<void(int id, const std::string& path)>;

    // The process-wide engine the game uses.
    static AudioEngine& shared();
    // Stops its sounds and starts afresh (default backend, no ids); for test isolation.
    static void resetShared();

    AudioEngine();

    // Stops the sounds started on the previous backend.
    void setBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend& backend() { return voices_.backend(); }
    void setPathResolver(VoiceGroup::PathResolver resolver);

    // Volume 0..1. Returns kInvalidId, with one log line, when the file is missing or is
    // not a sound.
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f);
    void stop(int id);
    void stopAll();
    void pause(int id);
    void resume(int id);
    // Pauses the sounds playing now and returns their ids; resumeAll resumes every paused
    // sound, each from where it stopped.
    std::vector<int> pauseAll();
    void resumeAll();
    void setVolume(int id, float volume);

    // Stopped once the sound has ended or been stopped, and for unknown ids.
    PlaybackState getState(int id);
    // Audible now: started, not yet ended or stopped, and not paused.
    bool isPlaying(int id) { return getState(id) == PlaybackState::Playing; }

    // Runs once when the sound ends by itself (not when stopped), from update().
    void setFinishCallback(int id, FinishCallback callback);
    // Once per frame on the main thread: forgets ended sounds and runs finish callbacks.
    void update();

  private:
    struct Finish {
        std::string path;
        FinishCallback callback;
    };
    // Keeps the ended sounds that have callbacks for the next update().
    void collectEnded();

    VoiceGroup voices_;
    std::unordered_map<int, Finish> finishes_;
    std::vector<int> ended_;  // with callbacks, waiting for update()
};

}  // namespace eng
