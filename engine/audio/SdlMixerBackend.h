// The real audio backend over SDL_mixer: mp3, ogg and wav sounds decoded once per path and
// mixed on the process's sound device (opened on first use; silent when there is none),
// plus one streamed music track. Pausing keeps positions.
// Depends on SDL2 and SDL_mixer (through MixerDevice). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class MixerDevice;

class SdlMixerBackend : public AudioBackend {
  public:
    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // The instance the engines fall back to when given no backend: one per process while
    // anyone holds it, so both engines mix on the same voices.
    static std::shared_ptr<SdlMixerBackend> shared();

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

  private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct MusicFree {
        void operator()(Mix_Music* music) const;
    };

    bool ensureDevice();
    Mix_Chunk* chunkFor(const std::string& path);
    // The mixer channel still playing this voice, or -1 once it has ended or been stopped.
    int channelOf(Voice voice) const;
    int freeChannel();

    // Declared first so it closes last, after every chunk and track is freed.
    std::shared_ptr<MixerDevice> device_;
    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>> chunks_;
    // Channels are reused; a voice owns its channel only while channelVoice_ names it.
    std::vector<Voice> channelVoice_;
    std::unordered_map<Voice, int> voiceChannel_;
    Voice nextVoice_ = 1;
    std::unique_ptr<Mix_Music, MusicFree> music_;
    float musicVolume_ = 1.0f;
};

}  // namespace eng
