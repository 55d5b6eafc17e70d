/*
 * Simulates playback on a supplied clock: play() stores a sound's length and start time, and later
 * queries work out its state from those and now(). SDL_mixer only measures files, through a device
 * acquired on first need, and the lengths are cached per path. Calls that change something are
 * logged in calls_, while queries such as state() and duration() are not. Ended sounds stay
 * readable until forgetEnded() drops them.
 */
#include "engine/audio/RecordingBackend.h"

#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/MixerDevice.h"

namespace eng {

namespace {

float clampVolume(float volume) {
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

RecordingBackend::RecordingBackend(Clock clock) : RecordingBackend(std::move(clock), Limits{}) {}

RecordingBackend::RecordingBackend(Clock clock, Limits limits)
    : clock_(std::move(clock)), limits_(limits) {}

RecordingBackend::~RecordingBackend() = default;

// Appends an entry and returns it so that the caller can add the fields of its kind. The path is
// filled in here only when the voice is still in sounds_. A later record() may drop the entry, so
// the reference is for immediate use.
RecordedCall& RecordingBackend::record(RecordedCall::Kind kind, Voice voice) {
    RecordedCall call;
    call.kind = kind;
    call.time = now();
    call.voice = voice;
    if (const Sound* sound = find(voice)) call.path = sound->path;
    calls_.push_back(std::move(call));
    // The new call is kept whatever the limit: callers fill it in.
    while (calls_.size() > std::max<std::size_t>(limits_.calls, 1)) calls_.pop_front();
    return calls_.back();
}

const RecordingBackend::Sound* RecordingBackend::find(Voice voice) const {
    auto it = sounds_.find(voice);
    return it == sounds_.end() ? nullptr : &it->second;
}

bool RecordingBackend::ensureDecoder() {
    // The handle is kept, so the device stays open between measurements. If opening failed, the
    // closed device is kept too, and later calls return false without another try.
    if (!decoder_) decoder_ = MixerDevice::acquire(MixerDevice::Output::Silent);
    return decoder_->isOpen();
}

// Failures are not cached: a file written later (a download, a generated asset) counts.
std::optional<double> RecordingBackend::effectLength(const std::string& path) {
    // A cached length is returned without looking at the file again.
    if (auto it = effectLengths_.find(path); it != effectLengths_.end()) return it->second;
    if (!ensureDecoder()) return std::nullopt;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return std::nullopt;
    // Has to be read before the chunk is freed.
    double seconds = decoder_->secondsOf(*chunk);
    Mix_FreeChunk(chunk);
    return effectLengths_[path] = seconds;
}

std::optional<double> RecordingBackend::musicLength(const std::string& path) {
    if (auto it = musicLengths_.find(path); it != musicLengths_.end()) return it->second;
    if (!ensureDecoder()) return std::nullopt;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) return std::nullopt;
    // Mix_MusicDuration returns a negative value when it cannot tell the length; such a track
    // counts as 0 seconds long.
    double seconds = std::max(0.0, Mix_MusicDuration(music));
    Mix_FreeMusic(music);
    return musicLengths_[path] = seconds;
}

bool RecordingBackend::load(const std::string& path) {
    // Recorded before measuring, so failed loads are logged too.
    record(RecordedCall::Kind::Load).path = path;
    return effectLength(path).has_value();
}

void RecordingBackend::unload(const std::string& path) {
    // Only logs the call: the cached length stays, and sounds already started go on.
    record(RecordedCall::Kind::Unload).path = path;
}

double RecordingBackend::duration(const std::string& path) {
    return effectLength(path).value_or(-1.0);
}

Voice RecordingBackend::play(const std::string& path, bool loop, float volume) {
    std::optional<double> length = effectLength(path);
    // A file that cannot be measured gets voice 0 and uses up no number, so handles stay
    // consecutive across failed plays.
    Voice voice = length ? nextVoice_++ : 0;
    if (length) {
        // Trims before adding, so the new voice cannot be among those dropped, even with a length
        // of 0.
        forgetEnded();
        sounds_.emplace(voice, Sound{path, clampVolume(volume), {now(), *length, loop}});
    }
    RecordedCall& call = record(RecordedCall::Kind::Play, voice);
    // Set explicitly because record() finds no sound, and so no path, for voice 0.
    call.path = path;
    call.loop = loop;
    // The log holds the volume as passed, 1.5 say, while the sound itself stores 1.
    call.volume = volume;
    return voice;
}

// Erases ended sounds, in map order, until at most limits_.endedVoices remain; running and paused
// ones are spared. With 5 ended and a limit of 3, the first two ended ones met are erased. A
// dropped voice then reads as Stopped, with an empty path.
void RecordingBackend::forgetEnded() {
    const double t = now();
    std::size_t ended = 0;
    for (const auto& [voice, sound] : sounds_) ended += sound.playback.endTime(t).has_value();
    for (auto it = sounds_.begin(); ended > limits_.endedVoices && it != sounds_.end();) {
        if (it->second.playback.endTime(t)) {
            it = sounds_.erase(it);
            --ended;
        } else {
            ++it;
        }
    }
}

void RecordingBackend::stop(Voice voice) {
    // Logged before the lookup, so calls on unknown voices are recorded as well. A stopped sound
    // stays in sounds_, where its path and end time can still be read.
    record(RecordedCall::Kind::Stop, voice);
    if (auto it = sounds_.find(voice); it != sounds_.end()) it->second.playback.stop(now());
}

void RecordingBackend::pause(Voice voice) {
    record(RecordedCall::Kind::Pause, voice);
    if (auto it = sounds_.find(voice); it != sounds_.end()) it->second.playback.pause(now());
}

void RecordingBackend::resume(Voice voice) {
    record(RecordedCall::Kind::Resume, voice);
    if (auto it = sounds_.find(voice); it != sounds_.end()) it->second.playback.resume(now());
}

void RecordingBackend::setVolume(Voice voice, float volume) {
    record(RecordedCall::Kind::SetVolume, voice).volume = volume;
    if (auto it = sounds_.find(voice); it != sounds_.end()) it->second.volume = clampVolume(volume);
}

PlaybackState RecordingBackend::state(Voice voice) {
    const Sound* sound = find(voice);
    // Computed from the clock on each call, so a sound needs no update step to end.
    return sound ? sound->playback.state(now()) : PlaybackState::Stopped;
}

bool RecordingBackend::playMusic(const std::string& path, bool loop) {
    RecordedCall& call = record(RecordedCall::Kind::PlayMusic);
    call.path = path;
    call.loop = loop;
    // The old track stops before the new file is measured, so a false return leaves no music
    // playing.
    if (music_) music_->stop(now());
    std::optional<double> length = musicLength(path);
    if (!length) return false;
    music_.emplace(now(), *length, loop);
    musicPath_ = path;
    return true;
}

void RecordingBackend::stopMusic() {
    // musicPath_ is kept when a track ends, so this logs the last track started, or an empty path
    // before the first.
    record(RecordedCall::Kind::StopMusic).path = musicPath_;
    if (music_) music_->stop(now());
}

void RecordingBackend::pauseMusic() {
    record(RecordedCall::Kind::PauseMusic).path = musicPath_;
    if (music_) music_->pause(now());
}

void RecordingBackend::resumeMusic() {
    record(RecordedCall::Kind::ResumeMusic).path = musicPath_;
    if (music_) music_->resume(now());
}

void RecordingBackend::setMusicVolume(float volume) {
    RecordedCall& call = record(RecordedCall::Kind::SetMusicVolume);
    call.path = musicPath_;
    call.volume = volume;
    // Held outside music_, so replacing the track does not reset it.
    musicVolume_ = clampVolume(volume);
}

PlaybackState RecordingBackend::musicState() {
    return music_ ? music_->state(now()) : PlaybackState::Stopped;
}

// Returns copies in call order, taken from the entries still held: calls pushed out by
// limits_.calls are missing.
std::vector<RecordedCall> RecordingBackend::callsOf(RecordedCall::Kind kind) const {
    std::vector<RecordedCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [kind](const RecordedCall& call) { return call.kind == kind; });
    return out;
}

std::vector<Voice> RecordingBackend::playingVoices() {
    std::vector<Voice> out;
    // One reading for all voices, so the clock cannot advance between two checks and mix two
    // moments in one list.
    double t = now();
    for (const auto& [voice, sound] : sounds_)
        if (sound.playback.state(t) == PlaybackState::Playing) out.push_back(voice);
    return out;
}

std::string RecordingBackend::pathOf(Voice voice) const {
    const Sound* sound = find(voice);
    return sound ? sound->path : std::string();
}

float RecordingBackend::volumeOf(Voice voice) const {
    const Sound* sound = find(voice);
    // An unknown or dropped voice gives 0, the same as a muted sound.
    return sound ? sound->volume : 0.0f;
}

std::optional<double> RecordingBackend::position(Voice voice) const {
    const Sound* sound = find(voice);
    // Empty for voices never started and for those forgetEnded() has dropped.
    if (!sound) return std::nullopt;
    return sound->playback.position(now());
}

std::optional<double> RecordingBackend::endTime(Voice voice) const {
    const Sound* sound = find(voice);
    if (!sound) return std::nullopt;
    return sound->playback.endTime(now());
}

std::optional<double> RecordingBackend::musicPosition() const {
    // Empty until a track has started; a stop leaves music_ in place, so it still answers
    // afterwards.
    if (!music_) return std::nullopt;
    return music_->position(now());
}

}  // namespace eng
