// Our VST 2 base classes driven through the AEffect record, as a host drives them: default
// answers of the dispatcher, the host callbacks they send, ownership of effect and editor.

#include "vst2/AEffEditor.h"
#include "vst2/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tessivane;

namespace {

// What is kept of one call to the host; the effect and the pointer argument are dropped.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// Global because the host callback is a plain function with no context of its own. SetUp empties
// it for each fixture test.
std::vector<HostCall> hostCalls;

// Stands in for the host: it logs each call, answers the version query with 2400 and everything
// else with 0.
VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float opt)
{
    hostCalls.push_back({opcode, index, value, opt});
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Raised and lowered by the probe's constructor and destructor, so a leaked or doubly deleted
// effect leaves it other than 0 in TearDown.
int liveEffects = 0;

// An effect that overrides only what the tests observe; everything else is the base's.
class ProbeEffect : public AudioEffectX {
public:
    // 4 programs and 3 parameters: programs 0 to 3 are valid, and the record must show both
    // counts.
    explicit ProbeEffect(audioMasterCallback host) : AudioEffectX(host, 4, 3) { ++liveEffects; }
    ~ProbeEffect() override { --liveEffects; }

    // The base is not called and getParameter is not overridden, so a value set here can be read
    // only from lastValue.
    void setParameter(VstInt32 index, float v) override
    {
        events.push_back("set " + std::to_string(index));
        lastValue = v;
    }
    // The base must still run after the event is noted, because it stores the number that
    // effGetProgram answers later.
    void setProgram(VstInt32 program) override
    {
        events.push_back("program " + std::to_string(program));
        AudioEffectX::setProgram(program);
    }
    void suspend() override { events.push_back("suspend"); }
    void resume() override { events.push_back("resume"); }

    std::vector<std::string> events;
    float lastValue = 0.0f;
};

int liveEditors = 0;

// The base constructor registers the editor with the effect, which from then on deletes it. Tests
// therefore create it with new and delete it only to check that it unregisters.
class ProbeEditor : public AEffEditor {
public:
    explicit ProbeEditor(AudioEffect* effect) : AEffEditor(effect) { ++liveEditors; }
    ~ProbeEditor() override { --liveEditors; }
    // Hands out the member's own address, so a test can compare pointers, and the rectangle lives
    // as long as the editor.
    bool getRect(ERect** r) override { *r = &rect; return true; }
    bool open(void* parent) override { openedWith = parent; return true; }
    // The answer can be set per test: 1 means the key was used, -1 that it was not, which the
    // dispatcher turns into 0.
    VstInt32 onKeyDown(VstKeyCode& key) override { lastKey = key; return keyAnswer; }
    VstInt32 onKeyUp(VstKeyCode&) override { return -1; }

    ERect rect{0, 0, 291, 633};
    void* openedWith = nullptr;
    VstKeyCode lastKey;
    VstInt32 keyAnswer = 1;
};

class Vst2Layer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied before the effect is built, so a host call from the constructor would be logged
        // too and upset the tests that expect an exact list.
        hostCalls.clear();
        probe = new ProbeEffect(recordingHost);
        e = probe->getAeffect();
    }
    void TearDown() override
    {
        // effClose deletes the effect and its editor, so both counters must be 0 afterwards. A
        // test that closes the effect itself sets e to null to skip this.
        if (e)
            dispatch(effClose);
        EXPECT_EQ(liveEffects, 0);
        EXPECT_EQ(liveEditors, 0);
    }
    // Goes through the function pointer in the record, as a host does, and not through the C++
    // object.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }

    // Neither pointer is deleted by the fixture: the effect goes with effClose, and the record may
    // not be used after that.
    ProbeEffect* probe = nullptr;
    AEffect* e = nullptr;
};

