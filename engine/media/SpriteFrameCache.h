// Sprite frames by name, as the atlases define them. Storage and look-up live in
// SpriteFrameCache.cpp; reading a property-list atlas (addSpriteFramesWithFile: parse the
// plist, load its texture through the TextureCache, add every frame under its name) lives
// in PlistAtlas.cpp with the other atlas formats. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Ref.h"
#include "engine/media/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& shared();

    // A later frame under the same name replaces the earlier one.
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // Null when no frame has that name (no log line: callers say what they looked for).
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    // Called with every name getSpriteFrameByName is asked for and whether it was found;
    // for tools that list what a program asks for. Null (the default) turns it off.
    using LookupObserver = std::function<void(const std::string& name, bool found)>;
    void setLookupObserver(LookupObserver observer) { observer_ = std::move(observer); }
    void removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }
    // Every frame, and the record of loaded atlas files.
    void removeSpriteFrames();
    std::size_t frameCount() const { return frames_.size(); }

    // Loads a property-list atlas; the texture is the plist's own (metadata) or, with the
    // second form, the given image file. An atlas already loaded is not read again.
    // False (and one log line) when the file is missing or unreadable.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);

    // For atlas readers: which plist files have been loaded since the last removal.
    bool isAtlasLoaded(const std::string& plist) const { return loadedAtlases_.count(plist) != 0; }
    void markAtlasLoaded(const std::string& plist) { loadedAtlases_.insert(plist); }

  private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loadedAtlases_;
    LookupObserver observer_;
};

}  // namespace eng
