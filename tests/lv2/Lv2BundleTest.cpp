// The built bundle as hosts read it: through lilv, the library Ardour, Carla and others load LV2
// plug-ins with, and through its command-line tools lv2ls and lv2info. Ports, ranges, defaults,
// units, the UI, the sixteen presets with their port values, and a run of the binary that lilv
// loads, are checked against the parameter table and the factory programs.
#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "core/FactoryPrograms.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessivane::lv2 {
namespace {

// Our bundle's folder first, then the system's, which holds the descriptions of LV2 itself.
const std::string kLv2Path = std::string(TESSIVANE_LV2_DIR) + ":/usr/lib/lv2:/usr/local/lib/lv2";

struct NodeDeleter {
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// A URID map of our own, as every host has one.
class UridMap {
public:
    UridMap() { feature.handle = this, feature.map = &UridMap::map; }
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*>(handle)->uris;
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    LV2_URID_Map feature{};

private:
    std::vector<std::string> uris;
};

class Lv2BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = lilv_world_new();
        Node path(lilv_new_string(world, kLv2Path.c_str()));
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path.get());
        lilv_world_load_all(world);
        Node uri(lilv_new_uri(world, kPluginUri));
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri.get());
        ASSERT_NE(plugin, nullptr) << "lilv does not find " << kPluginUri << " in " << kLv2Path;
    }
    void TearDown() override { lilv_world_free(world); }

    Node uri(const char* text) { return Node(lilv_new_uri(world, text)); }
    const LilvPort* port(std::uint32_t index) { return lilv_plugin_get_port_by_index(plugin, index); }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

TEST_F(Lv2BundleTest, PluginIsAReverbWithItsBinaryAndNoRequirements)
{
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    Node name(lilv_plugin_get_name(plugin));
    EXPECT_STREQ(lilv_node_as_string(name.get()), "Tessivane");
    Node author(lilv_plugin_get_author_name(plugin));
    EXPECT_STREQ(lilv_node_as_string(author.get()), "Brassmarrow");
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))), LV2_CORE__ReverbPlugin);
    const std::string binary = lilv_node_as_uri(lilv_plugin_get_library_uri(plugin));
    EXPECT_EQ(binary, "file://" + std::string(TESSIVANE_LV2_DIR) + "/tessivane.lv2/" + kDspBinary);

    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
    Node hardRt = uri(LV2_CORE__hardRTCapable), live = uri(LV2_CORE__isLive);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    EXPECT_TRUE(lilv_nodes_contains(optional, hardRt.get()));
    EXPECT_TRUE(lilv_nodes_contains(optional, live.get()));
    lilv_nodes_free(optional);
    EXPECT_FALSE(lilv_plugin_has_latency(plugin));
}

TEST_F(Lv2BundleTest, PortsFollowTheParameterTable)
{
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), kPortCount);
    Node audio = uri(LV2_CORE__AudioPort), control = uri(LV2_CORE__ControlPort);
    Node input = uri(LV2_CORE__InputPort), output = uri(LV2_CORE__OutputPort);
    const char* audioSymbols[] = {"in_left", "in_right", "out_left", "out_right"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(lilv_port_is_a(plugin, port(i), audio.get())) << i;
        EXPECT_TRUE(lilv_port_is_a(plugin, port(i), i < 2 ? input.get() : output.get())) << i;
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port(i))), audioSymbols[i]);
    }

    Node toggled = uri(LV2_CORE__toggled), logarithmic = uri(LV2_PORT_PROPS__logarithmic);
    Node unitPredicate = uri(LV2_UNITS__unit);
    const char* units[kNumParameters] = {
        LV2_UNITS__db, LV2_UNITS__pc, LV2_UNITS__pc, LV2_UNITS__pc, LV2_UNITS__ms, LV2_UNITS__ms,
        LV2_UNITS__coef, LV2_UNITS__coef, LV2_UNITS__hz, LV2_UNITS__hz, nullptr, nullptr,
        LV2_UNITS__hz, LV2_UNITS__db, LV2_UNITS__hz, LV2_UNITS__db,
    };
    for (int p = 0; p < kNumParameters; ++p) {
        const LilvPort* lp = port(controlPortOf(p));
        SCOPED_TRACE(parameterEntry(p).symbol);
        EXPECT_TRUE(lilv_port_is_a(plugin, lp, control.get()));
        EXPECT_TRUE(lilv_port_is_a(plugin, lp, input.get()));
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, lp)), parameterEntry(p).symbol);
        Node name(lilv_port_get_name(plugin, lp));
        EXPECT_EQ(std::string(lilv_node_as_string(name.get())), std::string(parameterEntry(p).name));

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, lp, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(shownMinimum(p)));
        EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(shownMaximum(p)));
        // The default is program 0, and gives back program 0's normalised value exactly.
        const float program0 = kFactoryPrograms[0].values[static_cast<std::size_t>(p)];
        EXPECT_NEAR(lilv_node_as_float(def), toShown(p, program0), 1e-6 * (shownMaximum(p) - shownMinimum(p)));
        EXPECT_EQ(fromShown(p, lilv_node_as_float(def), -1.0f), program0);
        lilv_node_free(def), lilv_node_free(min), lilv_node_free(max);

        EXPECT_EQ(lilv_port_has_property(plugin, lp, toggled.get()), isSwitchParameter(p));
        EXPECT_EQ(lilv_port_has_property(plugin, lp, logarithmic.get()),
                  parameterEntry(p).curve == ParameterCurve::logarithmic && shownMinimum(p) > 0);
        LilvNodes* unit = lilv_port_get_value(plugin, lp, unitPredicate.get());
        if (units[p]) {
            ASSERT_EQ(lilv_nodes_size(unit), 1u);
            EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(unit)), units[p]);
        } else {
            EXPECT_EQ(lilv_nodes_size(unit), 0u);
        }
        lilv_nodes_free(unit);
    }
}

