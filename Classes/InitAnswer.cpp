#include "InitAnswer.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

using Field = InitAnswer::Field;
using Fields = InitAnswer::Fields;

// Every member name the game reads: the scalars of the answer and of its objects, then the
// five objects and lists of the answer itself (kFirstContainer on).
constexpr std::array<std::string_view, 27> kNames = {
    "active",        "apple_id",     "btn_text",   "event_link", "event_name",
    "fix_date",      "icon",         "img",        "img_text",   "img_url",
    "interval",      "language",     "link",       "package",    "popup_period",
    "review_period", "tbl_key",      "time",       "use_banner", "use_interstitial",
    "version_code",  "view_order",   "event_info", "more_info",  "popup_list",
    "status_info",   "youtube_info",
};
constexpr int kFirstContainer = 22;
constexpr int kUnknown = -1;

// The number of a member name, kUnknown for names the game does not read. The lengths
// are compared first: most names of a hostile answer differ in length from every known one.
int idOf(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i].size() == name.size() &&
            std::memcmp(kNames[i].data(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    }
    return kUnknown;
}

Field field(Field::Kind kind, double number = 0.0, int integer = 0) {
    Field f;
    f.kind = kind;
    f.number = number;
    f.integer = integer;
    return f;
}

class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
  public:
    Handler(InitAnswer& out, int maxDepth, std::size_t maxEntries)
        : out_(out), maxDepth_(static_cast<std::size_t>(maxDepth)), maxEntries_(maxEntries) {}

    bool isObject() const { return rootIsObject_; }
    bool tooDeep() const { return tooDeep_; }

    bool Null() { return scalar(Field{}); }
    bool Bool(bool) { return scalar(field(Field::Kind::Other)); }
    bool Int(int i) { return scalar(field(Field::Kind::Int, double(i), i)); }
    bool Uint(unsigned u) {
        if (u <= unsigned(INT_MAX)) return Int(int(u));
        return scalar(field(Field::Kind::Number, double(u)));
    }
    bool Int64(std::int64_t i) { return scalar(field(Field::Kind::Number, double(i))); }
    bool Uint64(std::uint64_t u) { return scalar(field(Field::Kind::Number, double(u))); }
    bool Double(double d) { return scalar(field(Field::Kind::Number, d)); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        // Copied only where it is kept.
        Fields* target = scalarTarget();
        if (target && !target->find(key_)) {
            target->values.emplace_back(key_, field(Field::Kind::String));
            target->values.back().second.text.assign(text, length);
        }
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        Frame& frame = frames_.back();
        if (frame.fields) ++frame.fields->members;
        key_ = frame.role == Role::Object ? idOf(std::string_view(text, length)) : kUnknown;
        return true;
    }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }

  private:
    enum class Role { Skip, Object, List };
    struct Frame {
        Role role;
        Fields* fields = nullptr;          // Object: where its known members go
        InitAnswer::List* list = nullptr;  // List
        bool top = false;                  // the answer itself
    };

    // Where a scalar value for the current position is kept, or null when it is not.
    Fields* scalarTarget() {
        if (frames_.empty()) return nullptr;  // a bare scalar: not an object
        Frame& frame = frames_.back();
        if (frame.role == Role::List) {
            takeListEntry(frame);
            return nullptr;
        }
        if (frame.role != Role::Object) return nullptr;
        if (frame.top && containerKey()) {
            seenTop();
            return nullptr;  // a list or an object of another type: absent
        }
        return isScalarKey() ? frame.fields : nullptr;
    }

    bool scalar(const Field& value) {
        if (Fields* target = scalarTarget(); target && !target->find(key_))
            target->values.emplace_back(key_, value);
        return true;
    }

    bool isScalarKey() const { return key_ != kUnknown && key_ < kFirstContainer; }
    bool containerKey() const { return key_ >= kFirstContainer; }

    // The first of each name counts; true when this is the first.
    bool seenTop() {
        const unsigned bit = 1u << (key_ - kFirstContainer);
        if (topContainers_ & bit) return false;
        topContainers_ |= bit;
        return true;
    }

    // A list entry at this position; the first maxEntries are kept.
    Fields* takeListEntry(Frame& frame) {
        if (++frame.list->listed > maxEntries_) return nullptr;
        frame.list->entries.emplace_back();
        return &frame.list->entries.back();
    }

    bool open(bool object) {
        if (frames_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        if (frames_.empty()) {
            rootIsObject_ = object;
            frames_.push_back(object ? Frame{Role::Object, &out_.top, nullptr, true}
                                     : Frame{Role::Skip});
            return true;
        }
        Frame& parent = frames_.back();
        Frame next{Role::Skip};
        if (parent.role == Role::List) {
            Fields* entry = takeListEntry(parent);
            if (entry && object) next = Frame{Role::Object, entry};
        } else if (parent.role == Role::Object) {
            if (parent.top && containerKey()) {
                if (seenTop()) next = topContainer(object);
            } else if (isScalarKey() && !parent.fields->find(key_)) {
                parent.fields->values.emplace_back(key_, field(Field::Kind::Other));
            }
        }
        frames_.push_back(next);
        return true;
    }

    Frame topContainer(bool object) {
        const auto objectIn = [&](std::optional<Fields>& slot) {
            if (!object) return Frame{Role::Skip};
            slot.emplace();
            return Frame{Role::Object, &*slot};
        };
        const auto listIn = [&](std::optional<InitAnswer::List>& slot) {
            if (object) return Frame{Role::Skip};
            slot.emplace();
            return Frame{Role::List, nullptr, &*slot};
        };
        const std::string_view name = kNames[static_cast<std::size_t>(key_)];
        if (name == "status_info") return objectIn(out_.status);
        if (name == "youtube_info") return objectIn(out_.youtube);
        if (name == "more_info") return objectIn(out_.more);
        if (name == "event_info") return listIn(out_.events);
        return listIn(out_.popups);
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    InitAnswer& out_;
    const std::size_t maxDepth_;
    const std::size_t maxEntries_;
    std::vector<Frame> frames_;   // never deeper than maxDepth_
    int key_ = kUnknown;          // the number of the last member name read
    unsigned topContainers_ = 0;  // the answer's objects and lists seen, a bit each
    bool rootIsObject_ = false;
    bool tooDeep_ = false;
};

}  // namespace

