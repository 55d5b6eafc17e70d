/*
 * Forwards music and effect calls to one audio backend, which the voice group owns and hands out
 * through backend(). Music goes straight to that backend, and its play state is asked of it each
 * time, so only the volume is stored here. Effects go through the voice group, with public
 * unsigned ids converted to its Voice handles on the way in and back on the way out.
 */
#include "engine/audio/MusicEngine.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"

namespace eng {

namespace {

std::unique_ptr<MusicEngine>& sharedMusicEngine() {
    static std::unique_ptr<MusicEngine> engine;
    return engine;
}

}  // namespace

MusicEngine& MusicEngine::shared() {
    if (!sharedMusicEngine()) sharedMusicEngine() = std::make_unique<MusicEngine>();
    return *sharedMusicEngine();
}

// Destroys the engine, so a reference kept from shared() dangles; the next shared() call builds a
// new one.
void MusicEngine::resetShared() {
    sharedMusicEngine().reset();
}

MusicEngine::MusicEngine() : effects_("MusicEngine") {}

MusicEngine::~MusicEngine() {
    stopBackgroundMusic();
}

// An id too large for Voice becomes 0, the value for "not started", rather than wrapping round to
// a negative handle.
Voice MusicEngine::voiceOf(unsigned id) {
    return id > unsigned(std::numeric_limits<Voice>::max()) ? 0 : Voice(id);
}

void MusicEngine::setBackend(std::shared_ptr<AudioBackend> backend) {
    // Must come before the swap: afterwards backend() is the new one and the old track could no
    // longer be reached.
    stopBackgroundMusic();
    effects_.setBackend(std::move(backend));
}

void MusicEngine::setPathResolver(VoiceGroup::PathResolver resolver) {
    effects_.setPathResolver(std::move(resolver));
}

void MusicEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string fullPath = effects_.resolve(path);
    // An unresolved path still ends the current track.
    if (fullPath.empty()) {
        backend().stopMusic();
        return;
    }
    if (!backend().playMusic(fullPath, loop))
        logWarning("MusicEngine: cannot play '%s' (not a sound file?)", path.c_str());
}

void MusicEngine::stopBackgroundMusic() {
    // hasBackend() comes first so that destroying an unused engine does not bring up a default
    // backend.
    if (effects_.hasBackend() && backend().musicState() != PlaybackState::Stopped)
        backend().stopMusic();
}

void MusicEngine::pauseBackgroundMusic() {
    if (backend().musicState() == PlaybackState::Playing) backend().pauseMusic();
}

void MusicEngine::resumeBackgroundMusic() {
    if (backend().musicState() == PlaybackState::Paused) backend().resumeMusic();
}

bool MusicEngine::isBackgroundMusicPlaying() {
    return backend().musicState() == PlaybackState::Playing;
}

void MusicEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before storing, so the getter reports what was applied: 1.5 is kept as 1.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend().setMusicVolume(musicVolume_);
}

unsigned MusicEngine::playEffect(const std::string& path, bool loop, float volume) {
    effects_.collectEnded();
    return unsigned(effects_.start(path, loop, volume));
}

void MusicEngine::stopEffect(unsigned id) {
    effects_.stop(voiceOf(id));
}
void MusicEngine::pauseEffect(unsigned id) {
    effects_.pause(voiceOf(id));
}
void MusicEngine::resumeEffect(unsigned id) {
    effects_.resume(voiceOf(id));
}
void MusicEngine::stopAllEffects() {
    effects_.stopAll();
}
std::vector<unsigned> MusicEngine::pauseAllEffects() {
    std::vector<unsigned> paused;
    for (Voice voice : effects_.pauseAll()) paused.push_back(unsigned(voice));
    return paused;
}
void MusicEngine::resumeAllEffects() {
    effects_.resumeAll();
}
PlaybackState MusicEngine::getEffectState(unsigned id) {
    return effects_.state(voiceOf(id));
}

void MusicEngine::update() {
    effects_.collectEnded();
}

}  // namespace eng
