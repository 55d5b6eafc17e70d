// The card album: every card the child earns in a ride, kept with its bus and the day it was
// earned, in the settings store (SettingsKeys::kAlbumSize and albumCard(i)), so it lasts
// through a restart, a kill (each card is flushed as it comes) and, in the browser, a reload
// (the store's file is kept in the page's lasting storage). Depends on engine/store,
// LocalDate. Main thread only.
#pragma once

#include <string>
#include <vector>

class CardAlbum {
  public:
    struct Card {
        int bus = 0;          // a number of the bus table
        std::string picture;  // the card's file name under card/, e.g. "1-3_snow.png"
        std::string date;     // "YYYY-MM-DD"
    };

    // Keeps a card earned now; a picture name that is not a plain file name is refused.
    static bool keep(int bus, const std::string& picture);
    // Every card kept, newest first; entries that do not read back are left out.
    static std::vector<Card> cards();
};
