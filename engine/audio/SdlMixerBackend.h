// The real audio backend over SDL_mixer: mp3, ogg and wav sounds decoded once per path and
// mixed on the process's sound device (opened on first use; silent when there is none),
// plus one streamed music track. Pausing keeps positions.
// A sound played before it was ever decoded is decoded on the shared worker pool: play()
// returns its voice at once, the voice counts as playing (pause, volume and stop apply to
// it) and it starts when the decoded sound is taken back on the main thread, through the
// main-thread queue or at the next call of this backend, whichever comes first. Files that
// do not look like a sound (and any file, in a build without threads) are decoded inside
// the call as before. Depends on SDL2 and SDL_mixer (through MixerDevice), time/WorkerPool.
// Main thread only (the workers see a path and give back a decoded chunk).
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

    // Opens the sound device now rather than at the first sound, inside whatever frame plays
    // it (finding out that there is no device can take a tenth of a second). False when it
    // plays silently.
    bool openDevice() { return ensureDevice(); }

    // Bytes of decoded sound held now, and the most held at once since this backend was
    // made (decoded sounds are kept in the device's format).
    std::size_t decodedBytes() const;
    std::size_t peakDecodedBytes() const { return peakDecodedBytes_; }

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

    struct Decode;  // one sound on its way (SdlMixerBackend.cpp)
    struct Waiting {
        std::string path;
        bool loop = false;
        float volume = 1.0f;
        bool paused = false;
    };

    bool ensureDevice();
    Mix_Chunk* chunkFor(const std::string& path);
    Voice playDecoded(Mix_Chunk* chunk, bool loop, float volume, Voice voice);
    // Decoded sounds into the cache, and their waiting voices onto channels.
    void adoptDecoded();
    void adopt(const std::string& path, std::shared_ptr<Decode> decode);
    void keep(const std::string& path, Mix_Chunk* chunk);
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
    std::unordered_map<std::string, std::shared_ptr<Decode>> decoding_;
    std::unordered_map<Voice, Waiting> waiting_;
    std::unique_ptr<Mix_Music, MusicFree> music_;
    float musicVolume_ = 1.0f;
    std::size_t peakDecodedBytes_ = 0;
};

}  // namespace eng
