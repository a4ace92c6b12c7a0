/*
 * Measures a noise's spectrum and level. Both public functions first have the pieces cut into
 * frames and the loud frames dropped, so for the same input they average the same set. One then
 * windows and transforms each frame and sums its bin powers by octave; the other sums plain
 * squares. Nothing is kept between calls. Band values are not scaled for window or frame length,
 * so they are for comparing with each other, not for reading as levels.
 */
#include "tests/engine/OctaveBands.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

namespace spectrum
{
namespace
{

constexpr double pi = 3.14159265358979323846;
// Must be a power of two for fft. At 48 kHz a bin is 11.7 Hz wide, so the lowest band, 44 to 88
// Hz, still gets bins 4 to 7.
constexpr std::size_t frameLength = 4096;

// Iterative radix-2, in place; the length is a power of two.
void fft(std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    // j counts along with i in bit-reversed order: 4, 2, 6, 1, 5, 3, 7 for a length of 8. Swapping
    // only when i < j moves each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> turn = std::polar(1.0, -2.0 * pi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length)
        {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= turn;
            }
        }
    }
}

// The frames' starts, the loud ones left out.
std::vector<std::size_t> quietFrames(const std::vector<float>& samples,
                                     const std::vector<vorn::Segment>& pieces)
{
    std::vector<std::size_t> starts;
    std::vector<double> powers;
    for (const auto& piece : pieces)
        for (long long s = piece.start; s + static_cast<long long>(frameLength) <= piece.end;
             s += static_cast<long long>(frameLength / 2))
        {
            double sum = 0.0;
            for (std::size_t i = 0; i < frameLength; ++i)
                sum += static_cast<double>(samples[static_cast<std::size_t>(s) + i]) *
                       samples[static_cast<std::size_t>(s) + i];
            starts.push_back(static_cast<std::size_t>(s));
            powers.push_back(sum);
        }
    if (powers.empty())
        return starts;
    // nth_element reorders its input, and powers must stay in step with starts, so it gets a copy.
    auto sorted = powers;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    // The median frame itself passes the limit, so some frame is always left. Powers 1, 1, 2, 9
    // give a limit of 4 and drop the 9.
    const double limit = 2.0 * sorted[sorted.size() / 2];
    std::vector<std::size_t> quiet;
    for (std::size_t k = 0; k < starts.size(); ++k)
        if (powers[k] <= limit)
            quiet.push_back(starts[k]);
    return quiet;
}

} // namespace

std::vector<double> octaveBands(const std::vector<float>& samples,
                                const std::vector<vorn::Segment>& pieces, double sampleRate)
{
    std::vector<double> bands;
    // 48 kHz gives nine bands, up to 16 kHz; at 44.1 kHz that band would end at 22.6 kHz, past
    // 22.05, so there are eight.
    for (double centre = 62.5; centre * std::sqrt(2.0) <= sampleRate / 2; centre *= 2)
        bands.push_back(0.0);
    const std::vector<std::size_t> frames = quietFrames(samples, pieces);
    if (frames.empty())
        return bands;

    std::vector<std::complex<double>> x(frameLength);
    for (const std::size_t start : frames)
    {
        for (std::size_t i = 0; i < frameLength; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) /
                                                     static_cast<double>(frameLength));
            x[i] = hann * samples[start + i];
        }
        fft(x);
        for (std::size_t bin = 1; bin < frameLength / 2; ++bin)
        {
            const double hz = static_cast<double>(bin) * sampleRate / frameLength;
            // Rounding the logarithm puts the edges a factor of root two either side of a centre:
            // 100 Hz gives floor(0.68 + 0.5) = 1, the 125 Hz band.
            const double band = std::floor(std::log2(hz / 62.5) + 0.5);
            if (band >= 0 && band < static_cast<double>(bands.size()))
                bands[static_cast<std::size_t>(band)] += std::norm(x[bin]);
        }
    }
    for (auto& b : bands)
        b /= static_cast<double>(frames.size());
    return bands;
}

double meanSquare(const std::vector<float>& samples, const std::vector<vorn::Segment>& pieces)
{
    const std::vector<std::size_t> frames = quietFrames(samples, pieces);
    double sum = 0.0;
    for (const std::size_t start : frames)
        for (std::size_t i = 0; i < frameLength; ++i)
            sum += static_cast<double>(samples[start + i]) * samples[start + i];
    return frames.empty() ? 0.0 : sum / static_cast<double>(frames.size() * frameLength);
}

} // namespace spectrum
