// An audio backend that plays nothing and records: each call with the virtual time it was
// made at, and each sound's timeline, ending a sound after the real length of its file
// (decoded through SDL_mixer on the silent driver; lengths cached per path). What it keeps
// is bounded, so a headless run of any length stays small: the latest calls, every sound
// still going and the latest of those that have ended. For tests and headless runs. Depends on
// SDL_mixer for decoding only. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VirtualPlayback.h"

namespace eng {

class MixerDevice;

struct RecordedCall {
    enum class Kind {
        Load,
        Unload,
        Play,
        Stop,
        Pause,
        Resume,
        SetVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        SetMusicVolume,
    };
    Kind kind = Kind::Load;
    double time = 0;   // the clock's seconds when the call was made
    std::string path;  // Load, Unload, Play and PlayMusic; the voice's file for voice calls
    Voice voice = 0;   // voice calls; the new voice for a Play (0 when it failed)
    bool loop = false;
    float volume = 0;  // Play, SetVolume, SetMusicVolume
};

class RecordingBackend : public AudioBackend {
  public:
    // Seconds of virtual time, e.g. the scene manager's; must not run backwards.
    using Clock = std::function<double()>;

    // How much is kept; far more than one test looks back on.
    struct Limits {
        std::size_t calls = 4096;
        std::size_t endedVoices = 1024;
    };

    explicit RecordingBackend(Clock clock);
    RecordingBackend(Clock clock, Limits limits);
    ~RecordingBackend() override;

    bool load(const std::string& path) override;
    void unload(const std::string& path) override;
    double duration(const std::string& path) override;
    Voice play(const std::string& path, bool loop, float volume) override;
    void stop(Voice voice) override;
    void pause(Voice voice) override;
    void resume(Voice voice) override;
    void setVolume(Voice voice, float volume) override;
    PlaybackState state(Voice voice) override;

    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    PlaybackState musicState() override;

    // The latest calls (up to the limit), in order.
    const std::deque<RecordedCall>& calls() const { return calls_; }
    std::vector<RecordedCall> callsOf(RecordedCall::Kind kind) const;
    void clearCalls() { calls_.clear(); }

    // Voices audible now (not paused), in start order.
    std::vector<Voice> playingVoices();
    // A voice that ended is forgotten once the limit of ended voices is passed: it is then
    // unknown. The file a voice plays, "" for an unknown voice.
    std::string pathOf(Voice voice) const;
    float volumeOf(Voice voice) const;
    // Seconds into the sound (wrapped for loops); nothing for an unknown voice.
    std::optional<double> position(Voice voice) const;
    // When the voice ended or was stopped; nothing while it goes on or when unknown.
    std::optional<double> endTime(Voice voice) const;

    // The current (or last) background track, "" when none was played.
    const std::string& musicPath() const { return musicPath_; }
    float musicVolume() const { return musicVolume_; }
    std::optional<double> musicPosition() const;

  private:
    struct Sound {
        std::string path;
        float volume;
        VirtualPlayback playback;
    };

    double now() const { return clock_(); }
    RecordedCall& record(RecordedCall::Kind kind, Voice voice = 0);
    const Sound* find(Voice voice) const;
    // Forgets the oldest ended voices beyond the limit.
    void forgetEnded();
    // Decoded seconds, cached per path; nothing when the file is no sound.
    std::optional<double> effectLength(const std::string& path);
    std::optional<double> musicLength(const std::string& path);
    bool ensureDecoder();

    Clock clock_;
    Limits limits_;
    std::shared_ptr<MixerDevice> decoder_;
    std::unordered_map<std::string, double> effectLengths_;
    std::unordered_map<std::string, double> musicLengths_;
    std::map<Voice, Sound> sounds_;
    Voice nextVoice_ = 1;
    std::optional<VirtualPlayback> music_;
    std::string musicPath_;
    float musicVolume_ = 1.0f;
    std::deque<RecordedCall> calls_;
};

}  // namespace eng
