// The sprite-sheet property lists: any bytes are refused with a reason or give a sheet of
// format 2 or 3 whose frames all have names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSandbox.h"
#include "engine/media/PlistAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    const auto sheet = eng::parsePlistAtlas(bytes, &error);
    if (!sheet) {
        fuzzing::check(!error.empty(), "a refusal says why");
        return 0;
    }
    fuzzing::check(sheet->format == 2 || sheet->format == 3, "format 2 or 3");
    for (const auto& frame : sheet->frames) fuzzing::check(!frame.name.empty(), "named frames");
    return 0;
}
