// The files and settings that the stamp operations share: the stamp contours, the tool-path
// layer files and the stamp fields of the correction settings (parameter group 7).
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr const char* kStampContours = kVekARH0;
constexpr int16_t kProfilePathLayer = 11; // the profile paths
constexpr int16_t kStampClearingLayer = 10;

TCorrectionSettings ReadStampSettings();
void WriteStampSettings(const TCorrectionSettings& s);

// The work-folder names.
Str255 StampFile(std::string_view name);
// Whether the stamp contours hold any record.
bool StampContoursPresent();
// Empties the file (creating it).
void EmptyFile(std::string_view name);
// Where the stamp menus open: at the upper left of the CAD view.
int16_t MenuX();
int16_t MenuY();
// Appends the records of source to target (created when missing).
void AppendRecords(std::string_view source, std::string_view target);

} // namespace vumo
