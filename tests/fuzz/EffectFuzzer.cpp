/*
 * Drives one effect at a time with weighted random host calls and compares its answers with a
 * model kept beside it. makeEffect fills the model from what the effect itself reports; step then
 * picks a call, and the chosen method makes it, updates the model and checks the reply. A mismatch
 * goes to fault, which adds the recent notes, so a note has to come before the call it describes.
 * After effClose there is no effect until the next step makes one. One seeded generator feeds the
 * choices, so adding, dropping or reordering a draw changes the sequence a seed gives.
 */
#include "tests/fuzz/EffectFuzzer.h"

#include "host/PluginLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

using namespace tessivane;

namespace {

// Holds the longest anyText string, 255 characters, plus its zero, and is the window readText
// scans for stray writes.
constexpr std::size_t kTextBuffer = 256;
constexpr std::size_t kScratch = 8192;
// in_ and out_ are sized to this once; processRandom must not draw a longer block.
constexpr std::size_t kMaxFrames = 4096;
// Must not be zero: a buffer prefilled with zeros would hide a missing terminator, and a written
// empty text would look untouched.
constexpr unsigned char kFill = 0x7f;
constexpr std::size_t kRecent = 8;

// A host that allocates nothing and answers only the version.
VstIntPtr fuzzHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    // 2400 is how a host reports VST 2.4.
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Comparing bits lets a NaN match itself and tells -0 from 0, neither of which == on floats does.
std::uint32_t bitsOf(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Nine significant digits identify a finite float exactly; the hex bits also tell one NaN from
// another. 0.5 shows as 0.5 (0x3f000000).
std::string show(float v)
{
    std::ostringstream s;
    s.precision(9);
    s << v << " (0x" << std::hex << bitsOf(v) << ")";
    return s.str();
}

// The text in a host buffer up to its first zero, and whether the effect kept within `bound`
// bytes (zero included) and left everything from there on as it was.
struct WrittenText {
    bool touched = false;
    bool bounded = true;
    std::string text;
};

// Expects a buffer prefilled with kFill over kTextBuffer bytes. With a bound of 24, a 23-character
// text has its zero in byte 23 and passes; a 24-character text puts it in byte 24, so the search
// finds none and bounded turns false.
WrittenText readText(const unsigned char* buffer, std::size_t bound)
{
    WrittenText t;
    for (std::size_t i = 0; i < kTextBuffer; ++i)
        if (buffer[i] != kFill)
            t.touched = true;
    // An effect that wrote nothing has broken no bound, so this returns bounded with an empty text
    // and leaves the caller to judge whether silence was right.
    if (!t.touched)
        return t;
    const void* zero = std::memchr(buffer, 0, bound);
    t.bounded = zero != nullptr;
    // Bytes past the bound must still hold the fill, even when a zero was found inside it.
    for (std::size_t i = bound; i < kTextBuffer; ++i)
        if (buffer[i] != kFill)
            t.bounded = false;
    if (zero)
        t.text.assign(reinterpret_cast<const char*>(buffer), static_cast<const unsigned char*>(zero) - buffer);
    return t;
}

} // namespace

// Keeps a reference to the library, which must therefore outlive the fuzzer. The buffers get their
// full size here, before the first effect is made.
EffectFuzzer::EffectFuzzer(const PluginLibrary& library, std::uint64_t seed)
    : library_(library), random_(seed), scratch_(kScratch), scratch2_(kScratch)
{
    for (auto* channels : {&in_, &out_})
        for (std::vector<float>& c : *channels)
            c.resize(kMaxFrames);
    makeEffect();
}

// Does nothing more if a random effClose has already ended the effect, since closeEffect skips a
// null pointer.
EffectFuzzer::~EffectFuzzer()
{
    closeEffect();
}

void EffectFuzzer::makeEffect()
{
    // A null answer leaves effect_ null, so the next step tries the entry again instead of calling
    // through it.
    effect_ = library_.entry()(fuzzHost);
    if (!effect_) {
        fault("the entry answered null");
        return;
    }
    ++made_;
    // The model starts from what the new effect shows: its bank, names and program 0.
    program_ = static_cast<VstInt32>(effect_->dispatcher(effect_, effGetProgram, 0, 0, nullptr, 0.0f));
    // getParameter has no program argument, so each program is selected in turn to read its 16
    // values.
    for (VstInt32 p = 0; p < 16; ++p) {
        char name[kTextBuffer] = {};
        effect_->dispatcher(effect_, effGetProgramNameIndexed, p, 0, name, 0.0f);
        names_[static_cast<std::size_t>(p)] = name;
        effect_->dispatcher(effect_, effSetProgram, 0, p, nullptr, 0.0f);
        for (VstInt32 i = 0; i < 16; ++i)
            bank_[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = effect_->getParameter(effect_, i);
    }
    // The reads above left program 15 selected; go back to the one the effect started with. From
    // here on values_ equals the bank_ row of program_, and later changes must keep the two in
    // step.
    effect_->dispatcher(effect_, effSetProgram, 0, program_, nullptr, 0.0f);
    values_ = bank_[static_cast<std::size_t>(program_)];
}

// The pointer is dropped whatever effClose answers, because the effect may be gone after it and
// must not be closed twice.
void EffectFuzzer::closeEffect()
{
    if (effect_ && effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f) != 1)
        fault("effClose did not answer 1");
    effect_ = nullptr;
}

// Keeps the last kRecent calls, oldest first, numbered with the same counter that fault prints.
void EffectFuzzer::note(const std::string& call)
{
    recent_.push_back(std::to_string(calls_) + ": " + call);
    if (recent_.size() > kRecent)
        recent_.pop_front();
}

void EffectFuzzer::fault(const std::string& what)
{
    // Stops at ten lines, so one lasting mismatch cannot grow the list through a long run.
    if (faults_.size() >= 10)
        return;
    std::string line = "call " + std::to_string(calls_) + ": " + what + "; after";
    for (const std::string& r : recent_)
        line += " [" + r + "]";
    faults_.push_back(line);
}

// ---- Random values -----------------------------------------------------------------------------

float EffectFuzzer::anyFloat()
{
    // Extremes of the format plus values around plausible limits: 0.5000001 sits just above 0.5,
    // and 2 and -1 lie outside the 0..1 range.
    static constexpr float special[] = {
        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(), 1e30f, -1e30f, 1e10f, -1.0f, 2.0f, 44.0f, -44.0f, 0.0f, -0.0f,
        0.5f, 0.5000001f, 1.0f};
    // Of ten picks, 0 to 4 give an ordinary 0..1 value, 5 to 7 a special one and 8 or 9 raw bits.
    // The ordinary half keeps the effect in states a real host would reach.
    const unsigned pick = std::uniform_int_distribution<unsigned>(0, 9)(random_);
    if (pick < 5)
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
    if (pick < 8)
        return special[std::uniform_int_distribution<std::size_t>(0, std::size(special) - 1)(random_)];
    // Any bit pattern at all.
    const auto bits = static_cast<std::uint32_t>(random_());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// About one sample in a hundred comes from anyFloat, so a 512-frame channel holds around five of
// them amid normal audio.
float EffectFuzzer::anySample()
{
    const unsigned pick = std::uniform_int_distribution<unsigned>(0, 999)(random_);
    if (pick < 990)
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_);
    return anyFloat();
}

// One draw in five is uniform over 1 to 1e6; the others come from the table, which mixes common
// rates with pairs at a step, such as 87000 and 87001, and with zero, negative and non-finite
// ones.
float EffectFuzzer::anyRate()
{
    static constexpr float rates[] = {
        44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 22050.0f, 11025.0f, 8000.0f,
        87000.0f, 87001.0f, 384000.0f, 768000.0f, 1e6f, 1.000001e6f, 1.0f, 0.5f, 0.0f, -44100.0f,
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::denorm_min()};
    if (std::uniform_int_distribution<unsigned>(0, 4)(random_) == 0)
        return std::uniform_real_distribution<float>(1.0f, 1e6f)(random_);
    return rates[std::uniform_int_distribution<std::size_t>(0, std::size(rates) - 1)(random_)];
}

// In range 17 times in 20. The edges are fixed numbers, chosen for a count of 16: -1 and 16 are
// the nearest indices outside it.
VstInt32 EffectFuzzer::anyIndex(VstInt32 count)
{
    const unsigned pick = std::uniform_int_distribution<unsigned>(0, 19)(random_);
    if (pick < 17)
        return std::uniform_int_distribution<VstInt32>(0, count - 1)(random_);
    static constexpr VstInt32 edges[] = {-1, 16, 17, 1000, std::numeric_limits<VstInt32>::min(),
                                         std::numeric_limits<VstInt32>::max()};
    return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(random_)];
}

