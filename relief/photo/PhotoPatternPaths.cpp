/*
 * Turns a flat pattern into engraving paths that follow a picture relief. The two path makers
 * first prepare a work relief, a plain copy for the line cut and a tool-shape offset for the
 * pattern engraving, and write the tool block that opens the target. They then write the flat
 * pattern and hand over to one shared draping step. The steps pass their data on as named files,
 * so their order is fixed by which file each one reads. The work relief is deleted on each way
 * out, success or failure.
 */
#include "relief/photo/PhotoPatternPaths.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "platform/FileUtils.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/WorkRelief.h"
#include "relief/machining/AreaPatterns.h"
#include "relief/machining/ReliefLayers.h"
#include "relief/machining/ReliefStrategies.h"
#include "relief/machining/RoundedSpiral.h"
#include "relief/machining/ToolOffset.h"
#include "relief/photo/Gradation.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// Direction code of the ring, radial and spiral patterns: from the inside out.
constexpr char kInsideOut = 'I';
constexpr float kSpiralCornerRadius = 5.0f;
// Upper end of the clamp in PhotoLayerCount, so that a tiny depth step cannot ask for an endless
// number of passes.
constexpr int32_t kMaxPhotoLayers = 99;

// Too few contours counts as success, in line with MakeReliefPatternPathFiles, which drapes such a
// pattern instead of giving up.
int ClassOfPattern(TPatternError e) {
    switch (e) {
    case TPatternError::None:
    case TPatternError::TooFewContours:
        return 0;
    case TPatternError::FileError:
        return 1;
    default:
        return 4;
    }
}

// The file of the pattern clipped to the box, in place.
bool ClipPatternFile(std::string_view file, const TPatternArea& box) {
    // The whole file is in memory before the same name is written again, which lets the clipped
    // pattern replace its own source.
    std::vector<TVectorRecord> in;
    if (!LoadRecords(file, in)) return false;
    TPatternList out;
    // The capacity grows with the input because a path that leaves the box and returns gains
    // records: 100 records in allow 416 out.
    out.Capacity = 4 * in.size() + 16;
    ClipSegmentToBox(in, box.Xmin, box.Ymin, box.Xmax, box.Ymax, out);
    return SaveRecords(file, out.Records, false);
}

// The pattern draped on the relief to be worked, through the gradation curve, then written as
// paths: in layers down to the depth, or at the depths the thresholds give. That relief is
// deleted after it; the class of the error.
int DrapePatternIntoPaths(const TPhotoRasterParams& s, const TPhotoPatternRun& run,
                          const TPhotoPatternFiles& f, const TReliefHeader& header,
                          TExtentsPair extents, int32_t layers, bool thresholds,
                          TProgress& progress, TPatternPen* pen) {
    float reference = 0;
    TReliefPathError e =
        PutPatternOnRelief(f.Pattern, f.Draped, f.Work, header, 0, header.PitchX, reference,
                           run.Tolerance, run.DepthFromZero, progress, pen);
    if (e == TReliefPathError::None) {
        // The curve changes the draped file in place, so it has to run before either branch below
        // reads that file.
        ApplyDepthGradation(f.Draped, s.Gradation, reference);
        SetLayerDepthRange(extents, run.DepthFromZero);
        if (!thresholds) {
            e = MillPathInLayers(f.Draped, f.Target, extents, run.Tolerance, true, 90.0f, layers,
                                 progress);
        } else if (ThresholdPathDepths(f.Draped, f.Target, s.LowerThreshold, s.UpperThreshold) !=
                   TLineCutError::None) {
            // Whatever went wrong in the threshold cut, a failed read included, becomes a write
            // error, since the result here is a TReliefPathError.
            e = TReliefPathError::CannotWrite;
        }
    }
    // Reached after errors too, because the steps above are skipped through e and not by a return.
    DeleteFileIfExistsQ(f.Work);
    return ReliefPathErrorClass(e);
}

} // namespace

// Whole steps that fit into the depth, plus one: depth 2.5 at step 1 gives 3, and so does depth
// 2.0. The negated comparisons also send NaN to the single layer. The clamp works on the double,
// before the cast, so a huge quotient cannot overflow the integer.
int32_t PhotoLayerCount(float depth, float step) {
    if (!(step > 0) || !(depth >= 0)) return 1;
    const double n = std::trunc(static_cast<double>(depth) / step) + 1;
    return static_cast<int32_t>(std::clamp(n, 1.0, static_cast<double>(kMaxPhotoLayers)));
}

