// The picture name of a URL: a plain file name ending the URL, or empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/Util.h"
#include "FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::sandbox();
    // The length is passed along, so a zero byte in the input stays part of the URL instead of
    // ending it.
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string name = Util::getInstance()->getImageName(url);
    if (name.empty()) return 0;
    fuzzing::check(name.find_first_of("/\\") == std::string::npos, "no separator in a name");
    fuzzing::check(name != "." && name != "..", "not a folder reference");
    fuzzing::check(name.find(".png") != std::string::npos, "the name holds its .png");
    // The size test comes first to keep the subtraction from wrapping. For "a/b.png" the name has
    // 5 of 7 characters, so index 7 - 5 - 1 = 1 must be the slash.
    fuzzing::check(url.size() > name.size() &&
                       url.compare(url.size() - name.size(), name.size(), name) == 0 &&
                       url[url.size() - name.size() - 1] == '/',
                   "the name is what follows a / at the end of the URL");
    return 0;
}
