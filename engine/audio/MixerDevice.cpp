#include "engine/audio/MixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr int kFrequency = 44100;
// Every sound of the game is mono: a mono mix loses nothing and decoded sounds (kept in the
// device's format) take half the memory. SDL spreads it over the speakers.
constexpr int kChannels = 1;
constexpr int kChunkFrames = 1024;
// SDL_mixer's default of 8 is too few for a scene's loops, narrations and effects together.
constexpr int kVoices = 32;

std::weak_ptr<MixerDevice>& current() {
    static std::weak_ptr<MixerDevice> device;
    return device;
}

}  // namespace

std::shared_ptr<MixerDevice> MixerDevice::acquire(Output output) {
    if (auto device = current().lock()) return device;
    auto device = std::make_shared<MixerDevice>(Key{});
    if (output == Output::Speakers && !device->openWith(nullptr))
        logWarning("audio: no sound device (%s); playing silently", SDL_GetError());
    if (!device->isOpen() && !device->openWith("dummy"))
        logError("audio: cannot open the silent audio driver either (%s)", SDL_GetError());
    current() = device;
    return device;
}

bool MixerDevice::openWith(const char* driver) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        // Someone else may hold the audio subsystem open on another driver; switch it.
        const char* now = SDL_GetCurrentAudioDriver();
        if (ok && (!now || std::strcmp(now, driver) != 0)) ok = SDL_AudioInit(driver) == 0;
    }
    if (!ok) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kVoices);
    // SDL_mixer marks a paused channel with the tick count, so a pause in the first
    // millisecond after SDL starts would be lost.
    while (SDL_GetTicks64() == 0) SDL_Delay(1);
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    bytesPerSecond_ = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    if (format == AUDIO_S16SYS && channels > 0) {
        PeakLimiter::Options options;
        options.rate = frequency;
        options.channels = channels;
        options.makeupGain = 1.0f / kMixHeadroom;
        limiter_ = std::make_unique<PeakLimiter>(options);
        channels_ = channels;
        Mix_SetPostMix(&MixerDevice::limit, this);
    }
    open_ = true;
    return true;
}

void MixerDevice::limit(void* device, unsigned char* stream, int bytes) {
    auto* self = static_cast<MixerDevice*>(device);
    const auto frames = std::size_t(bytes) / (sizeof(std::int16_t) * std::size_t(self->channels_));
    self->limiter_->process(reinterpret_cast<std::int16_t*>(stream), frames);
}

MixerDevice::~MixerDevice() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double MixerDevice::secondsOf(const Mix_Chunk& chunk) const {
    return bytesPerSecond_ > 0 ? chunk.alen / bytesPerSecond_ : 0.0;
}

}  // namespace eng
