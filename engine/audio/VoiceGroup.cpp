/*
 * Keeps a list of started voices with their names and passes requests on to the audio backend.
 * start turns a name into a path, plays it and records the voice it gets; the other voice calls
 * act only on recorded voices. An entry stays after its sound ends until stop, stopAll or
 * collectEnded removes it, so the playback state is asked of the backend each time.
 */
#include "engine/audio/VoiceGroup.h"

#include <algorithm>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"

namespace eng {

VoiceGroup::VoiceGroup(std::string owner) : owner_(std::move(owner)) {}

VoiceGroup::~VoiceGroup() {
    stopAll();
}

void VoiceGroup::setBackend(std::shared_ptr<AudioBackend> backend) {
    // Recorded voices are numbers from the old backend, so they must be stopped and dropped before
    // the swap. After a null backend, the next backend() call falls back to the shared one.
    stopAll();
    backend_ = std::move(backend);
}

AudioBackend& VoiceGroup::backend() {
    if (!backend_) backend_ = SdlMixerBackend::shared();
    return *backend_;
}

void VoiceGroup::setPathResolver(PathResolver resolver) {
    resolver_ = std::move(resolver);
}

std::string VoiceGroup::resolve(const std::string& name) {
    std::string path = resolver_ ? resolver_(name) : Files::shared().fullPathForFilename(name);
    if (path.empty()) logWarning("%s: no sound file '%s'", owner_.c_str(), name.c_str());
    return path;
}

Voice VoiceGroup::start(const std::string& name, bool loop, float volume) {
    std::string path = resolve(name);
    // resolve has already logged the failure, so no second line is written.
    if (path.empty()) return 0;
    Voice voice = backend().play(path, loop, std::clamp(volume, 0.0f, 1.0f));
    if (voice == 0) {
        logWarning("%s: cannot play '%s' (not a sound file?)", owner_.c_str(), name.c_str());
        return 0;
    }
    entries_.push_back({voice, name});
    return voice;
}

std::vector<VoiceGroup::Entry>::const_iterator VoiceGroup::find(Voice voice) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [voice](const Entry& entry) { return entry.voice == voice; });
}

std::string VoiceGroup::nameOf(Voice voice) const {
    auto it = find(voice);
    return it == entries_.end() ? std::string() : it->name;
}

PlaybackState VoiceGroup::state(Voice voice) {
    // Membership is tested first, so asking about an unknown voice does not create the default
    // backend.
    return contains(voice) ? backend().state(voice) : PlaybackState::Stopped;
}

void VoiceGroup::stop(Voice voice) {
    auto it = find(voice);
    if (it == entries_.end()) return;
    entries_.erase(it);
    backend().stop(voice);
}

void VoiceGroup::pause(Voice voice) {
    if (state(voice) == PlaybackState::Playing) backend().pause(voice);
}

void VoiceGroup::resume(Voice voice) {
    if (state(voice) == PlaybackState::Paused) backend().resume(voice);
}

void VoiceGroup::setVolume(Voice voice, float volume) {
    if (state(voice) != PlaybackState::Stopped)
        backend().setVolume(voice, std::clamp(volume, 0.0f, 1.0f));
}

void VoiceGroup::stopAll() {
    // The list is emptied before the backend is called, so code that looks at the group during the
    // stops finds no entries. backend_ is used directly because entries exist only after start
    // went through backend(); an unused group is destroyed without creating one.
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    for (const Entry& entry : entries)
        if (backend_->state(entry.voice) != PlaybackState::Stopped) backend_->stop(entry.voice);
}

std::vector<Voice> VoiceGroup::pauseAll() {
    std::vector<Voice> paused;
    for (const Entry& entry : entries_) {
        if (backend().state(entry.voice) != PlaybackState::Playing) continue;
        backend().pause(entry.voice);
        paused.push_back(entry.voice);
    }
    return paused;
}

void VoiceGroup::resumeAll() {
    for (const Entry& entry : entries_)
        if (backend().state(entry.voice) == PlaybackState::Paused) backend().resume(entry.voice);
}

std::vector<Voice> VoiceGroup::collectEnded() {
    std::vector<Voice> ended;
    // Recording and removing share one test, so a voice is returned exactly when its entry goes.
    std::erase_if(entries_, [&](const Entry& entry) {
        if (backend().state(entry.voice) != PlaybackState::Stopped) return false;
        ended.push_back(entry.voice);
        return true;
    });
    return ended;
}

}  // namespace eng
