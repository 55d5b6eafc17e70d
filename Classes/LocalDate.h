// Today's date on the device's own calendar, as "YYYY-MM-DD": what the ride count of a day
// and the cards of the album are dated by. The only wall-clock read of the game, and not
// for timing. Tests put a fixed day in its place. Main thread only.
#pragma once

#include <functional>
#include <string>

class LocalDate {
  public:
    static std::string today();
    // Replaces the calendar (tests); an empty function goes back to the device's.
    static void setToday(std::function<std::string()> today);
};
