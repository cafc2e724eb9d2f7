#pragma once

// The numbers that hosts and saved sessions keep: the class id and the parameter, unit and
// program-list ids. Fixed forever: a session saved today must find its plug-in and every value
// again in any later build (tests/vst3 pins them).

#include "core/ParameterIndex.h"
#include "vst3/Vst3Base.h"

namespace tessivane::vst3ids {

// As text (sessions, preset headers): 94836BEE5C0B4F16BA635C116916B6A1.
inline constexpr vst3::Uid kClassId = vst3::makeUid(0x94836BEE, 0x5C0B4F16, 0xBA635C11, 0x6916B6A1);

// The sixteen parameters keep their index as id (0 Output ... 15 High Gain).
constexpr vst3::ParamID parameterId(int index) noexcept { return static_cast<vst3::ParamID>(index); }

// The program change: its plain value is the program number. Next after the sixteen, as in the
// CLAP build.
inline constexpr vst3::ParamID kProgramParameterId = 16;

// One unit, the root, owning the one list of the sixteen programs.
inline constexpr vst3::UnitID kUnitId = 0;
inline constexpr vst3::ProgramListID kProgramListId = 1;

} // namespace tessivane::vst3ids
