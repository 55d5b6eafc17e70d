/*
 * Plays the game from outside by reading the scene graph and queueing touches. Once a frame,
 * beforeFrame hands over at most one queued step of a gesture; afterFrame then works out which
 * scene is running and passes its content layer to the matching play method. Those methods do a
 * little per call and return, so progress lives in the member flags, not in the call stack. They
 * pace themselves with busy(), which holds while gesture_ still has steps or now_ has not reached
 * readyAt_. What the script does or notices goes through moment(), which also restarts the clocks
 * that decide when it is stuck.
 */
#include "Autoplay.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "AdAppPopup.h"
#include "BusTable.h"
#include "CardAlbumScene.h"
#include "CommonPopup.h"
#include "EventAppPopup.h"
#include "GameBus.h"
#include "Language.h"
#include "LogoScene.h"
#include "MainScene.h"
#include "ParentalGate.h"
#include "PrivacyPopupScene.h"
#include "RideLimit.h"
#include "ScreenshotRecorder.h"
#include "SelectCharacterScene.h"
#include "SettingsKeys.h"
#include "SleepScene.h"
#include "ToastBox.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/NodeGeometry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TransitionFade.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/store/SettingsStore.h"

namespace {

// Depth first, in child order.
eng::Node* findNode(eng::Node* root, const std::function<bool(eng::Node&)>& match) {
    // A null root gives null, so playGate and playConsent can pass in a panel lookup without
    // checking it first.
    if (!root) return nullptr;
    if (match(*root)) return root;
    for (const auto& child : root->getChildren())
        if (eng::Node* found = findNode(child.get(), match)) return found;
    return nullptr;
}

// Tag and type must both match: a node with the right tag but another type does not end the
// search, which goes on through the rest of the tree.
template <class T>
T* findOfType(eng::Node* root, int tag) {
    return dynamic_cast<T*>(findNode(root, [tag](eng::Node& n) {
        return n.getTag() == tag && dynamic_cast<T*>(&n) != nullptr;
    }));
}

// What a child could see: the node and every ancestor shown, not faded out.
bool isShown(const eng::Node* node) {
    // Null counts as not shown, which lets tapNode take the result of a child lookup directly.
    // Only an opacity of exactly 0 hides a node here, so one that is still fading in already
    // counts as shown.
    if (!node || node->getDisplayedOpacity() == 0) return false;
    // A hidden parent leaves its child's own visible flag set, so the whole chain up to the root
    // has to be asked.
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// A menu item a finger can press now: shown, enabled, in an enabled menu.
bool isPressable(const eng::MenuItem* item) {
    if (!item || !item->isEnabled() || !isShown(item)) return false;
    // An item whose parent is not a menu is judged by its own state alone.
    auto* menu = dynamic_cast<const eng::Menu*>(item->getParent());
    return !menu || menu->isEnabled();
}

// Null means "not a popup", and playMain relies on that to filter the menu's children. The other
// results become part of log lines and screenshot names.
const char* popupKind(eng::Node* node) {
    if (auto* common = dynamic_cast<CommonPopup*>(node)) {
        switch (common->getVariant()) {
            case CommonPopup::NETWORK_ERROR:
                return "network-error";
            case CommonPopup::MAINTENANCE:
                return "maintenance";
            default:
                return "service-error";
        }
    }
    if (dynamic_cast<EventAppPopup*>(node)) return "event";
    if (dynamic_cast<AdAppPopup*>(node)) return "cross-promotion";
    if (dynamic_cast<ToastBox*>(node))
        return node->getTag() == MainScene::kQuestionTag ? "update" : "question";
    return nullptr;
}

// The button that closes (or confirms) a popup.
eng::MenuItem* closeButton(eng::Node* popup) {
    // The button is searched for in the whole popup because it may sit at any depth; null comes
    // back when it is not there, and tapNode then does nothing.
    if (dynamic_cast<CommonPopup*>(popup))
        return findOfType<eng::MenuItem>(popup, CommonPopup::kButtonTag);
    if (dynamic_cast<EventAppPopup*>(popup) || dynamic_cast<AdAppPopup*>(popup))
        return findOfType<eng::MenuItem>(popup, AdAppPopup::kCloseTag);
    // A ToastBox has its buttons in a menu of their own, which may be absent. Item 0 is taken
    // here, while tourPopups presses item 1 to agree to the language switch.
    if (auto* box = dynamic_cast<ToastBox*>(popup))
        return box->getButtonMenu() ? box->getButtonMenu()->getChildByTag<eng::MenuItem>(0)
                                    : nullptr;
    return nullptr;
}

}  // namespace

// The seed fixes the sequence of random numbers; the recorder may be null, in which case moments
// are only logged.
Autoplay::Autoplay(Options options, ScreenshotRecorder* recorder)
    : options_(options), recorder_(recorder), random_(options.seed) {}

// Besides logging, this is the sign of life for the stuck check in afterFrame: an action that does
// not come through here counts as silence. An empty shot name means no screenshot.
void Autoplay::moment(const std::string& what, const std::string& shot, double shotDelay) {
    eng::log("autoplay: %s", what.c_str());
    lastMoment_ = now_;
    lastMomentReal_ = std::chrono::steady_clock::now();
    lastWhat_ = what;
    if (recorder_ && !shot.empty()) recorder_->request(shot, shotDelay, now_);
}

// Began and Ended are separate entries, so they go out in different frames. Steps are appended to
// whatever is already queued, which is why callers check busy() first.
void Autoplay::tap(eng::Vec2 point) {
    gesture_.push_back({eng::TouchPhase::Began, point});
    gesture_.push_back({eng::TouchPhase::Ended, point});
}

// True means the tap was queued, not that the game reacted to it. On false nothing was queued, and
// most callers simply try again on a later frame.
bool Autoplay::tapNode(const eng::Node* node) {
    if (!isShown(node)) return false;
    tap(eng::worldCentre(node));
    return true;
}

// Queues steps + 2 entries: the wheel's 8 steps make one Began, eight Moved and one Ended, spread
// over ten frames. The last Moved is already at the end point, so the finger lifts without a jump.
// The float cast matters, since 1 / 8 in integers would be 0.
void Autoplay::drag(eng::Vec2 from, eng::Vec2 to, int steps) {
    gesture_.push_back({eng::TouchPhase::Began, from});
    for (int i = 1; i <= steps; ++i)
        gesture_.push_back({eng::TouchPhase::Moved, from + (to - from) * (float(i) / steps)});
    gesture_.push_back({eng::TouchPhase::Ended, to});
}

void Autoplay::beforeFrame(double now) {
    now_ = now;
    if (gesture_.empty()) return;
    const Step step = gesture_.front();
    gesture_.pop_front();
    // A driver set in the options replaces the scene manager's queue, so a step is never delivered
    // twice.
    if (options_.touch) {
        options_.touch(step.phase, step.point);
    } else {
        eng::SceneManager::shared().queueTouch(step.phase, 0, step.point);
    }
}

void Autoplay::afterFrame(double now) {
    now_ = now;
    if (ending_) return;
    const std::chrono::duration<double> realQuiet =
        std::chrono::steady_clock::now() - lastMomentReal_;
    // Both clocks must run out. With the defaults, 240 virtual seconds of silence that took 5 real
    // seconds are still waited on, because 5 is below 20; at normal speed the 120 virtual seconds
    // decide.
    if (now_ - lastMoment_ > options_.patience &&
        realQuiet.count() > options_.patienceRealSeconds) {
        failed_ = true;
        // Later frames return at the top once this is set, so the end is asked for and logged only
        // once.
        ending_ = true;
        eng::log("autoplay: stuck: nothing new for %.0f s, giving up", options_.patience);
        eng::SceneManager::shared().end();
        return;
    }
    eng::Scene* running = eng::SceneManager::shared().getRunningScene();
    // While a fade runs nothing is decided, so sceneSince_ starts counting when the new scene
    // stands alone. The stuck check comes earlier and goes on during fades.
    if (!running || dynamic_cast<eng::TransitionFade*>(running)) return;
    eng::Node* layer = running->getContentLayer();
    if (layer != sceneLayer_) {
        sceneLayer_ = layer;
        sceneSince_ = now_;
        // Steps aimed at nodes of the old scene must not land on the new one. The rest of the old
        // wait is dropped too: after accepting the consent, the 3 seconds end early if the next
        // scene comes up sooner.
        gesture_.clear();
        readyAt_ = now_;
        if (dynamic_cast<LogoScene*>(layer)) {
            scene_ = Scene::Splash;
            moment("scene splash", "splash", 2.0);
        } else if (dynamic_cast<PrivacyPopupScene*>(layer)) {
            scene_ = Scene::Consent;
            consentTicked_ = false;
            moment("scene consent", "consent", 1.0);
        } else if (dynamic_cast<MainScene*>(layer)) {
            scene_ = Scene::Main;
            // The remembered addresses belong to the previous menu's popups.
            popupsSeen_.clear();
            quietSince_ = now_;
            startTapped_ = false;
            moment("scene main", "main", 0.5);
        } else if (dynamic_cast<SelectCharacterScene*>(layer)) {
            scene_ = Scene::Selection;
            moment("scene selection", "selection", 1.0);
        } else if (dynamic_cast<CardAlbumScene*>(layer)) {
            scene_ = Scene::Album;
            albumLooked_ = albumPageTurned_ = false;
            moment("scene album", "", 0);
        } else if (dynamic_cast<SleepScene*>(layer)) {
            scene_ = Scene::Sleep;
            moment("scene sleep", "sleep", 3.0);
        } else if (dynamic_cast<GameBus*>(layer)) {
            scene_ = Scene::Ride;
            // Makes playRide treat the next opening it sees as the start of a new ride and reset
            // the ride's flags there.
            opening_ = false;
            moment("scene ride", "", 0);
        } else {
            // An unknown scene gets a moment and a screenshot but no touches.
            scene_ = Scene::Other;
            moment("scene other", "other", 0.5);
        }
    }
    // A gate takes the frame before the scene's own play method, so nothing beneath it is tapped
    // while it shows.
    if (ParentalGate* gate = ParentalGate::current()) {
        playGate(gate);
        return;
    }
    // The static casts below hold because scene_ was set from a dynamic_cast of this same layer.
    // The splash and unknown scenes fall to the default and are waited out until the scene changes
    // or patience ends.
    switch (scene_) {
        case Scene::Consent:
            playConsent(static_cast<PrivacyPopupScene*>(layer));
            break;
        case Scene::Main:
            playMain(static_cast<MainScene*>(layer));
            break;
        case Scene::Selection:
            playSelection(static_cast<SelectCharacterScene*>(layer));
            break;
        case Scene::Ride:
            playRide(static_cast<GameBus*>(layer));
            break;
        case Scene::Sleep:
            playSleep();
            break;
        case Scene::Album:
            playAlbum(static_cast<CardAlbumScene*>(layer));
            break;
        default:
            break;
    }
}

void Autoplay::playGate(ParentalGate* gate) {
    if (busy()) return;
    // The first call for a gate only records it and lets it stand for 1.5 seconds; later calls
    // look for the close button. The language code in the shot name keeps the pictures of
    // different languages apart.
    if (gate != gateSeen_) {
        gateSeen_ = gate;
        const Language language = Language::current(Language::Default::English);
        moment("the grown-ups' gate", std::string("gate-") + language.code(), 0.6);
        wait(1.5);
        return;
    }
    eng::Node* panel = gate->getChildByTag(0)->getChildByTag(ParentalGate::kPanelTag);
    auto* menu = dynamic_cast<eng::Menu*>(
        findNode(panel, [](eng::Node& n) { return dynamic_cast<eng::Menu*>(&n) != nullptr; }));
    if (menu && tapNode(menu->getChildByTag(ParentalGate::kCloseTag))) {
        moment("closes the grown-ups' gate", "", 0);
        wait(1.0);
    }
}

// Does at most one tap per call, so the rows are ticked one after the other before accepting:
// terms, 0.8 s, privacy policy, 0.8 s, a picture, 0.3 s, accept.
void Autoplay::playConsent(PrivacyPopupScene* consent) {
    // The tour is asked last, so its taps also wait for the queue to empty and the panel to have
    // stood for 1.5 seconds.
    if (busy() || now_ - sceneSince_ < 1.5 || tourConsent(consent)) return;
    eng::Node* panel = consent->getChildByTag(PrivacyPopupScene::kPanelTag);
    auto* menu = dynamic_cast<eng::Menu*>(
        findNode(panel, [](eng::Node& n) { return dynamic_cast<eng::Menu*>(&n) != nullptr; }));
    if (!menu) return;
    for (auto [row, highlight] :
         {std::pair{PrivacyPopupScene::kTermsRowTag, PrivacyPopupScene::kTermsHighlightTag},
          std::pair{PrivacyPopupScene::kPrivacyRowTag, PrivacyPopupScene::kPrivacyHighlightTag}}) {
        eng::Node* mark = panel->getChildByTag(highlight);
        // A hidden highlight means the row is not ticked yet. The return below is taken even when
        // the tap could not be queued, so accepting is not tried while a row is open.
        if (mark && !mark->isVisible()) {
            if (tapNode(menu->getChildByTag(row))) {
                moment(row == PrivacyPopupScene::kTermsRowTag ? "consent ticks the terms"
                                                              : "consent ticks the privacy policy",
                       "", 0);
                wait(0.8);
            }
            return;
        }
    }
    auto* accept = menu->getChildByTag<eng::MenuItem>(PrivacyPopupScene::kAcceptTag);
    if (!isPressable(accept)) return;
    if (!consentTicked_) {
        // The ticked panel is taken before the finger lands on the button.
        consentTicked_ = true;
        moment("consent ticked", "consent-ticked", 0);
        wait(0.3);
        return;
    }
    tapNode(accept);
    moment("consent accepted", "", 0);
    wait(3.0);
}

// Works down a list in which each earlier matter takes the frame: the loading cover, the tours,
// popups, a quiet spell, the album, and last the start bar.
void Autoplay::playMain(MainScene* menu) {
    if (busy() || now_ - sceneSince_ < 1.0) return;
    if (menu->getChildByTag(MainScene::kLoadingTag)) {
        // Waiting for the server is not being stuck: its answer or time-out ends the cover,
        // and in fast runs virtual time races past a slow answer.
        quietSince_ = lastMoment_ = now_;
        lastMomentReal_ = std::chrono::steady_clock::now();
        return;
    }
    if (tourPopups(menu)) return;
    // Once the quit question has been asked, the tour follows it before the popup scan below can
    // take it for a popup to close. The first asking comes further down, when the menu is quiet.
    if (quit_.asked && tourQuitQuestion(menu)) return;
    // The topmost popup, and forget those that are gone (a new one may reuse an address).
    eng::Node* top = nullptr;
    std::set<const eng::Node*> present;
    for (const auto& child : menu->getChildren()) {
        if (!popupKind(child.get())) continue;
        present.insert(child.get());
        // With equal z-orders the later child wins because of the >=.
        if (!top || child->getLocalZOrder() >= top->getLocalZOrder()) top = child.get();
    }
    std::erase_if(popupsSeen_, [&](const eng::Node* n) { return !present.count(n); });
    if (top) {
        // Restarted while a popup shows, so the menu must be free of popups for 1.5 seconds before
        // its buttons are used; the next popup may follow closely.
        quietSince_ = now_;
        const std::string kind = popupKind(top);
        if (!popupsSeen_.count(top)) {
            popupsSeen_.insert(top);
            moment("popup " + kind, "popup-" + kind, 1.2);
            wait(1.8);  // it grows in; a child reads it first
            return;
        }
        // If the button cannot be tapped yet, the return below still holds back the header and the
        // next frame tries again.
        if (tapNode(closeButton(top))) {
            moment("closes the " + kind + " popup", "", 0);
            wait(1.0);
        }
        return;
    }
    // After the start tap the menu may stay up for a while; the flag prevents a second tap until a
    // main scene is entered anew.
    if (startTapped_ || now_ - quietSince_ < 1.5) return;
    if (tourQuitQuestion(menu)) return;
    // The header shows once the init answer has been taken.
    eng::Menu* header = menu->getHeaderMenu();
    eng::Node* start = header ? header->getChildByName("start") : nullptr;
    // A start bar that is there but hidden counts as missing, which also holds back the album and
    // the settings tour.
    if (start && !start->isVisible()) start = nullptr;
    if (!start || !header->getChildByTag(MainScene::kSetupTag) || tourSettings(header)) return;
    // albumSeen_ is set only once the tap is queued and is not reset on scene changes, so the
    // album is opened once a run and the menu moves on to the start bar afterwards.
    if (options_.album && !albumSeen_) {
        auto* album = dynamic_cast<eng::MenuItem*>(header->getChildByName("album"));
        if (isPressable(album) && tapNode(album)) {
            albumSeen_ = true;
            moment("opens the album", "", 0);
            wait(2.0);
        }
        return;
    }
    // Checked this late so that a run without rides still closes popups and finishes its tours and
    // the album.
    if (options_.rides == 0) {
        ending_ = true;
        eng::log("autoplay: done after 0 rides");
        eng::SceneManager::shared().end();
        return;
    }
    if (isPressable(dynamic_cast<eng::MenuItem*>(start)) && tapNode(start)) {
        startTapped_ = true;
        // Read now because the menu is gone by the time playEnding counts the ride. The value
        // stands until the next start tap.
        rideOffline_ = menu->isOffline();
        moment("taps the start bar", "main-menu", 0);
        wait(2.0);
    }
}

void Autoplay::playSelection(SelectCharacterScene* selection) {
    if (busy() || now_ - sceneSince_ < 1.5 || !selection->isBusTouchEnabled()) return;
    // Both bounds are included, so 5 buses give 0 to 4. A random bus is drawn again on the next
    // frame if the one drawn cannot be tapped; a fixed one is simply tried again.
    const int bus = options_.bus >= 0
                        ? options_.bus
                        : std::uniform_int_distribution<int>(0, BusTable::count() - 1)(random_);
    eng::Node* busLayer = selection->getBusLayer();
    if (busLayer && tapNode(busLayer->getChildByTag(bus))) {
        moment("chooses bus " + std::to_string(bus), "bus-chosen", 0.8);
        wait(5.0);
    }
}

void Autoplay::playRide(GameBus* game) {
    if (eng::MenuItem* picture = game->isEnding ? nullptr : game->openingStartItem()) {
        // The flags are reset when the opening appears, not when the scene is entered, so a ride
        // that starts over in the same layer also begins afresh.
        if (!opening_) {
            opening_ = true;
            signSeen_ = firstStopSeen_ = cabinSeen_ = endingSeen_ = animalTapped_ = false;
            boardedSeen_ = 0;
            callerSeen_ = nullptr;
            moment("opening", "opening", 2.5);
            wait(0.5);
        }
        if (!busy() && isPressable(picture)) {
            tapNode(picture);
            moment("taps the opening", "", 0);
            // Leaves the controls alone for the first 6 seconds of the ride.
            nextPlay_ = now_ + 6;
            wait(1.0);
        }
        return;
    }
    opening_ = false;
    // The ending is tested first, so it wins whatever stage the game still reports. States that
    // match no branch are waited out.
    if (game->isEnding) {
        playEnding(game);
    } else if (game->stage == 0 && game->playing) {
        playRoad(game);
    } else if (game->stage == 1) {
        playCabin(game);
    }
}

void Autoplay::playRoad(GameBus* game) {
    if (pause_.asked && tourPauseQuestion(game)) return;
    // Cards and signs are noted before the busy() check, so they are logged even in the middle of
    // a gesture.
    if (game->boardedCount > boardedSeen_) {
        boardedSeen_ = game->boardedCount;
        moment("boarding card " + std::to_string(boardedSeen_),
               "boarding-card-" + std::to_string(boardedSeen_), 0.9);
    }
    const bool sign = isShown(game->boardPrompt);
    // Rearms the notice for the next stop; without it only the first sign of a ride would be seen.
    if (!sign) signSeen_ = false;
    if (sign && !signSeen_) {
        signSeen_ = true;
        if (!firstStopSeen_) {
            firstStopSeen_ = true;
            moment("first stop", "first-stop", 0.1);
            if (tourPauseQuestion(game)) return;
        } else {
            moment("boarding sign", "", 0);
        }
        wait(0.4);
        return;
    }
    if (busy() || game->stopping) return;
    eng::MenuItem* horn = game->hornItem();
    // While the sign is up the horn is the only control touched. It is sounded again after a
    // second if the sign is still there.
    if (sign) {
        if (isPressable(horn) && tapNode(horn)) {
            moment("sounds the horn", "", 0);
            wait(1.0);
        }
        return;
    }
    if (stickBackAt_ >= 0 && now_ >= stickBackAt_) {
        // Cleared before the tap, so there is one attempt per pull; -1 means no stick is waiting
        // to go back. If it is already up, play goes on as usual.
        stickBackAt_ = -1;
        if (!game->stickUp && tapNode(game->stick)) {
            moment("puts the stick back up", "", 0);
            wait(0.3);
            return;
        }
    }
    // Hands off the controls while a passenger comes up the road: a tap or a drag still
    // under way when boarding opens a second later could end on the horn (the wheel's centre,
    // between the two-pod indicator's halves) and let the passenger board without the horn.
    if (now_ >= nextPlay_ && !game->passengerPending) {
        // The next turn is set 2 to 4 seconds ahead even if this one found nothing to play with.
        playWithControls(game);
        nextPlay_ = now_ + std::uniform_real_distribution<double>(2.0, 4.0)(random_);
    }
}

void Autoplay::playWithControls(GameBus* game) {
    // The road animal first, once a ride, when it is near enough to be tapped. Not while a
    // passenger waits: the game gives that tap to the passenger, who would board without
    // the horn.
    eng::SkeletonNode* animal = game->roadAnimal.get();
    if (animal && !animalTapped_ && !game->passengerPending && animal->getName() == "no" &&
        animal->getPositionY() <= 480 && animal->getScale() >= 0.25f && animal->getParent() &&
        isShown(animal)) {
        // Set before the tap, so a miss is not repeated in the same ride.
        animalTapped_ = true;
        // The animal's position is in its parent's coordinates, so the parent has to convert it.
        tap(animal->getParent()->convertToWorldSpace(animal->getPosition()));
        moment("taps the animal", "animal", 0.5);
        wait(0.5);
        return;
    }
    // 0 is the stick, 1 the wheel, and 2 to 4 are dashboard objects 0 to 2, so a draw of 4 gives
    // "the indicator". If the control drawn is not usable, this turn passes without a touch.
    const int choice = std::uniform_int_distribution<int>(0, 4)(random_);
    if (choice == 0 && game->stickUp && tapNode(game->stick)) {
        // Only notes the time; playRoad puts the stick back once it has passed and no boarding
        // sign is showing.
        stickBackAt_ = now_ + 2.0;
        moment("pulls the stick down", "", 0);
    } else if (choice == 1 && isShown(game->wheel)) {
        const eng::Vec2 centre = eng::worldCentre(game->wheel);
        const float side = std::uniform_int_distribution<int>(0, 1)(random_) ? 1.0f : -1.0f;
        // Above the centre, sideways: the wheel turns with the finger around its hub.
        drag(centre + eng::Vec2(0, 80), centre + eng::Vec2(side * 40, 75), 8);
        moment("turns the wheel", "", 0);
    } else if (choice >= 2) {
        const std::size_t index = std::size_t(choice - 2);
        static const char* const kNames[] = {"the radio", "the TV", "the indicator"};
        if (index < game->dashboardObjects.size()) {
            eng::SkeletonNode* object = game->dashboardObjects[index].get();
            // An object without the touchable tag is left alone.
            if (object->getTag() == GameBus::kTagTouchable && tapNode(object))
                moment(std::string("plays with ") + kNames[index], "", 0);
        }
    }
    wait(0.5);
}

void Autoplay::playCabin(GameBus* game) {
    if (!cabinSeen_) {
        // Waits until the cabin layer stands at x = 0, so the picture and the taps do not catch it
        // on the way in.
        if (!game->cabinLayer || game->cabinLayer->getPositionX() != 0) return;
        cabinSeen_ = true;
        // Cards collected on the road must not be announced again: if 3 have boarded by now, the
        // first cabin card is number 4.
        boardedSeen_ = game->boardedCount;
        moment("cabin", "cabin", 2.5);
        return;
    }
    if (game->boardedCount > boardedSeen_) {
        boardedSeen_ = game->boardedCount;
        moment("cabin card " + std::to_string(boardedSeen_),
               "cabin-card-" + std::to_string(boardedSeen_), 1.8);
    }
    eng::SkeletonNode* caller = nullptr;
    // If several passengers are touchable, the last in the list is taken.
    for (const auto& p : game->passengers)
        if (p->getTag() == GameBus::kTagTouchable) caller = p.get();
    if (!caller) {
        // Forgetting the caller lets the same passenger count as a new call next time, with the
        // pause before the tap.
        callerSeen_ = nullptr;
        return;
    }
    if (caller != callerSeen_) {
        callerSeen_ = caller;
        wait(0.8);  // the child hears the call first
        return;
    }
    if (!busy() && tapNode(caller)) {
        moment("taps the calling passenger", "", 0);
        wait(1.0);
    }
}

void Autoplay::playEnding(GameBus* game) {
    // This runs on each frame of the ending, so the flag keeps the ride from being counted more
    // than once.
    if (!endingSeen_) {
        endingSeen_ = true;
        ++ridesDone_;
        if (rideOffline_) ++ridesOffline_;
        endingSince_ = now_;
        moment("ending of ride " + std::to_string(ridesDone_), "ending", 2.5);
        return;
    }
    // With today's rides done the restart shows the sleeping bus: the child taps once more.
    if (ridesDone_ >= options_.rides && !RideLimit::isReached()) {
        // Later than the 2.5 second delay of the ending's screenshot, so the picture falls due
        // before the app ends. The restart below waits 3.5 seconds, which also clears it.
        if (now_ - endingSince_ >= 3.0) {
            ending_ = true;
            eng::log("autoplay: done after %d ride%s, %d offline", ridesDone_,
                     ridesDone_ == 1 ? "" : "s", ridesOffline_);
            eng::SceneManager::shared().end();
        }
        return;
    }
    if (!busy() && now_ - endingSince_ >= 3.5) {
        // A fixed point, not a node's centre. If the ending is still up after the wait, the tap is
        // repeated.
        tap({60, 300});
        moment("restarts", "", 0);
        wait(2.0);
    }
}

void Autoplay::playSleep() {
    // The sleeping bus asks nothing of the child: it is looked at, and play ends here.
    if (now_ - sceneSince_ < 4.0) return;
    // Ends the run even when fewer rides were played than asked for. failed_ stays false, so this
    // is not reported as being stuck.
    ending_ = true;
    eng::log("autoplay: done after %d ride%s, the rides of the day", ridesDone_,
             ridesDone_ == 1 ? "" : "s");
    eng::SceneManager::shared().end();
}

// One visit takes three turns: look at the cards, turn at most one page, go home.
void Autoplay::playAlbum(CardAlbumScene* album) {
    if (busy() || now_ - sceneSince_ < 1.5) return;
    eng::Menu* menu = album->getMenu();
    if (!albumLooked_) {
        albumLooked_ = true;
        const auto shown = album->shownCards();
        std::string what = "album shows " + std::to_string(shown.size()) + " of " +
                           std::to_string(CardAlbum::cards().size()) + " cards";
        // An empty album has no front card to name, so the log line then stops at the counts.
        if (!shown.empty())
            what += ", newest " + shown.front().picture + " of bus " +
                    std::to_string(shown.front().bus);
        moment(what, "album", 0.5);
        wait(1.5);
        return;
    }
    if (!albumPageTurned_ && album->hasNextPage()) {
        // Set before the tap, so if the arrow cannot be tapped the next call goes straight to
        // closing the album.
        albumPageTurned_ = true;
        if (tapNode(menu->getChildByTag(CardAlbumScene::kNextTag))) {
            moment("turns a page of the album", "album-page", 0.8);
            wait(1.5);
        }
        return;
    }
    if (tapNode(menu->getChildByTag(CardAlbumScene::kHomeTag))) {
        moment("closes the album", "", 0);
        wait(2.0);
    }
}
