// The grown-ups' limit of rides a day: off, or 1, 2, 3 or 5 rides. A ride counts once its
// ending shows; once today's count reaches the limit, the ending's restart and the main
// menu's start bar lead to the sleeping bus (SleepScene) instead of a new ride. The count
// starts again on the next day (LocalDate) or from the grown-ups' panel. Kept in the
// settings store (SettingsKeys::kRideLimit, kRidesToday, kRidesDay), each change flushed.
// Depends on engine/store, LocalDate. Main thread only.
#pragma once

#include <array>

class RideLimit {
  public:
    static constexpr std::array<int, 5> kChoices{0, 1, 2, 3, 5};

    static int limit();  // 0: off
    // A value outside kChoices is refused (false; the limit stays).
    static bool setLimit(int rides);
    // Rides ended today; 0 when the stored count is from another day.
    static int ridesToday();
    static void countRide();
    static void resetToday();
    static bool isReached();
};
