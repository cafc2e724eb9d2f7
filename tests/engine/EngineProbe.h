#pragma once

// The tests' one way into the engine's private parts: its blocks, their rings, cursors, states
// and designs. Every class of the engine names this type a friend (engine/EngineProbe.h). Each
// way in through the engine first has the blocks take back what the block kernels hold (the
// engine keeps that from block to block), so a test sees and changes the blocks' true state.

#include "engine/AllpassDiffuser.h"
#include "engine/BandSplitter.h"
#include "engine/BlockConvolver.h"
#include "engine/CompensationDelay.h"
#include "engine/DecayTank.h"
#include "engine/DirectFirFilter.h"
#include "engine/FastFirFilter.h"
#include "engine/ReverbBand.h"
#include "engine/ReverbEngine.h"
#include "engine/ShelfFilter.h"

#include <array>
#include <cstdint>

namespace tessivane {

struct EngineProbe {
    enum class Band { low, mid, high };
    static constexpr std::array<Band, 3> bands {Band::low, Band::mid, Band::high};

    // ---- The engine's parts
    static ReverbEngine& current(ReverbEngine& e)
    {
        e.takeBackView();
        return e;
    }
    static ReverbBand& band(ReverbEngine& e, Band b)
    {
        ReverbEngine& c = current(e);
        return b == Band::low ? c.low : b == Band::mid ? c.mid : c.high;
    }
    static AllpassDiffuser& diffuser(ReverbEngine& e, Band b) { return band(e, b).diffuser; }
    static DecayTank& tank(ReverbEngine& e, Band b, bool channelA)
    {
        return channelA ? band(e, b).tankA : band(e, b).tankB;
    }
    static ShelfFilter& lowShelf(ReverbEngine& e) { return current(e).lowShelf; }
    static ShelfFilter& highShelf(ReverbEngine& e) { return current(e).highShelf; }
    static BandSplitter& splitter(ReverbEngine& e) { return current(e).splitter; }
    static DelayBuffer& predelayBuffer(ReverbEngine& e) { return current(e).predelayBuffer; }
    static DelayCursor& predelayWrite(ReverbEngine& e) { return current(e).predelayWrite; }
    static DelayCursor& predelayRead(ReverbEngine& e) { return current(e).predelayRead; }
    /// Distance of the predelay's read cursor after its write cursor, samples.
    static int32_t predelaySamples(const ReverbEngine& e) { return e.predelaySamples; }

    struct HalfRateState {
        bool oddPhase;
        float stashedSum;
        float heldWetLeft;
        float heldWetRight;
    };
    static HalfRateState halfRateState(ReverbEngine& e)
    {
        const ReverbEngine& c = current(e);
        return {c.oddPhase, c.stashedSum, c.heldWetLeft, c.heldWetRight};
    }

    // ---- Rings and cursors of the blocks
    static DelayBuffer& buffer(AllpassDiffuser& d) { return d.buffer; }
    static DelayBuffer& buffer(DecayTank& t) { return t.buffer; }
    static DelayBuffer& buffer(CompensationDelay& c) { return c.buffer; }
    static DelayCursor& write(AllpassDiffuser& d) { return d.write; }
    static DelayCursor& write(DecayTank& t) { return t.write; }
    static DelayCursor& stageTap(AllpassDiffuser& d, int32_t k) { return d.stageTaps[static_cast<std::size_t>(k)]; }
    static DelayCursor& end(DecayTank& t) { return t.end; }
    /// Where tap i reads: a cursor at its distance after the write cursor.
    static DelayCursor tap(DecayTank& t, int32_t i)
    {
        DelayCursor c;
        c.placeAfter(t.write, t.distances[static_cast<std::size_t>(i)]);
        return c;
    }
    /// Moves a block's write cursor to `index` of its ring and every other cursor with it, as
    /// if it had processed up to there.
    static void moveWrite(AllpassDiffuser& d, int32_t index)
    {
        d.write.position = d.buffer.data + index;
        for (int32_t k = 0; k < diffuserStages; ++k)
            d.stageTaps[static_cast<std::size_t>(k)].placeAfter(d.write, d.distances[static_cast<std::size_t>(k)]);
    }
    static void moveWrite(DecayTank& t, int32_t index)
    {
        t.write.position = t.buffer.data + index;
        t.end.placeAfter(t.write, t.loop);
    }
    static DelayCursor& in(CompensationDelay& c) { return c.in; }
    static DelayCursor& out(CompensationDelay& c) { return c.out; }

    struct ShelfState {
        float x1, x2, y1, y2;
    };
    static ShelfState state(const ShelfFilter& f) { return {f.x1, f.x2, f.y1, f.y2}; }
    static void setState(ShelfFilter& f, const ShelfState& s)
    {
        f.x1 = s.x1;
        f.x2 = s.x2;
        f.y1 = s.y1;
        f.y2 = s.y2;
    }

    // ---- The splitter's parts
    static FastFirFilter& lowPass(BandSplitter& s) { return s.lowPass; }
    static DirectFirFilter& highPass(BandSplitter& s) { return s.highPass; }
    static CompensationDelay& inputDelay(BandSplitter& s) { return s.inputDelay; }
    static CompensationDelay& lowBandDelay(BandSplitter& s) { return s.lowBandDelay; }
    static CompensationDelay& restDelay(BandSplitter& s) { return s.restDelay; }
    static bool lowOn(const BandSplitter& s) { return s.lowOn; }
    static bool highOn(const BandSplitter& s) { return s.highOn; }

    // ---- The FIR filters
    static BlockConvolver& convolver(FastFirFilter& f) { return f.convolver; }
    static float frequency(const FastFirFilter& f) { return f.frequency; }
    static float width(const FastFirFilter& f) { return f.width; }
    static int32_t type(const FastFirFilter& f) { return f.filterType; }
    static float frequency(const DirectFirFilter& f) { return f.frequency; }
    static std::array<float, maxFirTaps>& history(DirectFirFilter& f) { return f.history; }
    static int32_t writeIndex(const DirectFirFilter& f) { return f.writeIndex; }
    static int32_t readIndex(const DirectFirFilter& f) { return f.readIndex; }

    struct ConvolverState {
        float* bufferA;
        float* bufferB;
        const float* spectrum;
        float* inputPos;
        float* inputEnd;
        float* readA;
        float* readB;
        float* endA;
        float* endB;
    };
    static ConvolverState state(BlockConvolver& c)
    {
        return {c.bufferA.get(), c.bufferB.get(), c.kernelSpectrum.get(), c.inputPos, c.inputEnd,
                c.readA,         c.readB,         c.endA,                 c.endB};
    }
};

}  // namespace tessivane
