#include "engine/audio/SdlMixerBackend.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "engine/audio/MixerDevice.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/WorkerPool.h"

namespace eng {

namespace {

// Plenty for any scene; past this a new sound fails rather than growing without bound.
constexpr int kMaxChannels = 256;

int mixVolume(float volume) {
    return int(
        std::lround(std::clamp(volume, 0.0f, 1.0f) * MixerDevice::kMixHeadroom * MIX_MAX_VOLUME));
}

// The first bytes of a WAV, Ogg or MP3 file: worth decoding in the background. Anything else
// is decoded at once, so that play() can still say 0 for it.
bool looksLikeASound(const std::string& path) {
    unsigned char b[12] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    if (std::equal(b, b + 4, "RIFF") && std::equal(b + 8, b + 12, "WAVE")) return true;
    if (std::equal(b, b + 4, "OggS")) return true;
    if (std::equal(b, b + 3, "ID3")) return true;
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;  // an MPEG audio frame
}

}  // namespace

// Claimed by whichever thread gets to it first: a worker, or the main thread when the
// sound is needed at once (its length, a load).
struct SdlMixerBackend::Decode {
    std::string path;
    std::atomic<bool> claimed{false};
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    Mix_Chunk* chunk = nullptr;        // owned here until adopted
    SdlMixerBackend* owner = nullptr;  // main thread only; null once the backend is gone

    ~Decode() {
        if (chunk) Mix_FreeChunk(chunk);
    }
    bool claim() { return !claimed.exchange(true); }
    void run() {
        Mix_Chunk* decoded = Mix_LoadWAV(path.c_str());
        std::lock_guard<std::mutex> lock(mutex);
        chunk = decoded;
        done = true;
        doneSignal.notify_all();
    }
    bool isDone() {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
    void wait() {
        if (claim()) return run();
        std::unique_lock<std::mutex> lock(mutex);
        doneSignal.wait(lock, [this] { return done; });
    }
};

void SdlMixerBackend::ChunkFree::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}
void SdlMixerBackend::MusicFree::operator()(Mix_Music* music) const {
    Mix_FreeMusic(music);
}

SdlMixerBackend::SdlMixerBackend() = default;

SdlMixerBackend::~SdlMixerBackend() {
    // No decode may still run once the device closes; their chunks go with them.
    for (auto& [path, decode] : decoding_) {
        decode->owner = nullptr;
        if (!decode->claim()) decode->wait();
        if (decode->chunk) Mix_FreeChunk(decode->chunk);
        decode->chunk = nullptr;
    }
    decoding_.clear();
    // Freeing a chunk or track halts whatever plays it.
    music_.reset();
    chunks_.clear();
}

std::shared_ptr<SdlMixerBackend> SdlMixerBackend::shared() {
    static std::weak_ptr<SdlMixerBackend> instance;
    auto backend = instance.lock();
    if (!backend) {
        backend = std::make_shared<SdlMixerBackend>();
        instance = backend;
    }
    return backend;
}

bool SdlMixerBackend::ensureDevice() {
    if (!device_) {
        device_ = MixerDevice::acquire(MixerDevice::Output::Speakers);
        // SDL picks its sample converters on first use without a lock; picked here, on this
        // thread, decoders on workers only read them.
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 48000);
        WorkerPool::addThreadExitHook(SDL_TLSCleanup);  // decoders' error text on workers
    }
    return device_->isOpen();
}

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& path) {
    adoptDecoded();
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
    if (!ensureDevice()) return nullptr;
    if (auto it = decoding_.find(path); it != decoding_.end()) {
        std::shared_ptr<Decode> decode = it->second;
        decode->wait();
        adopt(path, decode);
        auto found = chunks_.find(path);
        return found != chunks_.end() ? found->second.get() : nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk) keep(path, chunk);
    return chunk;
}

void SdlMixerBackend::keep(const std::string& path, Mix_Chunk* chunk) {
    chunks_.emplace(path, chunk);
    peakDecodedBytes_ = std::max(peakDecodedBytes_, decodedBytes());
}

std::size_t SdlMixerBackend::decodedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [path, chunk] : chunks_) bytes += chunk->alen;
    return bytes;
}

bool SdlMixerBackend::load(const std::string& path) {
    return chunkFor(path) != nullptr;
}

void SdlMixerBackend::unload(const std::string& path) {
    chunks_.erase(path);
}

double SdlMixerBackend::duration(const std::string& path) {
    Mix_Chunk* chunk = chunkFor(path);
    return chunk ? device_->secondsOf(*chunk) : -1.0;
}

int SdlMixerBackend::freeChannel() {
    int count = Mix_AllocateChannels(-1);
    channelVoice_.resize(std::size_t(count), 0);
    // Only this thread starts channels, so one found idle here stays idle until used.
    for (int channel = 0; channel < count; ++channel)
        if (!Mix_Playing(channel)) return channel;
    if (count >= kMaxChannels) return -1;
    channelVoice_.resize(std::size_t(Mix_AllocateChannels(std::min(count * 2, kMaxChannels))), 0);
    return count;
}

