// A font with Hangul that the test machines have installed (fonts-nanum), for tests that
// rasterise text without the game's generated assets.
#pragma once

namespace testsupport {

inline constexpr const char* kSystemFont = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

}  // namespace testsupport
