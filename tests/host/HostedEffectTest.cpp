/*
 * Tests loading plug-in modules and hosting the effects they create, using a fake plug-in that
 * calls back into the host. Typically a test loads a module, builds a HostedEffect on it, acts
 * through a wrapper, and then reads the recorded HostCalls to see what arrived and at which
 * instance. Creating an effect already records calls, so tests that count later ones clear the
 * record first. Expected names, numbers and call counts come from the fake's own code and must
 * change along with it.
 */
#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tessivane;

namespace {

// Uses EXPECT because ASSERT cannot return from a function that yields a value. On failure the
// caller gets null, so it must assert the pointer before dereferencing it.
std::unique_ptr<PluginLibrary> load(const char* path)
{
    std::string error;
    auto library = PluginLibrary::open(path, error);
    EXPECT_TRUE(library) << error;
    return library;
}

// Returns copies in the order recorded, so a result stays valid after the host's record is cleared
// or grows.
std::vector<HostCall> callsOf(const HostedEffect& host, VstInt32 opcode)
{
    std::vector<HostCall> found;
    for (const HostCall& call : host.calls())
        if (call.opcode == opcode)
            found.push_back(call);
    return found;
}

TEST(PluginLibrary, ResolvesTheEntryOrExplainsWhyNot)
{
    struct Case {
        const char* path;
        const char* symbol; // expected entry, or null when loading must fail
        const char* errorPart;
    };
    // The second module exports only main, so it shows the fallback entry. The third can be loaded
    // but has no entry, while the fourth cannot be loaded at all, and the two failures must read
    // differently.
    const Case cases[] = {
        {FAKE_PLUGIN_PATH, "VSTPluginMain", nullptr},
        {FAKE_PLUGIN_MAIN_PATH, "main", nullptr},
        {NO_ENTRY_MODULE_PATH, nullptr, "exports neither VSTPluginMain nor main"},
        {"/nonexistent/folder/plugin.so", nullptr, "cannot load plug-in /nonexistent/folder/plugin.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto library = PluginLibrary::open(c.path, error);
        if (c.symbol) {
            ASSERT_TRUE(library) << error;
            EXPECT_STREQ(library->entrySymbol(), c.symbol);
            EXPECT_NE(library->entry(), nullptr);
        } else {
            EXPECT_FALSE(library);
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        }
    }
}

TEST(HostedEffect, EntryCallsComeToTheInstanceBeingCreated)
{
    auto library = load(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(library);
    HostedEffect host(*library, HostSettings{.versionAnswer = 2400, .sampleRate = 48000.0f});
    ASSERT_TRUE(host.loaded());

    // The fake asks for the version before it has made an effect, so that call carries none. It
    // asks for the sample rate with its effect while still inside the entry, before the host has
    // received the pointer, so the host must match the call to the instance under construction.
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    EXPECT_FALSE(calls[0].withEffect);
    EXPECT_EQ(calls[1].opcode, audioMasterGetSampleRate);
    EXPECT_TRUE(calls[1].withEffect);
    // The fake keeps the host's sample-rate answer in initialDelay.
    EXPECT_EQ(host.effect()->initialDelay, 48000);
    EXPECT_EQ(host.uniqueId(), VST_FOURCC('F', 'A', 'K', 'E'));
}

TEST(HostedEffect, EntryRefusesAHostThatAnswersNoVersion)
{
    auto library = load(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(library);
    // With a version answer of 0 the fake returns null before it asks for the sample rate, which
    // leaves exactly one recorded call.
    HostedEffect host(*library, HostSettings{.versionAnswer = 0});
    EXPECT_FALSE(host.loaded());
    EXPECT_EQ(host.effect(), nullptr);
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].opcode, audioMasterVersion);
    // Every wrapper is harmless on a refused effect.
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 0);
    EXPECT_EQ(host.effectName(), "");
    EXPECT_EQ(host.numParams(), 0);
}

// Each instance, of one plug-in or of two, hears only its own effect's calls, whichever
// thread they come from; an instance made after another was closed takes over nothing stale.
TEST(HostedEffect, CallbacksFindTheirInstanceAmongSeveral)
{
    auto fake = load(FAKE_PLUGIN_PATH);
    auto fakeMain = load(FAKE_PLUGIN_MAIN_PATH);
    ASSERT_TRUE(fake && fakeMain);
    // Declared after the libraries, so the effects are destroyed before the libraries their code
    // came from.
    std::vector<std::unique_ptr<HostedEffect>> hosts;
    hosts.push_back(std::make_unique<HostedEffect>(*fake));
    hosts.push_back(std::make_unique<HostedEffect>(*fake));
    hosts.push_back(std::make_unique<HostedEffect>(*fakeMain));
    for (auto& host : hosts) {
        ASSERT_TRUE(host->loaded());
        // Drops the calls made during creation, so that what is counted below comes from the
        // actions that follow.
        host->clearCalls();
    }

    // The join comes before the record is read, so the callback made on the other thread has
    // finished by then.
    std::thread other([&] { hosts[1]->setParameter(0, 0.25f); });
    other.join();
    hosts[0]->setParameter(1, 0.5f);
    hosts[2]->setParameter(0, 0.75f);
    hosts[2]->dispatch(effEditIdle);

    // Listed by instance, not in the order of the calls: the second pair is the one set on the
    // other thread.
    const std::array<std::pair<VstInt32, float>, 3> expected = {{{1, 0.5f}, {0, 0.25f}, {0, 0.75f}}};
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE("instance " + std::to_string(i));
        const auto automate = callsOf(*hosts[i], audioMasterAutomate);
        ASSERT_EQ(automate.size(), 1u);
        EXPECT_EQ(automate[0].index, expected[i].first);
        EXPECT_FLOAT_EQ(automate[0].opt, expected[i].second);
        EXPECT_EQ(hosts[i]->countCalls(audioMasterIdle), i == 2 ? 1u : 0u);
    }