std::string EffectFuzzer::anyText()
{
    static const char* const known[] = {"plugAsChannelInsert", "plugAsSend", "receiveVstEvents", "bypass",
                                        "Init", "", "hasCockosExtensions"};
    if (std::uniform_int_distribution<unsigned>(0, 2)(random_) == 0)
        return known[std::uniform_int_distribution<std::size_t>(0, std::size(known) - 1)(random_)];
    // At most 255 characters, so that the text and its zero fit in kTextBuffer when callers copy
    // size() + 1 bytes.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, kTextBuffer - 1)(random_);
    std::string s(length, ' ');
    // Zero is left out of the draw: it would end the C string early, and the model's name would be
    // longer than what the effect sees.
    for (char& c : s)
        c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random_));
    return s;
}

// ---- Calls -------------------------------------------------------------------------------------

void EffectFuzzer::step()
{
    // Counted before anything else, so the notes and faults of this step carry its number.
    ++calls_;
    if (!effect_) {
        note("entry");
        makeEffect();
        return;
    }
    // Out of 100: 45 dispatcher calls, 23 parameter writes, 5 lone reads and 27 audio blocks.
    const unsigned pick = std::uniform_int_distribution<unsigned>(0, 99)(random_);
    if (pick < 45)
        dispatchRandom();
    else if (pick < 68)
        setParameterRandom();
    else if (pick < 73)
        getParameterChecked(anyIndex(16));
    else
        processRandom();
}

