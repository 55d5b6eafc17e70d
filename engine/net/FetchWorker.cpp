/*
 * Carries transfers over the page's fetch(), linking C++ and JavaScript by integer id. add()
 * records the transfer in live_ and the worker in owners(), then starts the fetch; body pieces
 * come back through onData() and the end through onEnd(), which look up both maps. On the page's
 * side Module.engFetches holds the matching state, and removing an entry there silences that
 * fetch. An id missing from either side means the transfer is over, so late callbacks do nothing.
 */
#include "engine/net/FetchWorker.h"

#include <emscripten.h>

#include <cctype>
#include <string>
#include <string_view>

namespace eng {

namespace {

// Which worker runs which fetch, so the page's callbacks find their transfer (or none,
// once the worker is gone).
std::map<int, FetchWorker*>& owners() {
    static std::map<int, FetchWorker*> map;
    return map;
}
// Shared by all workers and not reused, so a late callback cannot reach a newer transfer.
int nextId = 1;

bool isWebAddress(std::string_view url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (char(std::tolower(static_cast<unsigned char>(url[i]))) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

// The desktop worker defines this same function, so a build links one or the other.
std::unique_ptr<TransferWorker> TransferWorker::create() {
    return std::make_unique<FetchWorker>();
}

}  // namespace eng

extern "C" {

// The result goes back to the page's read loop: 0 makes it stop the fetch. The expected size is a
// double because that is what a JavaScript number is.
EMSCRIPTEN_KEEPALIVE int eng_fetch_on_data(int id, const char* data, int size, double expected) {
    return eng::FetchWorker::onData(id, data, std::size_t(size), expected) ? 1 : 0;
}

// The text is freed by the page as soon as this returns, so onEnd() copies it.
EMSCRIPTEN_KEEPALIVE void eng_fetch_on_end(int id, int completed, int status, int code,
                                           const char* text) {
    eng::FetchWorker::onEnd(id, completed != 0, status, code, text);
}

// Starts one fetch; the outcome comes back through the two functions above, never inside
// this call.
// clang-format off
EM_JS(void, eng_fetch_start,
      (int id, const char* url, int post, const char* headers, const char* body, int bodySize,
       double connectMs, double totalMs, int follow),
      {
          var fetches = Module.engFetches = Module.engFetches || {};
          var controller = new AbortController();
          var state = {controller : controller, why : null, timers : []};
          fetches[id] = state;
          function stop(why) {
              // The first reason wins, so the catch below can tell a time-out from a refusal
              // though both abort the same way.
              if (!state.why) {
                  state.why = why;
                  controller.abort();
              }
          }
          function end(completed, status, code, text) {
              // Timers go first, even for an aborted fetch, so none fires after the end.
              state.timers.forEach(clearTimeout);
              if (fetches[id] !== state) return;  // aborted by the engine
              // Removing the entry before reporting makes a second end() return at the check
              // above, so a fetch reports at most once.
              delete fetches[id];
              // One byte more for the terminating zero: "timed out" needs 10.
              var size = lengthBytesUTF8(text) + 1;
              var p = _malloc(size);
              stringToUTF8(text, p, size);
              _eng_fetch_on_end(id, completed, status, code, p);
              _free(p);
          }
          var init = {
              method : post ? "POST" : "GET",
              signal : controller.signal,
              redirect : follow ? "follow" : "manual",
              cache : "no-store",
              credentials : "same-origin",
              headers : new Headers()
          };
          UTF8ToString(headers).split("\n").forEach(function(line) {
              // Skips lines without a name, including the empty one after the last newline.
              // "Accept: text/plain" has its colon at 6 and splits into "Accept" and "text/plain".
              var colon = line.indexOf(":");
              if (colon <= 0) return;
              try {
                  // append() throws on a malformed name or value; that header is dropped and the
                  // fetch goes on.
                  init.headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
              } catch (e) {
              }
          });
          if (post) init.body = HEAPU8.slice(body, body + bodySize);
          if (connectMs > 0) {
              // Kept by name so the arrival of the headers can cancel this timer alone, while the
              // total one runs on through the body.
              state.connect = setTimeout(
                  function() { stop("timeout"); }, connectMs);
              state.timers.push(state.connect);
          }
          if (totalMs > 0)
              state.timers.push(setTimeout(
                  function() { stop("timeout"); }, totalMs));
          fetch(UTF8ToString(url), init)
              .then(function(response) {
                  clearTimeout(state.connect);
                  // With "manual" the browser hides a redirect's status and target, so there is
                  // nothing to report but a failure with status 0.
                  if (response.type === "opaqueredirect") {
                      end(0, 0, 1, "redirect not followed");
                      return;
                  }
                  // A missing or unreadable length becomes 0, which never exceeds the cap in
                  // onData(), leaving accept() to judge the body.
                  var expected = Number(response.headers.get("Content-Length")) || 0;
                  var reader = response.body ? response.body.getReader() : null;
                  function pump() {
                      // An answer may have no body at all; it still completes.
                      if (!reader) return end(1, response.status, 0, String());
                      // The next read starts only after this piece is handled, so pieces arrive in
                      // order and one at a time.
                      return reader.read().then(function(piece) {
                          // The worker may have been destroyed while the read was waiting.
                          if (fetches[id] !== state) return;
                          if (piece.done) return end(1, response.status, 0, String());
                          var bytes = piece.value;
                          // Asks for at least one byte, since a zero-sized allocation may give
                          // null.
                          var p = _malloc(bytes.length || 1);
                          // HEAPU8 is read after _malloc because growing the memory replaces the
                          // view.
                          HEAPU8.set(bytes, p);
                          var more = _eng_fetch_on_data(id, p, bytes.length, expected);
                          _free(p);
                          if (!more) {
                              stop("refused");
                              return end(0, response.status, 23, "stopped");
                          }
                          return pump();
                      });
                  }
                  return pump();
              })
              .catch(function(error) {
                  // Aborts during the body land here too, because pump()'s promise is part of the
                  // chain.
                  if (state.why === "timeout") return end(0, 0, 28, "timed out");
                  if (state.why) return end(0, 0, 23, "stopped");
                  end(0, 0, 7, String((error && error.message) || error));
              });
      });
// clang-format on

// clang-format off
EM_JS(void, eng_fetch_abort, (int id), {
    var fetches = Module.engFetches || {};
    var state = fetches[id];
    if (!state) return;
    delete fetches[id];
    state.timers.forEach(clearTimeout);
    state.controller.abort();
});
// clang-format on

}  // extern "C"

namespace eng {

FetchWorker::~FetchWorker() {
    for (auto& [id, live] : live_) {
        // Aborting drops the page's entry first, so the rejected promise reports nothing. The
        // transfers then die with live_, without finish().
        eng_fetch_abort(id);
        owners().erase(id);
    }
}

void FetchWorker::add(std::unique_ptr<Transfer> transfer) {
    const TransferRequest& r = transfer->request();
    const int id = nextId++;
    // Refused inside this call, before the id is registered or a fetch is started.
    if (!isWebAddress(r.url)) {
        TransferOutcome refused;
        refused.errorCode = kTransferUnsupportedProtocol;
        refused.errorText = "only http and https addresses are fetched: " + r.url;
        transfer->finish(refused);
        return;
    }
    std::string headers;
    for (const auto& line : r.headers) headers += line + "\n";
    // The object itself does not move when its owner does, so t and r stay valid after the move
    // into live_.
    Transfer* t = transfer.get();
    live_.emplace(id, Live{std::move(transfer)});
    owners()[id] = this;
    const TransferOptions& o = t->request().options;
    // The page copies the url, headers and body before this returns, so the local headers string
    // may go out of scope.
    eng_fetch_start(id, r.url.c_str(), r.post ? 1 : 0, headers.c_str(), r.body.data(),
                    int(r.body.size()), double(o.connectTimeout.count()),
                    double(o.transferTimeout.count()), o.followRedirects ? 1 : 0);
}

bool FetchWorker::onData(int id, const char* data, std::size_t size, double expected) {
    auto owner = owners().find(id);
    // Answering false for an unknown id tells the page to stop reading.
    if (owner == owners().end()) return false;
    auto& live = owner->second->live_;
    auto it = live.find(id);
    if (it == live.end()) return false;
    Transfer& t = *it->second.transfer;
    // Refuses early when the announced length is already too large.
    if (expected > double(t.request().options.maxResponseBytes)) {
        // With a cap of 1000 and 5000 announced, the first piece is refused before any byte is
        // accepted. The mark lets onEnd() replace the page's general "stopped" with the size
        // error.
        t.markTooLarge();
        return false;
    }
    if (!t.accept(data, size)) return false;
    it->second.received += std::int64_t(size);
    t.progressed(it->second.received, std::int64_t(expected));
    return true;
}

void FetchWorker::onEnd(int id, bool completed, long status, int code, const char* text) {
    auto owner = owners().find(id);
    if (owner == owners().end()) return;
    FetchWorker* worker = owner->second;
    owners().erase(owner);
    auto it = worker->live_.find(id);
    if (it == worker->live_.end()) return;
    // Taken out of both maps before finish(), so the worker is no longer touched once the transfer
    // reports.
    std::unique_ptr<Transfer> t = std::move(it->second.transfer);
    worker->live_.erase(it);
    TransferOutcome outcome;
    outcome.completed = completed;
    outcome.status = status;
    if (!completed) {
        outcome.errorCode = code;
        outcome.errorText = text ? text : "";
        if (t->tooLarge()) {
            outcome.errorCode = kTransferTooLarge;
            outcome.errorText = t->tooLargeText();
        }
    }
    t->finish(outcome);
}

}  // namespace eng
