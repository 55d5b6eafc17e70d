// The true peak of a recorded signal as a loudness meter measures it: the largest magnitude
// of its band-limited reconstruction, 8x oversampled by zero-padding its spectrum.
// Independent of the limiter's own, shorter interpolation.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace eng::test {

using Signal = std::vector<float>;  // one channel

inline double truePeak(const Signal& x) {
    std::size_t n = 1;
    while (n < x.size()) n <<= 1;
    std::vector<std::complex<double>> spectrum(n);
    std::copy(x.begin(), x.end(), spectrum.begin());
    auto fft = [](std::vector<std::complex<double>>& a, bool inverse) {
        const std::size_t size = a.size();
        for (std::size_t i = 1, j = 0; i < size; ++i) {
            std::size_t bit = size >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(a[i], a[j]);
        }
        for (std::size_t len = 2; len <= size; len <<= 1) {
            const double angle = 2 * M_PI / double(len) * (inverse ? 1 : -1);
            const std::complex<double> turn(std::cos(angle), std::sin(angle));
            for (std::size_t i = 0; i < size; i += len) {
                std::complex<double> w(1);
                for (std::size_t k = 0; k < len / 2; ++k, w *= turn) {
                    auto u = a[i + k], v = a[i + k + len / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                }
            }
        }
    };
    fft(spectrum, false);
    std::vector<std::complex<double>> wide(n * 8);
    for (std::size_t k = 0; k < n / 2; ++k) {
        wide[k] = spectrum[k];
        if (k) wide[n * 8 - k] = spectrum[n - k];
    }
    fft(wide, true);
    double peak = 0;
    for (auto& v : wide) peak = std::max(peak, std::abs(v.real()) / double(n));
    return peak;
}

}  // namespace eng::test
