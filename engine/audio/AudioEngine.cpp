/*
 * Plays sounds by integer id on top of a VoiceGroup and delivers finish callbacks. Callbacks wait
 * in finishes_ under their id; collectEnded() queues ended ids in ended_, and only update() runs
 * them, so it must be called regularly for callbacks to arrive.
 */
#include "engine/audio/AudioEngine.h"

namespace eng {

namespace {

std::unique_ptr<AudioEngine>& sharedAudioEngine() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}

}  // namespace

AudioEngine& AudioEngine::shared() {
    if (!sharedAudioEngine()) sharedAudioEngine() = std::make_unique<AudioEngine>();
    return *sharedAudioEngine();
}

// References obtained from shared() dangle after this; the next shared() call builds a new engine.
void AudioEngine::resetShared() {
    sharedAudioEngine().reset();
}

AudioEngine::AudioEngine() : voices_("AudioEngine") {}

void AudioEngine::setBackend(std::shared_ptr<AudioBackend> backend) {
    voices_.setBackend(std::move(backend));
    // Handles are unique only within one backend, so an old callback could otherwise fire for a
    // new sound with the same id.
    finishes_.clear();
    ended_.clear();
}

void AudioEngine::setPathResolver(VoiceGroup::PathResolver resolver) {
    voices_.setPathResolver(std::move(resolver));
}

int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
    // Keeps the group small when nobody calls update(), without losing a finish.
    collectEnded();
    Voice voice = voices_.start(path, loop, volume);
    return voice == 0 ? kInvalidId : voice;
}

void AudioEngine::stop(int id) {
    // An id already queued in ended_ may stay there: update() skips ids without an entry here.
    finishes_.erase(id);
    voices_.stop(id);
}

void AudioEngine::stopAll() {
    finishes_.clear();
    ended_.clear();
    voices_.stopAll();
}

void AudioEngine::pause(int id) {
    voices_.pause(id);
}
void AudioEngine::resume(int id) {
    voices_.resume(id);
}
std::vector<int> AudioEngine::pauseAll() {
    return voices_.pauseAll();
}
void AudioEngine::resumeAll() {
    voices_.resumeAll();
}
void AudioEngine::setVolume(int id, float volume) {
    voices_.setVolume(id, volume);
}

PlaybackState AudioEngine::getState(int id) {
    return voices_.state(id);
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    // Unknown ids are ignored; a second call for the same id replaces the first callback.
    if (!voices_.contains(id)) return;
    finishes_[id] = Finish{voices_.nameOf(id), std::move(callback)};
}

void AudioEngine::collectEnded() {
    for (Voice voice : voices_.collectEnded())
        if (finishes_.count(voice)) ended_.push_back(voice);
}

void AudioEngine::update() {
    collectEnded();
    // A callback may start or stop sounds; it sees a consistent engine.
    std::vector<int> ended = std::move(ended_);
    ended_.clear();
    for (int id : ended) {
        auto it = finishes_.find(id);
        if (it == finishes_.end()) continue;
        Finish finish = std::move(it->second);
        // Erased before the call, so the callback can change finishes_ freely and runs only once.
        finishes_.erase(it);
        if (finish.callback) finish.callback(id, finish.path);
    }
}

}  // namespace eng
