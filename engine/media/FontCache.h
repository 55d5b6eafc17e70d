// Opened fonts by (file, point size), so labels of one style share one face. File names
// go through Files' search paths; faces stay open until removeAllFonts.
// Depends on media/Font, media/Files. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/media/Font.h"

namespace eng {

class FontCache {
  public:
    static FontCache& shared();

    // Null and one log line when the file is missing or not a font.
    RefPtr<Font> font(const std::string& file, int pointSize);
    void removeAllFonts();
    std::size_t fontCount() const { return fonts_.size(); }

  private:
    std::map<std::pair<std::string, int>, RefPtr<Font>> fonts_;
};

}  // namespace eng
