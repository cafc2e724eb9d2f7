// The rules a CLAP validator holds a plug-in to, checked on the built tessivane.clap through our
// own host: library, descriptor, audio ports, parameters, processing, state, and the host calls
// the plug-in makes. One table of rules; each names what it checks and lists what it found.

#include "tests/clap/ClapTestHost.h"
#include "tests/clap/ClapTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef TESSIVANE_CLAP_PATH
#error "TESSIVANE_CLAP_PATH must name the built tessivane.clap"
#endif

namespace {

using namespace claptest;

// What a rule found wrong; empty when it holds.
class Findings {
public:
    // Keeps the first twenty messages and drops the rest, so a rule that loops over thousands of
    // samples or values cannot flood the report. Dropping is harmless to the verdict, since one
    // stored message already makes empty() false. The text is built by the caller even when `ok`
    // is true, so avoid costly messages in the innermost loops.
    void check(bool ok, const std::string& what)
    {
        if (!ok && list.size() < 20)
            list.push_back(what);
    }
    // The verdict of a rule, and also a stop condition: the fuzzing loops ask it before each
    // round, so that they end soon after the first finding.
    bool empty() const { return list.empty(); }
    // Puts each finding on its own indented line behind a line break, so that the list reads well
    // right after the rule's name and colon in the failure message.
    std::string text() const
    {
        std::ostringstream s;
        for (const auto& f : list)
            s << "\n  - " << f;
        return s.str();
    }

private:
    std::vector<std::string> list;
};

// One row of kRules. The check is a plain function pointer, so a rule keeps no state between runs
// and reports only through `found`; the name becomes part of the GoogleTest test name.
struct Rule {
    const char* name;
    void (*check)(const ClapModule& module, Findings& found);
};

// Makes a possibly null C string fit for comparing and printing. Two null pointers therefore
// compare as equal texts, and a null differs from an ordinary string without being dereferenced.
std::string str(const char* s) { return s ? s : "(null)"; }

// ---- Library ----------------------------------------------------------------------------------

void libraryLoads(const ClapModule&, Findings& found)
{
    // The module argument goes unused because this rule needs a load of its own. The suite's
    // fixture holds the library open already, so dlopen hands back the same mapped library with
    // its count raised, and init runs nested inside the fixture's. The local pointer undoes both
    // when the rule returns.
    std::string error;
    auto module = ClapModule::open(TESSIVANE_CLAP_PATH, error);  // RTLD_LOCAL | RTLD_NOW, init
    found.check(module != nullptr, "the library does not load with a compatible entry: " + error);
    // The version is read only behind this test, because a failed open leaves a null pointer; that
    // failure has been recorded one step earlier.
    if (module)
        found.check(module->entry().clap_version.major >= 1, "clap_entry's version is pre-release");
}

// Runs a shell command and returns what it wrote to standard output. A pipe that cannot be opened
// gives an empty string, and the exit status is dropped, so callers must judge by the text alone:
// a tool that is not installed shows up as unexpected output, not as an error of its own.
std::string runCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // fgets takes at most 255 characters at a time here; a longer line arrives in pieces that
        // the appends join again, so the buffer size sets no limit on line length.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

void exportsOnlyEntry(const ClapModule&, Findings& found)
{
    // For a defined symbol nm prints address, type and name, and awk keeps the last two:
    // "0000000000004010 D clap_entry" becomes "D clap_entry" and a line break. The whole output is
    // then compared, so a single further export breaks the match. The quotes let the path contain
    // spaces, though not a single quote.
    const std::string exported = runCommand(std::string("nm -D --defined-only '") + TESSIVANE_CLAP_PATH + "' | awk '{ print $2 \" \" $3 }'");
    // A data symbol (initialised: D, or read-only: R).
    found.check(exported == "D clap_entry\n" || exported == "R clap_entry\n", "the library exports more or other than clap_entry:\n" + exported);
}

void unknownFactoryIsNull(const ClapModule& module, Findings& found)
{
    const auto& entry = module.entry();
    // The true id has to work first; otherwise an entry that answers null to everything would pass
    // the loop below.
    found.check(entry.get_factory(CLAP_PLUGIN_FACTORY_ID) != nullptr, "no plug-in factory");
    // The near misses are one character short or a little longer than the real id, so an entry
    // that compares only a prefix gets caught. The ids of other CLAP factories must give null too,
    // not the plug-in factory under another name.
    for (const char* id : {"clap.plugin-factory.x", "clap.plugin-factor", "", "clap.preset-discovery-factory/2", "clap.plugin-invalidation-factory/1"})
        found.check(entry.get_factory(id) == nullptr, std::string("a factory for the unknown id \"") + id + "\"");
}

void pluginIdExact(const ClapModule& module, Findings& found)
{
    // Declared before any instance is created, so that the host structure handed to create_plugin
    // outlives each plug-in made here.
    TestHost host;
    const clap_plugin_factory* factory = module.factory();
    const std::string id = kTessivaneId;
    // Variants of the real id, some longer by one character and one shorter by one, to show up
    // prefix or partial comparison. The strings live in the loop's list, so the pointer passed to
    // the factory holds for the whole iteration.
    for (const std::string& wrong : {id + "x", id + ".", id.substr(0, id.size() - 1), std::string(), std::string("com.brassmarrow")}) {
        const clap_plugin* p = factory->create_plugin(factory, host.clapHost(), wrong.c_str());
        found.check(p == nullptr, "created a plug-in for the id \"" + wrong + "\"");
        // A plug-in created against the rule is still destroyed, so that a finding does not leak
        // an instance into the rules that run after this one.
        if (p)
            p->destroy(p);
    }
    // The positive case keeps the rule honest: a factory that refuses every id would otherwise
    // pass.
    const clap_plugin* p = factory->create_plugin(factory, host.clapHost(), id.c_str());
    found.check(p != nullptr, "no plug-in for its own id");
    if (p)
        p->destroy(p);
}

void repeatedNestedInit(const ClapModule& module, Findings& found)
{
    const auto& entry = module.entry();
    // Borrowed from the module's own string, which outlives all the calls below.
    const char* path = module.path().c_str();
    // The module is initialised once already: nest, unwind, repeat.
    found.check(entry.init(path), "a nested init answered false");
    // Counting the fixture's own init, the depth goes 1, 2, 3 and back to 1 here, then three times
    // 1, 2, 1 in the loop. It must not reach 0, because the module is shared by the whole suite;
    // keep each init matched by one deinit when changing this.
    found.check(entry.init(path), "a second nested init answered false");
    entry.deinit();
    entry.deinit();
    for (int round = 0; round < 3; ++round) {
        found.check(entry.init(path), "a repeated init answered false");
        entry.deinit();
    }
    // The answers of init alone prove little, so the rule ends by playing sound: an entry that
    // tore its data down on an inner deinit would fail to create, to activate or to be heard.
    auto m = makeInstance(module);
    found.check(m.plugin->created(), "no plug-in after nested and repeated init/deinit");
    if (m.plugin->created()) {
        found.check(m->activate(48000.0, 1, 512), "no activation after nested and repeated init/deinit");
        // A burst of 64 frames on the left, in a single block of 512. The left output must be
        // above zero somewhere; how loud it is does not matter here.
        Stereo out = m->render(leftBurst(512, 64), 512);
        found.check(peak(out.left) > 0.0, "no sound after nested and repeated init/deinit");
    }
}

void pluginIdsUnique(const ClapModule& module, Findings& found)
{
    const clap_plugin_factory* f = module.factory();
    const std::uint32_t count = f->get_plugin_count(f);
    found.check(count >= 1, "the factory lists no plug-in");
    // insert() answers false in its second member when the id is present already, which is how a
    // duplicate is detected without a second lookup.
    std::set<std::string> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_plugin_descriptor* d = f->get_plugin_descriptor(f, i);
        // A null descriptor or id is recorded here and then skipped, since building a std::string
        // from a null pointer is undefined.
        found.check(d && d->id, "descriptor " + std::to_string(i) + " is missing or has no id");
        if (d && d->id)
            found.check(ids.insert(d->id).second, std::string("the id ") + d->id + " is listed twice");
    }
    // Indices run from 0 to count - 1, so `count` itself is the first one out of range and must
    // give null.
    found.check(f->get_plugin_descriptor(f, count) == nullptr, "a descriptor past the count");
}

