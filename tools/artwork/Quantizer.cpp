/*
 * Reduces weighted true-colour pixels to a small palette and maps pixels to it. Quantizer::add()
 * only stores samples; palette() folds them into coarse cells, cuts the cell list into boxes,
 * refines the boxes' means and rounds them to sorted colours, so all pictures must be added before
 * it is called. PaletteMapper takes the finished palette, shifts each pixel by its dither offset
 * and looks up the nearest entry through a cache. Both halves measure colour with the same
 * weighted distance, and fixed tie-breaks keep the result repeatable.
 */
#include "tools/artwork/Quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessivane {

namespace {

// Squared distances weigh green most and blue least, roughly as the eye does.
constexpr std::array<double, 3> kChannelWeight{3.0, 4.0, 2.0};
constexpr int kRefineRounds = 4;

// A histogram cell: colours that agree in their top 6 bits per channel, with their sums.
struct Cell {
    std::array<double, 3> mean;
    double weight;
};

// A half-open range of the cell list. Splitting sorts only inside the range, so the other boxes'
// bounds stay valid.
struct Box {
    std::size_t begin;
    std::size_t end;
    double error;  // weighted squared error around the box's mean
};

int channel(std::uint32_t color, int c) { return static_cast<int>((color >> (16 - 8 * c)) & 0xff); }

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    double d = 0.0;
    for (int c = 0; c < 3; ++c)
        d += kChannelWeight[c] * (a[c] - b[c]) * (a[c] - b[c]);
    return d;
}

// Running sums from which mean and squared error follow without revisiting the cells. Two cells of
// weight 1 with red at 10 and 20 give sum 30 and square 500, so 500 - 900 / 2 = 50, and times the
// red weight 3 that is 150.
struct Moments {
    double weight = 0.0;
    std::array<double, 3> sum{};
    std::array<double, 3> square{};

    void add(const Cell& cell)
    {
        weight += cell.weight;
        for (int c = 0; c < 3; ++c) {
            sum[c] += cell.weight * cell.mean[c];
            square[c] += cell.weight * cell.mean[c] * cell.mean[c];
        }
    }
    double channelError(int c) const
    {
        // Rounding can take the difference slightly below zero, hence the floor.
        return weight > 0.0 ? kChannelWeight[c] * std::max(0.0, square[c] - sum[c] * sum[c] / weight) : 0.0;
    }
    double error() const { return channelError(0) + channelError(1) + channelError(2); }
    // Needs a weight above zero; palette() calls it for boxes, which hold at least one cell, and
    // for groups it has checked.
    std::array<double, 3> mean() const
    {
        return {sum[0] / weight, sum[1] / weight, sum[2] / weight};
    }
};

Moments momentsOf(const std::vector<Cell>& cells, std::size_t begin, std::size_t end)
{
    Moments m;
    for (std::size_t i = begin; i < end; ++i)
        m.add(cells[i]);
    return m;
}

std::uint32_t packed(const std::array<double, 3>& color)
{
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const long v = std::lround(std::clamp(color[c], 0.0, 255.0));
        out = out << 8 | static_cast<std::uint32_t>(v);
    }
    return out;
}

// Splits cells[box) where the two halves' squared error is least, along the channel that
// varies most; false when the box holds a single cell.
bool split(std::vector<Cell>& cells, const Box& box, Box& low, Box& high)
{
    if (box.end - box.begin < 2)
        return false;
    const Moments all = momentsOf(cells, box.begin, box.end);
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (all.channelError(c) > all.channelError(axis))
            axis = c;
    // Ties in the axis are ordered by the other channels, so the order is total and the same
    // on every run.
    std::sort(cells.begin() + static_cast<std::ptrdiff_t>(box.begin), cells.begin() + static_cast<std::ptrdiff_t>(box.end),
              [axis](const Cell& a, const Cell& b) {
                  if (a.mean[axis] != b.mean[axis])
                      return a.mean[axis] < b.mean[axis];
                  return a.mean < b.mean;
              });
    // One pass tries every cut: the left half grows cell by cell and the right half is the total
    // minus it. The loop stops before the last cell so that neither half is empty, and of equal
    // cuts the first wins.
    Moments prefix;
    double best = -1.0;
    std::size_t at = box.begin + 1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        prefix.add(cells[i]);
        Moments rest;
        rest.weight = all.weight - prefix.weight;
        for (int c = 0; c < 3; ++c) {
            rest.sum[c] = all.sum[c] - prefix.sum[c];
            rest.square[c] = all.square[c] - prefix.square[c];
        }
        const double e = prefix.error() + rest.error();
        if (best < 0.0 || e < best) {
            best = e;
            at = i + 1;
        }
    }
    low = {box.begin, at, momentsOf(cells, box.begin, at).error()};
    high = {at, box.end, momentsOf(cells, at, box.end).error()};
    return true;
}

