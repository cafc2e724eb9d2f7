// Plays a WAV file through the built VST 3 bundle with a saved component state, as a host
// that reopens a session hears it, for the in-host test:
//   vst3_state_render MODULE STATE IN.wav OUT.wav TAIL_SECONDS
// STATE holds the bytes of the component's state (a session's "Comp" chunk). The output is
// 32-bit float WAV at the input's rate: the input, then TAIL_SECONDS of silence, in blocks of
// 512 frames.

#include "tests/vst3/Vst3TestHost.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    using namespace vst3test;
    if (argc != 6) {
        std::fprintf(stderr, "usage: vst3_state_render MODULE STATE IN.wav OUT.wav TAIL_SECONDS\n");
        return 2;
    }
    std::string error;
    auto module = Vst3Module::open(argv[1], error);
    if (!module) {
        std::fprintf(stderr, "vst3_state_render: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ifstream stateFile(argv[2], std::ios::binary);
    std::vector<std::uint8_t> state((std::istreambuf_iterator<char>(stateFile)), std::istreambuf_iterator<char>());
    SF_INFO inInfo{};
    SNDFILE* in = sf_open(argv[3], SFM_READ, &inInfo);
    if (!in || inInfo.channels < 1 || inInfo.channels > 2) {
        std::fprintf(stderr, "vst3_state_render: cannot read %s as mono or stereo audio\n", argv[3]);
        return 1;
    }
    std::vector<float> interleaved(static_cast<std::size_t>(inInfo.frames) * static_cast<std::size_t>(inInfo.channels));
    sf_readf_float(in, interleaved.data(), inInfo.frames);
    sf_close(in);
    const auto tail = static_cast<std::size_t>(std::atof(argv[5]) * inInfo.samplerate);
    const std::size_t frames = static_cast<std::size_t>(inInfo.frames) + tail;
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < static_cast<std::size_t>(inInfo.frames); ++i) {
        left[i] = interleaved[i * static_cast<std::size_t>(inInfo.channels)];
        right[i] = interleaved[i * static_cast<std::size_t>(inInfo.channels) + (inInfo.channels - 1)];
    }

    PluginInstance plugin(module->factory());
    MemoryStream stream(state);
    if (!plugin.ok() || plugin.component->setState(stream.stream()) != kResultOk) {
        std::fprintf(stderr, "vst3_state_render: the bundle refused the state in %s\n", argv[2]);
        return 1;
    }
    if (!plugin.activate(inInfo.samplerate, 512)) {
        std::fprintf(stderr, "vst3_state_render: the bundle could not be activated\n");
        return 1;
    }
    std::vector<float> outL(frames), outR(frames);
    for (std::size_t done = 0; done < frames; done += 512) {
        const auto n = static_cast<int32>(std::min<std::size_t>(512, frames - done));
        if (plugin.process(left.data() + done, right.data() + done, outL.data() + done, outR.data() + done, n) != kResultOk) {
            std::fprintf(stderr, "vst3_state_render: process refused\n");
            return 1;
        }
    }
    SF_INFO outInfo{};
    outInfo.samplerate = inInfo.samplerate;
    outInfo.channels = 2;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(argv[4], SFM_WRITE, &outInfo);
    if (!out) {
        std::fprintf(stderr, "vst3_state_render: cannot write %s\n", argv[4]);
        return 1;
    }
    std::vector<float> result(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        result[2 * i] = outL[i];
        result[2 * i + 1] = outR[i];
    }
    sf_writef_float(out, result.data(), static_cast<sf_count_t>(frames));
    sf_close(out);
    return 0;
}