// ---- Descriptor -------------------------------------------------------------------------------

void descriptorComplete(const ClapModule& module, Findings& found)
{
    const clap_plugin_factory* f = module.factory();
    const clap_plugin_descriptor* d = f->get_plugin_descriptor(f, 0);
    // Everything below dereferences the descriptor, so a missing one ends the rule with a single
    // finding.
    if (!d) {
        found.check(false, "no descriptor");
        return;
    }
    found.check(clap_version_is_compatible(d->clap_version), "the descriptor's version is not compatible");
    found.check(d->id && *d->id, "no id");
    found.check(d->name && *d->name, "no name");
    // Only null is a finding for these fields, while an empty string passes; the id and name above
    // must also have content.
    for (const auto& [field, value] : std::vector<std::pair<const char*, const char*>>{
             {"vendor", d->vendor}, {"url", d->url}, {"manual_url", d->manual_url}, {"support_url", d->support_url},
             {"version", d->version}, {"description", d->description}})
        found.check(value != nullptr, std::string(field) + " is NULL (an empty string is safer)");
    unsigned major = 0, minor = 0, revision = 0;
    // Receives the fourth conversion, which must not happen: sscanf gives 3 for "1.2.3", 4 for
    // "1.2.3b" because a character is left over, and 2 for "1.2". Requiring exactly 3 thus refuses
    // both missing and trailing parts.
    char rest = 0;
    found.check(d->version && std::sscanf(d->version, "%u.%u.%u%c", &major, &minor, &revision, &rest) == 3,
                "the version is not MAJOR.MINOR.REV: " + str(d->version));
    found.check(d->features != nullptr, "no feature list");
}

void descriptorMatchesInstance(const ClapModule& module, Findings& found)
{
    const clap_plugin_factory* f = module.factory();
    const clap_plugin_descriptor* d = f->get_plugin_descriptor(f, 0);
    auto m = makeInstance(module);
    // The descriptor the instance itself points to. It may be another object than the factory's,
    // so everything below compares contents, not addresses.
    const clap_plugin_descriptor* own = m.plugin->plugin()->desc;
    if (!d || !own) {
        found.check(false, "a descriptor is missing");
        return;
    }
    // Both sides go through str(), so a field that is null in both descriptors counts as equal,
    // and one that is null in only one of them is reported as "(null)".
    for (const auto& [field, a, b] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"id", d->id, own->id}, {"name", d->name, own->name}, {"vendor", d->vendor, own->vendor},
             {"url", d->url, own->url}, {"manual_url", d->manual_url, own->manual_url},
             {"support_url", d->support_url, own->support_url}, {"version", d->version, own->version},
             {"description", d->description, own->description}})
        found.check(str(a) == str(b), std::string("plugin->desc's ") + field + " \"" + str(b) + "\" is not the factory's \"" + str(a) + "\"");
    // Comparing raw bytes works because clap_version is three 32-bit integers with no padding
    // between them.
    found.check(std::memcmp(&d->clap_version, &own->clap_version, sizeof(clap_version)) == 0, "the versions differ");
    // The feature lists are arrays ended by a null pointer. Copied into vectors they compare by
    // text, length and order, so the same features in another order are a finding.
    std::vector<std::string> fa, fb;
    for (const char* const* p = d->features; p && *p; ++p)
        fa.emplace_back(*p);
    for (const char* const* p = own->features; p && *p; ++p)
        fb.emplace_back(*p);
    found.check(fa == fb, "the feature lists differ");
}

void featuresValid(const ClapModule& module, Findings& found)
{
    const clap_plugin_factory* f = module.factory();
    const clap_plugin_descriptor* d = f->get_plugin_descriptor(f, 0);
    // The CLAP features that name what kind of plug-in this is; hosts sort by them. One is enough,
    // and further features are free as long as none repeats.
    const std::set<std::string> mainCategories{"instrument", "audio-effect", "note-effect", "note-detector", "analyzer"};
    std::set<std::string> seen;
    bool main = false;
    for (const char* const* p = d->features; p && *p; ++p) {
        found.check(seen.insert(*p).second, std::string("the feature \"") + *p + "\" is listed twice");
        main |= mainCategories.count(*p) > 0;
    }
    found.check(main, "no main category among the features");
}

// ---- Audio ports ------------------------------------------------------------------------------

std::vector<clap_audio_port_info> ports(const PluginInstance& p, bool input, Findings& found)
{
    // Collects the ports of one direction for the rules below and checks the extension's answers
    // on the way. Without the extension it records a finding and returns an empty list, so the
    // callers' loops simply do nothing.
    std::vector<clap_audio_port_info> list;
    const auto* ext = p.audioPorts();
    if (!ext) {
        found.check(false, "no audio-ports extension");
        return list;
    }
    const std::uint32_t n = ext->count(p.plugin(), input);
    for (std::uint32_t i = 0; i < n; ++i) {
        clap_audio_port_info info;
        // Fills the structure with a non-zero byte before the call. A field that get leaves
        // unwritten then holds an odd value instead of a convenient zero; an unwritten name, for
        // instance, has no terminator and fails the memchr test in portIdsValid.
        std::memset(&info, 0x5a, sizeof info);
        found.check(ext->get(p.plugin(), i, input, &info), "get of port " + std::to_string(i) + " answered false");
        list.push_back(info);
    }
    // Index n is one past the last port. The structure stays uninitialised on purpose, as only the
    // answer is looked at.
    clap_audio_port_info past;
    found.check(!ext->get(p.plugin(), n, input, &past), "a port past the count");
    return list;
}

const char* direction(bool input) { return input ? "input" : "output"; }

void portIdsValid(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const bool input : {true, false}) {
        // Made anew for each direction, so an input and an output may share an id; only a repeat
        // within one direction is a finding.
        std::set<clap_id> ids;
        for (const auto& info : ports(*m.plugin, input, found)) {
            found.check(info.id != CLAP_INVALID_ID, std::string("an ") + direction(input) + " port has the invalid id");
            found.check(ids.insert(info.id).second, std::string(direction(input)) + " port id " + std::to_string(info.id) + " twice");
            // Searches the whole fixed array for the terminator. strlen would read beyond the
            // array in exactly the case this is meant to detect.
            found.check(std::memchr(info.name, 0, sizeof info.name) != nullptr, "a port name is not terminated");
        }
    }
}

void mainPortFirst(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const bool input : {true, false}) {
        const auto list = ports(*m.plugin, input, found);
        found.check(!list.empty(), std::string("no ") + direction(input) + " port");
        // Only a main port somewhere other than index 0 is reported; a list with no port marked as
        // main passes this loop.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].flags & CLAP_AUDIO_PORT_IS_MAIN)
                found.check(i == 0, std::string("a main ") + direction(input) + " port at index " + std::to_string(i));
    }
}

void portFlagsConsistent(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const bool input : {true, false}) {
        for (const auto& info : ports(*m.plugin, input, found)) {
            if (info.flags & CLAP_AUDIO_PORT_PREFERS_64BITS)
                found.check(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, "PREFERS_64BITS without SUPPORTS_64BITS");
            // Asked of every port, whatever its flags.
            found.check(info.channel_count > 0, "a port without channels");
        }
    }
    // Ports that require a common sample size must all offer the same sizes.
    std::set<bool> sizes;
    // Gathers, over both directions, whether each port that needs the common size also offers 64
    // bits. The set can hold true, false or both: two entries mean that one port offers 64 bits
    // and another does not, so no common choice covers them all. With no such port the set is
    // empty and the rule holds.
    for (const bool input : {true, false})
        for (const auto& info : ports(*m.plugin, input, found))
            if (info.flags & CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE)
                sizes.insert((info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) != 0);
    found.check(sizes.size() <= 1, "ports requiring a common sample size offer different sizes");
}

void portTypeMatchesChannels(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const bool input : {true, false})
        for (const auto& info : ports(*m.plugin, input, found)) {
            const std::string type = str(info.port_type);
            if (type == CLAP_PORT_MONO)
                found.check(info.channel_count == 1, "a mono port with " + std::to_string(info.channel_count) + " channels");
            if (type == CLAP_PORT_STEREO)
                found.check(info.channel_count == 2, "a stereo port with " + std::to_string(info.channel_count) + " channels");
        }
}

