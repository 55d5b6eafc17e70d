/*
 * Asks a number question in rounds over the running scene and runs the caller's actions according
 * to the answer. ask() decides whether a gate is made; the constructor builds the nodes once and
 * newQuestion() refills them for each round. Taps go through choose(), the back key straight to
 * finish(), which removes the gate and runs the actions. The off switch, the random generator and
 * the end of the lockout belong to the process, so a lockout outlives the gate that caused it.
 */
#include "ParentalGate.h"

#include <algorithm>
#include <random>
#include <vector>

#include "CommonPopup.h"
#include "GameFonts.h"
#include "Language.h"
#include "ScaleMenuItem.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kGateFolder = "common/img/popup/gate/";
constexpr eng::Color4B kGateTextColor{73, 42, 21, 255};
constexpr eng::Color4B kGateHintColor{120, 88, 60, 255};
constexpr eng::Color4B kGateWordColor{214, 84, 36, 255};
constexpr int kGateLowest = 11;
constexpr int kGateHighest = 99;
// The choices' centres on the panel, and the width the asked words may take.
constexpr float kGateChoiceY = 116;
constexpr float kGateChoiceSpacing = 172;
constexpr float kGateWordsWidth = 640;

bool gateSwitchedOff = false;
double lockedUntil = 0;  // game seconds

// Time is the frame count times the frame interval, not a clock reading, so the lockout runs down
// only as frames are counted: 600 frames at 1/60 s make 10 s.
double gameSeconds() {
    const auto& scenes = eng::SceneManager::shared();
    return static_cast<double>(scenes.getTotalFrames()) * scenes.getAnimationInterval();
}

// One generator serves every gate. It is seeded from the random device on first use, and setSeed()
// restarts it from a known state.
std::mt19937& gateRandom() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

std::string gatePicture(const char* file) {
    return std::string(kGateFolder) + file;
}

eng::RefPtr<eng::Label> makeGateLabel(eng::Node* parent, const std::string& text, float size,
                                      eng::Color4B color, eng::Vec2 at) {
    auto label = eng::Label::createWithTTF(text, kGameFont, size, {}, eng::TextHAlign::Center);
    label->setTextColor(color);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    parent->addChild(label, 3);
    return label;
}

// On the link the finger just tapped: the gate is shut for now.
void showPadlock(eng::Scene* scene) {
    if (eng::Node* old = scene->getChildByName(ParentalGate::kPadlockName))
        old->removeFromParentAndCleanup(true);
    auto lock = eng::Sprite::create(gatePicture("icon_grownup.png"));
    lock->setName(ParentalGate::kPadlockName);
    lock->setAnchorPoint({0.5f, 0.5f});
    lock->setPosition(scene->getEventDispatcher().lastTouchLocation());
    lock->setScale(0.6f);
    scene->addChild(lock, ParentalGate::kZOrder);
    // Grows from 0.6 to full size in 0.25 s, stays 1.2 s, fades for 0.4 s and removes itself, 1.85
    // s in all.
    lock->runAction(eng::Sequence::create(
        {eng::EaseBackOut::create(eng::ScaleTo::create(0.25f, 1.0f)), eng::DelayTime::create(1.2f),
         eng::FadeOut::create(0.4f), eng::RemoveSelf::create()}));
}

}  // namespace

void ParentalGate::ask(Action pass, Action after) {
    // Tested first, so with the gate off `pass` runs even without a scene or during a lockout.
    if (!isOn()) {
        if (pass) pass();
        if (after) after();
        return;
    }
    eng::Scene* scene = eng::SceneManager::shared().getRunningScene();
    if (!scene || current()) {
        eng::log("ParentalGate: %s; nothing opened",
                 scene ? "a gate is open already" : "no scene to ask over");
        if (after) after();
        return;
    }
    if (const double left = lockoutLeft(); left > 0) {
        eng::log("ParentalGate: shut for %.1f s more after a wrong pick; nothing opened", left);
        showPadlock(scene);
        if (after) after();
        return;
    }
    auto gate = eng::make<ParentalGate>(std::move(pass), std::move(after));
    gate->setAnchorPoint({0, 0});
    gate->setPosition(0, 0);
    scene->addChild(gate, kZOrder);
}

bool ParentalGate::isOn() {
    return !gateSwitchedOff && eng::SettingsStore::shared().getBoolForKey(kSettingsKey, true);
}

void ParentalGate::setSwitchedOff(bool off) {
    gateSwitchedOff = off;
}

ParentalGate* ParentalGate::current() {
    eng::Scene* scene = eng::SceneManager::shared().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* gate = dynamic_cast<ParentalGate*>(child.get()); gate && !gate->finished_)
            return gate;
    return nullptr;
}

