// One cross-promotion popup of the init data, shown in turn by the main menu.
// Plain copyable value type; field names are the JSON keys. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct PopupInfo {
    std::int32_t view_order = 0;
    std::string package;  // store id of the promoted app
    std::string apple_id;
    std::string img_text;  // caption shown under the picture
    std::string img_url;   // URL prefix of the picture
    std::string img;       // file name of the picture
    double fix_date = 0.0;
};
