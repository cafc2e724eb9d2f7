// Cost of the CLAP build's process at 48 kHz in blocks of 512: with no events, and with every
// automatable parameter changing every 64 frames (the block split at each change). The
// "x_realtime" counter is audio seconds per second of processing: above 1 keeps up, and the
// share of one core is its inverse.

#include "clap/PluginFactory.h"
#include "clap/abi/ClapEvents.h"
#include "clap/abi/ClapPlugin.h"
#include "clap/abi/ClapProcess.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 512;
constexpr std::uint32_t kChangeEvery = 64;
constexpr std::uint32_t kParams = 16;  // the automatable ones

// A host that offers no extensions and ignores the plug-in's requests. It is static, so the
// pointer given to the plug-in outlives it.
const clap_host kHost{
    {1, 2, 10}, nullptr, "bench", "", "", "1.0",
    [](const clap_host*, const char*) -> const void* { return nullptr; },
    [](const clap_host*) {}, [](const clap_host*) {}, [](const clap_host*) {},
};

// A block's events: every parameter at each multiple of 64 frames, values moving through their
// ranges (the band switches flip), different in every block.
class BlockEvents {
public:
    explicit BlockEvents(bool enabled)
    {
        // The callbacks capture nothing and find the events through this address, so the object
        // has to stay where it was built while the list is in use.
        list.ctx = this;
        list.size = [](const clap_input_events* l) { return static_cast<uint32_t>(static_cast<const BlockEvents*>(l->ctx)->events.size()); };
        list.get = [](const clap_input_events* l, uint32_t i) -> const clap_event_header* {
            return &static_cast<const BlockEvents*>(l->ctx)->events[i].header;
        };
        // 512 / 64 * 16 = 128 events. When disabled the vector stays empty, so the list reports
        // size 0 and fill writes nothing.
        if (enabled)
            events.resize(kBlock / kChangeEvery * kParams);
    }
    void fill(std::uint64_t block)
    {
        std::size_t n = 0;
        // Time is the outer loop because CLAP wants a block's events sorted by time. The vector is
        // never resized here, so the list stays valid from block to block.
        for (std::uint32_t t = 0; t < kBlock && n < events.size(); t += kChangeEvery)
            for (std::uint32_t id = 0; id < kParams; ++id, ++n) {
                // Counts changes across blocks: at t = 128 in block 2 it is 2 * 8 + 2 = 18.
                const std::uint64_t step = block * (kBlock / kChangeEvery) + t / kChangeEvery;
                clap_event_param_value& e = events[n];
                e.header = {sizeof e, t, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
                e.param_id = id;
                e.cookie = nullptr;
                // In CLAP -1 is a wildcard, so the value applies to the whole plug-in and not to
                // one note.
                e.note_id = e.port_index = e.channel = e.key = -1;
                // Runs from 0 to 1 in hundredths: step 3, id 2 gives 133 % 101 = 32, so 0.32. As
                // 37 is no multiple of 101, a parameter's value differs at each new step.
                e.value = static_cast<double>((step * 37 + id * 11) % 101) / 100.0;
            }
    }
    const clap_input_events* get() const { return &list; }

private:
    std::vector<clap_event_param_value> events;
    clap_input_events list;
};

// Takes one plug-in through its CLAP life cycle, with only the process call inside the timed part.
// Input and output buffers are reused for all iterations.
void processBlocks(benchmark::State& state, bool withEvents)
{
    const clap_plugin_factory& f = tessivane::clap::pluginFactory();
    const clap_plugin* p = f.create_plugin(&f, &kHost, tessivane::clap::kPluginId);
    p->init(p);
    p->activate(p, kRate, 1, kBlock);
    p->start_processing(p);

    std::array<std::vector<float>, 2> in, out;
    std::uint32_t seed = 1;
    for (auto& channel : in) {
        channel.resize(kBlock);
        for (auto& x : channel) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly and give noise from -0.5 up to just below 0.5.
            // The seed runs on from left to right, so the channels differ.
            x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        }
    }
    for (auto& channel : out)
        channel.resize(kBlock);
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    clap_audio_buffer inBuffer{ins, nullptr, 2, 0, 0};
    clap_audio_buffer outBuffer{outs, nullptr, 2, 0, 0};
    BlockEvents events(withEvents);
    // Accepts the plug-in's output events and drops them.
    const clap_output_events outEvents{nullptr, [](const clap_output_events*, const clap_event_header*) { return true; }};
    // A steady time of -1 means none is available, and the null transport means free running. The
    // block holds pointers, so fill's new values reach the plug-in without rebuilding it.
    const clap_process block{-1, kBlock, nullptr, &inBuffer, &outBuffer, 1, 1, events.get(), &outEvents};

    std::uint64_t n = 0;
    for (auto _ : state) {
        // Writing the events is the host's work and must not count towards the plug-in's cost.
        state.PauseTiming();
        events.fill(n++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(p->process(p, &block));
        benchmark::ClobberMemory();
    }
    // A block is 512 / 48000 s, about 10.67 ms of audio, so one processed in 1 ms counts as about
    // 10.7.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
    // Teardown mirrors the set-up: processing stops before deactivation, and destroy comes last.
    p->stop_processing(p);
    p->deactivate(p);
    p->destroy(p);
}

void BM_ClapProcessNoEvents(benchmark::State& state) { processBlocks(state, false); }
void BM_ClapProcessEveryParameterEvery64Frames(benchmark::State& state) { processBlocks(state, true); }

BENCHMARK(BM_ClapProcessNoEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClapProcessEveryParameterEvery64Frames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
