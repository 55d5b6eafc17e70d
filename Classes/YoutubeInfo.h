// The video-channel record of the init data: the channel's address and its button picture.
// Plain copyable value type; field names are the JSON keys. Main thread only.
#pragma once

#include <string>

struct YoutubeInfo {
    std::string link;  // the video channel's address
    std::string img;   // URL of the channel button's picture
};
