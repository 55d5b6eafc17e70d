// The music engine: one background-music track (play, looping or once; stop; pause;
// resume; volume) and short effects with unsigned ids (0 = not started) that can be
// paused, resumed and stopped one by one or together. Runs on an AudioBackend
// (SDL_mixer unless one is set). Depends on Files (search paths) and eng::log.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceGroup.h"

namespace eng {

class MusicEngine {
  public:
    // The process-wide engine the game uses.
    static MusicEngine& shared();
    // Stops its track and effects and starts afresh (default backend, volume 1); for
    // test isolation.
    static void resetShared();

    MusicEngine();
    ~MusicEngine();

    // Stops the track and effects started on the previous backend.
    void setBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend& backend() { return effects_.backend(); }
    void setPathResolver(VoiceGroup::PathResolver resolver);

    // Replaces the current track. A missing or broken file stops the old one and logs a line.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic();
    // Pausing keeps the position; resuming continues from there. Each is ignored when
    // there is nothing to pause or resume.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Audible now: started, not ended or stopped, and not paused.
    bool isBackgroundMusicPlaying();
    // 0..1, kept across tracks.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // Volume 0..1. Returns 0, with one log line, when the file is missing or not a sound.
    unsigned playEffect(const std::string& path, bool loop = false, float volume = 1.0f);
    // Ids that are not this engine's effects are ignored (the game stops one id on both
    // engines).
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    // Pauses the effects playing now and returns their ids; resumeAllEffects resumes every
    // paused effect.
    std::vector<unsigned> pauseAllEffects();
    void resumeAllEffects();
    PlaybackState getEffectState(unsigned id);

    // Once per frame on the main thread: forgets effects that have ended.
    void update();

  private:
    static Voice voiceOf(unsigned id);

    VoiceGroup effects_;
    float musicVolume_ = 1.0f;
};

}  // namespace eng
