// The scripted child: looks at the running scene graph after every frame and plays
// through touches queued at the positions of the nodes it wants, as a finger would give
// them; it never calls into the game. It ticks the consent rows and accepts, closes each
// service popup with its own button, starts the ride, picks the requested (or a random)
// bus, taps the opening, sounds the horn whenever the boarding sign shows and now and then
// plays with the controls, taps the calling passenger in the cabin and restarts from the
// ending until the rides are done, then ends the app. When the grown-ups' rides a day are
// done it restarts once more to see the sleeping bus, and ends there. It never passes the
// grown-ups' gate: whenever one shows, it looks at it and closes it. Each moment goes to the log
// ("autoplay: ...") and, with a recorder, to a screenshot.
// Depends on engine/scene, engine/input (queued touches), the game's scene classes.
// Main thread only.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"

class CardAlbumScene;
class ScreenshotRecorder;
class GameBus;
class MainScene;
class ParentalGate;
class PrivacyPopupScene;
class SelectCharacterScene;
namespace eng {
class Node;
}

class Autoplay {
  public:
    struct Options {
        int rides = 1;
        int bus = -1;  // -1: a random bus each ride
        unsigned seed = 0;
        // Virtual seconds without any new moment before the child gives up, and real seconds
        // at least: a fast run's virtual time races past whatever waits on the clock (an
        // answer from the server on a loaded machine).
        double patience = 120;
        double patienceRealSeconds = 20;
        // Shows the grown-ups' gate once in each language: at the consent's terms link,
        // then, after switching the language in the settings, at their privacy entry.
        bool gateTour = false;
        // Looks through the card album on the main menu before the first ride (and ends
        // there with no rides to play): how many cards it holds and the newest go to the log.
        bool album = false;
        // Opens the quit question in the main menu once and the pause question at the first
        // stop once, looks at each and answers the inviting "no".
        bool questionTour = false;
        // Where the finger's steps go (design points); empty: queued into the scene
        // manager. The browser build hands them to a driver that sends real input.
        std::function<void(eng::TouchPhase phase, eng::Vec2 point)> touch;
    };

    Autoplay(Options options, ScreenshotRecorder* recorder);

    // Queues the next touch of a gesture, if any (delivered in the coming step).
    void beforeFrame(double now);
    // Looks at what the frame shows and decides.
    void afterFrame(double now);

    bool failed() const { return failed_; }
    // What the child last did or saw (the last "autoplay: ..." line without its prefix).
    const std::string& lastMoment() const { return lastWhat_; }
    int ridesDone() const { return ridesDone_; }
    // Rides started from a main menu that had no answer from the server.
    int ridesOffline() const { return ridesOffline_; }

  private:
    enum class Scene { None, Splash, Consent, Main, Selection, Ride, Sleep, Album, Other };
    struct Step {
        eng::TouchPhase phase;
        eng::Vec2 point;
    };

    void moment(const std::string& what, const std::string& shot, double shotDelay);
    void tap(eng::Vec2 point);
    bool tapNode(const eng::Node* node);
    void drag(eng::Vec2 from, eng::Vec2 to, int steps);
    bool busy() const { return !gesture_.empty() || now_ < readyAt_; }
    void wait(double seconds) { readyAt_ = now_ + seconds; }

    void playGate(ParentalGate* gate);
    // The gate tour's steps (AutoplayGateTour.cpp); true when the tour took the frame.
    bool tourConsent(PrivacyPopupScene* consent);
    bool tourPopups(MainScene* menu);      // the settings and the language question it opened
    bool tourSettings(eng::Node* header);  // opens the settings once the menu is quiet
    // The question tour's steps (AutoplayQuestionTour.cpp); true when the tour took the frame.
    struct QuestionTour {
        bool asked = false;
        bool done = false;
        double askedAt = 0;
    };
    bool tourQuitQuestion(MainScene* menu);
    bool tourPauseQuestion(GameBus* game);
    bool followQuestion(QuestionTour& question, const char* what);
    void asked(QuestionTour& question, const std::string& what, const std::string& shot);
    void playConsent(PrivacyPopupScene* consent);
    void playMain(MainScene* menu);
    void playSelection(SelectCharacterScene* selection);
    void playRide(GameBus* game);
    void playRoad(GameBus* game);
    void playWithControls(GameBus* game);
    void playCabin(GameBus* game);
    void playEnding(GameBus* game);
    void playSleep();
    void playAlbum(CardAlbumScene* album);

    Options options_;
    ScreenshotRecorder* recorder_;
    std::mt19937 random_;
    std::deque<Step> gesture_;
    double now_ = 0;
    double readyAt_ = 0;
    double sceneSince_ = 0;
    double lastMoment_ = 0;
    std::chrono::steady_clock::time_point lastMomentReal_ = std::chrono::steady_clock::now();
    std::string lastWhat_;
    Scene scene_ = Scene::None;
    const eng::Node* sceneLayer_ = nullptr;
    bool failed_ = false;
    bool ending_ = false;

    const ParentalGate* gateSeen_ = nullptr;
    struct GateTour {
        bool consentShown = false;
        bool languageAsked = false;
        bool languageSwitched = false;
        bool settingsShown = false;
        bool done = false;
    } tour_;
    QuestionTour quit_, pause_;
    bool consentTicked_ = false;
    // main menu
    std::set<const eng::Node*> popupsSeen_;
    double quietSince_ = 0;
    bool startTapped_ = false;
    bool albumSeen_ = false;
    bool albumLooked_ = false;
    bool albumPageTurned_ = false;
    // ride
    int ridesDone_ = 0;
    int ridesOffline_ = 0;
    bool rideOffline_ = false;
    bool opening_ = false;
    bool signSeen_ = false;
    bool firstStopSeen_ = false;
    int stageSeen_ = -1;
    int boardedSeen_ = 0;
    bool cabinSeen_ = false;
    bool endingSeen_ = false;
    bool animalTapped_ = false;
    double endingSince_ = 0;
    double nextPlay_ = 0;
    double stickBackAt_ = -1;
    const eng::Node* callerSeen_ = nullptr;
};
