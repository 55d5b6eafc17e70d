/*
 * Reports each load to the observer first, then passes the names on to the fetcher if one is set.
 */
#include "engine/media/Prefetch.h"

namespace eng {

Prefetch& Prefetch::shared() {
    static Prefetch prefetch;
    return prefetch;
}

void Prefetch::setFetcher(Fetcher fetcher) {
    fetcher_ = std::move(fetcher);
}

void Prefetch::setObserver(Observer observer) {
    observer_ = std::move(observer);
}

void Prefetch::load(const std::vector<std::string>& names, Done ready) {
    if (observer_) observer_(names, false);
    // An empty list skips the fetcher, so ready then runs before load returns even with one set.
    if (!fetcher_ || names.empty()) {
        if (ready) ready();
        return;
    }
    fetcher_(names, false, std::move(ready));
}

void Prefetch::loadInBackground(const std::vector<std::string>& names) {
    if (observer_) observer_(names, true);
    // The fetcher gets an empty done here and must test it before calling.
    if (fetcher_ && !names.empty()) fetcher_(names, true, nullptr);
}

}  // namespace eng