void inPlacePairValid(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    const auto in = ports(*m.plugin, true, found);
    const auto out = ports(*m.plugin, false, found);
    // Returns a pointer into the list it was given, valid as long as `in` and `out` stay
    // unchanged, or null when no port has the id.
    auto find = [](const std::vector<clap_audio_port_info>& list, clap_id id) -> const clap_audio_port_info* {
        for (const auto& p : list)
            if (p.id == id)
                return &p;
        return nullptr;
    };
    // Walks both directions, because a one-sided pair may be visible from one end only: if input 0
    // names output 0 while output 0 names no pair, only the pass over the inputs reports it.
    for (const auto& [list, other] : {std::pair{&in, &out}, std::pair{&out, &in}})
        for (const auto& p : *list) {
            // The invalid id is how a port says it has no in-place partner, which is allowed.
            if (p.in_place_pair == CLAP_INVALID_ID)
                continue;
            const auto* pair = find(*other, p.in_place_pair);
            found.check(pair != nullptr, "an in-place pair names no port of the other direction");
            if (pair) {
                found.check(pair->in_place_pair == p.id, "an in-place pair is not mutual");
                found.check(pair->channel_count == p.channel_count, "an in-place pair of different channel counts");
            }
        }
}

// ---- Parameters -------------------------------------------------------------------------------

std::vector<clap_param_info> paramInfos(const PluginInstance& p, Findings& found)
{
    // Gathers every parameter's description for the rules below, in index order. A missing
    // extension gives a finding and an empty list, on which the callers' loops do nothing.
    std::vector<clap_param_info> list;
    if (!p.params()) {
        found.check(false, "no params extension");
        return list;
    }
    for (std::uint32_t i = 0; i < p.paramCount(); ++i)
        list.push_back(p.paramInfo(i));
    // Only the answer for the first index past the end counts; the contents are not read.
    clap_param_info past;
    found.check(!p.params()->get_info(p.plugin(), p.paramCount(), &past), "get_info past the count answered true");
    return list;
}

void paramIdsValid(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    std::set<clap_id> ids;
    for (const auto& info : paramInfos(*m.plugin, found)) {
        found.check(info.id != CLAP_INVALID_ID, "a parameter with the invalid id");
        found.check(ids.insert(info.id).second, "parameter id " + std::to_string(info.id) + " twice");
        // The terminator is looked for first, and && then lets the first character be read only if
        // one was found.
        found.check(std::memchr(info.name, 0, sizeof info.name) && info.name[0], "a parameter name empty or not terminated");
    }
}

void paramModulesWellFormed(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const auto& info : paramInfos(*m.plugin, found)) {
        // Must come before the std::string below, whose constructor reads up to the terminator and
        // would run past the array without one.
        if (!std::memchr(info.module, 0, sizeof info.module)) {
            found.check(false, "a module path is not terminated");
            continue;
        }
        const std::string path = info.module;
        // An empty path puts the parameter at the top level and is fine. It also has to leave
        // here, since front() and back() are undefined on an empty string.
        if (path.empty())
            continue;
        // "Reverb/Tone" passes; "/Reverb", "Reverb/" and "Reverb//Tone" do not, because each would
        // contain an unnamed level.
        found.check(path.front() != '/' && path.back() != '/' && path.find("//") == std::string::npos,
                    std::string(info.name) + ": the module path \"" + path + "\" is not well formed");
    }
}

void paramRanges(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const auto& info : paramInfos(*m.plugin, found)) {
        // Tested apart from the order of the bounds so that the message names the cause. A NaN
        // also fails the comparison below, as comparisons with NaN are false, and is then listed
        // twice.
        const bool finite = std::isfinite(info.min_value) && std::isfinite(info.max_value) && std::isfinite(info.default_value);
        found.check(finite, std::string(info.name) + ": a bound or the default is not finite");
        found.check(info.min_value <= info.default_value && info.default_value <= info.max_value,
                    std::string(info.name) + ": the default lies outside [min, max]");
    }
}

void steppedIntegerBounds(const ClapModule& module, Findings& found)
{
    // A value is whole when floor() leaves it unchanged. Only stepped parameters are held to this;
    // continuous ones may have any bounds.
    auto m = makeInstance(module);
    for (const auto& info : paramInfos(*m.plugin, found))
        if (info.flags & CLAP_PARAM_IS_STEPPED)
            found.check(info.min_value == std::floor(info.min_value) && info.max_value == std::floor(info.max_value) &&
                            info.default_value == std::floor(info.default_value),
                        std::string(info.name) + ": stepped with bounds or a default that are not whole numbers");
}

void bypassRules(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    // Counts over the whole list, since the limit of one applies to the plug-in; none at all is
    // allowed.
    int bypasses = 0;
    for (const auto& info : paramInfos(*m.plugin, found))
        if (info.flags & CLAP_PARAM_IS_BYPASS) {
            ++bypasses;
            found.check(info.flags & CLAP_PARAM_IS_STEPPED, std::string(info.name) + ": a bypass that is not stepped");
        }
    found.check(bypasses <= 1, "more than one bypass parameter");
}

void perFlagsNeedBase(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    // All per-voice automation flags in one mask: any one of them calls for the plain AUTOMATABLE
    // flag. The modulation mask below works the same way with MODULATABLE.
    constexpr std::uint32_t perAutomation = CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID | CLAP_PARAM_IS_AUTOMATABLE_PER_KEY |
                                            CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL | CLAP_PARAM_IS_AUTOMATABLE_PER_PORT;
    constexpr std::uint32_t perModulation = CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID | CLAP_PARAM_IS_MODULATABLE_PER_KEY |
                                            CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL | CLAP_PARAM_IS_MODULATABLE_PER_PORT;
    for (const auto& info : paramInfos(*m.plugin, found)) {
        if (info.flags & perAutomation)
            found.check(info.flags & CLAP_PARAM_IS_AUTOMATABLE, std::string(info.name) + ": per-note/key/channel/port automation without AUTOMATABLE");
        if (info.flags & perModulation)
            found.check(info.flags & CLAP_PARAM_IS_MODULATABLE, std::string(info.name) + ": per-note/key/channel/port modulation without MODULATABLE");
    }
}

void readonlyNotAutomatable(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const auto& info : paramInfos(*m.plugin, found))
        if (info.flags & CLAP_PARAM_IS_READONLY)
            found.check(!(info.flags & (CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE)),
                        std::string(info.name) + ": READONLY but automatable or modulatable");
}

void enumStepped(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    for (const auto& info : paramInfos(*m.plugin, found))
        if (info.flags & CLAP_PARAM_IS_ENUM)
            found.check(info.flags & CLAP_PARAM_IS_STEPPED, std::string(info.name) + ": ENUM but not STEPPED");
}

void valueTextRoundTrip(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    const auto* params = m->params();
    // Counts the parameters for which at least one value gave a text, for the all-or-nothing check
    // at the end.
    int withText = 0;
    const auto infos = paramInfos(*m.plugin, found);
    for (const auto& info : infos) {
        // The bounds and the default are put in directly, so that they are tested exactly even if
        // the evenly spaced values below miss them by rounding.
        std::vector<double> values{info.min_value, info.max_value, info.default_value};
        // A stepped parameter is tried at each whole value: a range of 0 to 16 gives 16 steps and
        // 17 values. Any other is sampled at 1001 evenly spaced points.
        const int steps = (info.flags & CLAP_PARAM_IS_STEPPED) ? static_cast<int>(info.max_value - info.min_value) : 1000;
        for (int s = 0; s <= steps; ++s)
            values.push_back(info.min_value + (info.max_value - info.min_value) * s / steps);
        bool any = false;
        for (const double v : values) {
            char text[CLAP_NAME_SIZE] = {};
            if (!params->value_to_text(m->plugin(), info.id, v, text, sizeof text))
                continue;
            any = true;
            // Starts as NaN, so a text_to_value that answers true without writing a result fails
            // the range check below, where every comparison with NaN is false.
            double back = std::nan("");
            const bool parsed = params->text_to_value(m->plugin(), info.id, text, &back);
            found.check(parsed, std::string(info.name) + ": the text \"" + text + "\" does not parse");
            if (!parsed)
                continue;
            // Rounding in the text must not lead out of the range: a maximum shown rounded up
            // could otherwise parse to a value above it.
            found.check(back >= info.min_value && back <= info.max_value, std::string(info.name) + ": \"" + text + "\" parses outside the range");
            // Texts are compared, not numbers, since a text may round. If 0.1234 reads "12.3 %"
            // and that parses to 0.123, the numbers differ, but both read "12.3 %" and the round
            // trip holds.
            char again[CLAP_NAME_SIZE] = {};
            params->value_to_text(m->plugin(), info.id, back, again, sizeof again);
            found.check(std::strcmp(text, again) == 0,
                        std::string(info.name) + ": " + std::to_string(v) + " reads \"" + text + "\", which parses to a value reading \"" + again + "\"");
        }
        withText += any ? 1 : 0;
    }
    // Text for none of the parameters is accepted, and so is text for all; a mixture points to a
    // parameter that was forgotten.
    found.check(withText == 0 || withText == static_cast<int>(infos.size()), "value_to_text works for some parameters only");
}

