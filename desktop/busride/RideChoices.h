// Ride choices given on the command line (bus, weather, time of day): once the child has
// picked a bus in the selection scene, they replace what was picked and drawn, before the
// bus scene reads them, through the selection's choice override. Depends on
// SelectCharacterScene, Util. Main thread only.
#pragma once

class RideChoices {
  public:
    // -1 leaves that choice to the child or the draw.
    RideChoices(int bus, int weather, int time) : bus_(bus), weather_(weather), time_(time) {}

    // Sets the selection's override; before the first selection scene is made.
    void install() const;
    bool overridesAnything() const { return bus_ >= 0 || weather_ >= 0 || time_ >= 0; }

  private:
    int bus_, weather_, time_;
};
