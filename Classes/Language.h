// The game's language, Korean or English, as the setting "is_korean" holds it (1 Korean, any
// other stored value English), with the names that follow from it: the resource folder, the
// file-name suffix, the spoken-sound folder and the words the servers and file lists use.
// Every reader names the default it takes while the setting is not stored yet, as those
// defaults differ on purpose (the scenes read English; the request language reads Korean).
// Depends on engine/store. Main thread only.
#pragma once

#include <string>

class Language {
  public:
    enum class Default { Korean, English };

    // The stored language, or the default while none is stored (or it cannot be read).
    static Language current(Default whenUnset);
    // Whether a language has been decided (the first start stores the device's).
    static bool isStored();
    // Stores and flushes the language.
    static void store(bool korean);

    explicit constexpr Language(bool korean) : korean_(korean) {}

    constexpr bool isKorean() const { return korean_; }
    constexpr Language other() const { return Language(!korean_); }
    // The Korean or the English one of two.
    template <class T>
    constexpr const T& pick(const T& korean, const T& english) const {
        return korean_ ? korean : english;
    }
    constexpr const char* pick(const char* korean, const char* english) const {
        return korean_ ? korean : english;
    }

    // "" for Korean, "_en" for English: "title" + suffix() + ".mp3".
    constexpr const char* suffix() const { return korean_ ? "" : "_en"; }
    // The game's resource folder: "game0_0/" or "game0_0_en/".
    std::string resourceFolder() const { return std::string("game0_0") + suffix() + "/"; }
    // The spoken sounds outside the resource folder: "sound/kr/" or "sound/en/".
    std::string soundFolder() const { return std::string("sound/") + folderWord() + "/"; }
    // "kr" or "en", as in the sound and policy folders.
    constexpr const char* folderWord() const { return korean_ ? "kr" : "en"; }
    // "ko" or "en", as in the file lists' keys.
    constexpr const char* code() const { return korean_ ? "ko" : "en"; }
    // "korean" or "english", as the servers are told.
    constexpr const char* name() const { return korean_ ? "korean" : "english"; }

  private:
    bool korean_;
};
