/* Tessivane's own declaration of the VST 2 plug-in ABI (x86_64 / aarch64 Linux, LP64).
 *
 * One C-compatible header: the AEffect record that host and plug-in share, the signatures of
 * its function pointers, the dispatcher and host-callback opcode numbers, flags, categories,
 * the small records passed through the dispatcher and the string limits. Layout is checked by
 * static assertions below, so a change that would break hosts fails to compile.
 *
 * Include as "vst2/VstInterface.h" (target tessivane_vst2). */
#ifndef TESSIVANE_PLUGIN_VST2_VSTINTERFACE_H
#define TESSIVANE_PLUGIN_VST2_VSTINTERFACE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h> /* static_assert in C11 */
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Scalar types -------------------------------------------------------------------------- */

typedef int32_t VstInt32;   /* every "int" of the ABI */
typedef intptr_t VstIntPtr; /* pointer-sized integer: dispatcher value and result */

/* Four-character code with the first character in the top byte ('T','S','V','N' -> 0x5453564E). */
#define VST_FOURCC(a, b, c, d)                                                              \
    ((VstInt32)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) |          \
                ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

enum {
    kEffectMagic = 0x56737450 /* 'V','s','t','P' */
};

/* ---- Function pointer types ---------------------------------------------------------------- */

struct AEffect;

/* Plug-in -> host. The effect may be NULL for global queries (e.g. the version asked by the
 * entry before any effect exists). */
typedef VstIntPtr (*audioMasterCallback)(struct AEffect* effect, VstInt32 opcode, VstInt32 index,
                                         VstIntPtr value, void* ptr, float opt);

/* Host -> plug-in. */
typedef VstIntPtr (*AEffectDispatcherProc)(struct AEffect* effect, VstInt32 opcode, VstInt32 index,
                                           VstIntPtr value, void* ptr, float opt);
typedef void (*AEffectProcessProc)(struct AEffect* effect, float** inputs, float** outputs,
                                   VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc)(struct AEffect* effect, double** inputs, double** outputs,
                                         VstInt32 sampleFrames);
typedef void (*AEffectSetParameterProc)(struct AEffect* effect, VstInt32 index, float value);
typedef float (*AEffectGetParameterProc)(struct AEffect* effect, VstInt32 index);

/* The exported entry (`VSTPluginMain` and `main`): host callback in, effect out or NULL. */
typedef struct AEffect* (*VstPluginMainProc)(audioMasterCallback host);

/* ---- The effect record --------------------------------------------------------------------- */

/* 192 bytes, allocated and zeroed by the plug-in. The plug-in keeps its instance pointer in
 * `object`; `user`, `resvd1` and `resvd2` stay zero (hosts write into them). */
typedef struct AEffect {
    VstInt32 magic;                                   /* kEffectMagic */
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;                       /* accumulating form */
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                                   /* effFlags* */
    VstIntPtr resvd1;                                 /* host's */
    VstIntPtr resvd2;                                 /* host's */
    VstInt32 initialDelay;                            /* latency in samples */
    VstInt32 realQualities;                           /* unused, 0 */
    VstInt32 offQualities;                            /* unused, 0 */
    float ioRatio;                                    /* unused, 1.0 */
    void* object;                                     /* the plug-in's instance */
    void* user;                                       /* never relied upon */
    VstInt32 uniqueID;                                /* four-char code */
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];                                  /* reserved, zero */
} AEffect;

static_assert(sizeof(AEffect) == 192, "AEffect must be 192 bytes");
static_assert(offsetof(AEffect, magic) == 0, "AEffect::magic");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect::dispatcher");
static_assert(offsetof(AEffect, process) == 16, "AEffect::process");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect::setParameter");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect::getParameter");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect::numPrograms");
static_assert(offsetof(AEffect, numParams) == 44, "AEffect::numParams");
static_assert(offsetof(AEffect, numInputs) == 48, "AEffect::numInputs");
static_assert(offsetof(AEffect, numOutputs) == 52, "AEffect::numOutputs");
static_assert(offsetof(AEffect, flags) == 56, "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect::resvd1");
static_assert(offsetof(AEffect, resvd2) == 72, "AEffect::resvd2");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect::initialDelay");
static_assert(offsetof(AEffect, realQualities) == 84, "AEffect::realQualities");
static_assert(offsetof(AEffect, offQualities) == 88, "AEffect::offQualities");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == 96, "AEffect::object");
static_assert(offsetof(AEffect, user) == 104, "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == 116, "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 136, "AEffect::future");

/* ---- AEffect flags ------------------------------------------------------------------------- */

enum {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,           /* deprecated */
    effFlagsHasVu = 1 << 2,             /* deprecated */
    effFlagsCanMono = 1 << 3,           /* deprecated */
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,       /* deprecated */
    effFlagsExtHasBuffer = 1 << 11,     /* deprecated */
    effFlagsCanDoubleReplacing = 1 << 12
};

/* ---- Dispatcher opcodes (host -> plug-in) -------------------------------------------------- */

enum {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,                       /* deprecated */
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,                   /* deprecated */
    effEditMouse = 17,                  /* deprecated */
    effEditKey = 18,                    /* deprecated */
    effEditIdle = 19,
    effEditTop = 20,                    /* deprecated */
    effEditSleep = 21,                  /* deprecated */
    effIdentify = 22,                   /* deprecated */
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,    /* deprecated */
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,                /* deprecated */
    effConnectInput = 31,               /* deprecated */
    effConnectOutput = 32,              /* deprecated */
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,         /* deprecated */
    effGetDestinationBuffer = 37,       /* deprecated */
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,  /* deprecated */
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,               /* deprecated */
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,                       /* deprecated */
    effGetIcon = 54,                    /* deprecated */
    effSetViewPosition = 55,            /* deprecated */
    effGetParameterProperties = 56,
    effKeysRequired = 57,               /* deprecated */
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79
};

