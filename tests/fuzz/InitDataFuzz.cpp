// The whole init path: answer bytes in through the answer handler, the shared state and the
// picture queue out, each picture request answered here (without a network), the first
// byte's bits choosing which pictures fail and the last byte's which come back as no
// picture (refused). Whatever the answer, every listed entry and
// every queued URL is one the game can use, the flow ends in exactly one result, the queue
// stays within its bound and every picture lands under a plain name.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/CommonRPC.h"
#include "Classes/Util.h"
#include "FuzzSandbox.h"
#include "engine/net/HttpResponse.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// A PNG signature and header chunk stating 1x1: what the game takes for a picture.
const std::vector<char> kPicture = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0,
                                    0,      13,  'I', 'H', 'D',  'R',  0,      0,    0, 1,
                                    0,      0,   0,   1,   8,    6,    0,      0,    0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    // Each answer meets a first start: no lists, no records, no pictures, nothing refused.
    Util::resetInstance();
    CommonRPC rpc;
    static std::deque<eng::RefPtr<eng::HttpRequest>> sent;
    CommonRPC::setTransport(
        [](eng::RefPtr<eng::HttpRequest> request) { sent.push_back(std::move(request)); });
    std::vector<bool> results;
    rpc.setCallback([&results](bool ok) { results.push_back(ok); });
    rpc.downloadList.clear();
    sent.clear();

    const std::uint8_t failures = size > 0 ? data[0] : 0;
    const std::uint8_t refusals = size > 0 ? data[size - 1] : 0;
    auto answer =
        eng::make<eng::HttpResponse>(eng::make<eng::HttpRequest>(), 200,
                                     std::vector<char>(reinterpret_cast<const char*>(data),
                                                       reinterpret_cast<const char*>(data) + size),
                                     true, "");
    rpc.onHttpInitResultData(nullptr, answer.get());

    const Util& util = *Util::getInstance();
    for (const EventInfo& event : util.eventList) {
        fuzzing::check(!event.img_url.empty(), "a listed event has a picture");
    }
    for (const PopupInfo& popup : util.popupList) {
        fuzzing::check(!popup.img.empty() && !popup.img_url.empty(),
                       "a listed popup has a picture");
    }
    fuzzing::check(util.eventList.size() <= CommonRPC::kMaxListEntries &&
                       util.popupList.size() <= CommonRPC::kMaxListEntries,
                   "the lists stay within their bound");
    for (const std::string& url : rpc.downloadList) {
        fuzzing::check(!url.empty(), "no empty URL is queued");
    }
    fuzzing::check(rpc.downloadList.size() <= 2 + 2 * CommonRPC::kMaxListEntries,
                   "the queue stays within its bound");

    std::size_t answered = 0;
    while (!sent.empty()) {
        const eng::RefPtr<eng::HttpRequest> request = sent.front();
        sent.pop_front();
        fuzzing::check(++answered <= 2 + 2 * CommonRPC::kMaxListEntries,
                       "one request per queued picture at most");
        const bool ok = ((failures >> (answered % 8)) & 1) == 0;
        const bool picture = ((refusals >> (answered % 8)) & 1) == 0;
        auto response = eng::make<eng::HttpResponse>(
            request, ok ? 200 : 500, picture ? kPicture : std::vector<char>{'P', 'N', 'G'}, ok, "");
        request->responseCallback()(nullptr, response.get());
    }
    if (size > 2) {
        fuzzing::check(results.size() == 1, "the flow ends in exactly one result");
        fuzzing::check(results[0] == rpc.downloadList.empty(),
                       "true exactly when every picture is in place");
    } else {
        fuzzing::check(results == std::vector<bool>{false}, "a short answer reports false");
    }

    // Every picture under a plain name in the writable folder; gone for the next input, with
    // its record and the state.
    eng::SettingsStore& settings = eng::SettingsStore::shared();
    for (const auto& entry : fs::directory_iterator(fuzzing::sandbox() / "writable")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("settings.sqlite", 0) == 0) continue;
        settings.deleteValueForKey(name);
        for (const char c : name) {
            fuzzing::check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                           "no control byte in a picture's name");
        }
        fuzzing::check(name.find(".png") != std::string::npos, "only pictures are written");
        fs::remove_all(entry.path());
    }
    settings.flush();
    Util::resetInstance();
    return 0;
}
