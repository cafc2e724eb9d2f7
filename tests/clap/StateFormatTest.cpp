// The core's state format: its bytes pinned, round trips byte for byte, every kind of bad
// stream refused with the state left as it was, and a later version's longer stream loaded.

#include "core/StateFormat.h"

#include "tests/clap/ClapTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using tessivane::CoreState;
using tessivane::decodeState;
using tessivane::encodeState;
using Bytes = std::vector<std::uint8_t>;

CoreState sampleState()
{
    CoreState s;
    for (int i = 0; i < 16; ++i)
        s.values[static_cast<std::size_t>(i)] = (i + 0.5) / 17.0;  // doubles no float holds
    s.program = 5;
    return s;
}

// Little-endian pieces, written out here rather than by the format's own code.
void u32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void f64(Bytes& b, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// A stream as a version `version` writer might make it, with `extra` records (id, payload
// size) placed before the program record.
Bytes streamOf(const CoreState& s, std::uint32_t version, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& extra = {})
{
    Bytes b{'T', 'S', 'V', 'S'};
    u32(b, version);
    u32(b, static_cast<std::uint32_t>(16 + 1 + extra.size()));
    for (std::uint32_t i = 0; i < 16; ++i) {
        u32(b, i);
        u32(b, 8);
        f64(b, s.values[i]);
    }
    for (const auto& [id, size] : extra) {
        u32(b, id);
        u32(b, size);
        for (std::uint32_t k = 0; k < size; ++k)
            b.push_back(static_cast<std::uint8_t>(k * 7 + 1));
    }
    u32(b, 256);
    u32(b, 4);
    u32(b, static_cast<std::uint32_t>(s.program));
    return b;
}

bool sameState(const CoreState& a, const CoreState& b)
{
    return a.values == b.values && a.program == b.program;
}

TEST(StateFormat, BytesAreTheDocumentedLayout)
{
    const CoreState s = sampleState();
    const Bytes bytes = encodeState(s);
    EXPECT_EQ(bytes.size(), 12u + 16u * 16u + 12u);
    EXPECT_EQ(bytes, streamOf(s, 1));
    // The first bytes in full: magic, version 1, 17 records, record 0 of 8 bytes.
    const Bytes head{'T', 'S', 'V', 'S', 1, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The program record closes the stream: id 256, 4 bytes, program 5.
    const Bytes tail{0, 1, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - 12));
}

TEST(StateFormat, RoundTripIsExactAndByteIdentical)
{
    claptest::Random r(3);
    for (int round = 0; round < 200; ++round) {
        CoreState s;
        for (auto& v : s.values)
            v = round % 7 == 0 ? (r.next() < 0.5 ? 0.0 : 1.0) : r.next();
        s.program = static_cast<int>(r.below(16));
        const Bytes bytes = encodeState(s);
        CoreState back;
        ASSERT_TRUE(decodeState(bytes.data(), bytes.size(), back)) << "round " << round;
        EXPECT_TRUE(sameState(s, back)) << "round " << round;
        EXPECT_EQ(encodeState(back), bytes) << "round " << round;
    }
}

TEST(StateFormat, RefusesBadStreamsAndChangesNothing)
{
    const CoreState good = sampleState();
    const Bytes valid = encodeState(good);
    CoreState other = sampleState();
    other.values.fill(0.25);
    other.program = 9;

    auto refused = [&](const Bytes& b, const std::string& what) {
        CoreState s = other;
        EXPECT_FALSE(decodeState(b.data(), b.size(), s)) << what;
        EXPECT_TRUE(sameState(s, other)) << what << ": a refused stream changed the state";
    };
    refused({}, "empty");
    EXPECT_FALSE(decodeState(nullptr, 0, other));
    for (std::size_t n = 0; n < valid.size(); ++n)
        refused(Bytes(valid.begin(), valid.begin() + static_cast<long>(n)), "cut to " + std::to_string(n) + " bytes");

    Bytes b = valid;
    b[0] = 'X';
    refused(b, "wrong magic");
    b = valid;
    b[4] = 0;
    refused(b, "version 0");
    b = valid;
    b.push_back(0);
    refused(b, "a byte after the last record");
    b = valid;
    b[8] = 16;
    refused(b, "one record fewer than there are (the program record left over)");
    b = valid;
    b[8] = 18;
    refused(b, "one record more than there are");

    for (const double bad : {std::nan(""), -0.001, 1.001, HUGE_VAL}) {
        CoreState s = good;
        s.values[3] = bad;
        refused(streamOf(s, 1), "value " + std::to_string(bad));
    }
    for (const int program : {16, -1}) {
        CoreState s = good;
        s.program = program;
        refused(streamOf(s, 1), "program " + std::to_string(program));
    }
    // A known record of the wrong size, given twice, or missing.
    b = streamOf(good, 1);
    b[12 + 4] = 4;  // record 0 says 4 bytes
    refused(b, "a value of 4 bytes");
    b = streamOf(good, 1, {{7, 8}});
    refused(b, "parameter 7 twice");
    b = streamOf(good, 1, {{256, 4}});
    refused(b, "the program twice");
    {
        Bytes missing = valid;
        missing.erase(missing.begin() + 12, missing.begin() + 12 + 16);  // record 0 out
        missing[8] = 16;
        refused(missing, "parameter 0 missing");
    }
    {
        Bytes noProgram(valid.begin(), valid.end() - 12);
        noProgram[8] = 16;
        refused(noProgram, "the program missing");
    }
    // A record that claims more bytes than the stream has left, and a huge count.
    b = streamOf(good, 1, {{1000, 0}});
    b[12 + 16 * 16 + 4] = 0xff;
    refused(b, "a record longer than the stream");
    b = valid;
    b[11] = 0xff;
    refused(b, "a record count of billions");

    claptest::Random r(5);
    for (int round = 0; round < 2000; ++round) {
        Bytes random(r.below(600));
        for (auto& x : random)
            x = static_cast<std::uint8_t>(r.below(256));
        if (round % 2 && random.size() >= 12)
            std::memcpy(random.data(), valid.data(), 12);  // a real header over noise
        refused(random, "random stream " + std::to_string(round));
    }
}

TEST(StateFormat, LaterVersionWithMoreRecordsLoads)
{
    CoreState expected = sampleState();
    expected.program = 11;
    for (const std::uint32_t version : {2u, 7u, 0xffffffffu}) {
        const Bytes later = streamOf(expected, version, {{17, 8}, {1000, 0}, {257, 3}, {0x7fffffff, 300}});
        CoreState s;
        ASSERT_TRUE(decodeState(later.data(), later.size(), s)) << "version " << version;
        EXPECT_TRUE(sameState(s, expected)) << "version " << version;
    }
}

} // namespace
