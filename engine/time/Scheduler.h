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
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Scheduler {
  public:
    // dt in seconds, already multiplied by the time scale.
    using Callback = std::function<void(float dt)>;
    // A per-frame update as a plain function of its target: called without a std::function
    // (a node's own update; thousands of them run every frame).
    using UpdateFunction = void (*)(Ref* target, float dt);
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
    // The same with a plain function; either kind replaces the other.
    void scheduleUpdateFunction(Ref* target, int priority, UpdateFunction function,
                                bool paused = false);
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
    static constexpr std::size_t kNoSlot = std::numeric_limits<std::size_t>::max();
    struct Entry {
        Ref* target = nullptr;
        bool paused = false;
        bool dead = false;
        // Update (if any): a plain function, or else the callback.
        bool hasUpdate = false;
        bool updateDead = false;
        int priority = 0;
        bool inTimerList = false;
        std::uint64_t updateOrder = 0;
        std::uint64_t seq = 0;       // order of first use, which timers run in
        std::size_t slot = kNoSlot;  // in updates_, while listed there
        UpdateFunction updateFunction = nullptr;
        Callback update;
        std::vector<std::unique_ptr<Timer>> timers;
    };
    // What the per-frame walk reads, one record per update in run order, so the walk stays
    // in one array and never reaches into the entries. target is null while the update must
    // not run (paused, removed, or replaced during this tick).
    struct UpdateSlot {
        Ref* target;
        UpdateFunction function;  // null: the entry's callback
        Entry* entry;
    };
    // Entries come from a pool of their own, not from between the targets' allocations.
    struct EntryDelete {
        std::pmr::memory_resource* pool;
        void operator()(Entry* e) const {
            std::pmr::polymorphic_allocator<Entry>(pool).delete_object(e);
        }
    };
    using EntryPtr = std::unique_ptr<Entry, EntryDelete>;

    Entry& entryFor(Ref* target);
    Entry* find(Ref* target) const;
    void removeEntryIfEmpty(Entry* e);
    void setUpdate(Ref* target, int priority, UpdateFunction function, Callback callback,
                   bool paused);
    // Brings the entry's slot in line with the entry (after a pause, removal or replacement).
    void refreshSlot(const Entry& e);
    bool updateRuns(const Entry& e) const;
    void sortUpdatesIfNeeded();
    void collectGarbage();
    void runTimers(Entry& e, double dt, std::uint64_t tickOrder);
    void noteTimerEntry(Entry& e);

    // Declared first: outlives everything allocated from it.
    std::pmr::unsynchronized_pool_resource pool_;
    float timeScale_ = 1.0f;
    bool ticking_ = false;
    bool updatesDirty_ = false;
    bool garbage_ = false;          // something was marked dead since the last collection
    bool timerOrderDirty_ = false;  // timerEntries_ needs sorting by seq
    std::uint64_t nextOrder_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::uint64_t tickOrder_ = 0;  // while ticking: updates scheduled later wait for the next tick
    std::vector<EntryPtr> entries_;  // in order of first use
    std::pmr::unordered_map<Ref*, Entry*> byTarget_{&pool_};
    std::vector<UpdateSlot> updates_;   // sorted by (priority, order)
    std::vector<Entry*> timerEntries_;  // entries that have had timers, by seq
    // Callbacks replaced while the tick runs them: freed once the tick is over.
    std::vector<Callback> retired_;
};

}  // namespace eng
