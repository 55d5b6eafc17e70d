// The skeleton atlas reader: any text is refused with a reason or gives pages and regions
// where every region lies on one of the atlas's pages and can be found by its name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSandbox.h"
#include "engine/skeleton/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const eng::RefPtr<eng::Atlas> atlas = eng::Atlas::parse(text, "pages/", nullptr, &error);
    if (!atlas) {
        fuzzing::check(!error.empty(), "a refusal says why");
        return 0;
    }
    for (const eng::AtlasRegion& region : atlas->regions()) {
        bool onAPage = false;
        for (const auto& page : atlas->pages()) onAPage = onAPage || page.get() == region.page;
        fuzzing::check(onAPage, "every region lies on a page of the atlas");
        fuzzing::check(atlas->findRegion(region.name) != nullptr, "found by its name");
    }
    return 0;
}