    hosts[0]->close();
    EXPECT_FALSE(hosts[0]->loaded());
    // The new effect may be allocated where the closed one was. If its calls still went to the
    // closed instance, the two counts at the end would be 0 and 2 instead of 1 and 1.
    HostedEffect later(*fake);
    ASSERT_TRUE(later.loaded());
    later.clearCalls();
    later.setParameter(0, 0.125f);
    EXPECT_EQ(later.countCalls(audioMasterAutomate), 1u);
    EXPECT_EQ(hosts[0]->countCalls(audioMasterAutomate), 1u); // unchanged since before close
}

TEST(HostedEffect, InstancesMayBeCreatedOnSeveralThreadsAtOnce)
{
    auto library = load(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(library);
    constexpr int threadCount = 4;
    std::array<std::unique_ptr<HostedEffect>, threadCount> hosts;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            hosts[t] = std::make_unique<HostedEffect>(
                *library, HostSettings{.sampleRate = 1000.0f * static_cast<float>(t + 1)});
            hosts[t]->setParameter(0, static_cast<float>(t) / 8.0f);
        });
    // All threads must end before the slots are read. The assertions also wait until here, so they
    // run on the test's own thread.
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        ASSERT_TRUE(hosts[t]->loaded());
        EXPECT_EQ(hosts[t]->effect()->initialDelay, 1000 * (t + 1));
        const auto automate = callsOf(*hosts[t], audioMasterAutomate);
        ASSERT_EQ(automate.size(), 1u);
        EXPECT_FLOAT_EQ(automate[0].opt, static_cast<float>(t) / 8.0f);
    }
}