void ParentalGate::setSeed(unsigned seed) {
    gateRandom().seed(seed);
}

double ParentalGate::lockoutLeft() {
    // After a wrong pick at 30 s the gate is shut until 40 s: at 34 s this gives 6, at 41 s the
    // difference of -1 is raised to 0.
    return std::max(0.0, lockedUntil - gameSeconds());
}

void ParentalGate::clearLockout() {
    lockedUntil = 0;
}

ParentalGate::Question ParentalGate::drawQuestion(std::mt19937& random, int previous) {
    // Two pairs of reversed twins that share a digit: every numeral has its twin, two share
    // the tens digit and two the units, so no look of a numeral singles out the asked one.
    std::uniform_int_distribution<int> digit(1, 9);
    std::array<int, kChoices> numbers{};
    // The whole set is drawn again when it holds `previous`. A caller with nothing to rule out
    // passes 0, which no set can contain.
    do {
        // The three digits must all differ: a equal to b would give 44, which has no twin, and b
        // equal to c the same numeral twice. 4, 7 and 2 give 47, 74, 42 and 24.
        const int a = digit(random);
        int b = digit(random);
        while (b == a) b = digit(random);
        int c = digit(random);
        while (c == a || c == b) c = digit(random);
        numbers = {a * 10 + b, b * 10 + a, a * 10 + c, c * 10 + a};
    } while (std::find(numbers.begin(), numbers.end(), previous) != numbers.end());
    // Hides the order in which the set was built; the asked index is then drawn independently of
    // the places.
    std::shuffle(numbers.begin(), numbers.end(), random);
    Question question;
    question.numbers = numbers;
    question.right = std::uniform_int_distribution<int>(0, kChoices - 1)(random);
    return question;
}

std::string ParentalGate::numberInWords(int number, bool korean) {
    // Anything outside 11 to 99 gives an empty text, which also keeps the table lookups below in
    // range.
    if (number < kGateLowest || number > kGateHighest) return "";
    const int tens = number / 10;
    const int ones = number % 10;
    if (korean) {
        static const char* const digits[] = {"",   "일", "이", "삼", "사",
                                             "오", "육", "칠", "팔", "구"};
        // A single ten is written without its digit: 11 is "십일". With no units the last part is
        // empty: 20 is "이십".
        return std::string(tens == 1 ? "" : digits[tens]) + "십" + digits[ones];
    }
    static const char* const small[] = {"",        "one",     "two",       "three",    "four",
                                        "five",    "six",     "seven",     "eight",    "nine",
                                        "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const decades[] = {"",      "",      "twenty",  "thirty", "forty",
                                          "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (number < 20) return small[number];
    // The hyphen comes only with units: 42 gives "forty-two", 40 plain "forty".
    return std::string(decades[tens]) + (ones ? std::string("-") + small[ones] : "");
}

ParentalGate::ParentalGate(Action pass, Action after)
    : pass_(std::move(pass)),
      after_(std::move(after)),
      language_(Language::current(Language::Default::English)) {
    // Must come before newQuestion(), which writes into the labels and step pictures made here.
    build();
    newQuestion();
}

ParentalGate::~ParentalGate() = default;

int ParentalGate::getNumberAt(int choiceTag) const {
    // A tag that is not a choice gives 0: the close button's 100 becomes index 99, out of range.
    const int i = choiceTag - kFirstChoiceTag;
    return i >= 0 && i < kChoices ? numbers_[static_cast<std::size_t>(i)] : 0;
}

const std::string& ParentalGate::getAskedWords() const {
    static const std::string none;
    return words_ ? words_->getString() : none;
}

void ParentalGate::build() {
    auto block = CommonPopup::createBlockLayer();
    addChild(block);
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto panel = eng::Sprite::create(gatePicture("panel.png"));
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(win.width / 2, win.height / 2);
    panel->setTag(kPanelTag);
    block->addChild(panel, 1);
    const eng::Size size = panel->getContentSize();
    const float mid = size.width / 2;

    auto icon = eng::Sprite::create(gatePicture("icon_grownup.png"));
    icon->setPosition(74, size.height - 52);
    panel->addChild(icon, 2);
    makeGateLabel(panel.get(), language_.pick("어른이 확인해 주세요", "For grown-ups"), 30,
                  kGateTextColor, {mid, size.height - 52});
    makeGateLabel(panel.get(),
                  language_.pick("글자로 쓴 숫자를 골라 주세요", "Tap the number written in words"),
                  22, kGateHintColor, {mid, size.height - 108});
    words_ = makeGateLabel(panel.get(), "", 50, kGateWordColor, {mid, size.height - 166}).get();
    for (int r = 0; r < kRounds; ++r) {
        auto step = eng::Sprite::create(gatePicture("step_off.png"));
        // The steps are 40 apart, at mid - 20 and mid + 20. The 0.5 centres exactly two, so it
        // depends on kRounds.
        step->setPosition(mid + (static_cast<float>(r) - 0.5f) * 40, size.height - 222);
        panel->addChild(step, 2);
        steps_[static_cast<std::size_t>(r)] = step.get();
    }

    auto menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    menu->setContentSize(size);
    panel->addChild(menu, 4);
    auto onTap = [this](eng::Ref* sender) {
        if (sender) choose(static_cast<eng::Node*>(sender)->getTag());
    };
    for (int i = 0; i < kChoices; ++i) {
        auto choice = eng::make<ScaleMenuItem>(gatePicture("choice.png"), onTap);
        choice->setAnchorPoint({0.5f, 0.5f});
        // The offsets from the middle are -258, -86, 86 and 258. The 1.5 centres exactly four, so
        // it depends on kChoices.
        choice->setPosition(mid + (static_cast<float>(i) - 1.5f) * kGateChoiceSpacing,
                            kGateChoiceY);
        choice->setTag(kFirstChoiceTag + i);
        menu->addItem(choice);
        const eng::Size box = choice->getContentSize();
        auto numeral = makeGateLabel(choice.get(), "", 60, kGateTextColor,
                                     {box.width / 2, box.height / 2 + 4});
        numeral->setName("numeral");
        numerals_[static_cast<std::size_t>(i)] = numeral.get();
    }
    auto close = eng::make<ScaleMenuItem>(gatePicture("button_close.png"), onTap);
    close->setAnchorPoint({0.5f, 0.5f});
    close->setPosition(size.width - 20, size.height - 20);
    close->setTag(kCloseTag);
    menu->addItem(close);

    // The back key closes the gate and goes no further: the scene under it would otherwise
    // close its own popups or ask whether to quit.
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::Back) event->stopPropagation();
    };
    // The gate closes on the release, not the press, so it is still there to stop both events.
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::Back) return;
        event->stopPropagation();
        finish(false);
    };
    eng::SceneManager::shared().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                            this);
}

