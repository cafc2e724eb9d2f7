// Writes and reads the core's state bytes, for the in-host test (a session's CLAP state):
//   clap_state_tool write OUT [--program N] [INDEX=VALUE]...   program N's factory values, then the given ones
//   clap_state_tool print IN                                    "program N", then "value[i] V" per parameter

#include "core/FactoryPrograms.h"
#include "core/StateFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns 2 so that callers can pass it on as the exit status. A status of 1 means that the file
// or its contents failed.
int usage()
{
    std::fprintf(stderr, "usage: clap_state_tool write OUT [--program N] [INDEX=VALUE]... | print IN\n");
    return 2;
}

// Given values are collected first and applied after the program's, so "3=0.5 --program 2" writes
// the same as "--program 2 3=0.5". If an index is given twice, the last one wins.
int write(int argc, char** argv)
{
    tessivane::CoreState state;
    state.program = 0;
    std::vector<std::pair<int, double>> sets;
    // Options start after the tool's name, "write" and OUT. main has checked that OUT is there.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            state.program = std::atoi(argv[++i]);
            continue;
        }
        int index = -1;
        double value = 0.0;
        // A "--program" with no number after it also ends up here, fails to parse and shows the
        // usage. The index is checked because it is used to address state.values below.
        if (std::sscanf(argv[i], "%d=%lf", &index, &value) != 2 || index < 0 || index >= tessivane::kNumParameters)
            return usage();
        sets.emplace_back(index, value);
    }
    if (state.program < 0 || state.program >= tessivane::kNumPrograms)
        return usage();
    for (int i = 0; i < tessivane::kNumParameters; ++i)
        state.values[static_cast<std::size_t>(i)] = tessivane::kFactoryPrograms[static_cast<std::size_t>(state.program)].values[static_cast<std::size_t>(i)];
    for (const auto& [index, value] : sets)
        state.values[static_cast<std::size_t>(index)] = value;
    const auto bytes = tessivane::encodeState(state);
    // Opened after the arguments have passed, so a usage error leaves an existing file as it was.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened has already put the stream in its failed state, so this one
    // test covers both opening and writing.
    return out ? 0 : 1;
}

int print(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration. A file that can't be opened gives no bytes, and decodeState gets to judge that.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tessivane::CoreState state;
    if (!tessivane::decodeState(bytes.data(), bytes.size(), state)) {
        std::fprintf(stderr, "%s: not a state\n", path);
        return 1;
    }
    std::printf("program %d\n", state.program);
    for (int i = 0; i < tessivane::kNumParameters; ++i)
        std::printf("value[%d] %.9g\n", i, state.values[static_cast<std::size_t>(i)]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0)
        return write(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return print(argv[2]);
    return usage();
}
