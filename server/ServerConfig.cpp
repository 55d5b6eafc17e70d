/*
 * Turns a JSON configuration into the init-data answer in two stages: the document is checked once
 * while loading, and each answer is then written from it without further type errors to report.
 * The field tables serve both stages, as Checker accepts just the keys they list and initAnswer
 * walks kSections to fix the order of the output. The parsed document sits behind a shared pointer
 * to const, so copies of a ServerConfig share it and concurrent answers need no lock. Language
 * sections and knobs are resolved per answer and leave the document unchanged.
 */
#include "server/ServerConfig.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace devserver {

namespace {

using rapidjson::Value;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

enum class Kind { Integer, Number, Text, Object, ObjectArray };

// One allowed key and the type its value must have. An ObjectArray needs members, because its
// items are checked through the pointer without a null test; an Object without members is only
// checked for being an object.
struct Field {
    const char* name;
    Kind kind;
    const std::vector<Field>* members = nullptr;  // for Object and ObjectArray
};

const std::vector<Field> kStatusFields = {
    {"use_banner", Kind::Integer},   {"use_interstitial", Kind::Integer}, {"language", Kind::Text},
    {"version_code", Kind::Integer}, {"active", Kind::Integer},
};
const std::vector<Field> kYoutubeFields = {{"link", Kind::Text}, {"img", Kind::Text}};
const std::vector<Field> kMoreFields = {
    {"view_order", Kind::Integer},
    {"package", Kind::Text},
    {"apple_id", Kind::Text},
    {"icon", Kind::Text},
};
const std::vector<Field> kEventFields = {
    {"tbl_key", Kind::Text},    {"event_name", Kind::Text}, {"interval", Kind::Number},
    {"event_link", Kind::Text}, {"img_url", Kind::Text},    {"btn_text", Kind::Text},
    {"fix_date", Kind::Number},
};
const std::vector<Field> kPopupFields = {
    {"view_order", Kind::Integer}, {"package", Kind::Text}, {"apple_id", Kind::Text},
    {"img_url", Kind::Text},       {"img", Kind::Text},     {"img_text", Kind::Text},
    {"fix_date", Kind::Number},
};
// The answer's sections in the order the game applies them; "time" goes after
// review_period and is never configured.
const std::vector<Field> kSections = {
    {"popup_period", Kind::Integer},
    {"review_period", Kind::Integer},
    {"status_info", Kind::Object, &kStatusFields},
    {"youtube_info", Kind::Object, &kYoutubeFields},
    {"more_info", Kind::Object, &kMoreFields},
    {"event_info", Kind::ObjectArray, &kEventFields},
    {"popup_list", Kind::ObjectArray, &kPopupFields},
};
// The keys allowed under language_overrides. initAnswer does not consult this list, so a language
// outside it simply finds no overrides.
const char* const kLanguages[] = {"korean", "english"};

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Integer:
            return "an integer (32-bit)";
        case Kind::Number:
            return "a number";
        case Kind::Text:
            return "a string";
        case Kind::Object:
            return "an object";
        case Kind::ObjectArray:
            return "an array of objects";
    }
    return "?";
}

