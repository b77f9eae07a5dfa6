// Photo layers: a grey picture held as a relief (one grey level per point) engraved as stacked
// hatch layers. The relief is cut at up to 32 equally spaced levels, the outline of each level is
// traced into a layer file, and the band between one level and the next is hatched, denser from
// layer to layer, in one to six directions, behind one tool block in a path file. Darker parts of
// the picture lie inside more layers and get more lines.
//
// The engine takes the settings, the files to use and a progress; it draws nothing itself but
// hands each layer to an optional preview. The command with its dialogs is
// relief/workspace/PhotoLayersCommand.h.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
// Parameter group 70.
struct TPhotoLayerParams {
    static constexpr int16_t kGroup = 70;
    int16_t LayerCount;   // 1 .. 32
    float SpacingA;       // percent, -20 .. 100
    float SpacingB;       // percent, -20 .. 100
    int16_t HatchAngle;   // degrees; -2 rising, -1 alternating from layer to layer
    float SecondDistance; // percent of the spacing: the lines' ends pulled back by it
    int16_t Directions;   // 1 .. 6 hatches per layer
    char ConnectLines;    // 'J': the hatch lines connected
    char EngraveContours; // 'J': each layer's outline engraved too
    TToolRecord Tool;     // the photo layer tool
};
#pragma pack(pop)
static_assert(sizeof(TPhotoLayerParams) == 160 && offsetof(TPhotoLayerParams, HatchAngle) == 10 &&
                  offsetof(TPhotoLayerParams, Directions) == 16 &&
                  offsetof(TPhotoLayerParams, EngraveContours) == 19 &&
                  offsetof(TPhotoLayerParams, Tool) == 20,
              "the photo layer settings are parameter group 70");

constexpr int kMaxPhotoLayers = 32;

// The hatch spacing (mm) of layer d (1 .. L): 25 / (A + 25) x L / d x the tool's tip width x
// (B / 20 + 2).
float PhotoLayerSpacing(const TPhotoLayerParams& params, int d);
// Its hatch angle in degrees: rising (L - d) / L x 180; alternating the same for even d and 180
// minus it for odd d; otherwise the angle itself.
float PhotoLayerAngle(const TPhotoLayerParams& params, int d);

// The slice value (in the relief's steps) of level d of L: the middle of the d-th of L equal bands
// from the lowest height up, so that level 1 holds all but the lowest half band and level L only
// the highest half band.
int32_t PhotoLayerLevel(const TReliefHeader& header, int d, int layers);

// The files of a run, full paths the caller chooses.
struct TPhotoLayerFiles {
    std::string Relief;     // the picture as a relief: inverted while the levels are cut
    std::string Backup;     // the relief kept meanwhile; it comes back as it was
    std::string Bitmap;     // the slice of a level
    std::string BitmapWork; // the dilation's work file
    std::string Swap;       // the tracer's swap file
    std::string Trace;      // the traced outline before it becomes its layer file
    std::string Points;     // the hatch engine's contour points (9-byte records)
    std::string Lines;      // its hatch lines
    std::string BandLines;  // its unconnected lines of a band
    std::string Output;     // the path file: the tool block, then the hatch
    std::function<std::string(int)> LayerFile; // the outline of level d, 1 .. 32
};

// What the run shows while it works; each may be left empty.
struct TPhotoLayerPreview {
    // A layer's outline when it is made, and the contours that are hatched next.
    std::function<void(std::string_view file, int16_t colour)> Layer;
    std::function<void(std::string_view file, int16_t colour)> Contours;
    int16_t HatchColour = -1; // the hatch lines drawn while they are made (XOR), -1 none
};

struct TPhotoLayersResult {
    ErrorCode Error = ErrorCode::None;
    int32_t Levels = 0;       // levels cut
    int32_t LayerFiles = 0;   // of them, levels that gave an outline
    bool PathWritten = false; // the tool block and the hatch are in the output
};

// Cuts the levels of the relief into the layer files (the relief inverted first, so that the dark
// parts of the picture stand high) and puts the relief back as it was. A failed or cancelled
// level stops the cut; the result says why. A level whose slice holds nothing or whose outline has
// fewer than 4 records leaves its layer file missing.
TPhotoLayersResult SlicePhotoLayers(const TPhotoLayerParams& params, const TPhotoLayerFiles& files,
                                    TProgress& progress, const TPhotoLayerPreview& preview);
// Hatches the band of every layer (its outline with the next level's outline, filled by the
// even-odd rule) and appends the lines to the output, which must exist; with EngraveContours the
// outline follows its hatch. Missing layer files hatch nothing. Stops at the hatch engine's first
// error (cancelled, or its error + 20).
ErrorCode HatchPhotoLayers(const TPhotoLayerParams& params, const TReliefHeader& header,
                           const TPhotoLayerFiles& files, TProgress& progress,
                           const TPhotoLayerPreview& preview);
// The whole run: the levels, then, when they were cut without an error, the output created with
// the tool block of the settings' tool, the hatch, and the block patched with the relief's X and Y
// box. The work files are emptied or deleted and the layer files deleted whatever happened; the
// relief is as it was.
TPhotoLayersResult MakePhotoLayers(const TPhotoLayerParams& params, const TPhotoLayerFiles& files,
                                   TProgress& progress, const TPhotoLayerPreview& preview);

} // namespace vumo
