/*
 * Moves state bytes through a host's stream in loops that run until the wanted size is reached or
 * a call reports an unusable count. readState builds on the exact read: the fixed header gives the
 * record count, then each record header gives the length of the payload to fetch next. The growing
 * vector is both the result and the source of those lengths.
 */
#include "vst3/StateStream.h"

#include "core/StateFormat.h"

#include <algorithm>
#include <limits>

namespace tessivane::vst3face {

namespace {

// The framing of core/StateFormat.h.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kRecordCountAt = 8;
constexpr std::size_t kRecordHeaderBytes = 8;
constexpr std::size_t kRecordSizeAt = 4;

// One host call moves at most this much.
constexpr std::size_t kLargestCall = std::numeric_limits<vst3::int32>::max();

// Built from single bytes, so neither alignment nor the machine's byte order matters: 2C 01 00 00
// gives 300.
std::uint32_t littleEndian32(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Appends `size` bytes read from the stream to `bytes`.
bool append(vst3::IBStream* stream, std::vector<std::uint8_t>& bytes, std::size_t size)
{
    // Kept as an offset, since resize may move the buffer.
    const std::size_t at = bytes.size();
    bytes.resize(at + size);
    return readExactly(stream, bytes.data() + at, size);
}

} // namespace

bool writeAll(vst3::IBStream* stream, const void* data, std::size_t size) noexcept
{
    if (!stream)
        return false;
    auto* from = static_cast<std::uint8_t*>(const_cast<void*>(data));
    while (size > 0) {
        // The cap keeps the signed 32-bit count from turning negative; a larger block takes
        // several calls.
        const auto ask = static_cast<vst3::int32>(std::min(size, kLargestCall));
        vst3::int32 put = 0;
        stream->write(from, ask, &put);
        // The count says what went, whatever the answer.
        if (put <= 0 || put > ask)
            return false;
        from += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool readExactly(vst3::IBStream* stream, void* data, std::size_t size) noexcept
{
    if (!stream)
        return false;
    auto* to = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const auto ask = static_cast<vst3::int32>(std::min(size, kLargestCall));
        vst3::int32 got = 0;
        stream->read(to, ask, &got);
        // A short read answers kResultOk too: only the count tells, and 0 is the end.
        if (got <= 0 || got > ask)
            return false;
        to += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool readState(vst3::IBStream* stream, std::vector<std::uint8_t>& bytes)
{
    // After a failure `bytes` holds a partial state, so the answer must be checked before it is
    // used.
    bytes.clear();
    if (!append(stream, bytes, kHeaderBytes))
        return false;
    const std::uint32_t records = littleEndian32(bytes.data() + kRecordCountAt);
    for (std::uint32_t r = 0; r < records; ++r) {
        if (bytes.size() + kRecordHeaderBytes > kStateMaxBytes || !append(stream, bytes, kRecordHeaderBytes))
            return false;
        // With the first record header in, the size is 20, so its length word is at 20 - 8 + 4 =
        // 16.
        const std::uint32_t payload = littleEndian32(bytes.data() + bytes.size() - kRecordHeaderBytes + kRecordSizeAt);
        // The check above holds the size within kStateMaxBytes, so this subtraction cannot wrap,
        // and an oversized claim is refused before any memory is taken for it.
        if (payload > kStateMaxBytes - bytes.size() || !append(stream, bytes, payload))
            return false;
    }
    return true;
}

} // namespace tessivane::vst3face