TEST_F(Vst2Layer, RecordIsFilledAndPointsBackToTheObject)
{
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->object, probe);
    EXPECT_EQ(e->user, nullptr);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->resvd2, 0);
    EXPECT_EQ(e->numPrograms, 4);
    EXPECT_EQ(e->numParams, 3);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->version, 1);
    // Accumulating and replacing output are two entry points and must not share one function.
    EXPECT_NE(e->process, e->processReplacing);
    for (char c : e->future)
        EXPECT_EQ(c, 0);
}

TEST_F(Vst2Layer, DefaultAnswers)
{
    // A marker: several cases below pass this buffer, and the check after the loop shows that none
    // of them wrote to it.
    char text[64] = "untouched";
    void* chunk = nullptr;
    struct Case {
        const char* what;
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        VstIntPtr answer;
    };
    // All rows run on one effect in this order, so no row may change what a later one reads. Index
    // 99 is beyond the 3 parameters and still gets 1, since the base does not check the range. The
    // opcodes 80, -1 and 1000 must fall through to 0.
    const Case cases[] = {
        {"effGetChunk", effGetChunk, 0, 0, &chunk, 0},
        {"effSetChunk", effSetChunk, 0, 4, text, 0},
        {"effCanBeAutomated", effCanBeAutomated, 2, 0, nullptr, 1},
        {"effCanBeAutomated out of range", effCanBeAutomated, 99, 0, nullptr, 1},
        {"effString2Parameter", effString2Parameter, 0, 0, text, 0},
        {"effGetNumProgramCategories", effGetNumProgramCategories, 0, 0, nullptr, 1},
        {"effGetVu", effGetVu, 0, 0, nullptr, 0},
        {"effProcessEvents", effProcessEvents, 0, 0, nullptr, 0},
        {"effSetBypass", effSetBypass, 0, 1, nullptr, 0},
        {"effKeysRequired", effKeysRequired, 0, 0, nullptr, 0},
        {"effGetParameterProperties", effGetParameterProperties, 0, 0, text, 0},
        {"effGetVstVersion", effGetVstVersion, 0, 0, nullptr, 2200},
        {"effGetProgram", effGetProgram, 0, 0, nullptr, 0},
        {"effEditGetRect without editor", effEditGetRect, 0, 0, &chunk, 0},
        {"effEditOpen without editor", effEditOpen, 0, 0, nullptr, 0},
        {"effCanDo", effCanDo, 0, 0, text, 0},
        {"effGetTailSize", effGetTailSize, 0, 0, nullptr, 0},
        {"effGetEffectName", effGetEffectName, 0, 0, text, 0},
        {"effGetPlugCategory", effGetPlugCategory, 0, 0, nullptr, kPlugCategUnknown},
        {"unknown opcode 80", 80, 0, 0, nullptr, 0},
        {"unknown opcode -1", -1, 0, 0, nullptr, 0},
        {"unknown opcode 1000", 1000, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatch(c.opcode, c.index, c.value, c.ptr), c.answer) << c.what;
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(chunk, nullptr);
}

// A host may pass no buffer. Each of these opcodes has to test the pointer before using it, as a
// write through null would end the test program.
TEST_F(Vst2Layer, NullTextPointersAreNotWritten)
{
    for (VstInt32 opcode : {effGetProgramName, effSetProgramName, effGetParamLabel, effGetParamDisplay,
                            effGetParamName, effGetProgramNameIndexed, effGetEffectName, effGetVendorString,
                            effGetProductString, effCanDo, effGetInputProperties, effGetOutputProperties,
                            effEditGetRect, effGetChunk, effSetChunk, effString2Parameter})
        EXPECT_EQ(dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
}

TEST_F(Vst2Layer, SetProgramOnlyWithinTheBank)
{
    // The range has to be tested on the full 64-bit value: 1 << 40 cut to 32 bits is 0, which
    // would pass as a valid program. Of the five values only 3 lies in 0 to 3, so a single event
    // is expected.
    for (VstIntPtr program : {VstIntPtr{-1}, VstIntPtr{4}, VstIntPtr{16}, VstIntPtr{1} << 40, VstIntPtr{3}})
        dispatch(effSetProgram, 0, program);
    EXPECT_EQ(probe->events, std::vector<std::string>{"program 3"});
    EXPECT_EQ(dispatch(effGetProgram), 3);
}

// Any value but 0 switches on, hence the 7, which must resume just as 1 does.
TEST_F(Vst2Layer, MainsChangedSuspendsOnZeroOnly)
{
    dispatch(effMainsChanged, 0, 1);
    dispatch(effMainsChanged, 0, 0);
    dispatch(effMainsChanged, 0, 7);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"resume", "suspend", "resume"}));
}

