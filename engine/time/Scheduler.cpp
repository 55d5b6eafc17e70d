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
    entries_.push_back(std::make_unique<Entry>());
    Entry* e = entries_.back().get();
    e->target = target;
    e->seq = ++nextSeq_;
    byTarget_.emplace(target, e);
    return *e;
}

void Scheduler::removeEntryIfEmpty(Entry* e) {
    if (!e || e->paused || (e->hasUpdate && !e->updateDead)) return;
    for (auto& t : e->timers)
        if (!t->dead) return;
    e->dead = true;
    byTarget_.erase(e->target);
    updatesDirty_ = true;
    garbage_ = true;
}

void Scheduler::noteTimerEntry(Entry& e) {
    if (e.inTimerList) return;
    e.inTimerList = true;
    if (!timerEntries_.empty() && timerEntries_.back()->seq > e.seq) timerOrderDirty_ = true;
    timerEntries_.push_back(&e);
}

void Scheduler::scheduleUpdate(Ref* target, int priority, Callback callback, bool paused) {
    if (!target || !callback) return;
    Entry& e = entryFor(target);
    if (!e.hasUpdate || e.updateDead) e.paused = e.paused || paused;
    e.hasUpdate = true;
    e.updateDead = false;
    e.priority = priority;
    e.updateOrder = ++nextOrder_;
    // The tick may be inside the callback being replaced: keep it alive until the tick ends.
    if (ticking_ && e.update) retired_.push_back(std::move(e.update));
    e.update = std::move(callback);
    updatesDirty_ = true;
}

void Scheduler::unscheduleUpdate(Ref* target) {
    Entry* e = find(target);
    if (!e || !e->hasUpdate) return;
    e->updateDead = true;
    updatesDirty_ = true;
    garbage_ = true;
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
    t->due = t->delay > 0 ? t->delay : t->interval;
    t->order = ++nextOrder_;
    e.timers.push_back(std::move(t));
    noteTimerEntry(e);
    e.paused = e.paused || paused;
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
    e->paused = false;
    garbage_ = true;
    removeEntryIfEmpty(e);
}

void Scheduler::unscheduleAll() {
    std::vector<Ref*> targets;
    targets.reserve(byTarget_.size());
    for (auto& [target, e] : byTarget_) targets.push_back(target);
    for (Ref* t : targets) unscheduleAllForTarget(t);
}

void Scheduler::pauseTarget(Ref* target) {
    if (target) entryFor(target).paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    Entry* e = find(target);
    if (!e) return;
    e->paused = false;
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
        paused.push_back(e->target);
    }
    return paused;
}

void Scheduler::resumeTargets(const std::vector<Ref*>& targets) {
    for (Ref* t : targets) resumeTarget(t);
}

void Scheduler::sortUpdatesIfNeeded() {
    if (!updatesDirty_) return;
    updates_.clear();
    for (auto& e : entries_)
        if (!e->dead && e->hasUpdate && !e->updateDead) updates_.push_back(e.get());
    std::sort(updates_.begin(), updates_.end(), [](const Entry* a, const Entry* b) {
        return a->priority != b->priority ? a->priority < b->priority
                                          : a->updateOrder < b->updateOrder;
    });
    updatesDirty_ = false;
}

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
    if (ticking_) return;
    const double scaled = static_cast<double>(dt) * timeScale_;
    sortUpdatesIfNeeded();
    if (timerOrderDirty_) {
        std::sort(timerEntries_.begin(), timerEntries_.end(),
                  [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
        timerOrderDirty_ = false;
    }
    ticking_ = true;
    const std::uint64_t tickOrder = nextOrder_;

    const std::size_t updateCount = updates_.size();
    // Entries and their targets are separate allocations: load them a few entries ahead,
    // each target once its entry has arrived.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (i + 2 * kAhead < updateCount) __builtin_prefetch(updates_[i + 2 * kAhead]);
        if (i + kAhead < updateCount) __builtin_prefetch(updates_[i + kAhead]->target);
        Entry* e = updates_[i];
        if (e->dead || e->paused || !e->hasUpdate || e->updateDead || e->updateOrder > tickOrder)
            continue;
        KeepAlive keep(e->target);
        // Entries live until collectGarbage; a replaced callback waits in retired_.
        e->update(static_cast<float>(scaled));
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
        }
        if (!e->paused && !e->hasUpdate && ts.empty()) {
            e->dead = true;
            byTarget_.erase(e->target);
            updatesDirty_ = true;
        }
    }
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
    sortUpdatesIfNeeded();
}

}  // namespace eng