const Field* initanswer::Fields::find(int key) const {
    for (const auto& [id, value] : values)
        if (id == key) return &value;
    return nullptr;
}

int initanswer::Fields::readInt(const char* key) const {
    const Field* f = find(idOf(key));
    return f && f->kind == Field::Kind::Int ? f->integer : 0;
}

double initanswer::Fields::readNumber(const char* key) const {
    const Field* f = find(idOf(key));
    return f && (f->kind == Field::Kind::Int || f->kind == Field::Kind::Number) ? f->number : 0.0;
}

std::string initanswer::Fields::readText(const char* key, const std::string& fallback) const {
    const Field* f = find(idOf(key));
    return f && f->kind == Field::Kind::String ? f->text : fallback;
}

bool initanswer::Fields::has(const char* key) const {
    const Field* f = find(idOf(key));
    return f && f->kind != Field::Kind::Null;
}

InitAnswer::Outcome InitAnswer::read(const char* text, std::size_t length, int maxDepth,
                                     std::size_t maxEntries, InitAnswer& out) {
    if (const void* nul = length > 0 ? std::memchr(text, '\0', length) : nullptr)
        length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    rapidjson::MemoryStream stream(text, length);
    Handler handler(out, maxDepth, maxEntries);
    rapidjson::Reader reader;
    // Iterative: the reader's own stack is on the heap and follows the depth, which the
    // handler holds to maxDepth.
    reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    if (handler.tooDeep()) return Outcome::TooDeep;
    if (reader.HasParseError() || !handler.isObject()) return Outcome::NotAnObject;
    return Outcome::Read;
}