void defaultsAfterInit(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    // Compared exactly: the default has to come back as the very double that get_info announced,
    // not as a nearby value that went through a float.
    for (const auto& info : paramInfos(*m.plugin, found))
        found.check(m->value(info.id) == info.default_value, std::string(info.name) + ": get_value " + std::to_string(m->value(info.id)) +
                                                                 " is not the default " + std::to_string(info.default_value));
}

// Random values for every automatable or stepped parameter, as one set of events at `time`.
std::vector<std::pair<clap_id, double>> randomValues(const std::vector<clap_param_info>& infos, Random& r, bool automatableOnly)
{
    // With automatableOnly false every parameter gets a value. Skipped parameters draw no number,
    // so the same seed gives the same values only for the same list and the same choice.
    std::vector<std::pair<clap_id, double>> set;
    for (const auto& info : infos) {
        if (automatableOnly && !(info.flags & CLAP_PARAM_IS_AUTOMATABLE))
            continue;
        // next() lies in [0, 1), so the value stays within the bounds. A stepped one is then
        // rounded: in a range of 0 to 16 a draw of 0.4 gives 6.4 and becomes 6.
        double v = info.min_value + (info.max_value - info.min_value) * r.next();
        if (info.flags & CLAP_PARAM_IS_STEPPED)
            v = std::round(v);
        set.emplace_back(info.id, v);
    }
    return set;
}

std::vector<double> allValues(const PluginInstance& p, const std::vector<clap_param_info>& infos)
{
    // Values in the order of `infos`, so that two instances can be compared with one ==, which is
    // exact. Read through get_value, hence on the main thread.
    std::vector<double> v;
    for (const auto& info : infos)
        v.push_back(p.value(info.id));
    return v;
}

// One block through `p` with `events`, on the audio thread.
Stereo processOnce(PluginInstance& p, const InputEvents& events, const Stereo& input)
{
    // The input is copied because the process structure takes mutable channel pointers. The
    // instance must be active and processing, with a maximum block of at least input.frames(); the
    // status and the output events are dropped.
    Stereo in = input, out(input.frames());
    float* ins[2] = {in.left.data(), in.right.data()};
    float* outs[2] = {out.left.data(), out.right.data()};
    clap_audio_buffer ib{ins, nullptr, 2, 0, 0};
    clap_audio_buffer ob{outs, nullptr, 2, 0, 0};
    OutputEvents o;
    // The -1 says that no steady time is available, and the null that there is no transport. The
    // structure only points to the locals around it, which is fine as the call below ends before
    // they go.
    const clap_process block{-1, static_cast<std::uint32_t>(input.frames()), nullptr, &ib, &ob, 1, 1, events.list(), o.list()};
    p.process(block);
    return out;
}

void flushEqualsProcess(const ClapModule& module, Findings& found)
{
    // A fixed seed makes a failure repeatable; the three rounds go on drawing from the same
    // generator and so use different values.
    Random r(7);
    const Stereo input = stereoNoise(2048, 3);
    for (int round = 0; round < 3; ++round) {
        // Two separate instances follow the same history and differ only in how the values reach
        // them, so any difference in values or sound comes from that path.
        auto viaFlush = makeInstance(module);
        auto viaProcess = makeInstance(module);
        const auto infos = paramInfos(*viaFlush.plugin, found);

        // Flushed while inactive, then played; and sent with the first block of the same play.
        const auto set = randomValues(infos, r, true);
        InputEvents events;
        std::vector<TimedValue> changes;
        for (const auto& [id, v] : set) {
            events.value(0, id, v);
            changes.push_back({0, id, v});
        }
        // Sent before activate, so this flush runs on the main thread.
        OutputEvents out;
        viaFlush->flush(events, out);
        viaFlush->activate(48000.0, 1, 512);
        viaProcess->activate(48000.0, 1, 512);
        // 2048 frames in blocks of 512 make four blocks. In the other render the changes sit on
        // frame 0, so both instances have the new values before the first sample, and their
        // outputs must agree bit for bit.
        const Stereo a = viaFlush->render(input, 512);
        const Stereo b = viaProcess->render(input, 512, changes);
        found.check(allValues(*viaFlush.plugin, infos) == allValues(*viaProcess.plugin, infos), "flush and process leave different values");
        found.check(firstDifference(a.left, b.left) < 0 && firstDifference(a.right, b.right) < 0, "flush and process sound different");
        found.check(firstDifference(a.left, makeInstance(module)->render(input, 512).left) >= 0 || set.empty(), "the events changed nothing");

        // While active, on the audio thread between blocks: the next block sounds the same.
        const auto more = randomValues(infos, r, true);
        // The second stage builds on the first: both instances carry the same tail from the render
        // above, so smoothing or leftovers that differ between the two paths would be heard here.
        InputEvents later;
        std::vector<TimedValue> laterChanges;
        for (const auto& [id, v] : more) {
            later.value(0, id, v);
            laterChanges.push_back({0, id, v});
        }
        // The instance is active by now, so this flush runs on the audio thread.
        viaFlush->flush(later, out);
        const Stereo c = viaFlush->render(input, 512);
        const Stereo d = viaProcess->render(input, 512, laterChanges);
        found.check(allValues(*viaFlush.plugin, infos) == allValues(*viaProcess.plugin, infos), "an active flush and process leave different values");
        found.check(firstDifference(c.left, d.left) < 0 && firstDifference(c.right, d.right) < 0, "an active flush and process sound different");
    }
    // Every parameter, the program included: the same values once the main thread has had its
    // turn (a program set while active is selected there).
    for (const bool active : {false, true}) {
        auto viaFlush = makeInstance(module);
        auto viaProcess = makeInstance(module);
        const auto infos = paramInfos(*viaFlush.plugin, found);
        InputEvents events;
        for (const auto& [id, v] : randomValues(infos, r, false))
            events.value(0, id, v);
        // Only the flushing instance varies between the two passes. The other has to be active in
        // both, because its events travel with a process call.
        if (active) {
            viaFlush->activate(48000.0, 1, 512);
            viaFlush->startProcessing();
        }
        viaProcess->activate(48000.0, 1, 512);
        viaProcess->startProcessing();
        OutputEvents out;
        viaFlush->flush(events, out);
        // A silent block is enough, since this part compares values and not sound.
        processOnce(*viaProcess.plugin, events, Stereo(256));
        // Must precede the comparison: until the requested callback has run, a program sent while
        // active may not have been taken over yet, and the values would differ for that reason
        // alone.
        viaFlush->runMainThreadCallback();
        viaProcess->runMainThreadCallback();
        found.check(allValues(*viaFlush.plugin, infos) == allValues(*viaProcess.plugin, infos),
                    std::string("with the program, ") + (active ? "an active" : "an inactive") + " flush and process leave different values");
    }
}