// Walks the parsed document along the field tables and throws at the first mismatch, naming the
// path that led there, such as "event_info[1].interval". It keeps a reference to origin, so that
// string must outlive it.
class Checker {
  public:
    explicit Checker(const std::string& origin) : origin_(origin) {}

    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw ConfigError(origin_ + ": " + path + ": " + what);
    }

    // Null stands for "absent", as the game reads it, so it is accepted everywhere.
    void checkValue(const Value& value, const Field& field, const std::string& path) const {
        if (value.IsNull()) return;
        bool ok = false;
        switch (field.kind) {
            case Kind::Integer:
                // IsInt is false for 1.0 and for 3000000000, which exceeds the signed 32-bit
                // range; Number accepts both.
                ok = value.IsInt();
                break;
            case Kind::Number:
                ok = value.IsNumber();
                break;
            case Kind::Text:
                ok = value.IsString();
                break;
            case Kind::Object:
                ok = value.IsObject();
                break;
            case Kind::ObjectArray:
                ok = value.IsArray();
                break;
        }
        if (!ok) fail(path, std::string("expected ") + kindName(field.kind));
        // language_overrides has no members table and passes with the object test alone; parse
        // checks its contents itself.
        if (field.kind == Kind::Object && field.members) checkMembers(value, *field.members, path);
        if (field.kind == Kind::ObjectArray) {
            for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
                const std::string itemPath = path + "[" + std::to_string(i) + "]";
                // Unlike a section or a member, an array item may not be null.
                if (!value[i].IsObject()) fail(itemPath, "expected an object");
                checkMembers(value[i], *field.members, itemPath);
            }
        }
    }

    // Every member must be a known field of the right type; missing ones are fine (the game
    // reads them as empty or 0).
    void checkMembers(const Value& object, const std::vector<Field>& fields,
                      const std::string& path, const std::vector<Field>& extra = {}) const {
        for (const auto& member : object.GetObject()) {
            const std::string name(member.name.GetString(), member.name.GetStringLength());
            const std::string memberPath = path.empty() ? name : path + "." + name;
            const Field* field = find(fields, name);
            // extra admits the knobs at the top level. Language blocks are checked without it, so
            // "status" inside one is an unknown key.
            if (!field) field = find(extra, name);
            if (!field) fail(memberPath, "unknown key");
            checkValue(member.value, *field, memberPath);
        }
    }

  private:
    static const Field* find(const std::vector<Field>& fields, const std::string& name) {
        for (const Field& f : fields) {
            if (name == f.name) return &f;
        }
        return nullptr;
    }
    const std::string& origin_;
};

// Writes a configured value, with "${BASE}" in every text (not in keys) replaced.
void writeValue(JsonWriter& writer, const Value& value, std::string_view base) {
    // Recurses through objects and arrays; the depth stays small because the field tables allow
    // nothing deeper than an array of flat objects.
    if (value.IsString()) {
        std::string text(value.GetString(), value.GetStringLength());
        static constexpr std::string_view kToken = "${BASE}";
        // The search resumes behind the inserted base, so a base that contained the token itself
        // could not loop forever. With a base of 21 characters and the token at 0, it goes on from
        // 21.
        for (std::size_t at = text.find(kToken); at != std::string::npos;
             at = text.find(kToken, at + base.size())) {
            text.replace(at, kToken.size(), base);
        }
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    } else if (value.IsObject()) {
        writer.StartObject();
        for (const auto& member : value.GetObject()) {
            writer.Key(member.name.GetString(), member.name.GetStringLength());
            writeValue(writer, member.value, base);
        }
        writer.EndObject();
    } else if (value.IsArray()) {
        writer.StartArray();
        for (const auto& item : value.GetArray()) writeValue(writer, item, base);
        writer.EndArray();
    } else {
        // Numbers and null are written as they were parsed, so a configured null appears as null
        // in the answer.
        value.Accept(writer);
    }
}

}  // namespace

// The parsed document with its lookups. The pointers they return lead into document and stay valid
// only as long as this object lives.
struct ServerConfig::Content {
    rapidjson::Document document;

    // rapidjson allows FindMember only on an object, so callers must have established that first.
    const Value* member(const Value& object, const char* name) const {
        const auto it = object.FindMember(name);
        return it == object.MemberEnd() ? nullptr : &it->value;
    }
    // The section as configured for this language, falling back to the common one.
    const Value* section(const char* name, std::string_view language) const {
        // An override replaces the whole section; members are not merged. An explicit null counts
        // as an override too: it is returned and hides the common section. A language without a
        // block, or a block without this name, gets the common section.
        if (const Value* overrides = member(document, "language_overrides");
            overrides && overrides->IsObject()) {
            const std::string lang(language);
            if (const Value* forLanguage = member(*overrides, lang.c_str());
                forLanguage && forLanguage->IsObject()) {
                if (const Value* v = member(*forLanguage, name)) return v;
            }
        }
        return member(document, name);
    }
};

ServerConfig::ServerConfig(std::shared_ptr<const Content> content) : content_(std::move(content)) {}

