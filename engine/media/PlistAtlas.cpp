/*
 * Turns a property-list sprite sheet into named frames in the cache. loadPlistAtlas skips a plist
 * already recorded, reads the file's bytes and hands them to parsePlistAtlas, which walks the XML
 * key by key and fills a PlistAtlas without touching the cache. Frames are added, sharing one
 * texture, only after both the parse and the texture load have succeeded; the plist is recorded
 * last. Parse failures come back as text through fail, and the loader logs them.
 */
#include "engine/media/PlistAtlas.h"

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/media/Files.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace eng {

namespace {

// Calls fn(key, value) for each pair of a <dict>; false when a key lacks its value.
bool forEachEntry(const pugi::xml_node& dict,
                  const std::function<void(const char*, const pugi::xml_node&)>& fn) {
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (std::strcmp(n.name(), "key") != 0) return false;
        pugi::xml_node value = n.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        // Two keys in a row mean the first has no value. By then fn has run for the earlier pairs,
        // so callers discard what they gathered when this returns false.
        if (!value || std::strcmp(value.name(), "key") == 0) return false;
        fn(n.child_value(), value);
        // The loop then steps on from the value to the next key, so a value is never taken for a
        // key.
        n = value;
    }
    return true;
}

// "{{x,y},{w,h}}", "{x,y}" or "{w,h}": the numbers in order, braces and spaces ignored.
std::vector<float> numbers(const char* text) {
    // "{{2,3},{10,20}}" gives 2, 3, 10, 20: strtof stops at each comma or brace, and the other
    // branch skips it.
    std::vector<float> out;
    const char* p = text;
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot starts no number and strtof consumes nothing; without this exit
            // the loop would stay on that character forever.
            if (end == p) break;
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

bool parseRect(const pugi::xml_node& n, Rect& r) {
    auto v = numbers(n.child_value());
    if (v.size() != 4) return false;
    r = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

// Writes a and b only when the text holds exactly two numbers, so on failure the caller's defaults
// stand.
bool parsePair(const pugi::xml_node& n, float& a, float& b) {
    auto v = numbers(n.child_value());
    if (v.size() != 2) return false;
    a = v[0];
    b = v[1];
    return true;
}

// A property-list boolean is an empty element whose name is its value, so there is no text to
// read.
bool isTrue(const pugi::xml_node& n) {
    return std::strcmp(n.name(), "true") == 0;
}

std::optional<PlistAtlas> fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<PlistAtlas> parsePlistAtlas(const std::vector<std::uint8_t>& bytes,
                                          std::string* error) {
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0)
        return fail(error, "binary property lists are not supported");
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) return fail(error, std::string("not XML: ") + parsed.description());
    pugi::xml_node root = doc.child("plist").child("dict");
    if (!root) return fail(error, "no <plist><dict> root");

    // Both nodes are picked out before either is read, because the format in the metadata decides
    // which frame keys apply and the metadata may follow the frames in the file.
    pugi::xml_node framesNode, metadata;
    if (!forEachEntry(root, [&](const char* key, const pugi::xml_node& v) {
            if (std::strcmp(key, "frames") == 0) framesNode = v;
            if (std::strcmp(key, "metadata") == 0) metadata = v;
        }))
        return fail(error, "a key without a value in the root dict");
    if (!framesNode || std::strcmp(framesNode.name(), "dict") != 0)
        return fail(error, "no frames dict");

    PlistAtlas atlas;
    std::string realName, plainName;
    if (metadata && !forEachEntry(metadata, [&](const char* key, const pugi::xml_node& v) {
            if (std::strcmp(key, "format") == 0) atlas.format = std::atoi(v.child_value());
            if (std::strcmp(key, "realTextureFileName") == 0) realName = v.child_value();
            if (std::strcmp(key, "textureFileName") == 0) plainName = v.child_value();
            if (std::strcmp(key, "size") == 0)
                parsePair(v, atlas.textureSize.width, atlas.textureSize.height);
        }))
        return fail(error, "a key without a value in metadata");
    atlas.textureFileName = !realName.empty() ? realName : plainName;

    // The callback cannot stop the walk, so the first error is kept here and makes the remaining
    // frames return at once.
    std::string frameError;
    if (!forEachEntry(framesNode, [&](const char* name, const pugi::xml_node& v) {
            if (!frameError.empty()) return;
            if (std::strcmp(v.name(), "dict") != 0) {
                frameError = std::string("frame ") + name + " is not a dict";
                return;
            }
            // Sheets without metadata are told apart by their keys.
            if (atlas.format == 0)
                atlas.format = v.find_child([](pugi::xml_node k) {
                    return std::strcmp(k.child_value(), "textureRect") == 0;
                })
                                   ? 3
                                   : 2;
            // A format inferred from the first frame is stored in the atlas and holds for the
            // later frames too; they are not examined again.
            const bool f3 = atlas.format == 3;
            PlistAtlas::Frame f;
            f.name = name;
            bool hasRect = false, hasSource = false, ok = true;
            ok = forEachEntry(v, [&](const char* key, const pugi::xml_node& value) {
                if (std::strcmp(key, f3 ? "textureRect" : "frame") == 0) {
                    hasRect = parseRect(value, f.rect);
                    ok = ok && hasRect;
                } else if (std::strcmp(key, f3 ? "spriteOffset" : "offset") == 0) {
                    ok = ok && parsePair(value, f.offset.x, f.offset.y);
                } else if (std::strcmp(key, f3 ? "textureRotated" : "rotated") == 0) {
                    f.rotated = isTrue(value);
                } else if (std::strcmp(key, f3 ? "spriteSourceSize" : "sourceSize") == 0) {
                    hasSource = parsePair(value, f.originalSize.width, f.originalSize.height);
                    ok = ok && hasSource;
                } else if (f3 && std::strcmp(key, "aliases") == 0) {
                    for (pugi::xml_node a : value.children("string"))
                        f.aliases.emplace_back(a.child_value());
                }
            });
            // hasRect stays false both when the rectangle key is absent and when its text does not
            // give four numbers.
            if (!ok || !hasRect) {
                frameError = std::string("frame ") + name + " has a missing or malformed rectangle";
                return;
            }
            // Without a usable source size the frame counts as untrimmed: a 30 by 40 rectangle
            // gives an original size of 30 by 40.
            if (!hasSource) f.originalSize = f.rect.size;
            atlas.frames.push_back(std::move(f));
        }))
        return fail(error, "a key without a value in frames");
    if (!frameError.empty()) return fail(error, frameError);
    // Format 0 gets this far only if there were no frames to infer it from, so an empty sheet
    // without metadata is rejected here.
    if (atlas.format != 2 && atlas.format != 3)
        return fail(error, "unsupported atlas format " + std::to_string(atlas.format));
    return atlas;
}

namespace {

bool loadPlistAtlas(SpriteFrameCache& cache, const std::string& plist,
                    const std::string* textureFile) {
    // The record is keyed by the plist name as passed, and textureFile plays no part in it.
    if (cache.isAtlasLoaded(plist)) return true;
    const std::string full = Files::shared().fullPathForFilename(plist);
    std::vector<std::uint8_t> bytes;
    if (full.empty() || !Files::shared().getContents(full, bytes)) {
        logWarning("SpriteFrameCache: missing atlas %s", plist.c_str());
        return false;
    }
    std::string error;
    std::optional<PlistAtlas> atlas = parsePlistAtlas(bytes, &error);
    if (!atlas) {
        logWarning("SpriteFrameCache: cannot read atlas %s: %s", plist.c_str(), error.c_str());
        return false;
    }
    // The sheet names its texture relative to itself; without a name it is the sheet's twin.
    std::string texturePath;
    // A texture given by the caller is used as it stands, not relative to the sheet's folder.
    if (textureFile) {
        texturePath = *textureFile;
    } else {
        const std::string folder = Paths::folderPrefix(full);
        std::string name = atlas->textureFileName;
        if (name.empty()) {
            const std::string base = full.substr(folder.size());
            // The last dot is sought in the file name alone, so dots in folder names do not
            // matter: "hero.v2.plist" becomes "hero.v2.png", and a name without a dot just gains
            // ".png".
            name = base.substr(0, base.find_last_of('.')) + ".png";
        }
        texturePath = folder + name;
    }
    // Loaded before any frame is added, so a missing texture leaves the cache's frames as they
    // were.
    RefPtr<Texture> texture = TextureCache::shared().addImage(texturePath);
    if (!texture) return false;  // the texture cache has said why
    for (const auto& f : atlas->frames) {
        auto frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize);
        cache.addSpriteFrame(frame, f.name);
        // An alias is a further name for the same SpriteFrame object, not a copy, so a change to
        // the frame shows under each of its names.
        for (const auto& alias : f.aliases) cache.addSpriteFrame(frame, alias);
    }
    // Recorded only on success, so a load that failed can be tried again.
    cache.markAtlasLoaded(plist);
    return true;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return loadPlistAtlas(*this, plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    return loadPlistAtlas(*this, plist, &textureFile);
}

}  // namespace eng