void cookiesIgnored(const ClapModule& module, Findings& found)
{
    auto withCookie = makeInstance(module);
    auto withoutCookie = makeInstance(module);
    const auto infos = paramInfos(*withCookie.plugin, found);
    Random r(11);
    // Two event lists with the same values, one carrying the cookies from get_info and the other
    // null. The lookup uses the id as an index into `infos`, so it relies on parameter ids equal
    // to their positions in the list.
    InputEvents a, b;
    for (const auto& [id, v] : randomValues(infos, r, true)) {
        a.value(0, id, v, CLAP_CORE_EVENT_SPACE_ID, infos[id].cookie);
        b.value(0, id, v, CLAP_CORE_EVENT_SPACE_ID, nullptr);
    }
    OutputEvents out;
    withCookie->flush(a, out);
    withoutCookie->flush(b, out);
    found.check(allValues(*withCookie.plugin, infos) == allValues(*withoutCookie.plugin, infos), "a null cookie acts differently from the parameter's cookie");
    // Guards against an empty success: if neither list had any effect, the comparison above would
    // hold as well.
    found.check(allValues(*withCookie.plugin, infos) != allValues(*makeInstance(module).plugin, infos), "the events changed nothing");
}

void wrongSpaceIgnored(const ClapModule& module, Findings& found)
{
    auto flushed = makeInstance(module);
    auto processed = makeInstance(module);
    // The untouched reference. It is first compared while inactive and later processes the same
    // input without events, so it shows what the other two should look like if the events were
    // ignored.
    auto fresh = makeInstance(module);
    const auto infos = paramInfos(*fresh.plugin, found);
    Random r(13);
    // These look like ordinary PARAM_VALUE events but carry 0x2a as their event space instead of
    // the core one, so their type number must not be read as a parameter change.
    InputEvents events;
    for (const auto& [id, v] : randomValues(infos, r, false))
        events.value(0, id, v, 0x2a);
    OutputEvents out;
    flushed->flush(events, out);
    found.check(allValues(*flushed.plugin, infos) == allValues(*fresh.plugin, infos), "a flushed PARAM_VALUE of another event space changed a value");

    const Stereo input = stereoNoise(1024);
    for (auto* p : {processed.plugin.get(), fresh.plugin.get()}) {
        p->activate(48000.0, 1, 1024);
        p->startProcessing();
    }
    const Stereo a = processOnce(*processed.plugin, events, input);
    const Stereo b = processOnce(*fresh.plugin, InputEvents(), input);
    // Gives a program change that was wrongly accepted the chance to take effect, so that the
    // comparison below would reveal it.
    processed->runMainThreadCallback();
    found.check(allValues(*processed.plugin, infos) == allValues(*fresh.plugin, infos), "a PARAM_VALUE of another event space in process changed a value");
    found.check(firstDifference(a.left, b.left) < 0 && firstDifference(a.right, b.right) < 0, "a PARAM_VALUE of another event space changed the sound");
}

// Defined with the processing rules below.
void fuzzBlock(PluginInstance& p, const InputEvents& events, Random& r, Findings& found, const std::string& where);

void fuzzedValuesStayClean(const ClapModule& module, Findings& found)
{
    // One instance lives through all the sets, so each starts from the state the previous one
    // left, tail included.
    auto m = makeInstance(module);
    const auto infos = paramInfos(*m.plugin, found);
    m->activate(48000.0, 1, 512);
    m->startProcessing();
    Random r(17);
    for (int set = 0; set < 50 && found.empty(); ++set) {
        // Every fifth set snaps to the bounds; changes land every 10, 100 or 1000 frames.
        const std::uint32_t interval = std::array<std::uint32_t, 3>{10, 100, 1000}[set % 3];
        // Five blocks of 512 frames make 2560 frames per set, enough for the longest interval to
        // come round more than once.
        for (int block = 0; block < 5 && found.empty(); ++block) {
            InputEvents events;
            // Continues the interval across block borders. With 100 frames, block 1 starts at
            // frame 512, which is 12 past a multiple, so its first change is at 88, that is frame
            // 600. With 1000 frames, block 2 starts at 1024 and would need offset 976, beyond the
            // block, so it gets no change at all.
            for (std::uint32_t t = (block * 512) % interval ? interval - (block * 512) % interval : 0; t < 512; t += interval)
                for (const auto& info : infos) {
                    if (!(info.flags & CLAP_PARAM_IS_AUTOMATABLE))
                        continue;
                    double v = info.min_value + (info.max_value - info.min_value) * r.next();
                    if (set % 5 == 4)
                        v = r.next() < 0.5 ? info.min_value : info.max_value;
                    // Comes after the choice above so that every stepped value sent is whole,
                    // whichever way it was made.
                    if (info.flags & CLAP_PARAM_IS_STEPPED)
                        v = std::round(v);
                    events.value(t, info.id, v);
                }
            fuzzBlock(*m.plugin, events, r, found, "fuzz set " + std::to_string(set) + ", block " + std::to_string(block));
        }
    }
    // Modulation events for every parameter, which the plug-in does not offer: still clean.
    InputEvents mods;
    // Amounts lie in [-2, 2), at eight times per parameter. They are added parameter by parameter,
    // so out of time order; InputEvents sorts them, as CLAP requires of an event list.
    for (const auto& info : infos)
        for (std::uint32_t t = 0; t < 512; t += 64)
            mods.mod(t, info.id, (r.next() - 0.5) * 4.0);
    fuzzBlock(*m.plugin, mods, r, found, "modulation events");
}

// ---- Processing -------------------------------------------------------------------------------

constexpr float kSentinel = -7.77e33f;  // what no output sample is

// One block out of place through padded buffers: unwritten frames, writes past the frame count
// and changes to the input all show.
struct PaddedBlock {
    // Frames kept behind the block on each channel. Writes that overrun by up to this many frames
    // land in memory the block owns and can be detected.
    static constexpr std::size_t kPad = 64;
    std::vector<float> in[2], inCopy[2], out[2];
    // These arrays and the two buffers below point into this same object. A copied or moved block
    // would still point at the old one, so construct it where it is used and do not resize the
    // vectors; overwriting samples in place is fine.
    float* ins[2];
    float* outs[2];
    clap_audio_buffer inBuffer{};
    clap_audio_buffer outBuffer{};
    std::uint32_t frames;

    PaddedBlock(std::uint32_t n, Random& r, bool subnormalInput) : frames(n)
    {
        for (int c = 0; c < 2; ++c) {
            // The space behind the input holds the sentinel as well, so a plug-in that reads too
            // far takes in a huge number that is likely to show in its output.
            in[c].assign(n + kPad, kSentinel);
            out[c].assign(n + kPad, kSentinel);
            // In the subnormal case every third sample is below 1e-40, under the smallest normal
            // float of about 1.18e-38; the others are noise in [-0.5, 0.5). Either way one number
            // is drawn per sample, so the choice does not shift the random sequence.
            for (std::uint32_t i = 0; i < n; ++i)
                in[c][i] = subnormalInput && (i % 3 == 0) ? 1e-40f * static_cast<float>(r.next()) : static_cast<float>(r.next() - 0.5);
            // Taken after the fill, as the reference for the input check. Whoever changes `in`
            // later and still wants check() has to renew this copy.
            inCopy[c] = in[c];
            ins[c] = in[c].data();
            outs[c] = out[c].data();
        }
        inBuffer = {ins, nullptr, 2, 0, 0};
        outBuffer = {outs, nullptr, 2, 0, 0};
    }
    // The result refers to this block and to the two event lists, so all three must live until the
    // process call is over. The cast is needed because the method is const while the plug-in must
    // be able to write the output buffer.
    clap_process process(const InputEvents& events, const OutputEvents& o) const
    {
        return {-1, frames, nullptr, &inBuffer, const_cast<clap_audio_buffer*>(&outBuffer), 1, 1, events.list(), o.list()};
    }
    void check(Findings& found, const std::string& where) const
    {
        for (int c = 0; c < 2; ++c) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                // Exact comparison is right, because an untouched frame still holds the very float
                // that was stored. It has to come before the next test: the sentinel is itself a
                // normal number and would pass there.
                if (out[c][i] == kSentinel) {
                    found.check(false, where + ": frame " + std::to_string(i) + " of channel " + std::to_string(c) + " was not written");
                    // One bad frame settles the block. Going on would fill the twenty places in
                    // Findings with neighbouring frames.
                    return;
                }
                // Catches NaN, infinities and subnormal numbers, the last being slow on many
                // processors when they linger in feedback paths.
                if (!isNormalOrZero(out[c][i])) {
                    found.check(false, where + ": frame " + std::to_string(i) + " is " + std::to_string(out[c][i]) + ", not a normal number");
                    return;
                }
            }
            for (std::size_t i = frames; i < out[c].size(); ++i)
                if (out[c][i] != kSentinel) {
                    found.check(false, where + ": written past the frame count");
                    return;
                }
            // Covers the space behind the input too, since whole vectors are compared.
            found.check(in[c] == inCopy[c], where + ": the input was changed during out-of-place processing");
        }
    }
};

