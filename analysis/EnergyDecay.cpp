#include "analysis/EnergyDecay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tessivane {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

double toDb(double energy) { return 10.0 * std::log10(energy); }

// Mean energy per interval of `interval` samples, from `from` to the end.
struct Envelope {
    std::size_t interval;
    std::vector<double> db; // per interval
    double centre(std::size_t k) const { return (static_cast<double>(k) + 0.5) * static_cast<double>(interval); }
};

Envelope envelope(const double* energy, std::size_t count, std::size_t interval)
{
    Envelope result{std::max<std::size_t>(1, interval), {}};
    for (std::size_t at = 0; at + result.interval <= count; at += result.interval) {
        const double sum = std::accumulate(energy + at, energy + at + result.interval, 0.0);
        result.db.push_back(toDb(sum / static_cast<double>(result.interval)));
    }
    return result;
}

// Least-squares line through the envelope between the levels `upper` and `lower`, from the
// first interval at or below `upper` (not before `first`) to the last one above `lower`
// before the level first sinks under it. Slope in dB per sample.
struct Line {
    double offset = 0.0, slope = 0.0;
    bool valid = false;
    double at(double sample) const { return offset + slope * sample; }
};

Line fit(const Envelope& env, std::size_t first, double upper, double lower)
{
    std::size_t from = first;
    while (from < env.db.size() && env.db[from] > upper)
        ++from;
    std::size_t to = from;
    while (to < env.db.size() && env.db[to] > lower)
        ++to;
    Line line;
    if (to < from + 2)
        return line;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(to - from);
    for (std::size_t k = from; k < to; ++k) {
        const double x = env.centre(k), y = env.db[k];
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double denominator = n * sxx - sx * sx;
    if (denominator <= 0)
        return line;
    line.slope = (n * sxy - sx * sy) / denominator;
    line.offset = (sy - line.slope * sx) / n;
    line.valid = line.slope < 0;
    return line;
}

double meanFrom(const double* energy, std::size_t count, std::size_t from)
{
    from = std::min(from, count - 1);
    return std::accumulate(energy + from, energy + count, 0.0) / static_cast<double>(count - from);
}

} // namespace

Signal squared(const Signal& signal)
{
    Signal result(signal.size());
    std::transform(signal.begin(), signal.end(), result.begin(), [](double x) { return x * x; });
    return result;
}

Signal squared(const Signal& left, const Signal& right)
{
    Signal result(std::max(left.size(), right.size()), 0.0);
    for (std::size_t i = 0; i < left.size(); ++i)
        result[i] += left[i] * left[i];
    for (std::size_t i = 0; i < right.size(); ++i)
        result[i] += right[i] * right[i];
    return result;
}

EnergyDecay energyDecay(const Signal& energy, double rate, std::size_t start)
{
    EnergyDecay decay;
    decay.rate = rate;
    decay.start = std::min(start, energy.size());
    const double* e = energy.data() + decay.start;
    std::size_t count = energy.size() - decay.start;
    // Exact silence at the end carries nothing: the integration ends at the last sound.
    while (count > 0 && e[count - 1] == 0.0)
        --count;
    if (count == 0)
        return decay;

    // Lundeby's iteration, on intervals of 10 ms to begin with.
    std::size_t limit = count;
    double tail = 0.0; // energy past the limit, from the fitted line
    const std::size_t lastTenth = count - std::max<std::size_t>(1, count / 10);
    double noise = meanFrom(e, count, lastTenth);
    Envelope env = envelope(e, count, static_cast<std::size_t>(0.01 * rate));
    if (env.db.size() >= 4 && noise > 0.0) {
        const auto peak = static_cast<std::size_t>(
            std::max_element(env.db.begin(), env.db.end()) - env.db.begin());
        const double peakDb = env.db[peak];
        const std::size_t peakSample = peak * env.interval;
        double noiseDb = toDb(noise);
        Line line = fit(env, peak, peakDb, noiseDb + 10.0);
        double crossing = line.valid ? (noiseDb - line.offset) / line.slope : notANumber;
        for (int round = 0; round < 5 && line.valid && crossing < static_cast<double>(count); ++round) {
            // Intervals that give about five points per 10 dB of decay.
            const double per10Db = -10.0 / line.slope;
            env = envelope(e, count, static_cast<std::size_t>(std::clamp(per10Db / 5.0, 0.001 * rate, 0.05 * rate)));
            // The floor, from 10 dB of decay past the crossing, but over a tenth at least.
            noise = meanFrom(e, count, std::min(lastTenth, static_cast<std::size_t>(std::max(0.0, crossing + per10Db))));
            if (!(noise > 0.0))
                break;
            noiseDb = toDb(noise);
            // The decay over 20 dB, ending 5 dB above the floor.
            const Line next = fit(env, peakSample / env.interval, std::min(peakDb - 5.0, noiseDb + 25.0),
                                  noiseDb + 5.0);
            if (!next.valid)
                break;
            line = next;
            const double moved = std::abs((noiseDb - line.offset) / line.slope - crossing);
            crossing = (noiseDb - line.offset) / line.slope;
            if (moved < static_cast<double>(env.interval))
                break;
        }
        if (line.valid && crossing > 0.0 && crossing < static_cast<double>(count)) {
            limit = static_cast<std::size_t>(crossing);
            decay.noiseDb = noiseDb - peakDb;
        }
        if (line.valid) {
            // The line's energy from the limit on: E(t) = 10^(line(t)/10) per sample.
            const double perSample = line.slope * std::log(10.0) / 10.0;
            tail = std::pow(10.0, line.at(static_cast<double>(limit)) / 10.0) / -perSample;
            decay.slopeDbPerSecond = line.slope * rate;
        }
    }

    // Schroeder's backward integration up to the limit, plus the fitted tail.
    decay.level.resize(limit);
    double sum = tail;
    for (std::size_t i = limit; i-- > 0;) {
        sum += e[i];
        decay.level[i] = sum;
    }
    const double total = sum;
    for (double& value : decay.level)
        value = toDb(value / total);
    return decay;
}

} // namespace tessivane
