/*
 * Turns a plugin state into a self-describing byte stream and back. Encoding appends a header and
 * then one record per value through the put helpers; decoding walks the same layout with the get
 * helpers and checks each length before reading. Decoded values gather in a local state beside a
 * bit mask of the records met, and reach the caller only once the whole stream has passed.
 */
#include "core/StateFormat.h"

#include "core/FactoryPrograms.h"

#include <bit>
#include <cmath>

namespace tessivane {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'T', 'S', 'V', 'S'};
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kRecordHeaderBytes = 8;
constexpr std::uint32_t kValueBytes = 8;
constexpr std::uint32_t kProgramBytes = 4;

// Shifting fixes the byte order whatever the host's own: 0x0102 goes out as 02 01 00 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putU64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The caller must have checked that four bytes are there. Each byte is widened before its shift,
// since a promoted int could overflow at 24.
std::uint32_t getU32(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t getU64(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint64_t>(getU32(p)) | static_cast<std::uint64_t>(getU32(p + 4)) << 32;
}

} // namespace

std::vector<std::uint8_t> encodeState(const CoreState& state)
{
    std::vector<std::uint8_t> out;
    // With 16 parameters this is 12 + 16 * 16 + 12 = 280 bytes, the exact size, so the appends
    // below never reallocate.
    out.reserve(kHeaderBytes + kNumParameters * (kRecordHeaderBytes + kValueBytes) + kRecordHeaderBytes + kProgramBytes);
    out.insert(out.end(), kMagic.begin(), kMagic.end());
    putU32(out, kStateVersion);
    putU32(out, kNumParameters + 1);
    for (int i = 0; i < kNumParameters; ++i) {
        putU32(out, static_cast<std::uint32_t>(i));
        putU32(out, kValueBytes);
        putU64(out, std::bit_cast<std::uint64_t>(state.values[static_cast<std::size_t>(i)]));
    }
    putU32(out, kStateProgramRecord);
    putU32(out, kProgramBytes);
    putU32(out, static_cast<std::uint32_t>(state.program));
    return out;
}

bool decodeState(const std::uint8_t* data, std::size_t size, CoreState& state) noexcept
{
    if (!data || size < kHeaderBytes)
        return false;
    for (std::size_t i = 0; i < kMagic.size(); ++i)
        if (data[i] != kMagic[i])
            return false;
    if (getU32(data + 4) == 0)
        return false;
    // A huge count cannot keep the loop running: each round uses up at least eight bytes or fails.
    const std::uint32_t records = getU32(data + 8);

    CoreState read;
    std::uint32_t seen = 0;  // bit i: parameter i; bit 16: the program
    constexpr std::uint32_t kProgramBit = std::uint32_t{1} << kNumParameters;
    // With 16 parameters this is 0x1FFFF, 17 bits.
    constexpr std::uint32_t kAllSeen = (kProgramBit << 1) - 1;
    std::size_t at = kHeaderBytes;
    for (std::uint32_t r = 0; r < records; ++r) {
        if (size - at < kRecordHeaderBytes)
            return false;
        const std::uint32_t id = getU32(data + at);
        const std::uint32_t bytes = getU32(data + at + 4);
        at += kRecordHeaderBytes;
        // `at` never passes `size`, so the subtraction cannot wrap, whereas `at + bytes` could
        // where size_t has 32 bits.
        if (size - at < bytes)
            return false;
        const std::uint8_t* payload = data + at;
        at += bytes;

        if (id < static_cast<std::uint32_t>(kNumParameters)) {
            if (bytes != kValueBytes || (seen & (std::uint32_t{1} << id)))
                return false;
            const double v = std::bit_cast<double>(getU64(payload));
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(v >= 0.0 && v <= 1.0))
                return false;
            read.values[id] = v;
            seen |= std::uint32_t{1} << id;
        } else if (id == kStateProgramRecord) {
            if (bytes != kProgramBytes || (seen & kProgramBit))
                return false;
            const std::uint32_t program = getU32(payload);
            // Compared while unsigned, so a large number cannot turn negative and slip through.
            if (program >= static_cast<std::uint32_t>(kNumPrograms))
                return false;
            read.program = static_cast<int>(program);
            seen |= kProgramBit;
        }
        // Any other id belongs to a later version: skipped.
    }
    if (at != size || seen != kAllSeen)
        return false;
    state = read;
    return true;
}

} // namespace tessivane
