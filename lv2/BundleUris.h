#pragma once

// The names under which the bundle's parts are known to LV2 hosts, and its file names. URNs:
// they name the plug-in without claiming a web address.

namespace tessivane::lv2 {

inline constexpr const char* kPluginUri = "urn:brassmarrow:tessivane";
inline constexpr const char* kUiUri = "urn:brassmarrow:tessivane#ui";
// Preset i is kPresetUriPrefix followed by i in two digits ("...#preset-00").
inline constexpr const char* kPresetUriPrefix = "urn:brassmarrow:tessivane#preset-";

inline constexpr const char* kDspBinary = "tessivane_dsp.so";
inline constexpr const char* kUiBinary = "tessivane_ui.so";
inline constexpr const char* kManifestFile = "manifest.ttl";
inline constexpr const char* kPluginFile = "tessivane.ttl";
inline constexpr const char* kPresetsFile = "presets.ttl";

} // namespace tessivane::lv2
