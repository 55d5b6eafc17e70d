// The init-data answer handler: answer bytes in, shared state and picture queue out.
// Whatever the answer, every listed entry and every queued URL is one the game can use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/CommonRPC.h"
#include "Classes/Util.h"
#include "FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    // Each answer meets a first start: no lists, no records.
    Util::resetInstance();
    static CommonRPC rpc;
    rpc.downloadList.clear();
    rpc.applyInitData(std::string(reinterpret_cast<const char*>(data), size));

    const Util& util = *Util::getInstance();
    for (const EventInfo& event : util.eventList) {
        fuzzing::check(!event.img_url.empty(), "a listed event has a picture");
    }
    for (const PopupInfo& popup : util.popupList) {
        fuzzing::check(!popup.img.empty() && !popup.img_url.empty(),
                       "a listed popup has a picture");
    }
    for (const std::string& url : rpc.downloadList) {
        fuzzing::check(!url.empty(), "no empty URL is queued");
    }
    fuzzing::check(rpc.downloadList.size() >= util.popupList.size(),
                   "each popup queued its picture");
    return 0;
}
