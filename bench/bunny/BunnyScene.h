// The bunny scene's state and motion, exactly as the benchmark defines them: a minimal
// standard generator from 42, eight draws per sprite, one fixed step per frame in doubles.
// Shared by the plain-SDL2 limit run and the engine run so both move the same bunnies.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace bunny {

constexpr double kWidth = 1024, kHeight = 614;

struct Rng {
    std::uint64_t s = 42;
    double next() {
        s = (s * 48271) % 2147483647;
        return double(s) / 2147483647.0;
    }
};

// What the motion step reads and writes.
struct Motion {
    double x, y, vx, vy, angle, spin;

    void step() {
        x += vx;
        if (x < 0) {
            x = -x;
            vx = -vx;
        } else if (x > kWidth) {
            x = 2 * kWidth - x;
            vx = -vx;
        }
        y += vy;
        if (y < 0) {
            y = -y;
            vy = -vy;
        } else if (y > kHeight) {
            y = 2 * kHeight - y;
            vy = -vy;
        }
        angle += spin;
        if (angle >= 360)
            angle -= 360;
        else if (angle < 0)
            angle += 360;
    }
};

struct Bunny : Motion {
    double scale;
    int alpha;
};

inline std::vector<Bunny> makeBunnies(int n) {
    Rng rng;
    std::vector<Bunny> out(std::size_t(n > 0 ? n : 0));
    for (auto& b : out) {
        b.x = rng.next() * kWidth;
        b.y = rng.next() * kHeight;
        b.vx = (2 * rng.next() - 1) * 4;
        b.vy = (2 * rng.next() - 1) * 4;
        b.angle = rng.next() * 360;
        b.spin = (2 * rng.next() - 1) * 5;
        b.scale = 0.5 + rng.next();
        b.alpha = int(std::floor((0.5 + 0.5 * rng.next()) * 255 + 0.5));
    }
    return out;
}

// Sum of x + y + angle in index order.
template <class Range, class Get>
double checksum(const Range& range, Get get) {
    double c = 0;
    for (const auto& item : range) {
        const Motion& b = get(item);
        c = c + (b.x + b.y + b.angle);
    }
    return c;
}

}  // namespace bunny