void fuzzBlock(PluginInstance& p, const InputEvents& events, Random& r, Findings& found, const std::string& where)
{
    // The size is fixed, so the instance must have been activated for at least 512 frames. The
    // noise comes from the caller's generator, which makes parameter values and audio together
    // repeatable from one seed.
    PaddedBlock block(512, r, false);
    OutputEvents out;
    found.check(p.process(block.process(events, out)) != CLAP_PROCESS_ERROR, where + ": process answered ERROR");
    block.check(found, where);
}

void outputCleanAndBounded(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    m->activate(44100.0, 1, 1024);
    m->startProcessing();
    Random r(29);
    for (int b = 0; b < 40 && found.empty(); ++b) {
        // below(1024) gives 0 to 1023, so the sizes run from 1 to the activated maximum of 1024,
        // both included.
        const std::uint32_t n = 1 + r.below(1024);
        PaddedBlock block(n, r, b % 2 == 1);
        InputEvents events;
        OutputEvents out;
        const auto p = block.process(events, out);
        found.check(m->process(p) != CLAP_PROCESS_ERROR, "process answered ERROR");
        block.check(found, "block " + std::to_string(b) + " of " + std::to_string(n) + " frames" + (b % 2 ? " (subnormal input)" : ""));
    }
    // Silence after sound: the tail must come out clean too, down to nothing.
    for (int b = 0; b < 200 && found.empty(); ++b) {
        // The block needs a generator for its constructor, but the noise is overwritten with zeros
        // at once; a separate one leaves `r` alone. The 200 blocks make 204800 frames, about 4.6
        // seconds at 44100 Hz, in which a decaying tail passes through ever smaller numbers.
        Random quiet(0);
        PaddedBlock block(1024, quiet, false);
        // Only the first 1024 frames are cleared, so the sentinels behind them stay. The reference
        // copy must follow, or check() would report the input as changed.
        for (int c = 0; c < 2; ++c) {
            std::fill_n(block.in[c].begin(), 1024, 0.0f);
            block.inCopy[c] = block.in[c];
        }
        InputEvents events;
        OutputEvents out;
        m->process(block.process(events, out));
        block.check(found, "silent block " + std::to_string(b));
    }
}

void ratesAndBlockSizes(const ClapModule& module, Findings& found)
{
    // Includes very low and very high rates and two that are not whole numbers, since CLAP passes
    // the rate as a double.
    const std::vector<double> rates{1000.0, 8000.0, 22050.0, 44100.0, 47999.7, 88200.0, 96000.0, 176400.25, 192000.0, 384000.0, 768000.0};
    const std::vector<std::uint32_t> maxima{1, 31, 512, 1000, 16384};
    Random r(31);
    for (const double rate : rates) {
        // One instance per rate goes through all the maxima, so each step is also a reactivation
        // with another buffer size, sometimes larger and sometimes much larger.
        auto m = makeInstance(module);
        for (const std::uint32_t max : maxima) {
            const std::string where = std::to_string(rate) + " Hz, max " + std::to_string(max) + " frames";
            if (!m->activate(rate, 1, max)) {
                // Without activation the plug-in must not be asked to process, so this combination
                // ends here and the next one is tried.
                found.check(false, where + ": activate answered false");
                continue;
            }
            m->startProcessing();
            // Random sizes within the maximum (at most 2048), then the maximum itself.
            std::vector<std::uint32_t> sizes;
            // With a maximum of 1, below(1) is 0 and every size is 1. With 16384 the random sizes
            // stop at 2048, which keeps the rule quick, and only the block added after them uses
            // the full length.
            for (int i = 0; i < 4; ++i)
                sizes.push_back(1 + r.below(std::min<std::uint32_t>(max, 2048)));
            sizes.push_back(max);
            for (const std::uint32_t n : sizes) {
                PaddedBlock block(n, r, false);
                InputEvents events;
                OutputEvents out;
                // Odd sizes also carry a transport event, which has to be tolerated like any other
                // event.
                if (n % 2)
                    events.transport(0);
                found.check(m->process(block.process(events, out)) != CLAP_PROCESS_ERROR, where + ": process answered ERROR");
                block.check(found, where + ", a block of " + std::to_string(n));
            }
            // Needed before the next round, since activate may only be called on an inactive
            // plug-in.
            m->deactivate();
        }
    }
}

void inPlaceEqualsOutOfPlace(const ClapModule& module, Findings& found)
{
    // The two sizes put the same changes at different places: frame 1500 is offset 28 of block 23
    // with 64 frames, but the first frame of block 3 with 500. The size 64 also ends the 4000
    // frames with a short block of 32.
    for (const std::uint32_t block : {64u, 500u}) {
        auto a = makeInstance(module);
        auto b = makeInstance(module);
        a->activate(48000.0, 1, block);
        b->activate(48000.0, 1, block);
        const Stereo input = stereoNoise(4000, 37);
        const std::vector<TimedValue> changes{{100, 1, 0.8}, {1500, 5, 0.3}};
        const Stereo outOfPlace = a->render(input, block, changes, false);
        const Stereo inPlace = b->render(input, block, changes, true);
        found.check(firstDifference(outOfPlace.left, inPlace.left) < 0 && firstDifference(outOfPlace.right, inPlace.right) < 0,
                    "in-place output differs from out-of-place output at blocks of " + std::to_string(block));
        // Two silent outputs would be equal too, so there has to be sound for the comparison to
        // mean anything.
        found.check(peak(inPlace.right) > 0.01, "no sound in place");
    }
}

void constantMaskTruthful(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    m->activate(48000.0, 1, 256);
    m->startProcessing();
    Random r(41);
    for (int b = 0; b < 60; ++b) {
        PaddedBlock block(256, r, false);
        // Silent input in the second half: the output may then be constant.
        if (b >= 30)
            for (int c = 0; c < 2; ++c) {
                // Zeros the input and declares it: bits 0 and 1 of the mask, together 3, mark both
                // channels as constant. The stale reference copy does not matter, as this rule
                // does not call check().
                std::fill_n(block.in[c].begin(), 256, 0.0f);
                block.inBuffer.constant_mask = 3;
            }
        InputEvents events;
        OutputEvents out;
        m->process(block.process(events, out));
        // Only a claim is tested. A plug-in that leaves the mask at its initial 0 passes, even
        // when its output is constant.
        for (std::uint32_t c = 0; c < 2; ++c)
            if (block.outBuffer.constant_mask & (std::uint64_t{1} << c)) {
                const auto& ch = block.out[c];
                // Looks at the block's 256 frames and not at the sentinels behind them. Compares
                // bits, so a mixture of 0.0 and -0.0 does not count as constant.
                const bool constant = std::all_of(ch.begin(), ch.begin() + 256, [&](float x) { return sameBits(x, ch[0]); });
                found.check(constant, "block " + std::to_string(b) + ": constant_mask marks channel " + std::to_string(c) + ", which is not constant");
            }
    }
}

