// Our declarations of the VST 3 ABI against an independent copy of the numbers: every interface
// id's 16 bytes as they lie in memory on Linux, written out as hex text, and the ids that
// sessions keep. (Sizes, offsets and slots are static_asserts in the headers themselves; this
// file includes them all, so it fails to build when one is wrong.)

#include "vst3/PluginIds.h"
#include "vst3/Vst3Component.h"
#include "vst3/Vst3Controller.h"
#include "vst3/Vst3Factory.h"
#include "vst3/Vst3Host.h"
#include "vst3/Vst3ParameterChanges.h"
#include "vst3/Vst3Processor.h"
#include "vst3/Vst3Stream.h"
#include "vst3/Vst3Units.h"
#include "vst3/Vst3View.h"
#include "vst3/Vst3Parameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const vst3::Uid& uid)
{
    std::string text;
    char pair[3];
    for (unsigned char b : uid.bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

struct IdCase {
    const char* name;
    const vst3::Uid& uid;
    const char* linuxBytes;
};

// The bytes in memory order on Linux, two hex digits per byte.
const IdCase kInterfaceIds[] = {
    {"FUnknown", vst3::kFUnknownIid, "0000000000000000C000000000000046"},
    {"IPluginBase", vst3::kIPluginBaseIid, "22888DDB156E45AE8358B34808190625"},
    {"IPluginFactory", vst3::kIPluginFactoryIid, "7A4D811C52114A1FAED9D2EE0B43BF9F"},
    {"IPluginFactory2", vst3::kIPluginFactory2Iid, "0007B650F24B4C0BA464EDB9F00B2ABB"},
    {"IPluginFactory3", vst3::kIPluginFactory3Iid, "4555A2ABC1234E579B12291036878931"},
    {"IBStream", vst3::kIBStreamIid, "C3BF6EA2309947529B6BF9901EE33E9B"},
    {"IComponent", vst3::kIComponentIid, "E831FF31F2D54301928EBBEE25697802"},
    {"IAudioProcessor", vst3::kIAudioProcessorIid, "42043F99B7DA453CA569E79D9AAEC33D"},
    {"IProcessContextRequirements", vst3::kIProcessContextRequirementsIid, "2A654303EF764E3D95B5FE83730EF6D0"},
    {"IEditController", vst3::kIEditControllerIid, "DCD7BBE37742448DA874AACC979C759E"},
    {"IEditController2", vst3::kIEditController2Iid, "7F4EFE59F3204967AC27A3AEAFB63038"},
    {"IComponentHandler", vst3::kIComponentHandlerIid, "93A0BEA30BD045DB8E890B0CC1E46AC6"},
    {"IComponentHandler2", vst3::kIComponentHandler2Iid, "F040B4B3A36045ECABCDC045B4D5A2CC"},
    {"IConnectionPoint", vst3::kIConnectionPointIid, "70A4156F6E6E4026989148BFAA60D8D1"},
    {"IHostApplication", vst3::kIHostApplicationIid, "58E595CCDB2D49698B6AAF8C36A664E5"},
    {"IParameterChanges", vst3::kIParameterChangesIid, "A47796630BB64A56B44384A8466FEB9D"},
    {"IParamValueQueue", vst3::kIParamValueQueueIid, "01263A18ED074F6F98C9D3564686F9BA"},
    {"IEventList", vst3::kIEventListIid, "3A2C4214346349FEB2C4F397B9695A44"},
    {"IPlugView", vst3::kIPlugViewIid, "5BC32507D06049EAA6151B522B755B29"},
    {"IPlugFrame", vst3::kIPlugFrameIid, "367FAF01AFA946938D4DA2A0ED0882A3"},
    {"IPlugViewContentScaleSupport", vst3::kIPlugViewContentScaleSupportIid, "65ED96908AC445258AADEF7A72EA703F"},
    {"IRunLoop", vst3::kIRunLoopIid, "18C3536697764F1A9C5B83857A871389"},
    {"IEventHandler", vst3::kIEventHandlerIid, "561E65C913A0496F813A2C35654D7983"},
    {"ITimerHandler", vst3::kITimerHandlerIid, "10BDD94F41424774821FAD8FECA72CA9"},
    {"IUnitInfo", vst3::kIUnitInfoIid, "3D4BD6B5913A4FD2A886E768A5EB92C1"},
    {"IUnitHandler", vst3::kIUnitHandlerIid, "4B5147F84654486B8DAB30BA163A3C56"},
    {"IMidiMapping", vst3::kIMidiMappingIid, "DF0FF9F749B74669B63AB7327ADBF5E5"},
};

TEST(Vst3Declarations, EveryInterfaceIdHasItsLinuxBytes)
{
    for (const IdCase& c : kInterfaceIds)
        EXPECT_EQ(hex(c.uid), c.linuxBytes) << c.name;
}

TEST(Vst3Declarations, InterfaceIdsAreDistinct)
{
    for (const IdCase& a : kInterfaceIds)
        for (const IdCase& b : kInterfaceIds)
            if (&a != &b) {
                EXPECT_FALSE(a.uid.matches(b.uid.bytes)) << a.name << " and " << b.name;
            }
}

TEST(Vst3Declarations, WordsBecomeBigEndianBytesOnLinux)
{
    // The probe id of the facts: 11223344-55667788-99AABBCC-DDEEFF00 is stored as its digits.
    EXPECT_EQ(hex(vst3::makeUid(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00)), "112233445566778899AABBCCDDEEFF00");
}

// Sessions store these: a change would lose every saved instance and its values.
TEST(Vst3Declarations, TheIdsSessionsKeepAreFixed)
{
    EXPECT_EQ(hex(tessivane::vst3ids::kClassId), "94836BEE5C0B4F16BA635C116916B6A1");
    const vst3::ParamID expected[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int slot = 0; slot < tessivane::vst3face::kParameterSlots; ++slot) {
        vst3::ParameterInfo info{};
        ASSERT_TRUE(tessivane::vst3face::parameterInfo(slot, info));
        EXPECT_EQ(info.id, expected[slot]) << "slot " << slot;
    }
    EXPECT_EQ(tessivane::vst3ids::kProgramParameterId, 16u);
    EXPECT_EQ(tessivane::vst3ids::kProgramListId, 1);
    EXPECT_EQ(tessivane::vst3ids::kUnitId, 0);
}

TEST(Vst3Declarations, ResultCodesAreTheLinuxOnes)
{
    EXPECT_EQ(vst3::kResultOk, 0);
    EXPECT_EQ(vst3::kResultFalse, 1);
    EXPECT_EQ(vst3::kInvalidArgument, 2);
    EXPECT_EQ(vst3::kNotImplemented, 3);
    EXPECT_EQ(vst3::kOutOfMemory, 6);
    EXPECT_EQ(vst3::kNoInterface, -1);
}

} // namespace