void EffectFuzzer::setParameterRandom()
{
    const VstInt32 index = anyIndex(16);
    const float v = anyFloat();
    note("setParameter " + std::to_string(index) + " " + show(v));
    effect_->setParameter(effect_, index, v);
    // An index outside the bank changes nothing in the model, so the read below expects 0 for it
    // and a stray write to a real parameter shows up in a later read.
    if (index >= 0 && index < 16) {
        values_[static_cast<std::size_t>(index)] = v;
        bank_[static_cast<std::size_t>(program_)][static_cast<std::size_t>(index)] = v;
    }
    getParameterChecked(index);
}

void EffectFuzzer::getParameterChecked(VstInt32 index)
{
    const float got = effect_->getParameter(effect_, index);
    // Outside 0..15 the answer must be exactly +0; because bits are compared, -0 counts as a
    // fault.
    const float expected = index >= 0 && index < 16 ? values_[static_cast<std::size_t>(index)] : 0.0f;
    if (bitsOf(got) != bitsOf(expected))
        fault("getParameter " + std::to_string(index) + " answered " + show(got) + ", not " + show(expected));
}

// Asks for one text and checks it against the model; bound is the most bytes the effect may write,
// zero included.
void EffectFuzzer::textOpcode(VstInt32 opcode, VstInt32 index, std::size_t bound)
{
    std::memset(scratch_.data(), kFill, kTextBuffer);
    effect_->dispatcher(effect_, opcode, index, 0, scratch_.data(), 0.0f);
    const WrittenText t = readText(scratch_.data(), bound);
    if (!t.bounded)
        fault("opcode " + std::to_string(opcode) + " index " + std::to_string(index) + " wrote past " +
              std::to_string(bound) + " bytes or left no zero");
    const bool parameterText = opcode == effGetParamLabel || opcode == effGetParamDisplay || opcode == effGetParamName;
    if (parameterText && (index < 0 || index >= 16) && t.touched)
        fault("opcode " + std::to_string(opcode) + " wrote a text for index " + std::to_string(index));
    // A label or name may be empty as long as its zero is written; a display must hold at least
    // one character.
    if (parameterText && index >= 0 && index < 16 && (!t.touched || (opcode == effGetParamDisplay && t.text.empty())))
        fault("opcode " + std::to_string(opcode) + " index " + std::to_string(index) + " wrote no text");
    if (opcode == effGetProgramName) {
        const std::string& name = names_[static_cast<std::size_t>(program_)];
        // A program still called Init is expected to show its number counted from 1: program 0
        // reads Init 1, program 15 reads Init 16.
        std::string expected = name == "Init" ? "Init " + std::to_string(program_ + 1) : name;
        // 23 characters are what a 24-byte field holds beside its zero.
        if (t.text != expected.substr(0, 23))
            fault("program name \"" + t.text + "\", not \"" + expected + "\"");
    }
}