TPhotoPatternResult MakeLineCutPathFiles(const TPhotoRasterParams& s, const TPhotoPatternRun& run,
                                         const TPhotoPatternFiles& f, TProgress& progress,
                                         TPatternPen* pen) {
    TPhotoPatternResult r;
    // The copy says whether it failed.
    if (CopyFileBlocks(f.Relief, f.Work)) {
        DeleteFileIfExistsQ(f.Work);
        r.Class = 1;
        return r;
    }
    // The block has to be in the target before the paths that follow it. A run that fails further
    // down still leaves this target behind.
    WriteToolBlockFile(run.Tool, 1, f.Target);
    TReliefHeader header{};
    if (!ReadReliefFileHeader(f.Work, header)) {
        DeleteFileIfExistsQ(f.Work);
        r.Class = 1;
        return r;
    }
    TExtentsPair extents{};
    GetReliefExtents(header, extents);
    r.Depth = extents.Max.Z - extents.Min.Z;

    // The pattern is built for a picture that starts at 0, sized as cells times pitch: 200 columns
    // at 0.1 give 20. The shift to the relief's origin comes afterwards.
    const float W = static_cast<float>(header.Columns) * header.PitchX;
    const float H = static_cast<float>(header.Rows) * header.PitchY;
    TPatternList pattern;
    r.Pattern = BuildLineCutRecords(s, W, H, false, pattern);
    // The pattern covers the picture wherever its relief lies.
    ShiftRecords(pattern.Records, header.OriginX, header.OriginY);
    // A pattern cut short at its capacity is still saved. If the save fails as well, the file
    // error replaces ListFull and the class becomes 1 instead of 4.
    if (!SaveRecords(f.Pattern, pattern.Records, false)) r.Pattern = TLineCutError::FileError;
    // Gives the record memory back before draping, which reads the pattern from its file; the list
    // may hold millions of records.
    pattern = TPatternList{};
    if (r.Pattern != TLineCutError::None) {
        DeleteFileIfExistsQ(f.Work);
        r.Class = r.Pattern == TLineCutError::FileError ? 1 : 4;
        return r;
    }

    r.Class = DrapePatternIntoPaths(s, run, f, header, extents,
                                    PhotoLayerCount(r.Depth, s.DepthStep), false, progress, pen);
    return r;
}

// The index is kind + 1, so kind 1 gives y and kind 9 gives C. Kind 0 falls back to b, and the R
// at index 1 is never returned.
char ReliefPatternLetter(int16_t kind) {
    static constexpr char kLetters[] = "bRyBYtkLPOC";
    if (kind < 1 || kind > 9) return 'b';
    return kLetters[kind + 1];
}

TPatternError BuildReliefPattern(char letter, const TExtentsPair& extents, float pitchX,
                                 float pitchY, float angle, float radialAngle, float s,
                                 const TPhotoPatternFiles& f, TProgress& progress) {
    // With extents 0 to 10 and a pitch of 0.1, the inner box runs from 0.08 to 9.92 and the
    // enlarged one from -0.2 to 10.2. Letters drawn over the enlarged box set clip, so that their
    // overhang is cut back to the inner box at the end.
    const TPatternArea inner{extents.Min.X + 0.8f * pitchX, extents.Min.Y + 0.8f * pitchY,
                             extents.Max.X - 0.8f * pitchX, extents.Max.Y - 0.8f * pitchY};
    TExtentsPair enlarged = extents;
    enlarged.Min.X -= 2 * pitchX;
    enlarged.Min.Y -= 2 * pitchY;
    enlarged.Max.X += 2 * pitchX;
    enlarged.Max.Y += 2 * pitchY;
    const TAngledHatchFiles hatch{f.Pattern, f.HatchBoundary, f.HatchOutput, f.HatchBand};
    TPatternError e = TPatternError::None;
    bool clip = false;
    switch (letter) {
    case 'b':
    case 'y':
        e = BuildAngledHatchPattern(extents, letter, angle, pitchY, pitchX, s, hatch, progress);
        break;
    case 'B':
    case 'Y':
        e = BuildAngledHatchPattern(enlarged, letter, angle, pitchY, pitchX, s, hatch, progress);
        clip = true;
        break;
    case 'k':
    case 't':
        // The box goes in as top, right, bottom, left, and the hatch builder above takes the Y
        // pitch before the X pitch. All are floats, so swapped arguments would still compile.
        e = BuildRingPattern(letter, kInsideOut, f.Pattern, s, inner.Ymax, inner.Xmax, inner.Ymin,
                             inner.Xmin);
        break;
    case 'L':
    case 'P':
        e = BuildAreaPattern(letter, kInsideOut, f.Pattern, radialAngle, s, inner.Ymax, inner.Xmax,
                             inner.Ymin, inner.Xmin);
        break;
    case 'O':
        e = BuildAreaPattern(letter, kInsideOut, f.Pattern, radialAngle, s, enlarged.Max.Y,
                             enlarged.Max.X, enlarged.Min.Y, enlarged.Min.X);
        clip = true;
        break;
    case 'C':
        e = BuildRoundedSpiralPattern(letter, kInsideOut, f.Pattern, kSpiralCornerRadius, s,
                                      inner.Ymax, inner.Xmax, inner.Ymin, inner.Xmin);
        break;
    default:
        // A letter without a builder ends in an empty pattern and no error.
        CreateEmptyFileQ(f.Pattern);
        break;
    }
    if (e == TPatternError::None && clip && !ClipPatternFile(f.Pattern, inner))
        e = TPatternError::FileError;
    return e;
}