TEST_F(Vst2Layer, SampleRateAndBlockSizeAreStored)
{
    // The rate before a host has set one. Afterwards the rate travels in opt and the block size in
    // value.
    EXPECT_EQ(probe->getSampleRate(), 44100.0f);
    dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    dispatch(effSetBlockSize, 0, 256);
    EXPECT_EQ(probe->getSampleRate(), 96000.0f);
    EXPECT_EQ(probe->getBlockSize(), 256);
}

TEST_F(Vst2Layer, SetParameterAutomatedSetsThenTellsTheHost)
{
    probe->setParameterAutomated(2, 0.75f);
    ASSERT_EQ(probe->events, std::vector<std::string>{"set 2"});
    EXPECT_EQ(probe->lastValue, 0.75f);
    // Exactly one call, and the assertion also guards the indexing below.
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(hostCalls[0].index, 2);
    EXPECT_EQ(hostCalls[0].opt, 0.75f);
}

TEST_F(Vst2Layer, HostCallbackWrappers)
{
    probe->beginEdit(5);
    probe->endEdit(5);
    probe->masterIdle();
    EXPECT_EQ(probe->getMasterVersion(), 2400);
    probe->sizeWindow(633, 291);
    const std::vector<VstInt32> expected{audioMasterBeginEdit, audioMasterEndEdit, audioMasterIdle,
                                         audioMasterVersion, audioMasterSizeWindow};
    ASSERT_EQ(hostCalls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(hostCalls[i].opcode, expected[i]) << "call " << i;
    EXPECT_EQ(hostCalls[0].index, 5);
    // The width travels in the index argument and the height in the value.
    EXPECT_EQ(hostCalls[4].index, 633);
    EXPECT_EQ(hostCalls[4].value, 291);
}

// The record's own function pointers bypass the dispatcher. Only setParameterAutomated reports to
// the host; a report from here would send the host's own change back to it.
TEST_F(Vst2Layer, DirectCallsReachTheVirtuals)
{
    e->setParameter(e, 1, 0.25f);
    EXPECT_EQ(probe->lastValue, 0.25f);
    EXPECT_EQ(e->getParameter(e, 1), 0.0f); // the base's answer
    EXPECT_TRUE(hostCalls.empty());         // a host's own set is not echoed back
}

TEST_F(Vst2Layer, EditorRegistersRaisesFlagAndReceivesOpcodes)
{
    auto* editor = new ProbeEditor(probe);
    EXPECT_EQ(probe->getEditor(), editor);
    EXPECT_EQ(editor->getEffect(), probe);
    EXPECT_TRUE(e->flags & effFlagsHasEditor);

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->rect);
    // Any recognisable non-null value will do, since the probe stores the pointer and never
    // follows it.
    void* const window = reinterpret_cast<void*>(VstIntPtr{0x2a00001});
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, window), 1);
    EXPECT_EQ(editor->openedWith, window);

    // A key event is spread over three arguments: the character in index, the virtual key in value
    // and the modifier bits in opt. Small whole numbers pass through a float unchanged, so the
    // bits come back exact.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', VKEY_RETURN, nullptr, MODIFIER_SHIFT | MODIFIER_CONTROL), 1);
    EXPECT_EQ(editor->lastKey.character, 'a');
    EXPECT_EQ(editor->lastKey.virt, VKEY_RETURN);
    EXPECT_EQ(editor->lastKey.modifier, MODIFIER_SHIFT | MODIFIER_CONTROL);
    editor->keyAnswer = -1; // "not taken": the host must handle the key itself
    EXPECT_EQ(dispatch(effEditKeyDown, 'b', 0), 0);
    EXPECT_EQ(dispatch(effEditKeyUp, 'b', 0), 0);

    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, kKnobModeLinear), 1);
    EXPECT_EQ(AEffEditor::getKnobMode(), kKnobModeLinear);
    // The getter is static, so the mode outlives this editor; setting it back keeps linear mode
    // from reaching later tests.
    editor->setKnobMode(kKnobModeCircular);
    // effClose in TearDown deletes the editor with the effect (the live counters check it).
}

