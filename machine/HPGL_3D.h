// The HP-GL writer of the machine dialects: a finished path file (tool blocks in front of its
// paths) as the command stream of an HP-GL dialect, written to a file. This version writes the
// plain two-dimensional dialect "HPGL (2D)" (code -1), which the hand-over to machine-control
// programs uses; the other dialects, the serial port and the printer come with machine control.
#pragma once

#include "exchange/HpglSettings.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int16_t kHpglDialect2D = -1;

// The dialect's name as the status line shows it; "unbekannt" for a code without one.
std::string HpglDialectName(int16_t dialect);
// The whole output run of a dialect into the named file (an empty name asks for one in the
// export folder). False when nothing was written: a dialect or destination this version does not
// have (said in a box), a cancelled file dialog, or a file that could not be created.
bool WriteHpglFile(std::string_view input, std::string_view output, int16_t dialect);
// The stream of records in memory, as WriteHpglFile writes it into a file (without the preview
// and without include files).
std::string HpglDialectTextOfRecords(const std::vector<TVectorRecord>& records,
                                     const THpglSettings& settings, int16_t dialect);

} // namespace vumo
