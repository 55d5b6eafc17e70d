// The one clock of the engine: per-frame updates and timers for targets (any Ref), all fed
// with dt scaled by the global time scale. Targets can be paused one by one or all together.
// Safe against callbacks that schedule, unschedule, pause or destroy targets (themselves or
// others) while the scheduler runs: changes made during a tick take effect from the next one.
// Depends on base/Ref only. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Scheduler {
  public:
    // dt in seconds, already multiplied by the time scale.
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
    // Priority of engine systems that must run before every other update (the action manager).
    static constexpr int kSystemPriority = std::numeric_limits<int>::min();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // 1.0 is normal speed, 0.5 half speed; negative values are treated as 0.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // One update per frame for a target. Lower priorities run first; equal priorities keep
    // the order of scheduling. Scheduling again replaces the callback and priority.
    void scheduleUpdate(Ref* target, int priority, Callback callback, bool paused = false);
    void unscheduleUpdate(Ref* target);
    bool hasUpdate(Ref* target) const;

    // A timer under a key unique per target. `interval` 0 fires every frame. It first fires
    // `delay` seconds after scheduling, then every `interval`; `repeat` counts the firings
    // after the first (0 = once, kRepeatForever = until unscheduled). A long frame fires a
    // timer as often as its interval fits, so no firing is lost. Rescheduling a key
    // replaces the timer (its time starts again).
    void schedule(Callback callback, Ref* target, const std::string& key, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0, bool paused = false);
    void scheduleOnce(Callback callback, Ref* target, const std::string& key, float delay,
                      bool paused = false);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, Ref* target) const;
    // Updates, timers and the pause state of the target.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    // A paused target keeps its updates and timers but they do not run; the pause is
    // remembered even for a target that has nothing scheduled yet.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;
    // Pauses every target that is not paused yet and returns exactly those, for resumeTargets.
    std::vector<Ref*> pauseAllTargets();
    // Resumes the given targets; pointers to targets the scheduler no longer knows (removed
    // meanwhile) are ignored without being touched.
    void resumeTargets(const std::vector<Ref*>& targets);

    // Advances by dt real seconds (scaled here by the time scale).
    void update(float dt);

    std::size_t targetCount() const { return byTarget_.size(); }

  private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        double clock = 0;    // scaled seconds since scheduling (reset per frame when interval 0)
        double due = 0;      // clock value of the next firing
        double lastDue = 0;  // clock value of the previous firing
        unsigned repeat = 0;
        unsigned fired = 0;
        std::uint64_t order = 0;  // scheduled during a tick: waits for the next one
        bool dead = false;
    };
    struct Entry {
        Ref* target = nullptr;
        bool paused = false;
        bool dead = false;
        // Update (if any).
        bool hasUpdate = false;
        bool updateDead = false;
        int priority = 0;
        bool inTimerList = false;
        std::uint64_t updateOrder = 0;
        std::uint64_t seq = 0;  // order of first use, which timers run in
        Callback update;
        std::vector<std::unique_ptr<Timer>> timers;
    };

    Entry& entryFor(Ref* target);
    Entry* find(Ref* target) const;
    void removeEntryIfEmpty(Entry* e);
    void sortUpdatesIfNeeded();
    void collectGarbage();
    void runTimers(Entry& e, double dt, std::uint64_t tickOrder);
    void noteTimerEntry(Entry& e);

    float timeScale_ = 1.0f;
    bool ticking_ = false;
    bool updatesDirty_ = false;
    bool garbage_ = false;          // something was marked dead since the last collection
    bool timerOrderDirty_ = false;  // timerEntries_ needs sorting by seq
    std::uint64_t nextOrder_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::vector<std::unique_ptr<Entry>> entries_;  // in order of first use
    std::unordered_map<Ref*, Entry*> byTarget_;
    std::vector<Entry*> updates_;       // sorted by (priority, order)
    std::vector<Entry*> timerEntries_;  // entries that have had timers, by seq
    // Callbacks replaced while the tick runs them: freed once the tick is over.
    std::vector<Callback> retired_;
};

}  // namespace eng
