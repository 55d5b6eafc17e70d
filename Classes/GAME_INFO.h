// The main menu's background picture and title narration, as Util keeps them.
// Plain value type; no dependencies. Main thread only, like Util.
#pragma once

#include <string>

struct GAME_INFO {
    std::string backgroundImage;  // image file of the main menu background
    std::string titleSound;       // base path of the title narration, without extension
};