void EffectFuzzer::programNameChecks()
{
    const VstInt32 p = anyIndex(16);
    std::memset(scratch_.data(), kFill, kTextBuffer);
    // The value argument varies over -1, 0 and 1, while the expected answer depends on the index
    // alone.
    const VstIntPtr answer = effect_->dispatcher(effect_, effGetProgramNameIndexed, p,
                                                 static_cast<VstIntPtr>(random_() % 3) - 1, scratch_.data(), 0.0f);
    const WrittenText t = readText(scratch_.data(), 24);
    const bool inBank = p >= 0 && p < 16;
    // In the bank the raw stored name is expected, without the number that effGetProgramName adds
    // to Init; outside it, answer 0 and an untouched buffer.
    if (answer != (inBank ? 1 : 0) || !t.bounded || (inBank && t.text != names_[static_cast<std::size_t>(p)])
        || (!inBank && t.touched))
        fault("program name of " + std::to_string(p) + ": answer " + std::to_string(answer) + " \"" + t.text + "\"");
}

void EffectFuzzer::dispatchRandom()
{
    // Mostly the opcodes a host uses, sometimes any number at all.
    const unsigned kind = std::uniform_int_distribution<unsigned>(0, 99)(random_);
    VstInt32 opcode;
    if (kind < 85)
        opcode = std::uniform_int_distribution<VstInt32>(0, effGetNumMidiOutputChannels)(random_);
    else if (kind < 95)
        opcode = std::array<VstInt32, 6>{effEditGetRect, effEditOpen, effEditIdle, effEditClose, effEditKeyDown,
                                         effSetEditKnobMode}[random_() % 6];
    else
        opcode = static_cast<VstInt32>(random_());
    const VstInt32 index = anyIndex(16);
    // Four times in five a small number from -2 to 37, otherwise a full-width random one. Opcodes
    // that read value as a length or pointer replace it below.
    VstIntPtr value = static_cast<VstIntPtr>(random_() % 5 == 0 ? random_() : random_() % 40) - 2;
    const float opt = std::uniform_int_distribution<unsigned>(0, 1)(random_) ? anyFloat() : 0.0f;
    // Clears what an earlier text call left, so an opcode that reads a structure or chunk through
    // ptr finds zeros.
    std::fill(scratch_.begin(), scratch_.begin() + 1024, 0);
    void* ptr = scratch_.data();
    std::string text;

    switch (opcode) {
    case effClose:
        // Rare: the effect goes and the next step makes a new one.
        if (random_() % 4 != 0)
            return;
        note("effClose");
        closeEffect();
        return;
    case effSetProgram:
        value = anyIndex(16);
        note("effSetProgram " + std::to_string(value));
        effect_->dispatcher(effect_, opcode, 0, value, nullptr, 0.0f);
        // A program outside the bank must be ignored, so the model stays put and the 16 reads
        // after it check that the old values survived.
        if (value >= 0 && value < 16) {
            program_ = static_cast<VstInt32>(value);
            values_ = bank_[static_cast<std::size_t>(program_)];
        }
        for (VstInt32 i = 0; i < 16; ++i)
            getParameterChecked(i);
        return;
    case effGetProgram: {
        note("effGetProgram");
        const VstIntPtr p = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
        if (p != program_)
            fault("effGetProgram answered " + std::to_string(p) + ", not " + std::to_string(program_));
        return;
    }
    case effSetProgramName:
        text = anyText();
        note("effSetProgramName \"" + text + "\"");
        std::memcpy(scratch_.data(), text.c_str(), text.size() + 1);
        effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
        // A 30-character name is kept as its first 23, matching what the effect can hand back in
        // 24 bytes.
        names_[static_cast<std::size_t>(program_)] = text.substr(0, 23);
        textOpcode(effGetProgramName, 0, 24);
        return;
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        note("text opcode " + std::to_string(opcode) + " " + std::to_string(index));
        textOpcode(opcode, index, 24);
        return;
    case effGetEffectName:
        note("effGetEffectName");
        textOpcode(opcode, index, 32);
        return;
    case effGetVendorString:
    case effGetProductString:
        note("vendor or product " + std::to_string(opcode));
        textOpcode(opcode, index, 64);
        return;
    case effGetProgramNameIndexed:
        note("effGetProgramNameIndexed");
        programNameChecks();
        return;
    case effCopyProgram: {
        note("effCopyProgram " + std::to_string(index));
        const VstIntPtr answer = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
        const bool inBank = index >= 0 && index < 16;
        if (answer != (inBank ? 1 : 0))
            fault("effCopyProgram " + std::to_string(index) + " answered " + std::to_string(answer));
        if (inBank) {
            // The current program is the source and index the target. values_ needs no update,
            // since the current program's own values do not change.
            bank_[static_cast<std::size_t>(index)] = bank_[static_cast<std::size_t>(program_)];
            names_[static_cast<std::size_t>(index)] = names_[static_cast<std::size_t>(program_)];
        }
        return;
    }
    case effSetSampleRate: {
        const float rate = anyRate();
        note("effSetSampleRate " + show(rate));
        effect_->dispatcher(effect_, opcode, 0, 0, nullptr, rate);
        return;
    }
    case effMainsChanged:
        value = static_cast<VstIntPtr>(random_() % 2);
        break;
    case effEditGetRect:
        // The effect hands back a pointer to its own rectangle.
        std::memset(scratch2_.data(), 0, sizeof(ERect*));
        ptr = scratch2_.data();
        break;
    case effEditOpen:
        ptr = nullptr; // no parent window: the effect must cope
        break;
    case effCanDo:
    case effString2Parameter:
        text = anyText();
        std::memcpy(scratch_.data(), text.c_str(), text.size() + 1);
        break;
    case effSetChunk:
        // Stays below the 1024 bytes cleared above, so the announced length never runs past the
        // data at ptr.
        value = static_cast<VstIntPtr>(random_() % 1024);
        break;
    case effSetSpeakerArrangement:
    case effGetSpeakerArrangement:
        // This opcode passes one arrangement through value and the other through ptr, so each gets
        // its own buffer.
        value = reinterpret_cast<VstIntPtr>(scratch2_.data());
        std::fill(scratch2_.begin(), scratch2_.begin() + 1024, 0);
        break;
    default:
        break;
    }
    note("dispatcher " + std::to_string(opcode) + " index " + std::to_string(index) + " value " +
         std::to_string(value) + " opt " + show(opt) + (text.empty() ? "" : " \"" + text + "\""));
    const VstIntPtr answer = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);

    if (opcode == effEditGetRect && answer) {
        ERect* rect = nullptr;
        std::memcpy(&rect, scratch2_.data(), sizeof rect);
        // An empty rectangle passes; only right < left or bottom < top is reported.
        if (rect && (rect->right < rect->left || rect->bottom < rect->top))
            fault("effEditGetRect gave an inverted rectangle");
    }
    if (opcode == effGetTailSize && answer < 0)
        fault("tail size " + std::to_string(answer));
    if (opcode == effCanDo && answer != 0 && answer != 1)
        fault("canDo answered " + std::to_string(answer));
}

