// The font the popups and the toast box write with; the ride's captions have their own.
#pragma once

inline constexpr const char* kGameFont = "common/font/nubbly.ttf";
