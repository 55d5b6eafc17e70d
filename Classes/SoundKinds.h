// Whether a sound of each kind may start now: the grown-ups' settings turn music, voices
// and effects off one by one, and the sound switch (Util::soundEnabled) still silences every
// voice and effect (background music starts regardless of it, as it always has). Read from
// the settings store at each start, so a change holds from the next sound on. Depends on
// engine/store, Util. Main thread only.
#pragma once

class SoundKinds {
  public:
    // Background music and the looping tunes of the menus.
    static bool music();
    // Narrations, spoken card names, the buses' and the passengers' voices.
    static bool voices();
    // Buttons, horn, engine, weather, the dashboard toys, jingles.
    static bool effects();
};
