// A one-shot sparkle effect over a rectangle: a burst of sparkles flying out from its centre
// (optionally tinted) or a field of twinkles fading in one after another, with an optional
// sound. The node stays where its parent put it; its sparkle sprites remove themselves.
// Depends on engine/scene, engine/action, engine/audio, Util (sound switch). Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

class BlingBling : public eng::Node {
  public:
    // Effect types; any other value makes no sparkles.
    static constexpr int kTwinkle = 1;
    static constexpr int kBurst = 2;
    static constexpr int kColouredBurst = 3;

    // `delay` in seconds (scaled) before the sound and before every sparkle starts;
    // `scale` sizes the twinkles only. Null when the node cannot be initialised.
    static eng::RefPtr<BlingBling> create(eng::Size size, int type, float scale, float delay,
                                          bool withSound);
    // The same with an explicit twinkle density (multiplies the number of twinkles).
    static eng::RefPtr<BlingBling> createWithRemoveDelay(eng::Size size, int type, float scale,
                                                         float delay, float density,
                                                         bool withSound);

    bool initWithBling(eng::Size size, int type, float scale, float delay, float density,
                       bool withSound);
    // Plays once at volume 1 while the sound switch is on.
    void playSnd(const char* path);
    void setBlingColor(const eng::Color3B& colour);
    // Holds every sparkle where it is.
    void pauseBlingAction();

    // Every sparkle made; kept after the sprites have left the scene.
    const std::vector<eng::RefPtr<eng::Sprite>>& getSparkles() const { return sparkles; }

    // Tests: a fixed seed for the C generator and the direction shuffle instead of the
    // clock and the random device (nullopt restores them).
    static void setFixedSeed(std::optional<unsigned> seed);

  private:
    void makeTwinkles(eng::Size size, float scale, float delay, float density);
    void makeBurst(eng::Size size, bool coloured, float delay);

    std::vector<eng::RefPtr<eng::Sprite>> sparkles;
};
