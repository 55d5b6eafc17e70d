// The server's configuration: any text is refused with a ConfigError or gives a
// configuration whose init answer, in either language, is one JSON object with its time.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSandbox.h"
#include "server/ServerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    try {
        const auto config = devserver::ServerConfig::parse(json, "fuzz.json");
        for (const char* language : {"korean", "english"}) {
            const std::string answer = config.initAnswer("http://127.0.0.1:9", 1234, language);
            rapidjson::Document doc;
            doc.Parse(answer.c_str(), answer.size());
            fuzzing::check(!doc.HasParseError() && doc.IsObject(), "the answer is one object");
            fuzzing::check(
                doc.HasMember("time") && doc["time"].IsInt64() && doc["time"].GetInt64() == 1234,
                "the answer has its time");
        }
    } catch (const devserver::ConfigError&) {
    }
    return 0;
}