void ParentalGate::newQuestion() {
    // Read before the fields below are overwritten. In the first round nothing has been asked yet,
    // and 0 rules out no numeral.
    const int previous = round_ > 0 ? getAskedNumber() : 0;
    const Question question = drawQuestion(gateRandom(), previous);
    numbers_ = question.numbers;
    rightChoice_ = question.right;
    for (int i = 0; i < kChoices; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        numerals_[slot]->setString(std::to_string(numbers_[slot]));
    }
    words_->setString(numberInWords(getAskedNumber(), language_.isKorean()));
    // Measured once the new text is set: a width of 800 is scaled by 640 / 800 = 0.8. Narrower
    // words set the scale back to 1, as the last round may have shrunk the label.
    const float width = words_->getContentSize().width;
    words_->setScale(width > kGateWordsWidth ? kGateWordsWidth / width : 1.0f);
    // The current round counts as lit: one step in the first round, both in the second.
    for (int r = 0; r < kRounds; ++r)
        steps_[static_cast<std::size_t>(r)]->setTexture(
            gatePicture(r <= round_ ? "step_on.png" : "step_off.png"));
}

void ParentalGate::choose(int tag) {
    if (finished_) return;
    if (tag == getRightChoiceTag()) {
        // The first right pick raises round_ to 1 and asks again; the second makes it 2, equal to
        // kRounds, and passes.
        if (++round_ < kRounds) {
            newQuestion();
            return;
        }
        finish(true);
        return;
    }
    // The close button and every wrong pick; a wrong pick shuts the gate for a while, so
    // that tapping on at random does not bring the next try at once.
    if (tag != kCloseTag) lockedUntil = gameSeconds() + kLockoutSeconds;
    finish(false);
}

void ParentalGate::finish(bool passed) {
    if (finished_) return;
    // Set before the removal and the actions, so a repeated call returns at once and current() no
    // longer reports this gate.
    finished_ = true;
    // The removal may drop the last other reference while this method is still running.
    eng::RefPtr<ParentalGate> keepAlive(this);
    Action pass = std::move(pass_);
    Action after = std::move(after_);
    // The gate leaves the scene before the actions run, so `pass` can change the scene or ask
    // again without finding this gate in the way.
    removeFromParentAndCleanup(true);
    if (passed && pass) pass();
    if (after) after();
}
