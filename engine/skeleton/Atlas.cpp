/*
 * Turns atlas text into pages and regions in one pass over the lines, then loads each page's
 * picture and derives texture coordinates. load reads the file and hands its text to parse, which
 * tracks the open page and region to decide what a line means: a name opens one of them, a
 * property fills in the one that is open. Coordinates wait until the whole text is read, because
 * they depend on the page size and a loaded picture overrides the written one. reloadTextures
 * later repeats only the picture and coordinate steps.
 */
#include "engine/skeleton/Atlas.h"

#include <charconv>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/media/Files.h"

namespace eng {

namespace {

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Holds views into the text being parsed, so it must not outlive that text.
struct Property {
    std::string_view name;
    std::vector<std::string_view> values;
};

// The first colon separates the name from the values. A line without one gives false and leaves
// out untouched, which is how parse tells a name line from a property. "xy: 2, 4" gives the values
// "2" and "4"; "xy:" gives one empty value.
bool splitProperty(std::string_view line, Property& out) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    out.name = trim(line.substr(0, colon));
    out.values.clear();
    std::string_view rest = line.substr(colon + 1);
    while (true) {
        std::size_t comma = rest.find(',');
        // With no comma left, comma is npos and substr takes the whole remainder, so the last
        // value is stored before the loop ends.
        out.values.push_back(trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return true;
}

// The whole value must be a number: "12px" stops early and fails, as do an empty value and one too
// large for int. out may be written even then (12 here), so go by the result.
bool toInt(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Reads the first `count` values as integers.
bool ints(const Property& p, std::size_t count, int* out) {
    // Too few values fail before anything is written, and extra ones are ignored.
    if (p.values.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!toInt(p.values[i], out[i])) return false;
    return true;
}

}  // namespace

RefPtr<Atlas> Atlas::load(const std::string& path, const AtlasTextureLoader& loader) {
    std::vector<std::uint8_t> bytes;
    if (!Files::shared().getContents(path, bytes)) {
        logWarning("Atlas: cannot read %s", path.c_str());
        return nullptr;
    }
    std::string error;
    auto atlas =
        parse(std::string(bytes.begin(), bytes.end()), Paths::folderPrefix(path), loader, &error);
    if (!atlas) logWarning("Atlas: %s: %s", path.c_str(), error.c_str());
    return atlas;
}

RefPtr<Atlas> Atlas::parse(const std::string& text, const std::string& folder,
                           const AtlasTextureLoader& loader, std::string* error) {
    auto atlas = make<Atlas>();
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool origSeen = false;
    bool pageExpected = true;  // at the start and after a blank line
    int lineNumber = 0;
    std::vector<std::size_t> pageRegionStart;

    // Failures return through here so that the message carries the line reached.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return RefPtr<Atlas>();
    };
    // A region without orig or offsets counts as untrimmed, so its packed size is also its
    // original size. This waits for the region's end because the size may follow other properties.
    auto finishRegion = [&] {
        if (region && !origSeen) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
    };

    std::string_view rest(text);
    // trim does not remove a UTF-8 byte order mark, which would otherwise become part of the first
    // page's name.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    Property prop;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view line = trim(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNumber;

        if (line.empty()) {
            finishRegion();
            pageExpected = true;
            continue;
        }
        if (!splitProperty(line, prop)) {
            // Closes the previous region first: the push_back below may move the elements of
            // regions_ and leave the region pointer dangling.
            finishRegion();
            if (pageExpected) {
                auto p = std::make_unique<AtlasPage>();
                p->name = std::string(line);
                p->imagePath = folder + p->name;
                page = p.get();
                atlas->pages_.push_back(std::move(p));
                pageExpected = false;
            } else {
                AtlasRegion r;
                r.name = std::string(line);
                // page is set here, since pageExpected turns false only once a page exists.
                r.page = page;
                atlas->regions_.push_back(std::move(r));
                region = &atlas->regions_.back();
                origSeen = false;
            }
            continue;
        }
        if (!page) return fail("property before the first page name");
        // A property after a blank line still belongs to the open page, so the next name is read
        // as a region on it.
        pageExpected = false;
        int v[4] = {0, 0, 0, 0};
        const std::string_view name = prop.name;
        if (!region) {  // page header
            if (name == "size") {
                if (!ints(prop, 2, v)) return fail("bad page size");
                page->width = v[0];
                page->height = v[1];
            } else if (name == "pma") {
                page->premultipliedAlpha = !prop.values.empty() && prop.values[0] == "true";
            }
            // format, filter, repeat and scale change nothing we draw.
            continue;
        }
        // The branches store their values before ok is checked. A failed read makes parse return
        // null, so a partly filled region never reaches the caller.
        bool ok = true;
        if (name == "xy") {
            ok = ints(prop, 2, v);
            region->x = v[0];
            region->y = v[1];
        } else if (name == "size") {
            ok = ints(prop, 2, v);
            region->width = v[0];
            region->height = v[1];
        } else if (name == "bounds") {
            ok = ints(prop, 4, v);
            region->x = v[0];
            region->y = v[1];
            region->width = v[2];
            region->height = v[3];
        } else if (name == "offset") {
            ok = ints(prop, 2, v);
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (name == "orig") {
            ok = ints(prop, 2, v);
            region->originalWidth = v[0];
            region->originalHeight = v[1];
            origSeen = true;
        } else if (name == "offsets") {
            ok = ints(prop, 4, v);
            region->offsetX = v[0];
            region->offsetY = v[1];
            region->originalWidth = v[2];
            region->originalHeight = v[3];
            origSeen = true;
        } else if (name == "rotate") {
            // 90 counts as rotated and 0 as upright; another integer, such as 180, is logged and
            // kept as upright. Text that is neither a flag nor an integer fails the parse.
            std::string_view r = prop.values.empty() ? std::string_view() : prop.values[0];
            int degrees = 0;
            if (r == "true") {
                region->rotated = true;
            } else if (r == "false") {
                region->rotated = false;
            } else if (toInt(r, degrees)) {
                region->rotated = degrees == 90;
                if (degrees != 0 && degrees != 90)
                    logWarning("Atlas: region %s rotated by %d degrees, drawn upright",
                               region->name.c_str(), degrees);
            } else {
                ok = false;
            }
        } else if (name == "index") {
            ok = ints(prop, 1, v);
            region->index = v[0];
        }
        // split, pad and unknown integer lines are nine-patch or tool data.
        if (!ok) return fail("bad value for " + std::string(name));
    }
    // The last region may have no blank line or name after it to close it.
    finishRegion();
    if (atlas->pages_.empty()) return fail("no pages");

    for (auto& p : atlas->pages_) {
        if (p->premultipliedAlpha)
            logWarning("Atlas: page %s is premultiplied; drawn as straight alpha", p->name.c_str());
        if (loader) {
            p->texture = loader(p->imagePath);
            // The comparison must come before updateUVs, which overwrites the page size with the
            // picture's. A page without a size line is 0 by 0 and is not compared.
            if (p->texture && (p->width || p->height) &&
                (p->texture->width() != p->width || p->texture->height() != p->height))
                logWarning("Atlas: page %s is %dx%d, the atlas says %dx%d", p->imagePath.c_str(),
                           p->texture->width(), p->texture->height(), p->width, p->height);
        }
        atlas->updateUVs(*p);
    }
    return atlas;
}

// Getting the same texture back skips the page. A null result replaces the old texture, and the
// coordinates then use the last known size. Regions are changed in place, so pointers to them stay
// valid.
void Atlas::reloadTextures(const AtlasTextureLoader& loader) {
    if (!loader) return;
    for (auto& p : pages_) {
        RefPtr<Texture> t = loader(p->imagePath);
        if (t.get() == p->texture.get()) continue;
        p->texture = std::move(t);
        updateUVs(*p);
    }
}

void Atlas::updateUVs(AtlasPage& page) {
    if (page.texture) {
        page.width = page.texture->width();
        page.height = page.texture->height();
    }
    // An unknown size of 0 becomes 1 to avoid dividing by zero.
    const float w = page.width > 0 ? float(page.width) : 1.f;
    const float h = page.height > 0 ? float(page.height) : 1.f;
    for (auto& r : regions_) {
        if (r.page != &page) continue;
        const int fw = r.rotated ? r.height : r.width;
        const int fh = r.rotated ? r.width : r.height;
        r.u1 = float(r.x) / w;
        r.v1 = float(r.y) / h;
        r.u2 = float(r.x + fw) / w;
        r.v2 = float(r.y + fh) / h;
    }
}

// Searches in file order. The result points into regions_, which grows only during parse, so it is
// valid as long as the atlas lives.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const auto& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace eng
