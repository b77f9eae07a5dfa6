// Reading bitonal PCX, BMP and TIFF pictures into the scan bitmap, and writing it out as PCX.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Command 8201: picks a picture and reads it into the scan bitmap.
void ImportScanPictureCommand();
// The file dialog of the picture import (folder kept in parameter group 10); empty: cancelled.
Str255 PickScanPicture();
// Reads a PCX, TIFF or BMP file (by its extension) into the scan bitmap and shows it.
void ImportPictureForVectorising(const Str255& fileName);
// The readers as the import calls them: the file into the scan bitmap; result 0 done, above 0
// failed (the previous scan bitmap and its settings stay).
int16_t ImportPcxScan(const Str255& fileName, bool showAtBottom);
int16_t ImportBmpScan(const Str255& fileName, bool showAtBottom);
int16_t ImportTiffScan(const Str255& fileName, bool showAtBottom);
// Command 8203: writes the scan bitmap as a PCX file the user names.
void ExportScanPcxCommand();
// Writes the scan bitmap (width w, h rows) as the PCX file; false when it could not be written.
bool ExportScanAsPcx(const Str255& fileName, int32_t w, int32_t h);

} // namespace vumo
