/*
 * Creates a node whose sparkle sprites each run one prepared action sequence and then remove
 * themselves. Both factories end in initWithBling, which seeds the random numbers, schedules the
 * sound and picks the twinkle or burst maker by type. The sparkles vector holds references of its
 * own, so recolouring or pausing stays valid after sprites have left the scene. The positions,
 * sizes and timings come from std::rand, while the burst's order of directions and colours comes
 * from a separate engine.
 */
#include "BlingBling.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>

#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

using namespace eng;

namespace {

std::optional<unsigned> g_fixedSparkleSeed;

// Forward Fisher-Yates: entry i swaps with entry i + j, j drawn from 0..n-1-i.
template <class T, std::size_t N>
void shuffle(std::array<T, N>& items, std::mt19937& engine) {
    // Stops one short of the end, since the last entry has nothing left to swap with.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        std::uniform_int_distribution<int> pick(0, static_cast<int>(N - 1 - i));
        const int j = pick(engine);
        if (j != 0) std::swap(items[i], items[i + j]);
    }
}

std::mt19937 makeShuffleEngine() {
    if (g_fixedSparkleSeed) return std::mt19937(*g_fixedSparkleSeed);
    std::random_device device("/dev/urandom");
    return std::mt19937(device());
}

// The engine's named colours, in the order the coloured burst draws them from.
constexpr std::array<Color3B, 7> kBurstColours{{
    {255, 0, 0},
    {255, 127, 0},
    {255, 255, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {255, 255, 255},
}};

// One over the square root of two, which gives the diagonals length 1 like the straight
// directions.
constexpr float kDiagonal = 0.70710677f;
constexpr std::array<Vec2, 8> kDirections{{
    {-1, 0},
    {1, 0},
    {0, 1},
    {0, -1},
    {kDiagonal, kDiagonal},
    {kDiagonal, -kDiagonal},
    {-kDiagonal, kDiagonal},
    {-kDiagonal, -kDiagonal},
}};

constexpr float kBurstSpeed = 200;  // points per second

}  // namespace

// Affects effects created after the call; sparkles that already exist keep what they drew.
void BlingBling::setFixedSeed(std::optional<unsigned> seed) {
    g_fixedSparkleSeed = seed;
}

RefPtr<BlingBling> BlingBling::create(Size size, int type, float scale, float delay,
                                      bool withSound) {
    return createWithRemoveDelay(size, type, scale, delay, 1.0f, withSound);
}

RefPtr<BlingBling> BlingBling::createWithRemoveDelay(Size size, int type, float scale, float delay,
                                                     float density, bool withSound) {
    auto node = make<BlingBling>();
    node->setContentSize(size);
    if (!node->initWithBling(size, type, scale, delay, density, withSound)) return nullptr;
    return node;
}

bool BlingBling::initWithBling(Size size, int type, float scale, float delay, float density,
                               bool withSound) {
    if (!Node::init()) return false;
    // Reseeds the C generator of the whole program, so the std::rand draws in both makers follow
    // from this one seed.
    std::srand(g_fixedSparkleSeed ? *g_fixedSparkleSeed
                                  : static_cast<unsigned>(std::time(nullptr)));

    const char* sound = type == kTwinkle                             ? "sound/twinkle.mp3"
                        : (type == kBurst || type == kColouredBurst) ? "sound/ui_base_4.mp3"
                                                                     : nullptr;
    if (withSound && sound) {
        // The wait runs as an action of this node, which keeps the captured this valid. The path
        // is a string literal, so the bare pointer may be held until the sound is due.
        runAction(Sequence::create(
            {DelayTime::create(delay), CallFunc::create([this, sound] { playSnd(sound); })}));
    }
    if (type == kTwinkle) makeTwinkles(size, scale, delay, density);
    if (type == kBurst || type == kColouredBurst) makeBurst(size, type == kColouredBurst, delay);
    return true;
}

