/*
 * Runs updates and timers from one Entry per target, looked up through byTarget_. Scheduling calls
 * edit the entry and mark lists dirty; update() sorts what is dirty, walks updates_ by priority,
 * then timerEntries_ by first use, and finally sweeps. Removal only sets dead flags and clears
 * slots, because a callback may ask for it in the middle of a walk; collectGarbage() frees entries
 * once the walk is over. Updates and timers take rising numbers from nextOrder_, and those
 * numbered past the tick's snapshot wait for the next tick.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {

// Sums of 1/60 s frames land within this of a due time that is a whole number of frames.
constexpr double kDueSlack = 1e-7;

// Keeps a counted target alive while its own callback runs (it may remove itself). Targets
// nobody owns yet (count 0, e.g. on the stack in tests) are left alone.
class KeepAlive {
  public:
    explicit KeepAlive(Ref* r) : r_(r && r->referenceCount() > 0 ? r : nullptr) {
        if (r_) r_->retain();
    }
    ~KeepAlive() {
        if (r_) r_->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

  private:
    Ref* r_;
};

}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Entry* Scheduler::find(Ref* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

Scheduler::Entry& Scheduler::entryFor(Ref* target) {
    if (Entry* e = find(target)) return *e;
    // Each Entry is its own pool object, so its address holds when entries_ grows; byTarget_,
    // updates_ and timerEntries_ rely on that for their raw pointers.
    entries_.emplace_back(std::pmr::polymorphic_allocator<Entry>(&pool_).new_object<Entry>(),
                          EntryDelete{&pool_});
    Entry* e = entries_.back().get();
    e->target = target;
    e->seq = ++nextSeq_;
    byTarget_.emplace(target, e);
    return *e;
}

void Scheduler::removeEntryIfEmpty(Entry* e) {
    // A paused entry stays even with nothing scheduled, since it is the only record of the pause.
    // Otherwise the target is forgotten at once, while the Entry itself stays in entries_, marked
    // dead, until the sweep. Scheduling the target again before then creates a second Entry.
    if (!e || e->paused || (e->hasUpdate && !e->updateDead)) return;
    for (auto& t : e->timers)
        if (!t->dead) return;
    e->dead = true;
    byTarget_.erase(e->target);
    updatesDirty_ = true;
    garbage_ = true;
    refreshSlot(*e);
}

bool Scheduler::updateRuns(const Entry& e) const {
    // Outside a tick the order test is off. During one, an update scheduled or replaced by a
    // callback has an updateOrder above tickOrder_, so its slot stays null until the next sort.
    return !e.dead && !e.paused && e.hasUpdate && !e.updateDead &&
           (!ticking_ || e.updateOrder <= tickOrder_);
}

void Scheduler::refreshSlot(const Entry& e) {
    // An entry not listed in updates_ has kNoSlot and fails the range test; the next sort gives it
    // a slot.
    if (e.slot < updates_.size() && updates_[e.slot].entry == &e)
        updates_[e.slot].target = updateRuns(e) ? e.target : nullptr;
}

void Scheduler::noteTimerEntry(Entry& e) {
    if (e.inTimerList) return;
    e.inTimerList = true;
    // Appending breaks the order only when an older entry gets its first timer late: if seq 2 is
    // already listed and seq 1 follows, the list must be sorted before the next walk.
    if (!timerEntries_.empty() && timerEntries_.back()->seq > e.seq) timerOrderDirty_ = true;
    timerEntries_.push_back(&e);
}

void Scheduler::scheduleUpdate(Ref* target, int priority, Callback callback, bool paused) {
    if (!target || !callback) return;
    setUpdate(target, priority, nullptr, std::move(callback), paused);
}

void Scheduler::scheduleUpdateFunction(Ref* target, int priority, UpdateFunction function,
                                       bool paused) {
    if (!target || !function) return;
    setUpdate(target, priority, function, nullptr, paused);
}

void Scheduler::setUpdate(Ref* target, int priority, UpdateFunction function, Callback callback,
                          bool paused) {
    Entry& e = entryFor(target);
    // Replacing a live update ignores the paused argument and keeps the current state. A new
    // update can add a pause but never lifts one set earlier.
    if (!e.hasUpdate || e.updateDead) e.paused = e.paused || paused;
    e.hasUpdate = true;
    e.updateDead = false;
    e.priority = priority;
    e.updateOrder = ++nextOrder_;
    // The tick may be inside the callback being replaced: keep it alive until the tick ends.
    if (ticking_ && e.update) retired_.push_back(std::move(e.update));
    e.update = std::move(callback);
    e.updateFunction = function;
    updatesDirty_ = true;
    refreshSlot(e);
}

void Scheduler::unscheduleUpdate(Ref* target) {
    Entry* e = find(target);
    if (!e || !e->hasUpdate) return;
    e->updateDead = true;
    updatesDirty_ = true;
    garbage_ = true;
    refreshSlot(*e);
    removeEntryIfEmpty(e);
}

bool Scheduler::hasUpdate(Ref* target) const {
    Entry* e = find(target);
    return e && e->hasUpdate && !e->updateDead;
}

void Scheduler::schedule(Callback callback, Ref* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !callback) return;
    Entry& e = entryFor(target);
    for (auto& t : e.timers)
        if (!t->dead && t->key == key) t->dead = garbage_ = true;
    auto t = std::make_unique<Timer>();
    t->key = key;
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->repeat = repeat;
    // With no delay the first firing comes after one interval: interval 0.5 gives due 0.5, while
    // delay 2 with interval 0.5 gives due 2. When both are 0 it is due on the first tick that
    // considers it.
    t->due = t->delay > 0 ? t->delay : t->interval;
    t->order = ++nextOrder_;
    e.timers.push_back(std::move(t));
    noteTimerEntry(e);
    // The pause belongs to the whole entry, so passing paused here also holds back the target's
    // update and its other timers.
    e.paused = e.paused || paused;
    refreshSlot(e);
}

void Scheduler::scheduleOnce(Callback callback, Ref* target, const std::string& key, float delay,
                             bool paused) {
    schedule(std::move(callback), target, key, 0, 0, delay, paused);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    Entry* e = find(target);
    if (!e) return;
    for (auto& t : e->timers)
        if (t->key == key) t->dead = garbage_ = true;
    removeEntryIfEmpty(e);
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const {
    Entry* e = find(target);
    if (!e) return false;
    return std::any_of(e->timers.begin(), e->timers.end(),
                       [&](const auto& t) { return !t->dead && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    Entry* e = find(target);
    if (!e) return;
    e->updateDead = true;
    for (auto& t : e->timers) t->dead = true;
    // Must come before removeEntryIfEmpty(), which keeps paused entries.
    e->paused = false;
    garbage_ = true;
    refreshSlot(*e);
    removeEntryIfEmpty(e);
}

void Scheduler::unscheduleAll() {
    // The targets are copied first because unscheduling erases from byTarget_, which would
    // invalidate the iterator.
    std::vector<Ref*> targets;
    targets.reserve(byTarget_.size());
    for (auto& [target, e] : byTarget_) targets.push_back(target);
    for (Ref* t : targets) unscheduleAllForTarget(t);
}

void Scheduler::pauseTarget(Ref* target) {
    if (!target) return;
    Entry& e = entryFor(target);
    e.paused = true;
    refreshSlot(e);
}

void Scheduler::resumeTarget(Ref* target) {
    Entry* e = find(target);
    if (!e) return;
    e->paused = false;
    refreshSlot(*e);
    // An entry that existed only to remember the pause has no further use and goes here.
    removeEntryIfEmpty(e);
}

bool Scheduler::isTargetPaused(Ref* target) const {
    Entry* e = find(target);
    return e && e->paused;
}

std::vector<Ref*> Scheduler::pauseAllTargets() {
    std::vector<Ref*> paused;
    for (auto& e : entries_) {
        if (e->dead || e->paused) continue;
        e->paused = true;
        refreshSlot(*e);
        paused.push_back(e->target);
    }
    return paused;
}

void Scheduler::resumeTargets(const std::vector<Ref*>& targets) {
    for (Ref* t : targets) resumeTarget(t);
}

void Scheduler::sortUpdatesIfNeeded() {
    if (!updatesDirty_) return;
    // The old slots may name entries already freed: only the live entries are looked at.
    std::vector<Entry*> listed;
    listed.reserve(entries_.size());
    for (auto& e : entries_) {
        e->slot = kNoSlot;
        if (!e->dead && e->hasUpdate && !e->updateDead) listed.push_back(e.get());
    }
    std::sort(listed.begin(), listed.end(), [](const Entry* a, const Entry* b) {
        return a->priority != b->priority ? a->priority < b->priority
                                          : a->updateOrder < b->updateOrder;
    });
    updates_.clear();
    updates_.reserve(listed.size());
    for (Entry* e : listed) {
        e->slot = updates_.size();
        // A paused update still gets a slot, with a null target, so resuming it only has to fill
        // the target in through refreshSlot().
        updates_.push_back({updateRuns(*e) ? e->target : nullptr, e->updateFunction, e});
    }
    updatesDirty_ = false;
}

// Fires each timer as often as its due times fit into the elapsed clock. With delay 2, interval
// 0.5 and a first dt of 2.6, it fires for due 2 (passing 2) and due 2.5 (passing 0.5), then stops
// at due 3. The clock keeps running at 2.6, so the remainder is not lost. Callbacks may append
// timers: n leaves them out, and t stays valid because only the unique_ptrs move.
void Scheduler::runTimers(Entry& e, double dt, std::uint64_t tickOrder) {
    const std::size_t n = e.timers.size();
    for (std::size_t i = 0; i < n; ++i) {
        Timer* t = e.timers[i].get();
        if (t->dead || t->order > tickOrder) continue;
        t->clock += dt;
        while (!t->dead && !e.paused && !e.dead && t->clock + kDueSlack >= t->due) {
            // The callback gets the nominal time since its previous firing.
            const bool nominal = t->interval > 0 || (t->fired == 0 && t->delay > 0);
            const double spacing = nominal ? t->due - t->lastDue : dt;
            t->lastDue = t->due;
            ++t->fired;
            // repeat 2 allows three firings, the third making fired 3 > 2. Marking the timer dead
            // before the call lets its last callback see the key as free and schedule it again.
            if (t->repeat != kRepeatForever && t->fired > t->repeat) t->dead = garbage_ = true;
            t->callback(static_cast<float>(spacing));
            if (t->interval <= 0) {
                // An every-frame timer fires once per frame however long the frame was.
                t->clock = 0;
                t->due = 0;
                t->lastDue = 0;
                break;
            }
            t->due += t->interval;
        }
    }
}

void Scheduler::update(float dt) {
    // A callback that calls update() gets no nested tick; the call does nothing.
    if (ticking_) return;
    const double scaled = static_cast<double>(dt) * timeScale_;
    sortUpdatesIfNeeded();
    if (timerOrderDirty_) {
        std::sort(timerEntries_.begin(), timerEntries_.end(),
                  [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
        timerOrderDirty_ = false;
    }
    ticking_ = true;
    // The snapshot parts old from new: if nextOrder_ is 7 here, whatever callbacks schedule gets 8
    // or more and is skipped in this tick.
    const std::uint64_t tickOrder = tickOrder_ = nextOrder_;
    const float scaledDt = static_cast<float>(scaled);

    // Nothing resizes updates_ while ticking; changes during the tick only clear targets.
    const std::size_t updateCount = updates_.size();
    // The targets are separate allocations: start loading one a few slots ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (i + kAhead < updateCount)
            if (Ref* next = updates_[i + kAhead].target) __builtin_prefetch(next);
        const UpdateSlot& slot = updates_[i];
        // Read only when the walk reaches the slot, so a pause or removal by an earlier callback
        // already counts in this tick.
        Ref* target = slot.target;
        if (!target) continue;
        KeepAlive keep(target);
        // Entries live until collectGarbage; a replaced callback waits in retired_.
        if (slot.function)
            slot.function(target, scaledDt);
        else
            slot.entry->update(scaledDt);
    }

    // Entries that get their first timer now are appended past this count.
    const std::size_t timerCount = timerEntries_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Entry* e = timerEntries_[i];
        if (e->dead || e->paused || e->timers.empty()) continue;
        KeepAlive keep(e->target);
        runTimers(*e, scaled, tickOrder);
    }

    ticking_ = false;
    // Must follow the reset of ticking_: setUpdate() adds to retired_ only while ticking, so a
    // capture's destructor that schedules an update cannot grow the vector being cleared.
    retired_.clear();
    collectGarbage();
}

void Scheduler::collectGarbage() {
    if (!garbage_) return;
    garbage_ = false;
    for (auto& e : entries_) {
        if (e->dead) continue;
        auto& ts = e->timers;
        ts.erase(std::remove_if(ts.begin(), ts.end(), [](const auto& t) { return t->dead; }),
                 ts.end());
        if (e->updateDead) {
            e->hasUpdate = false;
            e->updateDead = false;
            e->update = nullptr;
            e->updateFunction = nullptr;
        }
        if (!e->paused && !e->hasUpdate && ts.empty()) {
            e->dead = true;
            byTarget_.erase(e->target);
            updatesDirty_ = true;
        }
    }
    // Raw pointers to dead entries must leave this list before entries_ frees them below. A live
    // entry without timers also drops out, and noteTimerEntry() lists it again when needed.
    std::erase_if(timerEntries_, [](Entry* e) {
        if (e->dead) return true;
        if (!e->timers.empty()) return false;
        e->inTimerList = false;
        return true;
    });
    const auto before = entries_.size();
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
        entries_.end());
    if (entries_.size() != before) updatesDirty_ = true;
    // Rebuilds updates_ now, since its slots may still point at the entries just freed.
    sortUpdatesIfNeeded();
}

}  // namespace eng