TEST_F(Lv2BundleTest, UiIsAnX11UiNeedingOnlyAParent)
{
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), kUiUri);
    Node x11 = uri(LV2_UI__X11UI);
    EXPECT_TRUE(lilv_ui_is_a(ui, x11.get()));
    const std::string binary = lilv_node_as_uri(lilv_ui_get_binary_uri(ui));
    EXPECT_EQ(binary, "file://" + std::string(TESSIVANE_LV2_DIR) + "/tessivane.lv2/" + kUiBinary);
    // The features the UI names under `predicate`.
    const auto features = [&](const char* predicate) {
        Node property = uri(predicate);
        LilvNodes* found = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), property.get(), nullptr);
        std::set<std::string> names;
        LILV_FOREACH (nodes, i, found)
            names.insert(lilv_node_as_uri(lilv_nodes_get(found, i)));
        lilv_nodes_free(found);
        return names;
    };
    EXPECT_EQ(features(LV2_CORE__requiredFeature), (std::set<std::string>{LV2_UI__parent}));
    // The idle interface is offered, and named only as optional: Qtractor refuses a UI that
    // requires a feature it does not pass, and it passes no ui:idleInterface.
    EXPECT_EQ(features(LV2_CORE__optionalFeature).count(LV2_UI__idleInterface), 1u);
    // The host's scale is read from opts:options (its key named through urid:map), and the
    // user cannot resize the window: hosts learn both here.
    EXPECT_EQ(features(LV2_OPTIONS__supportedOption), (std::set<std::string>{LV2_UI__scaleFactor}));
    const std::set<std::string> optional = features(LV2_CORE__optionalFeature);
    for (const char* feature : {LV2_UI__noUserResize, LV2_OPTIONS__options, LV2_URID__map})
        EXPECT_EQ(optional.count(feature), 1u) << feature;
    lilv_uis_free(uis);
}

// The sixteen programs, by name, with every port at the program's value.
TEST_F(Lv2BundleTest, PresetsAreTheFactoryPrograms)
{
    Node presetClass = uri(LV2_PRESETS__Preset), label = uri(LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass.get());
    ASSERT_EQ(lilv_nodes_size(presets), static_cast<unsigned>(kNumPrograms));
    UridMap urids;
    const LV2_URID floatType = UridMap::map(&urids, LV2_ATOM__Float);
    std::set<std::string> seen;
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, &urids.feature, preset);
        ASSERT_NE(state, nullptr) << lilv_node_as_uri(preset);
        const std::string name = lilv_state_get_label(state);
        const FactoryProgram* program = nullptr;
        for (const FactoryProgram& p : kFactoryPrograms)
            if (name == p.name)
                program = &p;
        ASSERT_NE(program, nullptr) << "no program named " << name;
        seen.insert(name);

        struct Collected {
            std::map<std::string, float> values;
            LV2_URID floatType;
            bool allFloats = true;
        } collected{{}, floatType};
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
                auto* c = static_cast<Collected*>(data);
                if (size != sizeof(float) || type != c->floatType) {
                    c->allFloats = false;
                    return;
                }
                c->values[symbol] = *static_cast<const float*>(value);
            },
            &collected);
        lilv_state_free(state);
        EXPECT_TRUE(collected.allFloats) << name;
        ASSERT_EQ(collected.values.size(), static_cast<std::size_t>(kNumParameters)) << name;
        for (int p = 0; p < kNumParameters; ++p) {
            const char* symbol = parameterEntry(p).symbol;
            ASSERT_TRUE(collected.values.count(symbol)) << name << " " << symbol;
            EXPECT_EQ(fromShown(p, collected.values[symbol], -1.0f), program->values[static_cast<std::size_t>(p)])
                << name << " " << symbol << " = " << collected.values[symbol];
        }
    }
    lilv_nodes_free(presets);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kNumPrograms));
}