void EffectFuzzer::processRandom()
{
    const unsigned pick = std::uniform_int_distribution<unsigned>(0, 99)(random_);
    VstInt32 frames;
    // Zero and negative lengths are sent as they are. For them n is 0, so no samples are filled,
    // counted or checked.
    if (pick < 5)
        frames = 0;
    else if (pick < 8)
        frames = -std::uniform_int_distribution<VstInt32>(1, 1000)(random_);
    else if (pick < 18)
        frames = std::uniform_int_distribution<VstInt32>(1, 4)(random_);
    else if (pick < 85)
        frames = std::uniform_int_distribution<VstInt32>(5, 512)(random_);
    else
        frames = std::uniform_int_distribution<VstInt32>(513, static_cast<VstInt32>(kMaxFrames))(random_);
    const bool replacing = random_() % 2 == 0;
    const bool inPlace = random_() % 10 == 0;
    // About one block in 40 repeats a single anyFloat value in both channels, which can hold a NaN
    // or a huge level for a whole block.
    const bool badBlock = random_() % 40 == 0;
    const float badValue = anyFloat();

    const std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < n; ++i) {
            in_[c][i] = badBlock ? badValue : anySample();
            // Finite noise, so process has something to add to, and a non-finite output found
            // later did not come from here.
            out_[c][i] = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_);
        }
    float* inputs[2] = {in_[0].data(), in_[1].data()};
    float* outputs[2] = {out_[0].data(), out_[1].data()};
    if (inPlace) {
        // Input and output now share memory, so the effect must read a sample before it overwrites
        // it.
        outputs[0] = inputs[0];
        outputs[1] = inputs[1];
    }
    note(std::string(replacing ? "processReplacing " : "process ") + std::to_string(frames) +
         (inPlace ? " in place" : "") + (badBlock ? " all " + show(badValue) : ""));
    if (replacing)
        effect_->processReplacing(effect_, inputs, outputs, frames);
    else
        effect_->process(effect_, inputs, outputs, frames);
    frames_ += static_cast<long>(n);
    // In place and accumulating, the host's own non-finite input stays in what it adds to.
    if (inPlace && !replacing)
        return;
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite(outputs[c][i])) {
                fault("output " + std::to_string(c) + " frame " + std::to_string(i) + " is " + show(outputs[c][i]));
                // One report per block is enough; a run of NaN would otherwise use up the ten
                // fault lines.
                return;
            }
}
