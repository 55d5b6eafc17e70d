#include "engine/audio/SdlMixerBackend.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/audio/MixerDevice.h"

namespace eng {

namespace {

// Plenty for any scene; past this a new sound fails rather than growing without bound.
constexpr int kMaxChannels = 256;

int mixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlMixerBackend::ChunkFree::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}
void SdlMixerBackend::MusicFree::operator()(Mix_Music* music) const {
    Mix_FreeMusic(music);
}

SdlMixerBackend::SdlMixerBackend() = default;

SdlMixerBackend::~SdlMixerBackend() {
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
    if (!device_) device_ = MixerDevice::acquire(MixerDevice::Output::Speakers);
    return device_->isOpen();
}

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
    if (!ensureDevice()) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk) chunks_.emplace(path, chunk);
    return chunk;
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
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return 0;
    int channel = freeChannel();
    if (channel < 0) return 0;
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
    voiceChannel_.erase(channelVoice_[std::size_t(channel)]);
    Voice voice = nextVoice_++;
    channelVoice_[std::size_t(channel)] = voice;
    voiceChannel_[voice] = channel;
    return voice;
}

int SdlMixerBackend::channelOf(Voice voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    int channel = it->second;
    return Mix_Playing(channel) ? channel : -1;
}

void SdlMixerBackend::stop(Voice voice) {
    if (int channel = channelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerBackend::pause(Voice voice) {
    if (int channel = channelOf(voice); channel >= 0) Mix_Pause(channel);
}

void SdlMixerBackend::resume(Voice voice) {
    if (int channel = channelOf(voice); channel >= 0) Mix_Resume(channel);
}

void SdlMixerBackend::setVolume(Voice voice, float volume) {
    if (int channel = channelOf(voice); channel >= 0) Mix_Volume(channel, mixVolume(volume));
}

PlaybackState SdlMixerBackend::state(Voice voice) {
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