// The destructor must clear both the pointer and the flag. Otherwise the dispatch below would
// reach a deleted editor, and effClose in TearDown would delete it again.
TEST_F(Vst2Layer, DeletingTheEditorUnregistersIt)
{
    auto* editor = new ProbeEditor(probe);
    delete editor;
    EXPECT_EQ(probe->getEditor(), nullptr);
    EXPECT_FALSE(e->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
}

TEST_F(Vst2Layer, CloseDeletesTheEffectAndAnswersOne)
{
    EXPECT_EQ(liveEffects, 1);
    EXPECT_EQ(dispatch(effClose), 1);
    EXPECT_EQ(liveEffects, 0);
    // The record is gone with the effect, so TearDown must not dispatch through it.
    e = nullptr;
}

TEST(Vst2Text, Long2StringIsRightAlignedInSeven)
{
    struct Case { long value; const char* text; };
    // Seven is a minimum width: -24 gets four spaces, while the eight digits of 12345678 are kept
    // whole.
    for (const Case& c : {Case{0, "      0"}, Case{28, "     28"}, Case{-24, "    -24"}, Case{2999, "   2999"},
                          Case{12345678, "12345678"}}) {
        char text[kParamTextBytes];
        AudioEffect::long2string(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(Vst2Text, Float2StringFillsEightCharacters)
{
    struct Case { float value; const char* text; };
    // Sign and point count among the eight, so 160 leaves room for four decimals and 10000 for
    // two. 0.99999994 rounds up to 1.000000, and negative zero keeps its sign. A whole part of
    // nine digits is not cut: 123456789 has no exact float, and the nearest is 123456792.
    for (const Case& c : {Case{160.0f, "160.0000"}, Case{0.67f, "0.670000"}, Case{10000.0f, "10000.00"},
                          Case{0.0f, "0.000000"}, Case{-16.0f, "-16.0000"}, Case{-0.5f, "-0.50000"}, Case{-0.0f, "-0.00000"}, Case{0.99999994f, "1.000000"},
                          Case{123456789.0f, "123456792"}}) {
        char text[kParamTextBytes];
        AudioEffect::float2string(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// The bound counts the terminating zero: with 5, four characters and the zero fill bytes 0 to 4,
// and byte 5 must still be 'x'. The buffer is refilled before each call so that the earlier one
// cannot hide a stray write.
TEST(Vst2Text, HelpersNeverWritePastTheirBound)
{
    char text[8];
    std::memset(text, 'x', sizeof text);
    AudioEffect::copyText(text, "a text longer than the buffer", 5);
    EXPECT_STREQ(text, "a te");
    EXPECT_EQ(text[5], 'x');
    std::memset(text, 'x', sizeof text);
    AudioEffect::float2string(-1.0e30f, text, 4);
    EXPECT_EQ(std::strlen(text), 3u);
    EXPECT_EQ(text[4], 'x');
    std::memset(text, 'x', sizeof text);
    AudioEffect::long2string(-1234567890L, text, 6);
    EXPECT_EQ(std::strlen(text), 5u);
    EXPECT_EQ(text[6], 'x');
}

} // namespace