TPhotoPatternResult MakeReliefPatternPathFiles(const TPhotoRasterParams& s,
                                               const TPhotoPatternRun& run,
                                               const TPhotoPatternFiles& f, TProgress& progress,
                                               TPatternPen* pen) {
    TPhotoPatternResult r;
    // The tool's envelope: its shank and tip, without the flank.
    TToolShape shape = TToolShape::Of(run.Tool);
    // Only the offset uses this changed shape; the line spacing below is taken from run.Tool with
    // its flank intact.
    shape.FlankAngle = 0;
    std::string_view source = f.Relief;
    TToolOffsetError offset = TToolOffsetError::None;
    if (s.InvertPicture != 0) {
        // A failed inversion is noted as an offset error, which skips the offset and leads into
        // the common error exit below.
        if (TransformReliefFile(f.Relief, f.Inverted, TReliefTransform::Invert, progress) !=
            TReliefKernelError::None)
            offset = TToolOffsetError::CannotRead;
        source = f.Inverted;
    }
    if (offset == TToolOffsetError::None)
        offset = OffsetReliefForTool(source, f.Work, kOffsetExact, shape, progress);
    if (s.InvertPicture != 0) DeleteFileIfExistsQ(f.Inverted);
    WriteToolBlockFile(run.Tool, 1, f.Target);

    TReliefHeader header{};
    TExtentsPair extents{};
    if (offset != TToolOffsetError::None || !ReadReliefFileHeader(f.Work, header)) {
        DeleteFileIfExistsQ(f.Work);
        r.Class =
            offset == TToolOffsetError::None ? 1 : ReliefErrorClassOf(ToolOffsetResultCode(offset));
        // A cancel has its own class, whatever the result code mapping gave.
        if (offset == TToolOffsetError::Cancelled) r.Class = 4;
        return r;
    }
    GetReliefExtents(header, extents);
    // Measured on the offset relief and not on the picture, so the layer count and the line
    // spacing both follow the depth the tool really reaches.
    r.Depth = extents.Max.Z - extents.Min.Z;
    const int32_t layers = PhotoLayerCount(r.Depth, s.DepthStep);
    const float spacing = EngravingWidthAtDepth(run.Tool, r.Depth, s.WidthScale);
    const char letter = ReliefPatternLetter(s.ReliefPatternKind);
    const TPatternError built =
        BuildReliefPattern(letter, extents, header.PitchX, header.PitchY, s.PatternAngle,
                           run.RadialAngle, spacing, f, progress);
    if (built != TPatternError::None && built != TPatternError::TooFewContours) {
        DeleteFileIfExistsQ(f.Work);
        r.Class = ClassOfPattern(built);
        return r;
    }
    r.Class =
        DrapePatternIntoPaths(s, run, f, header, extents, layers, run.Variant != 0, progress, pen);
    return r;
}

} // namespace vumo
