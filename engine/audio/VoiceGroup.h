// The sounds one engine has started on its backend. Starts them by asset name (resolved
// through the search paths, failures logged once per call) and pauses, resumes and stops
// them one by one or together; sounds that ended are forgotten when collected.
// Shared by the music and audio engines. Depends on Files and the backend. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class VoiceGroup {
  public:
    // Asset name to full path, "" when there is no such file.
    using PathResolver = std::function<std::string(const std::string& name)>;

    // `owner` prefixes log lines ("AudioEngine").
    explicit VoiceGroup(std::string owner);
    ~VoiceGroup();  // stops every sound of the group
    VoiceGroup(const VoiceGroup&) = delete;
    VoiceGroup& operator=(const VoiceGroup&) = delete;

    // Sounds already started stay on the old backend, which is stopped first.
    void setBackend(std::shared_ptr<AudioBackend> backend);
    // The backend given, or the process's SdlMixerBackend when none was.
    AudioBackend& backend();
    bool hasBackend() const { return backend_ != nullptr; }
    // Default: Files::shared().fullPathForFilename.
    void setPathResolver(PathResolver resolver);

    // The full path, or "" with a log line.
    std::string resolve(const std::string& name);
    // Returns 0 (and logs) when the file is missing or cannot be played.
    Voice start(const std::string& name, bool loop, float volume);

    bool contains(Voice voice) const { return find(voice) != entries_.end(); }
    // The asset name a voice was started with; "" when it is not in the group.
    std::string nameOf(Voice voice) const;
    // Stopped for a voice that is not in the group.
    PlaybackState state(Voice voice);
    // These ignore voices that are not in the group.
    void stop(Voice voice);
    void pause(Voice voice);
    void resume(Voice voice);
    void setVolume(Voice voice, float volume);

    void stopAll();
    // Only sounds that play now are paused; resumeAll resumes every paused one.
    // The voices it paused.
    std::vector<Voice> pauseAll();
    void resumeAll();

    // Removes the sounds that have ended by themselves and returns them, in start order.
    std::vector<Voice> collectEnded();

  private:
    struct Entry {
        Voice voice;
        std::string name;
    };
    std::vector<Entry>::const_iterator find(Voice voice) const;

    std::string owner_;
    std::shared_ptr<AudioBackend> backend_;
    PathResolver resolver_;
    std::vector<Entry> entries_;  // in start order; may hold ended ones until collected
};

}  // namespace eng