/* ---- Host callback opcodes (plug-in -> host) ----------------------------------------------- */

enum {
    audioMasterAutomate = 0,            /* index = parameter, opt = normalised value */
    audioMasterVersion = 1,             /* answers e.g. 2400; 0 = unusable host */
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,        /* deprecated; 5 is unassigned */
    audioMasterWantMidi = 6,            /* deprecated */
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,             /* deprecated */
    audioMasterTempoAt = 10,            /* deprecated */
    audioMasterGetNumAutomatableParameters = 11, /* deprecated */
    audioMasterGetParameterQuantization = 12,    /* deprecated */
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,           /* deprecated */
    audioMasterSizeWindow = 15,         /* index = width, value = height */
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,    /* deprecated */
    audioMasterGetNextPlug = 21,        /* deprecated */
    audioMasterWillReplaceOrAccumulate = 22, /* deprecated */
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30, /* deprecated */
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,            /* deprecated */
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,         /* deprecated */
    audioMasterCloseWindow = 40,        /* deprecated */
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,          /* index = parameter */
    audioMasterEndEdit = 44,            /* index = parameter */
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,           /* deprecated */
    audioMasterGetChunkFile = 48,       /* deprecated */
    audioMasterGetInputSpeakerArrangement = 49 /* deprecated */
};

/* ---- Plug-in categories (effGetPlugCategory) ----------------------------------------------- */

enum {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,               /* reverbs */
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
    kPlugCategMaxCount = 12
};

/* ---- String limits (bytes the documented buffers hold) ------------------------------------- */

enum {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
};

/* ---- Records passed through the dispatcher ------------------------------------------------- */

/* Editor rectangle (effEditGetRect hands the host a pointer to the plug-in's own). */
typedef struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} ERect;

static_assert(sizeof(ERect) == 8, "ERect must be 8 bytes");
static_assert(offsetof(ERect, top) == 0, "ERect::top");
static_assert(offsetof(ERect, left) == 2, "ERect::left");
static_assert(offsetof(ERect, bottom) == 4, "ERect::bottom");
static_assert(offsetof(ERect, right) == 6, "ERect::right");

enum {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,           /* first of a stereo pair */
    kVstPinUseSpeaker = 1 << 2          /* arrangementType is meaningful */
};

enum {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1
};

/* Host-allocated; effGetInput/OutputProperties fill it. */
typedef struct VstPinProperties {
    char label[kVstMaxLabelLen];
    VstInt32 flags;                     /* kVstPin* */
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
} VstPinProperties;

static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties must be 128 bytes");
static_assert(offsetof(VstPinProperties, label) == 0, "VstPinProperties::label");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties::flags");
static_assert(offsetof(VstPinProperties, arrangementType) == 68, "VstPinProperties::arrangementType");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties::shortLabel");
static_assert(offsetof(VstPinProperties, future) == 80, "VstPinProperties::future");

enum {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6
};

/* Host-allocated; effGetParameterProperties fills it (we answer 0 and leave it alone). */
typedef struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;                     /* kVstParameter* */
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
} VstParameterProperties;

static_assert(sizeof(VstParameterProperties) == 152, "VstParameterProperties must be 152 bytes");
static_assert(offsetof(VstParameterProperties, label) == 12, "VstParameterProperties::label");
static_assert(offsetof(VstParameterProperties, flags) == 76, "VstParameterProperties::flags");
static_assert(offsetof(VstParameterProperties, minInteger) == 80, "VstParameterProperties::minInteger");
static_assert(offsetof(VstParameterProperties, maxInteger) == 84, "VstParameterProperties::maxInteger");
static_assert(offsetof(VstParameterProperties, stepInteger) == 88, "VstParameterProperties::stepInteger");
static_assert(offsetof(VstParameterProperties, largeStepInteger) == 92,
              "VstParameterProperties::largeStepInteger");
static_assert(offsetof(VstParameterProperties, shortLabel) == 96, "VstParameterProperties::shortLabel");
static_assert(offsetof(VstParameterProperties, displayIndex) == 104,
              "VstParameterProperties::displayIndex");
static_assert(offsetof(VstParameterProperties, category) == 106, "VstParameterProperties::category");
static_assert(offsetof(VstParameterProperties, numParametersInCategory) == 108,
              "VstParameterProperties::numParametersInCategory");
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112,
              "VstParameterProperties::categoryLabel");
static_assert(offsetof(VstParameterProperties, future) == 136, "VstParameterProperties::future");

/* ---- Editor constants ---------------------------------------------------------------------- */

/* effSetEditKnobMode value. */
enum {
    kKnobModeCircular = 0,
    kKnobModeRelativCircular = 1,
    kKnobModeLinear = 2
};

/* effEditKeyDown / effEditKeyUp: virtual key codes (value) and modifier bits (opt). */
enum {
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_ENTER = 19,
    VKEY_INSERT = 21,
    VKEY_DELETE = 22,
    VKEY_F1 = 40,
    VKEY_F12 = 51,
    VKEY_SHIFT = 54,
    VKEY_CONTROL = 55,
    VKEY_ALT = 56
};

enum {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3
};

/* effSetProcessPrecision value. */
enum {
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

/* effCanDo / audioMasterCanDo answers. */
enum {
    kVstCanDoNo = -1,
    kVstCanDoDontKnow = 0,
    kVstCanDoYes = 1
};

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TESSIVANE_PLUGIN_VST2_VSTINTERFACE_H */
