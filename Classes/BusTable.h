// The buses of the game, read once from the table the build embeds (data/buses.json, which
// the asset generator reads as well): everything that differs from one bus to the next.
// A bus number is an index into the table. Depends on rapidjson and engine/base. Main
// thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

class BusTable {
  public:
    struct Placed {
        std::string name;
        eng::Vec2 fromTop;  // x and distance from the top of the window
    };
    struct Bus {
        std::string colour;     // in folder and picture names
        std::string character;  // in sound names
        std::string greeting;   // the greeting voices' stem, numbered 1..3
        bool guests = false;    // carries the guest characters rather than the house ones
        bool snowCast = false;  // snow animations, snow cards, snow openings and endings
        std::string selectSkeleton;
        float selectX = 0;  // on the selection's row
        eng::Vec2 highlight;
        std::array<Placed, 3> dashboard;  // radio, TV, indicator
        eng::Vec2 stickFromTop;

        std::string choiceVoice() const { return "sound/eff_common_choice_" + character + ".mp3"; }
    };

    static const std::vector<Bus>& all();
    static int count() { return static_cast<int>(all().size()); }
    static bool has(int bus) { return bus >= 0 && bus < count(); }
    // A number outside the table reads the first bus.
    static const Bus& of(int bus) { return all()[static_cast<std::size_t>(has(bus) ? bus : 0)]; }
    // Parses a table in the embedded file's form; empty when it is not one (tests).
    static std::vector<Bus> parse(const std::string& json);
    // Tests: another table in place of the embedded one (nullopt restores it). Main thread.
    static void setForTests(std::optional<std::vector<Bus>> table);
};
