// Build step: writes the bundle's Turtle files into the folder given.
//   tessivane_lv2_turtle BUNDLE_FOLDER

#include "lv2/BundleTurtle.h"
#include "lv2/BundleUris.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the test so that buffered text is flushed first: a full disk then shows up
    // here, just as a failed open does.
    file.close();
    if (!file) {
        std::fprintf(stderr, "tessivane_lv2_turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessivane_lv2_turtle BUNDLE_FOLDER\n");
        return 2;
    }
    using namespace tessivane::lv2;
    const std::string folder = std::string(argv[1]) + "/";
    // Stops at the first failure, leaving files already written in place. The exit code is 1 for a
    // failed write and 2 for wrong arguments.
    const bool ok = writeFile(folder + kManifestFile, manifestTurtle()) &&
                    writeFile(folder + kPluginFile, pluginTurtle()) &&
                    writeFile(folder + kPresetsFile, presetsTurtle());
    return ok ? 0 : 1;
}
