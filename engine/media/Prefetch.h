// Brings a scene's files into reach before the scene is made. Where the asset tree is a
// folder on the device (desktop, tests, headless runs) every file is already there and
// `ready` runs at once, inside the call. In the browser the platform sets a fetcher that
// copies them from the page's server into the page's files; the current scene keeps
// drawing meanwhile and `ready` runs on the main thread once all are in (also when some
// could not be fetched: the scene then shows what it has, as with a missing file).
// Background loads fetch behind the foreground ones and call nothing back. Names are
// relative to the asset tree. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Prefetch {
  public:
    using Done = std::function<void()>;
    // Fetches `names` (foreground first, background behind them) and calls done once
    // they are in; never before it returns.
    using Fetcher =
        std::function<void(const std::vector<std::string>& names, bool background, Done done)>;
    // Told of every load: tools that check or record what each scene fetched.
    using Observer = std::function<void(const std::vector<std::string>& names, bool background)>;

    static Prefetch& shared();

    // Null (the default): the files are local.
    void setFetcher(Fetcher fetcher);
    void setObserver(Observer observer);
    // No fetcher: every file is already there.
    bool filesAreLocal() const { return !fetcher_; }

    void load(const std::vector<std::string>& names, Done ready);
    void loadInBackground(const std::vector<std::string>& names);

  private:
    Fetcher fetcher_;
    Observer observer_;
};

}  // namespace eng
