// 3D lines and point lists brought in as the working relief: a new relief over the lines' box,
// the lines drawn into it and the gaps between them closed; the import commands of the relief
// workspace and the relief import menu that lead there.
#pragma once

#include "platform/RunTime.h"
#include "relief/exchange/LineImport.h"
#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// How the relief is built.
enum : uint8_t {
    kLinesInteractive = 0, // preview and new-relief dialog
    kLinesQuiet = 1,       // over the box without preview, dialog or redraw
    // any other value: preview and redraw, but no dialog
};

// Builds the working relief from a line file (see the file comment). A cancel in the preview, the
// dialog or the drawing, or a failure, puts the working relief and the work area back as they
// were. True when the new relief was made.
bool ImportLinesWorker(std::string_view lineFile, std::string_view description, uint8_t mode,
                       float pitchX, float pitchY, uint8_t dialogOption, uint8_t rasterOption,
                       int32_t gapA, int32_t gapB, TProgress& progress);
bool ImportLinesWorker(std::string_view lineFile, std::string_view description, uint8_t mode,
                       float pitchX, float pitchY, uint8_t dialogOption, uint8_t rasterOption,
                       int32_t gapA, int32_t gapB);
// The same with gaps of 4 and 4.
bool ImportLinesAsRelief(std::string_view lineFile, std::string_view description, uint8_t mode,
                         float pitchX, float pitchY, uint8_t dialogOption, uint8_t rasterOption);

// The name and extension of a file without its folder.
Str255 LinesDescription(std::string_view file);

// A DIN/ISO program as 3D lines ("VekAR1.TMP") into the relief; with detect the pitches come from
// the spacing of its points, else the dialog proposes them.
void ReadDinIsoLines(std::string_view program, bool detect);

// A point list read into "VekAR2.TMP" and built into the relief at the spacing of its points. A
// cancel while reading, or a list without points, leaves the working relief as it was.
struct TPointListImport {
    TPointListFormat Format = TPointListFormat::Ascii;
    int Rule = 1;             // the path-break rule (Ascii) or the axis (GaussKrueger)
    float Factor = 1;         // the tolerance of GaussKrueger
    uint8_t RasterOption = 2; // 1 keep the higher height, 2 the lower
    uint8_t Mode = kLinesInteractive;
};
bool ImportPointListAsRelief(std::string_view file, const TPointListImport& how,
                             TProgress& progress);

// The entries that read several formats choose the reading by the file's extension (as the
// file's path gives it, compared exactly).
struct TExtensionRoute {
    const char* Extension;
    void (*Run)(std::string_view file);
};

// Commands 3303, 3304 and 3307 of the relief workspace.
void ImportRo1Lines();
void ImportDinIsoLinesCommand();
void ImportMirrorSurfaceLines();
// The point list entries of the relief import menu.
void ImportAsciiPoints();
void ImportAcsysPoints();
void ImportMach3Points();
void ImportGaussKruegerPoints();
void ImportWinPcNcFile();
void ImportNcGrafFile();
void ImportKuhlmannFile();

} // namespace vumo