// Checks in layers: the syntax, the top-level keys and types, the wording of status, and last each
// language block. rapidjson copies the strings it reads here, so json need not outlive the call.
ServerConfig ServerConfig::parse(std::string_view json, const std::string& origin) {
    auto content = std::make_shared<Content>();
    rapidjson::Document& doc = content->document;
    // The answer goes to the game as UTF-8 JSON: a config text that is not UTF-8 is refused.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        throw ConfigError(origin + ": invalid JSON at byte " +
                          std::to_string(doc.GetErrorOffset()) + ": " +
                          rapidjson::GetParseError_En(doc.GetParseError()));
    }
    const Checker checker(origin);
    // Has to precede checkMembers, which iterates over the document as an object.
    if (!doc.IsObject()) checker.fail("(top level)", "expected an object");

    static const Field kStatusKnob{"status", Kind::Text};
    static const Field kVersionKnob{"version_code", Kind::Integer};
    static const Field kOverrides{"language_overrides", Kind::Object};
    checker.checkMembers(doc, kSections, "", {kStatusKnob, kVersionKnob, kOverrides});

    if (const Value* status = content->member(doc, "status"); status && status->IsString()) {
        const std::string_view s(status->GetString(), status->GetStringLength());
        if (s != "active" && s != "maintenance") {
            checker.fail("status", "expected \"active\" or \"maintenance\"");
        }
    }
    if (const Value* overrides = content->member(doc, "language_overrides");
        overrides && overrides->IsObject()) {
        for (const auto& lang : overrides->GetObject()) {
            const std::string name(lang.name.GetString(), lang.name.GetStringLength());
            const std::string path = "language_overrides." + name;
            bool known = false;
            for (const char* l : kLanguages) known = known || name == l;
            if (!known) checker.fail(path, "expected \"korean\" or \"english\"");
            // A null block is accepted, and section() then falls back to the common sections for
            // that language.
            if (lang.value.IsNull()) continue;
            if (!lang.value.IsObject()) checker.fail(path, "expected an object");
            checker.checkMembers(lang.value, kSections, path);
        }
    }
    return ServerConfig(std::move(content));
}

ServerConfig ServerConfig::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConfigError(path + ": cannot be read");
    std::ostringstream text;
    // An empty file gives an empty text, which parse refuses as invalid JSON.
    text << in.rdbuf();
    return parse(text.str(), path);
}

std::string ServerConfig::initAnswer(std::string_view baseUrl, std::int64_t nowMs,
                                     std::string_view language) const {
    const Content& c = *content_;
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    for (const Field& field : kSections) {
        const std::string_view name = field.name;
        if (name == "status_info") {
            const Value* status = c.section(field.name, language);
            const Value* knob = c.member(c.document, "status");
            const Value* version = c.member(c.document, "version_code");
            // The top-level knobs apply to every language. When neither is set, the section is
            // written as configured, or left out if there is none.
            const bool hasKnob = (knob && knob->IsString()) || (version && version->IsInt());
            if (!hasKnob) {
                if (status) {
                    writer.Key(field.name);
                    writeValue(writer, *status, baseUrl);
                }
                continue;
            }
            // The knobs win over the same members of the section.
            writer.Key(field.name);
            // With status "maintenance" and a section {"active": 1, "language": "korean"}, the
            // result is {"language": "korean", "active": 0}: the copy skips the member, so the key
            // is written once, from the knob. The object is written even when no section is
            // configured.
            writer.StartObject();
            if (status && status->IsObject()) {
                for (const auto& m : status->GetObject()) {
                    const std::string_view key(m.name.GetString(), m.name.GetStringLength());
                    if (knob && knob->IsString() && key == "active") continue;
                    if (version && version->IsInt() && key == "version_code") continue;
                    writer.Key(m.name.GetString(), m.name.GetStringLength());
                    writeValue(writer, m.value, baseUrl);
                }
            }
            if (knob && knob->IsString()) {
                writer.Key("active");
                // Loading admits only two words for this knob, so anything but "active" is
                // "maintenance".
                writer.Int(std::string_view(knob->GetString()) == "active" ? 1 : 0);
            }
            if (version && version->IsInt()) {
                writer.Key("version_code");
                writer.Int(version->GetInt());
            }
            writer.EndObject();
            continue;
        }
        if (const Value* v = c.section(field.name, language)) {
            writer.Key(field.name);
            writeValue(writer, *v, baseUrl);
        }
        // Tested apart from the lookup above, so the time is sent even when review_period is not
        // configured.
        if (name == "review_period") {
            writer.Key("time");
            writer.Int64(nowMs);
        }
    }
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace devserver
