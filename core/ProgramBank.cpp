/*
 * Switches, copies and names programs while the current one's live values sit in the
 * ParameterValues words, not in its slots. Selecting saves each live value to the slot its word
 * names and loads the new program's slot in its place. One mutex keeps these operations apart,
 * though a set may still change a value in between.
 */
#include "core/ProgramBank.h"

#include <cstring>

namespace tessivane {

namespace {

void copyName(std::array<char, kProgramNameSize>& target, const char* source) noexcept
{
    std::size_t n = 0;
    for (; n + 1 < target.size() && source[n]; ++n)
        target[n] = source[n];
    // n is at most 23 here, so at least one zero ends the name, and clearing the rest leaves
    // nothing of a longer old one.
    std::memset(target.data() + n, 0, target.size() - n);
}

bool isProgram(int program) noexcept { return program >= 0 && program < kNumPrograms; }

} // namespace

ProgramBank::ProgramBank() noexcept
{
    for (std::size_t p = 0; p < kNumPrograms; ++p) {
        slots[p] = kFactoryPrograms[p].values;
        copyName(names[p], kFactoryPrograms[p].name);
    }
}

void ProgramBank::select(int program, ParameterValues& values) noexcept
{
    if (!isProgram(program))
        return;
    const std::lock_guard<std::mutex> lock(operations);
    for (const int i : kProgramOrder) {
        const auto slot = static_cast<std::size_t>(i);
        // The word's program only changes under this lock, so the value written back belongs
        // to that program; a write racing in makes the exchange fail and is written back next.
        for (std::uint64_t word = values.load(i);; word = values.load(i)) {
            // Selecting the current program again reads back on the next line what this line just
            // stored, so live edits survive; in the other order the stale slot would overwrite
            // them.
            slots[static_cast<std::size_t>(ParameterValues::programOf(word))][slot] = ParameterValues::valueOf(word);
            if (values.replace(i, word, program, slots[static_cast<std::size_t>(program)][slot]))
                break;
        }
    }
    currentProgram.store(program, std::memory_order_relaxed);
}

bool ProgramBank::copyCurrentTo(int destination, const ParameterValues& values) noexcept
{
    if (!isProgram(destination))
        return false;
    const std::lock_guard<std::mutex> lock(operations);
    const int source = current();
    if (destination == source)
        return true;
    // Live values are read because the source's own slots may predate its latest edits.
    for (int i = 0; i < kNumParameters; ++i)
        slots[static_cast<std::size_t>(destination)][static_cast<std::size_t>(i)] = values.get(i);
    names[static_cast<std::size_t>(destination)] = names[static_cast<std::size_t>(source)];
    return true;
}

void ProgramBank::rename(const char* name) noexcept
{
    if (!name)
        return;
    const std::lock_guard<std::mutex> lock(operations);
    copyName(names[static_cast<std::size_t>(current())], name);
}

bool ProgramBank::name(int program, char* text, std::size_t size) const noexcept
{
    if (!isProgram(program) || size == 0)
        return false;
    const std::lock_guard<std::mutex> lock(operations);
    const auto& stored = names[static_cast<std::size_t>(program)];
    std::size_t n = 0;
    // A size of 1 yields just the zero.
    for (; n + 1 < size && stored[n]; ++n)
        text[n] = stored[n];
    text[n] = '\0';
    return true;
}

float ProgramBank::slot(int program, int index, const ParameterValues& values) const noexcept
{
    if (!isProgram(program) || !isParameterIndex(index))
        return 0.0f;
    const std::lock_guard<std::mutex> lock(operations);
    const std::uint64_t word = values.load(index);
    // The current program's slot may be out of date, so the program number in the word decides
    // which value counts.
    if (ParameterValues::programOf(word) == program)
        return ParameterValues::valueOf(word);
    return slots[static_cast<std::size_t>(program)][static_cast<std::size_t>(index)];
}

} // namespace tessivane
