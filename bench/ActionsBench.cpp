// The action system and scheduler under load: N nodes, each running a repeat-forever spawn
// of a move, a rotation and a fade, stepped one frame at a time through the scene manager
// (no drawing). Beside it, a flat loop doing the same arithmetic on plain arrays, as the
// limit. Prints one line per case: actions <engine|flat> N=<n> ns_per_node=<x>.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kDuration = 1.0f;

int framesFor(int n) {
    return std::max(10, 4'000'000 / n);
}

double benchEngine(int n) {
    eng::SceneManager::resetShared();
    eng::SceneManager& sm = eng::SceneManager::shared();
    auto scene = eng::Scene::create();
    for (int i = 0; i < n; ++i) {
        auto node = eng::Node::create();
        node->setPosition(float(i % 1024), float(i % 614));
        node->runAction(eng::RepeatForever::create(eng::Spawn::create({
            eng::MoveBy::create(kDuration, {10, 5}),
            eng::RotateBy::create(kDuration, 90),
            eng::FadeTo::create(kDuration, 64),
        })));
        scene->addChild(node);
    }
    sm.runWithScene(scene);
    for (int i = 0; i < 10; ++i) sm.step(kDt);  // on stage, caches warm
    const int frames = framesFor(n);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) sm.step(kDt);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    scene = nullptr;
    eng::SceneManager::resetShared();
    return ns / frames / n;
}

struct FlatNodes {
    std::vector<float> x, y, rotation, startX, startY, startRotation;
    std::vector<unsigned char> opacity, startOpacity;
    std::vector<double> elapsed;
};

double benchFlat(int n) {
    FlatNodes f;
    f.x.resize(n);
    f.y.resize(n);
    for (int i = 0; i < n; ++i) {
        f.x[i] = float(i % 1024);
        f.y[i] = float(i % 614);
    }
    f.startX = f.x;
    f.startY = f.y;
    f.rotation.assign(n, 0);
    f.startRotation.assign(n, 0);
    f.opacity.assign(n, 255);
    f.startOpacity.assign(n, 255);
    f.elapsed.assign(n, 0);
    auto frame = [&] {
        for (int i = 0; i < n; ++i) {
            double e = f.elapsed[i] + kDt;
            if (e >= kDuration) {  // run ends on its exact values, the next starts from them
                f.x[i] = f.startX[i] + 10;
                f.y[i] = f.startY[i] + 5;
                f.rotation[i] = f.startRotation[i] + 90;
                f.opacity[i] = 64;
                e -= kDuration;
                f.startX[i] = f.x[i];
                f.startY[i] = f.y[i];
                f.startRotation[i] = f.rotation[i];
                f.startOpacity[i] = f.opacity[i];
            }
            f.elapsed[i] = e;
            const float t = float(e / kDuration);
            f.x[i] = f.startX[i] + 10 * t;
            f.y[i] = f.startY[i] + 5 * t;
            f.rotation[i] = f.startRotation[i] + 90 * t;
            const float o = std::round(f.startOpacity[i] + (64.0f - f.startOpacity[i]) * t);
            f.opacity[i] = static_cast<unsigned char>(std::clamp(o, 0.0f, 255.0f));
        }
    };
    for (int i = 0; i < 10; ++i) frame();
    const int frames = framesFor(n);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // Keep the results observable so the loop is not optimised away.
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += f.x[i] + f.y[i] + f.rotation[i] + f.opacity[i];
    if (sum == -1) std::puts("");
    return ns / frames / n;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {1000, 10000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    }
    for (int n : sizes) {
        if (n <= 0) continue;
        std::printf("actions engine N=%d ns_per_node=%.2f\n", n, benchEngine(n));
        std::printf("actions flat N=%d ns_per_node=%.2f\n", n, benchFlat(n));
        std::fflush(stdout);
    }
    return 0;
}
