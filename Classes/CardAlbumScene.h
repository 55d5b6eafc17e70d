// The card album as a picture book: every card kept (CardAlbum), newest first, eight to an
// open spread, tilted a little like stuck-in pictures. Arrows at the book's edges turn the
// pages and show only where there is a page to turn to; a tapped card comes up big with its
// spoken name until the next tap. No counts, no empty places, no words; home (and the back
// key) goes back to the main menu. Depends on engine/scene, engine/action, engine/audio,
// CardAlbum, SoundKinds, MyMenuItem, ScaleMenuItem, MainScene. Main thread only.
#pragma once

#include <vector>

#include "CardAlbum.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace eng {
class Menu;
class MenuItem;
}  // namespace eng

class CardAlbumScene : public eng::Layer {
  public:
    static constexpr int kCardsPerSpread = 8;
    static constexpr int kHomeTag = 400;
    static constexpr int kNextTag = 401;
    static constexpr int kPreviousTag = 402;
    static constexpr int kBigCardTag = 403;
    // The cards of a spread are tagged kFirstCardTag + their place on it.
    static constexpr int kFirstCardTag = 0;

    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<CardAlbumScene> create();

    bool init() override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    // Turns one spread on (+1) or back (-1); false when there is none that way.
    bool turnPage(int direction);

    // What the open spread shows, in its order (newest first).
    std::vector<CardAlbum::Card> shownCards() const;
    bool hasNextPage() const;
    bool hasPreviousPage() const;
    eng::Menu* getMenu() const { return menu_; }
    eng::Menu* getCardMenu() const { return cardMenu_; }

  private:
    void showSpread();
    void showBig(int place);
    void goHome();

    std::vector<CardAlbum::Card> cards_;
    int spread_ = 0;
    eng::Menu* menu_ = nullptr;  // nodes: owned by the scene graph
    eng::Menu* cardMenu_ = nullptr;
    eng::MenuItem* next_ = nullptr;
    eng::MenuItem* previous_ = nullptr;
    bool leaving_ = false;
};