void statusMatchesOutput(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    m->activate(48000.0, 1, 512);
    const bool hasTail = m->tail() != nullptr;
    // The tail in frames sets the length of the test. With 48000 it comes to 12 * 48000 / 512 + 4
    // = 1129 blocks, or 578048 frames.
    const std::size_t tail = hasTail ? m->tail()->get(m->plugin()) : 0;
    // Sound, then silence: the output decays to nothing (the engine's guard ends it) well within
    // twelve tails.
    const std::size_t frames = 512 * (12 * tail / 512 + 4);
    // Exactly eight blocks of 512, so no block is partly burst and partly silence, and each can be
    // judged as one or the other.
    const std::size_t burst = 4096;
    const Stereo input = leftBurst(frames, burst, 43);
    std::vector<clap_process_status> statuses;
    const Stereo out = m->render(input, 512, {}, false, &statuses);
    // First frame of the first sleeping block, with 0 for not yet. The two cannot be confused in a
    // passing run, because block 0 contains the burst and must answer CONTINUE.
    std::size_t sleptAt = 0;
    for (std::size_t b = 0; b < statuses.size(); ++b) {
        const std::size_t from = b * 512;
        // Silent means exactly zero in both channels, not merely quiet.
        const bool silent = peak(out.left, from, from + 512) == 0.0 && peak(out.right, from, from + 512) == 0.0;
        const bool inputSilent = from >= burst;
        const std::string where = "block " + std::to_string(b);
        found.check(statuses[b] != CLAP_PROCESS_ERROR, where + ": ERROR");
        if (statuses[b] == CLAP_PROCESS_SLEEP)
            found.check(silent, where + ": SLEEP while the output sounds");
        if (statuses[b] == CLAP_PROCESS_TAIL)
            found.check(hasTail, where + ": TAIL without the tail extension");
        // While the input sounds, only CONTINUE is right. Once it has stopped but the output has
        // not, TAIL and CONTINUE are both accepted; when both are silent, this chain asks nothing.
        if (!inputSilent)
            found.check(statuses[b] == CLAP_PROCESS_CONTINUE, where + ": the input sounds, yet the status is " + std::to_string(statuses[b]));
        else if (!silent)
            found.check(statuses[b] == CLAP_PROCESS_TAIL || statuses[b] == CLAP_PROCESS_CONTINUE, where + ": the tail sounds, yet the status is " + std::to_string(statuses[b]));
        // Once asleep, only silence may follow the silence.
        if (sleptAt)
            found.check(silent, where + ": sound after SLEEP with nothing new coming in");
        // Set after the check above, which therefore looks at blocks following the one that fell
        // asleep.
        if (statuses[b] == CLAP_PROCESS_SLEEP && !sleptAt)
            sleptAt = from;
    }
    found.check(sleptAt > 0, "never SLEEP, long after the output fell silent");
    // With a burst of 4096 and a tail of 48000 frames, sleep is allowed from frame 52096 on. The
    // first half of the condition keeps a plug-in that stays awake from being reported twice.
    found.check(sleptAt == 0 || sleptAt >= burst + tail, "SLEEP before the tail was over");
}

void resetAndReactivation(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    auto fresh = makeInstance(module);
    const Stereo input = leftBurst(4096, 1024, 47);
    m->activate(48000.0, 1, 512);
    m->render(input, 512);
    // Comes while the tail of the burst is still inside the plug-in, so any sound from the silent
    // input that follows is something reset left behind.
    m->reset();
    const Stereo afterReset = m->render(Stereo(2048), 512);
    found.check(peak(afterReset.left) == 0.0 && peak(afterReset.right) == 0.0, "sound after reset from silent input");

    fresh->activate(48000.0, 1, 512);
    const Stereo expected = fresh->render(input, 512);
    // A second reset, after the silent render, so that the burst starts from the same point as on
    // the new instance. Delay contents, modulation phases and smoothers all have to be back at
    // their start for the bits to agree.
    m->reset();
    const Stereo again = m->render(input, 512);
    found.check(firstDifference(again.left, expected.left) < 0, "after reset the output is not a fresh instance's");

    // A detour through another rate and block size makes the plug-in set itself up differently; on
    // returning to the first settings nothing of that may remain in the output.
    m->deactivate();
    found.check(m->activate(96000.0, 1, 1024), "no reactivation at another rate");
    m->deactivate();
    found.check(m->activate(48000.0, 1, 512), "no reactivation at the first rate");
    const Stereo reactivated = m->render(input, 512);
    found.check(firstDifference(reactivated.left, expected.left) < 0 && firstDifference(reactivated.right, expected.right) < 0,
                "after reactivation the output is not a fresh instance's");
}

// ---- State ------------------------------------------------------------------------------------

void emptyStateRefused(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    found.check(!m->load({}), "load of an empty stream answered true");
}

void randomStateRefused(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    const auto infos = paramInfos(*m.plugin, found);
    const auto before = allValues(*m.plugin, infos);
    Random r(53);
    for (int round = 0; round < 3; ++round) {
        // A megabyte, offered in reads of at most 4093 bytes. That does not divide the size, so
        // reading it all takes 257 reads with a short last one.
        std::vector<std::uint8_t> bytes(1u << 20);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(r.below(256));
        found.check(!m->load(bytes, 4093), "load of 1 MB of random bytes answered true");
    }
    // A load must be all or nothing: checking the data before applying any of it is what keeps the
    // values as they were.
    found.check(allValues(*m.plugin, infos) == before, "a refused load changed values");
}

void stateRoundTrip(const ClapModule& module, Findings& found)
{
    Random r(59);
    for (int round = 0; round < 4; ++round) {
        auto m = makeInstance(module);
        const auto infos = paramInfos(*m.plugin, found);
        // Doubles a float cannot hold, through a flush as a host sets them.
        InputEvents events;
        // The first flush sets everything, the program included. As a program brings parameter
        // values of its own, a second flush then sets the automatable ones again, so the saved
        // state has values that belong to no program.
        for (const auto& [id, v] : randomValues(infos, r, false))
            events.value(0, id, v);
        OutputEvents out;
        m->flush(events, out);
        InputEvents values;
        for (const auto& [id, v] : randomValues(infos, r, true))
            values.value(0, id, v);
        m->flush(values, out);
        const auto saved = m->save();

        auto other = makeInstance(module);
        found.check(other->load(saved), "a new instance refused the saved state");
        found.check(other->paramCount() == m->paramCount(), "the parameter list changed with the load");
        // Exact comparison of doubles: a state that stored floats would lose the low bits of these
        // random values and fail here.
        for (const auto& info : infos)
            found.check(other->value(info.id) == m->value(info.id), std::string(info.name) + ": " + std::to_string(m->value(info.id)) +
                                                                         " saved, " + std::to_string(other->value(info.id)) + " loaded");
        // Saving again must give the same bytes, so nothing that depends on the instance or the
        // moment may be written into a state.
        found.check(other->save() == saved, "the loaded instance saves other bytes");
    }
}

void stateReproducibleInChunks(const ClapModule& module, Findings& found)
{
    auto m = makeInstance(module);
    const auto infos = paramInfos(*m.plugin, found);
    Random r(61);
    InputEvents events;
    for (const auto& [id, v] : randomValues(infos, r, true))
        events.value(0, id, v);
    OutputEvents out;
    m->flush(events, out);
    const auto whole = m->save();
    // A stream may take or give fewer bytes than asked for. With a chunk of 1 each call moves a
    // single byte, so the plug-in has to loop until its data is through; the odd sizes split
    // multi-byte fields in the middle.
    for (const std::size_t chunk : {1u, 2u, 3u, 7u, 13u, 29u}) {
        found.check(m->save(chunk) == whole, "a save in writes of " + std::to_string(chunk) + " bytes differs");
        auto other = makeInstance(module);
        found.check(other->load(whole, chunk), "a load in reads of " + std::to_string(chunk) + " bytes answered false");
        found.check(other->save() == whole, "a load in reads of " + std::to_string(chunk) + " bytes gives other values");
    }
}

// ---- Host calls -------------------------------------------------------------------------------

// A session that makes the plug-in call the host as much as it ever does.
void busySession(const ClapModule& module, TestHost& host)
{
    // The host belongs to the caller and outlives this instance, so its records can be read
    // afterwards and include any calls made while the instance is taken down.
    PluginInstance p(module, host);
    p.init();
    InputEvents program;
    program.value(0, 16, 3.0);
    OutputEvents out;
    // Sent before activation, so the program change goes through the inactive path on the main
    // thread. The same events are flushed again further down while active, to cover the other one.
    p.flush(program, out);
    p.activate(48000.0, 1, 512);
    // Up to frame 8192 the decay gets 32 values, two per block: 0.2 at frames 0, 512 and so on,
    // 0.9 at 256, 768 and so on. The program change then falls on the first frame of block 16.
    std::vector<TimedValue> changes;
    for (std::size_t f = 0; f < 8192; f += 256)
        changes.push_back({f, 5, (f % 512) ? 0.9 : 0.2});  // the decay, so the tail changes
    changes.push_back({8192, 16, 7.0});                     // a program in process
    p.render(leftBurst(16384, 2048), 512, changes);
    p.runMainThreadCallback();
    p.flush(program, out);
    p.runMainThreadCallback();
    const auto saved = p.save();
    p.load(saved);
    p.reset();
    p.deactivate();
    p.activate(44100.0, 1, 128);
    p.render(leftBurst(1024, 128), 128);
}