// A 300 x 200 area counts 7 across and 5 down, so 35 twinkles at density 1 and 17 at density 0.5.
// The +1 on each side gives even a tiny area one twinkle at density 1.
void BlingBling::makeTwinkles(Size size, float scale, float delay, float density) {
    const int across = static_cast<int>(size.width / 50) + 1;
    const int down = static_cast<int>(size.height / 50) + 1;
    const int count = static_cast<int>(static_cast<float>(across * down) * density);
    const int stepX = static_cast<int>(size.width * 0.05f);
    const int stepY = static_cast<int>(size.height * 0.05f);
    for (int i = 0; i < count; ++i) {
        auto twinkle = Sprite::create("twinkle.png");
        // Picks one of 21 grid steps from 0 to 20: a width of 300 has steps of 15, so x runs from
        // 0 to 300. A side shorter than 20 has a step of 0 and puts its twinkles on the edge.
        const int x = std::rand() % 21 * stepX;
        const int y = std::rand() % 21 * stepY;
        twinkle->setPosition(static_cast<float>(x), static_cast<float>(y));
        // The scale argument stretches just the random part: at 1 the sizes run from 0.3 to 0.7,
        // and 0.3 stays the smallest for larger values too.
        twinkle->setScale(scale * static_cast<float>(std::rand() % 5) * 0.1f + 0.3f);
        twinkle->setOpacity(0);
        // The twinkles share one start, and the growing fade-in spreads them out: number 0 is
        // there at once, number 34 takes 0.85 seconds.
        twinkle->runAction(Sequence::create({DelayTime::create(delay),
                                             FadeIn::create(static_cast<float>(i) * 0.025f),
                                             FadeOut::create(0.3f), RemoveSelf::create()}));
        addChild(twinkle);
        sparkles.push_back(twinkle);
    }
}

void BlingBling::makeBurst(Size size, bool coloured, float delay) {
    std::mt19937 engine = makeShuffleEngine();
    std::array<Vec2, 8> directions = kDirections;
    shuffle(directions, engine);
    std::array<Color3B, 7> colours = kBurstColours;
    if (coloured) shuffle(colours, engine);

    const float w = size.width, h = size.height;
    // A 300 x 200 area gives (4 + 2) * (2 + 2) = 24 sparkles, three rounds of the eight shuffled
    // directions.
    const int count = (static_cast<int>(w / 70) + 2) * (static_cast<int>(h / 70) + 2);
    for (int i = 0; i < count; ++i) {
        // Drawn in separate steps to fix their order; as arguments of one constructor call they
        // could be evaluated in any order, and a fixed seed would not pin the result.
        const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
        const Vec2 dir = directions[static_cast<std::size_t>(i) % directions.size()];
        // An offset from the centre, not a position. Each part of the direction shifts by -0.1, 0
        // or 0.1: direction (1, 0) shifted to (1.1, 0) on a 300 wide area flies 330 to the right.
        const Vec2 target((dir.x + static_cast<float>(r2 % 3 - 1) / 10) * w,
                          (dir.y + static_cast<float>(r3 % 3 - 1) / 10) * h);

        auto sparkle = Sprite::create("blingbling.png");
        sparkle->setPosition(w / 2, h / 2);
        sparkle->setScale(static_cast<float>(r1 % 3 - 1) / 10 + 0.5f);
        // Hidden until Show runs, otherwise the whole burst would sit in the centre during the
        // delay.
        sparkle->setVisible(false);
        if (coloured) {
            sparkle->setColor(colours[static_cast<std::size_t>(i) % colours.size()]);
            eng::log("i ============== %d", i);
        }

        // Flight time follows distance, so the sparkles share one speed: 330 points take 1.65
        // seconds.
        const float seconds = std::hypot(target.x, target.y) / kBurstSpeed;
        const float turn = std::rand() % 2 == 0 ? 180.0f : -180.0f;
        const float stagger = static_cast<float>(std::rand() % 3) / 10;
        sparkle->runAction(Sequence::create(
            {DelayTime::create(delay), DelayTime::create(stagger), Show::create(),
             Spawn::create({MoveBy::create(seconds, target), RotateBy::create(seconds, turn)}),
             FadeOut::create(0), RemoveSelf::create()}));
        addChild(sparkle);
        sparkles.push_back(sparkle);
    }
}

void BlingBling::playSnd(const char* path) {
    // The sound switch is read when the sound is due, not when the effect is created.
    if (SoundKinds::effects()) AudioEngine::shared().play2d(path, false, 1.0f);
}

// Overrides the mixed colours of a coloured burst as well.
void BlingBling::setBlingColor(const Color3B& colour) {
    for (auto& sparkle : sparkles) sparkle->setColor(colour);
}

// Pauses the sprites alone; a sound still waiting on the node's own action is not held back.
void BlingBling::pauseBlingAction() {
    for (auto& sparkle : sparkles) sparkle->pause();
}