// The binary lilv picks for the plug-in runs and reverberates.
TEST_F(Lv2BundleTest, BinaryThatLilvLoadsRuns)
{
    LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, nullptr);
    ASSERT_NE(instance, nullptr);
    std::vector<float> inL(4800, 0.0f), inR(4800, 0.0f), outL(4800, 1.0f), outR(4800, 1.0f);
    inL[0] = 1.0f;
    std::vector<float> controls(kNumParameters);
    for (int p = 0; p < kNumParameters; ++p) {
        controls[static_cast<std::size_t>(p)] = tidyShown(p, kFactoryPrograms[0].values[static_cast<std::size_t>(p)]);
        lilv_instance_connect_port(instance, controlPortOf(p), &controls[static_cast<std::size_t>(p)]);
    }
    lilv_instance_connect_port(instance, kAudioInLeft, inL.data());
    lilv_instance_connect_port(instance, kAudioInRight, inR.data());
    lilv_instance_connect_port(instance, kAudioOutLeft, outL.data());
    lilv_instance_connect_port(instance, kAudioOutRight, outR.data());
    lilv_instance_activate(instance);
    lilv_instance_run(instance, 4800);
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    // The dry impulse (0.7 at Mix 30 %), then a tail on both sides.
    EXPECT_NEAR(outL[0], 0.7f, 1e-6f);
    double tailL = 0, tailR = 0;
    for (std::size_t i = 1000; i < outL.size(); ++i)
        tailL += outL[i] * outL[i], tailR += outR[i] * outR[i];
    EXPECT_GT(tailL, 1e-8);
    EXPECT_GT(tailR, 1e-8);
}

// The command-line view: lv2ls lists the plug-in, lv2info shows its presets and reads the
// bundle without a complaint.
std::string runCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Lv2Tools, Lv2lsAndLv2infoReadTheBundle)
{
    const std::string env = "LV2_PATH='" + kLv2Path + "' ";
    const std::string listed = runCommand(env + "lv2ls 2>&1");
    EXPECT_NE(listed.find(std::string(kPluginUri) + "\n"), std::string::npos) << listed;
    const std::string info = runCommand(env + "lv2info " + kPluginUri + " 2>&1");
    EXPECT_EQ(info.find("error"), std::string::npos) << info;
    EXPECT_EQ(info.find("warning"), std::string::npos) << info;
    EXPECT_NE(info.find("Name:              Tessivane"), std::string::npos) << info;
    EXPECT_NE(info.find("Class:             Reverb Plugin"), std::string::npos) << info;
    for (const FactoryProgram& p : kFactoryPrograms)
        EXPECT_NE(info.find("\t         " + std::string(p.name) + "\n"), std::string::npos) << p.name;
    for (const ParameterEntry& p : kParameters)
        EXPECT_NE(info.find("Symbol:      " + std::string(p.symbol) + "\n"), std::string::npos) << p.symbol;
    // The defaults as lv2info prints them: Decay Time of program 0.
    EXPECT_NE(info.find("Symbol:      decay_time\n\t\tName:        Decay Time\n\t\tMinimum:     50.000000\n"
                        "\t\tMaximum:     10000.000000\n\t\tDefault:     696.631958\n"),
              std::string::npos)
        << info;
}

// Each binary exports its descriptor and nothing else, so two plug-ins in one host never clash;
// the DSP binary needs no X11 or Cairo, so a host may run it where there is no display.
TEST(Lv2Tools, BinariesExportOnlyTheirDescriptors)
{
    const std::string bundle = std::string(TESSIVANE_LV2_DIR) + "/tessivane.lv2/";
    auto exported = [](const std::string& binary) {
        return runCommand("nm -D --defined-only '" + binary + "' | awk '{ print $3 }'");
    };
    EXPECT_EQ(exported(bundle + kDspBinary), "lv2_descriptor\n");
    EXPECT_EQ(exported(bundle + kUiBinary), "lv2ui_descriptor\n");
    const std::string needed = runCommand("readelf -d '" + bundle + kDspBinary + "'");
    EXPECT_NE(needed.find("NEEDED"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libX11"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libcairo"), std::string::npos) << needed;
}

// The DSP binary runs the core alone: none of the VST 2 layer, the editor or the toolkit is
// linked into it. Its full symbol table (not only what it exports) names what it holds.
TEST(Lv2Tools, DspBinaryHoldsNoVst2AndNoEditorCode)
{
    const std::string binary = std::string(TESSIVANE_LV2_DIR) + "/tessivane.lv2/" + kDspBinary;
    const std::string symbols = runCommand("nm -C '" + binary + "'");
    ASSERT_NE(symbols.find("tessivane::ReverbCore::process"), std::string::npos) << "no symbol table to check";
    for (const char* foreign : {"AudioEffect", "AEffEditor", "AEffect", "ReverbEditor", "UiFrame", "UiView", "X11", "cairo"})
        EXPECT_EQ(symbols.find(foreign), std::string::npos) << foreign;
}

} // namespace
} // namespace tessivane::lv2