void hostCallsOnTheirThreads(const ClapModule& module, Findings& found)
{
    // Records every call with its thread, and is looked through only after the session is over.
    TestHost host;
    busySession(module, host);
    for (const auto& c : host.calls()) {
        // Used only to word the findings.
        const std::string name = hostCallName(c.kind);
        switch (c.kind) {
        case HostCallKind::audioPortsRescan:
        case HostCallKind::paramsRescan:
        case HostCallKind::paramsClear:
        case HostCallKind::stateMarkDirty:
            found.check(c.thread == ThreadRole::main, name + " outside the main thread");
            break;
        // Allowed from any thread but the audio thread, so a thread of the plug-in's own would
        // pass.
        case HostCallKind::paramsRequestFlush:
            found.check(c.thread != ThreadRole::audio, name + " on the audio thread");
            break;
        // The right thread is not enough: the latency may change only while the plug-in is inside
        // activate, which the host notes for each record.
        case HostCallKind::latencyChanged:
            found.check(c.thread == ThreadRole::main && c.duringActivate, name + " outside activate");
            break;
        case HostCallKind::tailChanged:
            found.check(c.thread == ThreadRole::audio, name + " outside the audio thread");
            break;
        case HostCallKind::log:
            found.check(c.arg != CLAP_LOG_HOST_MISBEHAVING && c.arg != CLAP_LOG_PLUGIN_MISBEHAVING, "the plug-in logged a misbehaviour: " + c.text);
            break;
        // The remaining calls have no thread demand in this rule.
        default:
            break;
        }
    }
    // The cases above judge only calls that were made, so a plug-in that stays silent would pass
    // them. The alternating decay values guarantee a reason for at least this one.
    found.check(host.count(HostCallKind::tailChanged) > 0, "the decay changed, yet no tail.changed");
}

void noCallLoops(const ClapModule& module, Findings& found)
{
    TestHost host;
    PluginInstance p(module, host);
    p.init();
    p.activate(48000.0, 1, 512);
    // The program change in the first block gives the plug-in a reason to ask for a main-thread
    // callback.
    p.render(leftBurst(1024, 256), 512, {{0, 16, 2.0}});
    found.check(host.count(HostCallKind::requestRestart) == 0, "request_restart after activate");
    // Several turns let requests settle that arise from one another; a turn with nothing requested
    // does nothing.
    for (int i = 0; i < 5; ++i)
        p.runMainThreadCallback();
    // From here on the plug-in has no new work, so each request recorded after this point is one
    // it caused itself. It must come after the restart check above, whose evidence it deletes.
    host.clearCalls();
    p.runMainThreadCallback();
    p.render(Stereo(1024), 512);
    found.check(host.count(HostCallKind::requestCallback) == 0, "request_callback again with nothing new: a loop");
    p.deactivate();
    p.activate(48000.0, 1, 512);
    found.check(host.count(HostCallKind::requestRestart) == 0, "request_restart from activate: a loop");
    found.check(p.value(16) == 2.0, "the program set in process did not arrive");
}

void worksWithoutHostExtensions(const ClapModule& module, Findings& found)
{
    // The options switch off all host extensions, and the last argument keeps makeInstance from
    // calling init, whose answer it would drop; the rule calls init itself below to check it.
    auto m = makeInstance(module, HostOptions{false}, false);
    found.check(m.plugin->created(), "no plug-in on a host without extensions");
    if (!m.plugin->created())
        return;
    found.check(m->init(), "init answered false on a host without extensions");
    found.check(m->activate(48000.0, 1, 512), "no activation on a host without extensions");
    // The changes matter as much as the sound: the tail or the program may change here, and the
    // plug-in has to manage without the host extensions it would otherwise notify.
    const Stereo out = m->render(leftBurst(2048, 512), 512, {{100, 1, 0.9}, {200, 16, 4.0}});
    found.check(peak(out.right) > 0.0, "no sound on a host without extensions");
    // Saves and loads on the same instance; only acceptance is asked for here, the values being
    // the business of the state rules.
    found.check(m->load(m->save()), "no state round trip on a host without extensions");
}

// The rules in the order they run. To add one, write its function and a row here. Names must be
// unique and consist of letters, digits and underscores, since GoogleTest builds the test names
// from them.
const Rule kRules[] = {
    {"library_loads_with_compatible_entry", libraryLoads},
    {"library_exports_only_clap_entry", exportsOnlyEntry},
    {"unknown_factory_id_gives_null", unknownFactoryIsNull},
    {"plugin_id_matches_exactly", pluginIdExact},
    {"repeated_and_nested_init", repeatedNestedInit},
    {"plugin_ids_unique", pluginIdsUnique},
    {"descriptor_complete", descriptorComplete},
    {"descriptor_matches_instance", descriptorMatchesInstance},
    {"features_main_category_no_duplicates", featuresValid},
    {"audio_port_ids_valid_and_unique", portIdsValid},
    {"main_port_at_index_0", mainPortFirst},
    {"audio_port_flags_consistent", portFlagsConsistent},
    {"port_type_matches_channels", portTypeMatchesChannels},
    {"in_place_pair_valid", inPlacePairValid},
    {"param_ids_valid_and_unique", paramIdsValid},
    {"param_module_paths_well_formed", paramModulesWellFormed},
    {"param_ranges_finite_default_inside", paramRanges},
    {"stepped_params_integer_bounds", steppedIntegerBounds},
    {"at_most_one_bypass_stepped", bypassRules},
    {"per_flags_with_base_flag", perFlagsNeedBase},
    {"readonly_not_automatable", readonlyNotAutomatable},
    {"enum_params_stepped", enumStepped},
    {"value_text_round_trip", valueTextRoundTrip},
    {"defaults_in_effect_after_init", defaultsAfterInit},
    {"flush_equals_process", flushEqualsProcess},
    {"null_cookie_like_real_cookie", cookiesIgnored},
    {"wrong_event_space_ignored", wrongSpaceIgnored},
    {"fuzzed_values_stay_clean", fuzzedValuesStayClean},
    {"output_clean_written_and_bounded", outputCleanAndBounded},
    {"rates_and_block_sizes", ratesAndBlockSizes},
    {"in_place_equals_out_of_place", inPlaceEqualsOutOfPlace},
    {"constant_mask_truthful", constantMaskTruthful},
    {"status_matches_output", statusMatchesOutput},
    {"reset_and_reactivation", resetAndReactivation},
    {"empty_state_refused", emptyStateRefused},
    {"random_state_refused_unchanged", randomStateRefused},
    {"state_round_trip_new_instance", stateRoundTrip},
    {"state_reproducible_in_chunks", stateReproducibleInChunks},
    {"host_calls_on_their_threads", hostCallsOnTheirThreads},
    {"no_restart_or_callback_loops", noCallLoops},
    {"works_without_host_extensions", worksWithoutHostExtensions},
};

// Runs one test per row of kRules against a single loaded library. The module is shared, so a rule
// must leave it initialised and make its own hosts and instances.
class ValidatorRule : public ::testing::TestWithParam<Rule> {
protected:
    // Loads once for all rules. A failure leaves the module null and the reason in loadError,
    // which each test then reports.
    static void SetUpTestSuite() { module = ClapModule::open(TESSIVANE_CLAP_PATH, loadError); }
    // Closes the library while the test program is still running in order, instead of leaving it
    // to the destruction of static objects at exit.
    static void TearDownTestSuite() { module.reset(); }
    static std::unique_ptr<ClapModule> module;
    static std::string loadError;
};

std::unique_ptr<ClapModule> ValidatorRule::module;
std::string ValidatorRule::loadError;

TEST_P(ValidatorRule, Holds)
{
    // Returns from the test when the library did not load, before the pointer is dereferenced
    // below.
    ASSERT_TRUE(module) << loadError;
    Findings found;
    GetParam().check(*module, found);
    // The whole list of findings appears as one failure, so a rule that found several things shows
    // them together.
    EXPECT_TRUE(found.empty()) << GetParam().name << ":" << found.text();
}

// Uses the rule's name in place of an index, so a single rule can be picked with a filter such as
// Clap/ValidatorRule.Holds/flush_equals_process.
INSTANTIATE_TEST_SUITE_P(Clap, ValidatorRule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

} // namespace
