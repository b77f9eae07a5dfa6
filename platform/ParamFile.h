// The parameter file "Vumo.PAR" in the work folder: the image read from it, and its verified
// save.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Reads up to the image size from "Vumo.PAR" into the image, which must exist; the count read.
uint32_t ReadParamImageFromFile();
// 1 makes the image when it is missing and reads the file into it; 0 saves the image and frees
// it.
void LoadOrSaveParamImage(uint8_t load);
// Writes the image to "VumoBak.PAR" and reads it back, up to three times, until the copy
// compares equal; only then does it become "Vumo.PAR" (the old file "VumoAlt.PAR"). A save that
// cannot be verified says so.
void SaveParamFile();
// Removes the temporary files that a save cut short leaves (names ending in "~").
void RemoveParamSaveLeftovers();
// Makes "Vumo.PAR" a copy of the backup when the backup is whole (of the file's size).
bool RestoreParamFileFrom(const Str255& backup);

} // namespace vumo
