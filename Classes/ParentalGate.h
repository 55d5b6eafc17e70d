// The grown-ups' gate that stands before every way out of the game (pages, stores, videos,
// the update): a number written out in words, in Korean or English by the language
// setting, to be picked among four numerals, twice in a row. The four are two pairs of
// reversed twins sharing a digit (47 74 42 24) and the asked one is any of them alike, so
// a reading adult answers at once while nothing but the words tells it: whoever picks
// without reading passes once in 16. A wrong pick, the close button or the back key closes
// it, and nothing opens; after a wrong pick it stays shut for 10 s of game time, shown by
// its padlock on the link tapped. It is silent (no sound that could reward a try), has no
// time limit, and leaves the scene under it running.
// On unless the setting SettingsKeys::kParentalGate is false or the run switched it off.
// Depends on engine/scene, engine/input, engine/store, CommonPopup, ScaleMenuItem.
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <random>
#include <string>

#include "Language.h"
#include "SettingsKeys.h"
#include "engine/scene/Layer.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class ParentalGate : public eng::Layer {
  public:
    using Action = std::function<void()>;

    static constexpr const char* kSettingsKey = SettingsKeys::kParentalGate;
    static constexpr int kRounds = 2;
    static constexpr int kChoices = 4;
    // Choices are tagged 1..kChoices from left to right.
    static constexpr int kFirstChoiceTag = 1;
    static constexpr int kCloseTag = 100;
    static constexpr int kPanelTag = 1;
    // Above everything a scene of the game shows (the language curtain is at 9999).
    static constexpr int kZOrder = 10000;
    static constexpr double kLockoutSeconds = 10;
    static constexpr const char* kPadlockName = "gate-padlock";

    // One round: the four numerals in their places and the index of the asked one.
    struct Question {
        std::array<int, kChoices> numbers{};
        int right = 0;
    };
    // A round drawn from `random`, none of its numerals `previous` (the last round's).
    static Question drawQuestion(std::mt19937& random, int previous);

    // `pass` runs once a grown-up has answered, `after` in every outcome once the gate has
    // gone (after `pass`, or after a close or a wrong pick). With the gate off both run at
    // once. The gate is shown over the running scene; with no scene to show it over, with
    // a gate already open there, or within the lockout after a wrong pick (the padlock then
    // shows where the finger last was), nothing opens and only `after` runs.
    static void ask(Action pass, Action after = {});
    static bool isOn();
    // For this process only (busride --no-parental-gate); the setting stays as stored.
    static void setSwitchedOff(bool off);
    // The gate open over the running scene, or null.
    static ParentalGate* current();
    // The questions that follow come from this seed (tests, screenshots).
    static void setSeed(unsigned seed);
    // Seconds of the lockout still to run (0: the gate opens).
    static double lockoutLeft();
    // Ends a lockout at once (tests standing in for a grown-up who waited).
    static void clearLockout();

    // 11..99 in words: "forty-seven", "사십칠".
    static std::string numberInWords(int number, bool korean);

    ParentalGate(Action pass, Action after);
    ~ParentalGate() override;

    int getRound() const { return round_; }  // 0 or 1
    int getAskedNumber() const { return numbers_[static_cast<std::size_t>(rightChoice_)]; }
    int getNumberAt(int choiceTag) const;
    int getRightChoiceTag() const { return kFirstChoiceTag + rightChoice_; }
    const std::string& getAskedWords() const;

  private:
    void build();
    void newQuestion();
    void choose(int tag);
    // Removes the gate; runs `pass` when it was answered, then `after`.
    void finish(bool passed);

    Action pass_;
    Action after_;
    Language language_;
    int round_ = 0;
    int rightChoice_ = 0;
    std::array<int, kChoices> numbers_{};
    eng::Label* words_ = nullptr;
    std::array<eng::Label*, kChoices> numerals_{};
    std::array<eng::Sprite*, kRounds> steps_{};
    bool finished_ = false;
};