std::size_t nearestOf(const std::vector<std::array<double, 3>>& palette, const std::array<double, 3>& color)
{
    std::size_t best = 0;
    double bestDistance = distance(palette[0], color);
    for (std::size_t k = 1; k < palette.size(); ++k) {
        const double d = distance(palette[k], color);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

double brightness(std::uint32_t color)
{
    return 0.299 * channel(color, 0) + 0.587 * channel(color, 1) + 0.114 * channel(color, 2);
}

}  // namespace

void Quantizer::add(const RgbImage& image, std::uint32_t weight)
{
    samples.reserve(samples.size() + image.pixels.size());
    for (std::uint32_t color : image.pixels)
        samples.push_back(std::uint64_t{color & 0xffffff} << 32 | weight);
}

std::vector<std::uint32_t> Quantizer::palette(int size) const
{
    // Histogram cells of 6 bits per channel, each with the weighted mean of its colours.
    std::vector<std::array<double, 4>> sums(std::size_t{1} << 18, {0.0, 0.0, 0.0, 0.0});
    for (std::uint64_t sample : samples) {
        const auto color = static_cast<std::uint32_t>(sample >> 32);
        const double weight = static_cast<double>(sample & 0xffffffffu);
        // Top six bits of each channel side by side: 0x804020 gives 32, 16 and 8, so the key is 32
        // * 4096 + 16 * 64 + 8 = 132104.
        const std::size_t key = ((color >> 18) & 0x3f) << 12 | ((color >> 10) & 0x3f) << 6 | ((color >> 2) & 0x3f);
        auto& s = sums[key];
        for (int c = 0; c < 3; ++c)
            s[static_cast<std::size_t>(c)] += weight * channel(color, c);
        s[3] += weight;
    }
    std::vector<Cell> cells;
    for (const auto& s : sums)
        if (s[3] > 0.0)
            cells.push_back({{s[0] / s[3], s[1] / s[3], s[2] / s[3]}, s[3]});
    if (cells.empty())
        return {};

    // Cut the box with the largest error until there are `size` boxes or none can be cut.
    std::vector<Box> boxes{{0, cells.size(), momentsOf(cells, 0, cells.size()).error()}};
    while (static_cast<int>(boxes.size()) < size) {
        std::size_t worst = 0;
        for (std::size_t k = 1; k < boxes.size(); ++k)
            if (boxes[k].error > boxes[worst].error)
                worst = k;
        Box low{}, high{};
        // A largest error of zero means no box has any spread left, so a further cut would only
        // add duplicate colours.
        if (boxes[worst].error <= 0.0 || !split(cells, boxes[worst], low, high))
            break;
        boxes[worst] = low;
        boxes.push_back(high);
    }
    std::vector<std::array<double, 3>> means;
    for (const Box& box : boxes)
        means.push_back(momentsOf(cells, box.begin, box.end).mean());

    // A few rounds of k-means move each entry to the mean of the colours nearest to it.
    for (int round = 0; round < kRefineRounds; ++round) {
        std::vector<Moments> groups(means.size());
        for (const Cell& cell : cells)
            groups[nearestOf(means, cell.mean)].add(cell);
        // An entry that no cell is nearest to keeps its colour, as it has no mean to move to.
        for (std::size_t k = 0; k < means.size(); ++k)
            if (groups[k].weight > 0.0)
                means[k] = groups[k].mean();
    }

    std::vector<std::uint32_t> out;
    for (const auto& m : means)
        out.push_back(packed(m));
    // The tie-break on the value puts equal colours side by side, which unique() needs; means that
    // round to the same colour then leave the palette shorter than `size`.
    std::sort(out.begin(), out.end(), [](std::uint32_t a, std::uint32_t b) {
        const double la = brightness(a), lb = brightness(b);
        return la != lb ? la < lb : a < b;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// One slot for each 24-bit colour, about 64 MB. Slots are never cleared, which holds because the
// entries do not change after construction.
PaletteMapper::PaletteMapper(std::vector<std::uint32_t> palette, double ditherAmplitude)
    : entries(std::move(palette)), amplitude(ditherAmplitude), cache(std::size_t{1} << 24, -1)
{
}

// The index is returned in 8 bits, so the palette may have at most 256 entries. `hit` refers to
// the cache slot, so assigning it stores the answer for the next pixel of that colour.
std::uint8_t PaletteMapper::nearest(std::uint32_t color)
{
    std::int32_t& hit = cache[color & 0xffffff];
    if (hit >= 0)
        return static_cast<std::uint8_t>(hit);
    const std::array<double, 3> want{double(channel(color, 0)), double(channel(color, 1)), double(channel(color, 2))};
    std::size_t best = 0;
    double bestDistance = 0.0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::array<double, 3> have{double(channel(entries[k], 0)), double(channel(entries[k], 1)),
                                         double(channel(entries[k], 2))};
        const double d = distance(have, want);
        if (k == 0 || d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    hit = static_cast<std::int32_t>(best);
    return static_cast<std::uint8_t>(best);
}

std::uint8_t PaletteMapper::index(std::uint32_t color, int x, int y)
{
    if (amplitude <= 0.0)
        return nearest(color);
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // With amplitude 2 the offset runs from -0.9375 to 0.9375, so a channel of 100 becomes 99 in
    // four of the sixteen places, 100 in eight and 101 in four. All three channels take the same
    // offset.
    const double offset = (kBayer[y & 3][x & 3] - 7.5) / 16.0 * amplitude;
    std::uint32_t shifted = 0;
    for (int c = 0; c < 3; ++c) {
        const long v = std::lround(std::clamp(channel(color, c) + offset, 0.0, 255.0));
        shifted = shifted << 8 | static_cast<std::uint32_t>(v);
    }
    return nearest(shifted);
}

// The origin sets the phase of the dither. Strip images are mapped one at a time with the same
// origin; mapped as one picture, a knob image 39 rows down would start on another row of the
// matrix.
std::vector<std::uint8_t> PaletteMapper::map(const RgbImage& image, int originX, int originY)
{
    std::vector<std::uint8_t> out(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
                index(image.at(x, y), originX + x, originY + y);
    return out;
}

} // namespace tessivane