Voice SdlMixerBackend::play(const std::string& path, bool loop, float volume) {
    if (!ensureDevice()) {
        // No device at all: the sound "plays" silently and is over at once.
        return std::ifstream(path).good() ? nextVoice_++ : 0;
    }
    adoptDecoded();
    const bool cached = chunks_.count(path) != 0;
    if (!cached && WorkerPool::shared().threads() > 0 &&
        (decoding_.count(path) != 0 || looksLikeASound(path))) {
        std::shared_ptr<Decode>& decode = decoding_[path];
        if (!decode) {
            decode = std::make_shared<Decode>();
            decode->path = path;
            decode->owner = this;
            WorkerPool::shared().submit([decode] {
                if (!decode->claim()) return;
                decode->run();
                MainThreadQueue::shared().post([decode] {
                    if (decode->owner) decode->owner->adoptDecoded();
                });
            });
        }
        const Voice voice = nextVoice_++;
        waiting_[voice] = Waiting{path, loop, volume, false};
        return voice;
    }
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return 0;
    return playDecoded(chunk, loop, volume, nextVoice_);
}

// voice: the handle to give the sound; a new one (nextVoice_) is taken only when it plays.
Voice SdlMixerBackend::playDecoded(Mix_Chunk* chunk, bool loop, float volume, Voice voice) {
    int channel = freeChannel();
    if (channel < 0) return 0;
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
    voiceChannel_.erase(channelVoice_[std::size_t(channel)]);
    if (voice == nextVoice_) ++nextVoice_;
    channelVoice_[std::size_t(channel)] = voice;
    voiceChannel_[voice] = channel;
    return voice;
}

void SdlMixerBackend::adoptDecoded() {
    for (auto it = decoding_.begin(); it != decoding_.end();) {
        if (!it->second->isDone()) {
            ++it;
            continue;
        }
        const std::string path = it->first;
        std::shared_ptr<Decode> decode = it->second;
        ++it;  // adopt() erases this entry
        adopt(path, decode);
    }
}

void SdlMixerBackend::adopt(const std::string& path, std::shared_ptr<Decode> decode) {
    decoding_.erase(path);
    Mix_Chunk* chunk = decode->chunk;
    decode->chunk = nullptr;
    if (chunk) keep(path, chunk);
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second.path != path) {
            ++it;
            continue;
        }
        const Waiting w = it->second;
        const Voice voice = it->first;
        it = waiting_.erase(it);
        // A sound that does not decode ends silently, as a stopped one.
        if (chunk && playDecoded(chunk, w.loop, w.volume, voice) == voice && w.paused)
            Mix_Pause(voiceChannel_[voice]);
    }
}

int SdlMixerBackend::channelOf(Voice voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    int channel = it->second;
    return Mix_Playing(channel) ? channel : -1;
}

void SdlMixerBackend::stop(Voice voice) {
    adoptDecoded();
    if (waiting_.erase(voice)) return;
    if (int channel = channelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerBackend::pause(Voice voice) {
    adoptDecoded();
    if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.paused = true;
    if (int channel = channelOf(voice); channel >= 0) Mix_Pause(channel);
}

void SdlMixerBackend::resume(Voice voice) {
    adoptDecoded();
    if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.paused = false;
    if (int channel = channelOf(voice); channel >= 0) Mix_Resume(channel);
}

void SdlMixerBackend::setVolume(Voice voice, float volume) {
    adoptDecoded();
    if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.volume = volume;
    if (int channel = channelOf(voice); channel >= 0) Mix_Volume(channel, mixVolume(volume));
}

PlaybackState SdlMixerBackend::state(Voice voice) {
    adoptDecoded();
    if (auto it = waiting_.find(voice); it != waiting_.end())
        return it->second.paused ? PlaybackState::Paused : PlaybackState::Playing;
    int channel = channelOf(voice);
    if (channel < 0) return PlaybackState::Stopped;
    return Mix_Paused(channel) ? PlaybackState::Paused : PlaybackState::Playing;
}

bool SdlMixerBackend::playMusic(const std::string& path, bool loop) {
    music_.reset();
    if (!ensureDevice()) return false;
    music_.reset(Mix_LoadMUS(path.c_str()));
    if (!music_) return false;
    Mix_VolumeMusic(mixVolume(musicVolume_));
    if (Mix_PlayMusic(music_.get(), loop ? -1 : 1) != 0) {
        music_.reset();
        return false;
    }
    return true;
}

void SdlMixerBackend::stopMusic() {
    music_.reset();
}

void SdlMixerBackend::pauseMusic() {
    if (music_) Mix_PauseMusic();
}

void SdlMixerBackend::resumeMusic() {
    if (music_) Mix_ResumeMusic();
}

void SdlMixerBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (device_ && device_->isOpen()) Mix_VolumeMusic(mixVolume(musicVolume_));
}

PlaybackState SdlMixerBackend::musicState() {
    if (!music_ || !Mix_PlayingMusic()) return PlaybackState::Stopped;
    return Mix_PausedMusic() ? PlaybackState::Paused : PlaybackState::Playing;
}

}  // namespace eng
