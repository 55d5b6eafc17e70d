// The base layer of a play scene: shared atlases and localised texts, the opening that
// introduces the chosen bus, the start of play, the row of item-card slots and the card
// popups, narration and sound bookkeeping, the ending with the collected cards, the home
// (pause) button, the exit question and the back key. A subclass sets cardSlotCount and
// cardScaleIndex, calls GameScene::init, builds its play and calls initOpeningScene;
// gameBegin() is its start of play. Depends on engine/scene, engine/action, engine/audio,
// engine/media, Util, ToastBox, MyMenuItem. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ToastBoxDelegate.h"
#include "engine/media/SpriteFrame.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace eng {
class AudioEngine;
class Label;
class Menu;
class MusicEngine;
class MenuItem;
class Sprite;
}  // namespace eng

class GameScene : public eng::Layer, public ToastBoxDelegate {
  public:
    using SceneFactory = std::function<eng::RefPtr<eng::Scene>()>;

    static constexpr int kMaxCardSlots = 10;
    static constexpr int kReplayLayerTag = -128;
    static constexpr int kPauseBoxTag = 9180;
    // The opening's tap hint, a child of the opening layer once the picture is tappable.
    static constexpr const char* kTapHintName = "tap_hint";
    static constexpr int kCardTagBase = 10;  // collected card i has tag kCardTagBase + i

    // One row of the card scale table, chosen by cardScaleIndex.
    struct CardScales {
        float popup;
        float slot;
        float endingRow;
    };
    static CardScales cardScales(int cardScaleIndex);

    // Picture names for the chosen bus (0..3), time (0 day, 1 night) and weather
    // (0 sunny, 1 rain, 2 snow): the opening's file name under background/op/ and the
    // ending's path.
    static std::string openingPictureName(int bus, int time, int weather);
    static std::string endingPictureName(int bus, int time, int weather);
    // The folder of the game's pictures and sounds in the language of the settings.
    static std::string resourceFolderOfLanguage();

    // What leaving a ride shows (the selection scene). Replaceable, e.g. by tests; an empty
    // factory goes back to the default.
    static void setLeaveSceneFactory(SceneFactory factory);

    GameScene();
    ~GameScene() override;

    // false only when the engine layer's own initialisation fails.
    bool init() override;

    // --- opening and start of play ---
    // node is not used (every caller passes null).
    void initOpeningScene(eng::Node* node);
    // The opening's picture (the item that starts play) while the opening shows, else null.
    eng::MenuItem* openingStartItem() const;
    void menuEnableCallback(eng::Node* picture);
    void menuStartCallback(eng::Ref* sender);
    void startGame(eng::Node* node);
    void removeSprite(eng::Node* node);

    // --- narration and sound ---
    void startNarration();
    // A full asset path; the id (or -1 with the sound switch off) is kept in soundIds.
    void playNarration(const std::string& path);
    void stopEffect();
    void resumeBackgroundMusic();

    // --- item cards ---
    // id >= 0: a newly collected card; id < 0: replay of ending-row card -1 - id.
    void showGetItemPopup(eng::RefPtr<eng::SpriteFrame> frame, int id);
    void setItemAnimation(eng::Sprite* card, int id);
    void endItemAnimation(eng::Node* node);
    void setInitCardLayer();
    void menuItemClickCallback(eng::Ref* sender);

    // --- ending ---
    void initEndingScene();
    void endingNarration();
    void menuRestartEnableCallback(eng::Node* item);
    void menuReStartCallback(eng::Ref* sender);
    // The ending's full-window restart item while the ending shows, else null.
    eng::MenuItem* endingRestartItem() const;

    // --- pause, exit, back key ---
    void clickedButtonAtIndex(ToastBox* box, int index) override;
    virtual void menuStopCallback(eng::Ref* sender);
    virtual void menuResumeCallback(eng::Ref* sender);
    // A hook nothing calls; no visible effect.
    virtual void directPlay() {}
    // The subclass's start of play.
    virtual void gameBegin() {}
    void menuConfirmExitCallback(eng::Ref* sender);
    void exitGame();
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    // The subclass and tests read these directly; nodes are owned by the scene graph.
    eng::Sprite* replayCard = nullptr;
    std::map<std::string, std::string> stringTable;
    eng::Menu* homeMenu = nullptr;
    eng::Layer* cardLayer = nullptr;
    eng::Size visibleSize;
    std::string opText;
    std::string edText;
    std::string resourceFolder;  // "game0_0/" (Korean) or "game0_0_en/"
    bool isPaused = false;
    bool openingNarrationPending = false;
    bool isEnding = false;
    bool isExitAsked = false;
    int cardCount = 0;
    int cardScaleIndex = 0;
    std::array<int, kMaxCardSlots> cardIds{};
    int cardSlotCount = 0;
    bool isBackKeyLocked = false;
    std::vector<int> soundIds;
    int narrationId = 0;

  protected:
    // The language (Language, English while none is stored) is Korean.
    bool isKorean() const;
    // "sound/kr/" or "sound/en/".
    std::string narrationFolder() const;
    // The leaving question read aloud, in the player's language.
    std::string questionVoice() const;
    void showTapHint(eng::Node* opening);
    std::string text(const std::string& key) const;

  private:
    // Shared by the files of the class (GameScene.cpp: the frame, the opening, narration;
    // GameSceneCards.cpp, GameSceneEnding.cpp, GameScenePause.cpp).
    static eng::AudioEngine& audio();
    static eng::MusicEngine& music();
    // A looping background tune, when the grown-ups have left music on.
    static void startMusic(const char* path);
    static eng::RefPtr<eng::Label> makeCaption(const std::string& text);
    static eng::RefPtr<eng::Sprite> makeTurningLight(eng::Vec2 position);
    static const char* busName(int bus);  // the bus character's name in sound files

    eng::Layer* replayLayer() const;
    eng::Node* endingLayer_ = nullptr;  // while the ending shows
    // Kept alive here; shown only while still in the scene.
    eng::RefPtr<eng::MenuItem> openingStartItem_;
    eng::RefPtr<eng::MenuItem> endingRestartItem_;
    // Exactly the scheduler targets the pause stopped, for the resume.
    std::vector<eng::Ref*> pausedTargets_;
    // The opening was tapped while paused: gameBegin waits for the resume.
    bool gameBeginPending_ = false;
};
