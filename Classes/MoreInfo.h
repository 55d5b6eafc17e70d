// The more-apps record of the init data: another app of the maker shown in the main menu.
// Plain copyable value type; field names are the JSON keys. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct MoreInfo {
    std::int32_t view_order = 0;
    std::string package;   // store id of the other app
    std::string apple_id;  // the package when the answer names none
    std::string icon;      // URL of the app's icon
};
