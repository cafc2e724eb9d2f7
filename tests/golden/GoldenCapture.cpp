// Writes the golden renders' data files into DIR, from the widest kernels this processor has.
// Only for a change that is meant to change the sound.
#include "tests/golden/GoldenRender.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    using namespace tessivane;
    if (argc != 2) {
        std::fprintf(stderr, "usage: golden_capture DIR\n");
        return 2;
    }
    for (const golden::GoldenCase& c : golden::goldenCases()) {
        const std::string path = std::string(argv[1]) + "/" + c.name + ".txt";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << golden::describe(golden::renderCase(c, bestSimdLevel()));
        if (!file) {
            std::fprintf(stderr, "golden_capture: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
