// One event promotion of the init data; the first entry of Util::eventList shows next.
// Plain copyable value type; field names are the JSON keys. Main thread only.
#pragma once

#include <string>

struct EventInfo {
    std::string tbl_key;  // the event's key
    std::string event_name;
    double interval = 0.0;   // server milliseconds before the event shows again
    std::string event_link;  // address of the event page
    std::string img_url;     // full URL of the picture
    std::string btn_text;    // caption of the action button
    double fix_date = 0.0;
};
