// The scripted child's tour of the grown-ups' gate (Autoplay::Options::gateTour): it taps
// a way out once in each language and lets Autoplay::playGate look at the gate and close
// it. The language is switched the way a player does it, in the settings.
#include "Autoplay.h"
#include "MainScene.h"
#include "OptionPopup.h"
#include "PrivacyPopupScene.h"
#include "ToastBox.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

bool Autoplay::tourConsent(PrivacyPopupScene* consent) {
    if (!options_.gateTour || tour_.consentShown) return false;
    eng::Node* panel = consent->getChildByTag(PrivacyPopupScene::kPanelTag);
    for (const auto& child : panel ? panel->getChildren() : std::vector<eng::RefPtr<eng::Node>>{})
        if (auto* menu = dynamic_cast<eng::Menu*>(child.get()))
            if (tapNode(menu->getChildByTag(PrivacyPopupScene::kTermsViewTag))) {
                tour_.consentShown = true;
                moment("consent opens the terms", "", 0);
                wait(0.5);
                return true;
            }
    return false;
}

bool Autoplay::tourPopups(MainScene* menu) {
    if (!options_.gateTour || tour_.done) return false;
    if (tour_.languageAsked) {
        auto* question = menu->getChildByTag<ToastBox>(MainScene::kQuestionTag);
        if (!question || !question->getButtonMenu()) return false;
        if (tapNode(question->getButtonMenu()->getChildByTag(1))) {
            tour_.languageAsked = false;
            tour_.languageSwitched = true;
            moment("switches the language", "", 0);
            wait(3.0);  // the curtain, and the menu asks the server again
        }
        return true;
    }
    auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
    if (!options || !options->getMenu()) return false;
    eng::Menu* entries = options->getMenu();
    if (!tour_.languageSwitched) {
        if (tapNode(entries->getChildByTag(OptionPopup::kLanguageEntry))) {
            tour_.languageAsked = true;
            moment("asks to switch the language", "", 0);
            wait(1.0);
        }
    } else if (!tour_.settingsShown) {
        if (tapNode(entries->getChildByTag(OptionPopup::kPrivacyEntry))) {
            tour_.settingsShown = true;
            moment("opens the privacy page", "", 0);
            wait(0.5);
        }
    } else if (tapNode(entries->getChildByTag(OptionPopup::kCloseTag))) {
        tour_.done = true;
        moment("closes the settings", "", 0);
        wait(1.0);
    }
    return true;
}

bool Autoplay::tourSettings(eng::Node* header) {
    if (!options_.gateTour || tour_.done) return false;
    if (tapNode(header->getChildByTag(MainScene::kSetupTag))) {
        moment("opens the settings", "", 0);
        wait(1.0);
    }
    return true;
}