TEST(HostedEffect, TypedWrappersPassTheirArguments)
{
    auto library = load(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(library);
    HostedEffect host(*library);
    ASSERT_TRUE(host.loaded());
    host.open();
    host.clearCalls();

    // The fake echoes the rate back in opt and the block size back in value, which shows that each
    // wrapper used the right argument. Without the clearing above, the sample-rate question from
    // the entry would make the first count 2.
    host.setSampleRate(96000.0f);
    host.setBlockSize(256);
    const auto rates = callsOf(host, audioMasterGetSampleRate);
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_FLOAT_EQ(rates[0].opt, 96000.0f);
    const auto blocks = callsOf(host, audioMasterGetBlockSize);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].value, 256);
    EXPECT_EQ(host.sampleRate(), 96000.0f);
    EXPECT_EQ(host.blockSize(), 256);

    EXPECT_EQ(host.effectName(), "Fake Effect");
    EXPECT_EQ(host.vendorString(), "Tessivane Tests");
    EXPECT_EQ(host.productString(), "Fake");
    EXPECT_EQ(host.vendorVersion(), 3);
    EXPECT_EQ(host.vstVersion(), 2400);
    EXPECT_EQ(host.plugCategory(), kPlugCategEffect);
    EXPECT_EQ(host.tailSize(), 1234);
    EXPECT_EQ(host.canDo("fakeFeature"), 1);
    EXPECT_EQ(host.canDo("fakeFeatureX"), 0);

    EXPECT_EQ(host.parameterName(0), "Gain");
    EXPECT_EQ(host.parameterName(1), "Offset");
    EXPECT_EQ(host.parameterName(2), ""); // written nothing: the zeroed buffer stays empty
    host.setParameter(0, 0.5f);
    EXPECT_FLOAT_EQ(host.getParameter(0), 0.5f);
    EXPECT_EQ(host.parameterDisplay(0), "0.50");

    host.setProgram(2);
    EXPECT_EQ(host.program(), 2);
    EXPECT_EQ(host.programName(), "Third");
    // Renames the current program, 2, so the name is read back by that index while program 0 keeps
    // its own. Index 3 is one past the last program, and the fake's refusal must come back as no
    // value, not as an empty name.
    host.setProgramName("Renamed");
    EXPECT_EQ(host.programNameIndexed(2), "Renamed");
    EXPECT_EQ(host.programNameIndexed(0), "First");
    EXPECT_EQ(host.programNameIndexed(3), std::nullopt);
    host.selectProgram(1);
    EXPECT_EQ(host.program(), 1);

    VstPinProperties pin{};
    // A marker the fake leaves alone, since it writes only the label and the flags. Finding 77
    // afterwards shows that the caller's other fields survive the query.
    pin.arrangementType = 77;
    EXPECT_TRUE(host.inputProperties(1, pin));
    EXPECT_STREQ(pin.label, "Fake In 1");
    EXPECT_EQ(pin.arrangementType, 77);
    EXPECT_TRUE(host.outputProperties(0, pin));
    EXPECT_STREQ(pin.label, "Fake Out 0");
    EXPECT_FALSE(host.inputProperties(2, pin));
}

TEST(HostedEffect, DispatchTextShowsAMissingTerminator)
{
    auto library = load(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(library);
    HostedEffect host(*library);
    ASSERT_TRUE(host.loaded());

    // The fake writes "x" and its zero, two bytes in all, so the text ends well within the eight
    // offered.
    const HostText bounded = host.dispatchText(effGetParamLabel, 0, 8);
    EXPECT_TRUE(bounded.terminated);
    EXPECT_EQ(bounded.text, "x");

    // The fake writes eight bytes and no zero into parameter 1's label.
    const HostText exact = host.dispatchText(effGetParamLabel, 1, 8);
    EXPECT_FALSE(exact.terminated);
    EXPECT_EQ(exact.text, "UNTERMIN");
    // The fake still writes eight bytes, yet all 64 must come back as unterminated. That holds
    // only if the buffer contains no zero beforehand; a zeroed one would hide the missing
    // terminator. Characters past the eighth are not the plug-in's, so just the count is checked.
    const HostText roomy = host.dispatchText(effGetParamLabel, 1, 64);
    EXPECT_FALSE(roomy.terminated);
    EXPECT_EQ(roomy.text.substr(0, 8), "UNTERMIN");
    EXPECT_EQ(roomy.text.size(), 64u);
}

TEST(HostedEffect, ProcessAccumulatesAndProcessReplacingOverwrites)
{
    auto library = load(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(library);
    HostedEffect host(*library);
    ASSERT_TRUE(host.loaded());
    host.setParameter(0, 0.5f);
    host.setParameter(1, 0.25f);

    constexpr int frames = 5;
    std::array<std::array<float, frames>, 2> in{{{1, 2, 3, 4, 5}, {-1, -2, -3, -4, -5}}};
    std::array<std::array<float, frames>, 2> out{};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    // A non-zero start tells overwriting from adding: for an input of 3 the result must be 3 * 0.5
    // + 0.25 = 1.75, where adding would give 11.75.
    for (auto& channel : out)
        channel.fill(10.0f);

    host.processReplacing(inputs, outputs, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            EXPECT_FLOAT_EQ(out[c][i], in[c][i] * 0.5f + 0.25f) << c << "," << i;

    // Runs on the output left by processReplacing, so the order of the two calls matters: 1.75 is
    // added to 1.75, giving 3.5, twice the single result.
    host.process(inputs, outputs, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            EXPECT_FLOAT_EQ(out[c][i], 2.0f * (in[c][i] * 0.5f + 0.25f)) << c << "," << i;
}

} // namespace
