/*
 * Turns a strategy letter into a flat milling pattern, lays it onto the tool-offset relief and
 * splits the result into layers. RunStrategy drives both public entry points: it looks the letter
 * up in a table, lets the builder fill files.Pattern, has that laid into files.OnRelief, joins the
 * passes for two letters and finally writes pathFile. The stages hand data on through these
 * scratch files, so their order is fixed. The contour builders call kernel engines that report
 * through the globals PendingErrorCode and ResultCode, which the helpers here save, clear and put
 * back around the calls.
 */
#include "relief/machining/ReliefStrategies.h"

#include "kernel/PathOrder.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/PathDirection.h"
#include "platform/PendingError.h"
#include "relief/machining/AreaPatterns.h"
#include "relief/machining/BlockClearing.h"
#include "relief/machining/ReducedRelief.h"
#include "relief/machining/ReliefLayers.h"
#include "relief/machining/RoundedSpiral.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <cstring>
#include <numbers>

namespace vumo {

namespace {

// Rings a batch when the rings clear the whole area, and the rings along the contours of the
// combined patterns.
constexpr int32_t kClearingRingsPerBatch = 5;
constexpr int32_t kCombinedRings = 3;

// The kernel engines leave their errors in PendingErrorCode; a builder hands it back and leaves
// the pending code as it found it.
ErrorCode TakePending(int32_t before) {
    // Only a positive code counts as an error; zero and negative values come back as None. Call it
    // once for each cleared stretch, since it also ends that stretch by restoring the older code.
    const int32_t now = PendingErrorCode;
    PendingErrorCode = before;
    return now > 0 ? static_cast<ErrorCode>(now) : ErrorCode::None;
}

// The hatch of the contours into the pattern file (created anew), lines joined or separate; with
// addContours the contours follow the lines.
ErrorCode HatchContours(const TReliefPatternFiles& files, const TExtentsPairH2R& rect, bool join,
                        bool addContours, float angle, float step, TProgress& progress) {
    THatchParams p{};
    p.Xmin = rect.Min.X;
    p.Xmax = rect.Max.X;
    p.Ymax = rect.Max.Y;
    p.Ymin = rect.Min.Y;
    p.Spacing = step;
    p.Clearance = step / 2;
    // The angle arrives in degrees and the hatch parameters get radians, so 90 becomes about
    // 1.571.
    p.Angle = static_cast<float>(angle * std::numbers::pi / 180.0);
    p.OwnExtents = 1;
    p.Connect = join ? 1 : 0;
    p.RegionByRegion = 0;
    // Joined lines run back and forth, so that each ends where the next begins; lines left
    // separate all run one way.
    p.OneWay = join ? 0 : 1;
    // The pending code is cleared first, because an error left by earlier work would otherwise
    // look like a failed conversion and the hatch would be skipped.
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    VectorFileToH2RFile(files.ContourStore, files.HatchInput, false);
    uint8_t err = 0;
    if (PendingErrorCode <= 0) {
        HatchFill(files.HatchInput, files.HatchOutput, -1, p, err,
                  THatchScratch{.BandLines = files.HatchBand}, progress);
    }
    // Removed before the outcome is judged, so the hatch input disappears after a failure as well.
    DeleteFileIfExistsQ(files.HatchInput);
    ErrorCode result = TakePending(before);
    // The hatch reports through its own status byte, and that takes precedence over whatever the
    // pending code said.
    if (err != HatchOk) result = HatchResultCode(err);
    if (result == ErrorCode::None) {
        // TakePending has just put the caller's code back, so it must be cleared again before the
        // second conversion. The saved value in before still holds for the second TakePending.
        PendingErrorCode = Code(ErrorCode::None);
        H2RFileToVectorFile(files.HatchOutput, files.Pattern, false);
        if (addContours && PendingErrorCode <= 0)
            CopyOrAppendFileQ(files.ContourStore, files.Pattern, true);
        result = TakePending(before);
    }
    DeleteFileIfExistsQ(files.HatchOutput);
    // A failed hatch leaves no pattern: the pattern file holds nothing a role could mill.
    if (result != ErrorCode::None) CreateEmptyFileQ(files.Pattern);
    return result;
}

// The contours oriented (outer contours counter-clockwise, holes clockwise, nesting marks) into
// the clearing's ring source, turned around when the correction settings ask for the other side.
ErrorCode OrientContours(const TReliefPatternFiles& files, const TCorrectionSettings& correction,
                         TProgress& progress) {
    // Two globals are borrowed here: PendingErrorCode carries errors, while ResultCode tells
    // whether the orientation was stopped. Both must be back at their old values on each way out.
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    const int16_t resultBefore = ResultCode;
    ResultCode = 0;
    CreateEmptyFileQ(files.Oriented);
    OrientPathsAppend(files.ContourStore, files.Oriented, 1, false, true, progress);
    const int16_t orientResult = ResultCode;
    ResultCode = resultBefore;
    // A ResultCode of 1 means the user stopped the run. This exit bypasses TakePending, so the
    // pending code is restored by hand, and the cancellation outranks an error that may be
    // pending.
    if (orientResult == 1) {
        PendingErrorCode = before;
        return ErrorCode::Cancelled;
    }
    if (correction.GL != 0 && PendingErrorCode <= 0) ReversePaths(files.Oriented, -1);
    return TakePending(before);
}

// The rings file ordered nearest first behind what the pattern holds; links cross no contour.
ErrorCode OrderRingsIntoPattern(const TReliefPatternFiles& files, bool forward, float step) {
    // Fewer than four records, that is under 52 bytes at 13 bytes each, are not worth ordering.
    // This counts as success: the leftover file is deleted and the pattern keeps what it already
    // holds, such as the hatch of a combined pattern.
    if (FileSizeBytesQ(files.Rings) < static_cast<int32_t>(4 * sizeof(TVectorRecord))) {
        DeleteFileIfExistsQ(files.Rings);
        return ErrorCode::None;
    }
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    // ResultCode is merely shielded from the ordering; the outcome is taken from PendingErrorCode
    // alone.
    const int16_t resultBefore = ResultCode;
    ResultCode = 0;
    OrderPathsNearest(files.Rings, files.Pattern, files.ContourStore, step, -1, true, forward);
    ResultCode = resultBefore;
    return TakePending(before);
}

} // namespace

// The set equals the letters of the ContourHatch, CombinedContour and OwnContours rows in
// kPatternBuilders, so a letter added to one of those rows belongs here too. The test for 0 is
// needed because strchr finds the terminating zero of the string.
bool IsContourPatternLetter(char letter) {
    return letter != 0 && std::strchr("AaZzDEFy", letter) != nullptr;
}

// Letter D fills the area with rings and the others hatch it. A and a join the lines, Z and z
// leave them separate, and the capitals A and Z add the contours themselves. The direction matters
// for D alone, where 'A' asks for forward ordering.
ErrorCode BuildContourHatchPattern(const TReliefPatternFiles& files, char direction, char letter,
                                   const TExtentsPairH2R& reliefRect,
                                   const TCorrectionSettings& correction, float angle, float step,
                                   TProgress& progress) {
    CreateEmptyFileQ(files.Pattern);
    // The negated comparison also turns away a NaN step. The pattern has already been emptied by
    // then, so a refused call leaves nothing of an earlier one.
    if (!(step > 0)) return ErrorCode::HatchBadData;
    if (letter != 'D') {
        const bool join = letter == 'A' || letter == 'a';
        const bool addContours = letter == 'A' || letter == 'Z';
        return HatchContours(files, reliefRect, join, addContours, angle, step, progress);
    }
    CreateEmptyFileQ(files.Rings);
    ErrorCode e = OrientContours(files, correction, progress);
    if (e != ErrorCode::None) return e;
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    ClearRings(files.Rings, kClearingRingsPerBatch, -1, correction, step);
    e = TakePending(before);
    if (e == ErrorCode::None) e = OrderRingsIntoPattern(files, direction == 'A', step);
    // The ordering writes straight into the pattern, so a failure there could leave part of the
    // rings; emptying the file removes them.
    if (e != ErrorCode::None) CreateEmptyFileQ(files.Pattern);
    return e;
}

// The hatch goes into the pattern first, with joined lines for E, and a limited number of rings
// along the contours is then ordered in behind it. The order matters because HatchContours creates
// the pattern anew and would wipe rings written before it.
ErrorCode BuildCombinedContourPattern(const TReliefPatternFiles& files, char letter,
                                      const TCorrectionSettings& correction,
                                      const TExtentsPairH2R& reliefRect, float angle, float step,
                                      TProgress& progress) {
    CreateEmptyFileQ(files.Pattern);
    if (!(step > 0)) return ErrorCode::HatchBadData;
    ErrorCode e = HatchContours(files, reliefRect, letter == 'E', false, angle, step, progress);
    if (e != ErrorCode::None) return e;
    CreateEmptyFileQ(files.Rings);
    e = OrientContours(files, correction, progress);
    if (e == ErrorCode::None) {
        const int32_t before = PendingErrorCode;
        PendingErrorCode = Code(ErrorCode::None);
        ClearRingsOnce(files.Rings, kCombinedRings, -1, correction, step);
        e = TakePending(before);
    }
    if (e == ErrorCode::None) e = OrderRingsIntoPattern(files, false, step);
    // By now the pattern may hold a complete hatch. It is dropped when the rings fail, so that
    // half of a combined pattern is not taken for the whole.
    if (e != ErrorCode::None) CreateEmptyFileQ(files.Pattern);
    return e;
}

// Copies the contours into the emptied pattern and flattens the copy, so the contour store keeps
// its depths. A store without even one whole record gives an empty pattern and no error.
ErrorCode FlattenObjectContours(std::string_view contourStore, std::string_view pattern) {
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    CreateEmptyFileQ(pattern);
    if (FileSizeBytesQ(contourStore) >= static_cast<int32_t>(sizeof(TVectorRecord))) {
        CopyOrAppendFileQ(contourStore, pattern, true);
        if (PendingErrorCode <= 0) Flatten3DRecords(pattern);
    }
    return TakePending(before);
}

// Class 0 lets the run go on, 1 stands for trouble with a file or the relief, and 4 for a stop by
// the user. The switch has no default, so a compiler can warn when a new error is added without a
// class.
int ReliefPathErrorClass(TReliefPathError e) {
    switch (e) {
    case TReliefPathError::None:
        return 0;
    case TReliefPathError::Missing:
    case TReliefPathError::NoRelief:
    case TReliefPathError::CannotWrite:
        return 1;
    case TReliefPathError::Cancelled:
        break;
    }
    return 4;
}

// R and S share the AreaPattern row, so the exchange does not change which builder runs, only the
// letter it is given.
char RoleStrategyLetter(char letter, bool role3) {
    return role3 && letter == 'R' ? 'S' : letter;
}

namespace {

// What every pattern builder of the dispatch gets.
struct TPatternCall {
    // The files, arguments and progress are references into the running RunStrategy call, so this
    // record must not outlive it. The extents are a copy, which later changes to the caller's
    // depth range do not reach.
    const TReliefPatternFiles& files;
    const TReliefStrategyArgs& args;
    char letter;
    float step;
    TExtentsPair extents; // the offset relief's box and depth range
    TExtentsPairH2R rect; // its rectangle
    TPatternArea inset;   // moved in by 0.8 of a pitch on every side
    float pitchX, pitchY;
    TProgress& progress;
};

// The outcome of a builder: its class and the error it leaves for the workspace to show.
TReliefStrategyResult FromContour(ErrorCode e) {
    // Both kinds of cancellation give class 4 without an error, so the role stops and there is no
    // message to show; real failures carry their code along.
    if (e == ErrorCode::None) return {};
    if (e == ErrorCode::Cancelled || e == ErrorCode::HatchCancelled) return {4, ErrorCode::None};
    return {4, e};
}

// Having too few contours counts as success, and the run goes on with an empty pattern. A missing
// vortex path ends like a cancellation, with class 4 and no error code.
TReliefStrategyResult FromArea(TPatternError e) {
    switch (e) {
    case TPatternError::None:
    case TPatternError::TooFewContours: // nothing to clear: an empty pattern
        return {};
    case TPatternError::FileError:
        return {1, ErrorCode::None};
    case TPatternError::BadStep:
        return {4, ErrorCode::HatchBadData};
    case TPatternError::HatchFailed:
        return {4, ErrorCode::HatchBadBoundary};
    case TPatternError::NoVortexPath:
    case TPatternError::Cancelled:
        break;
    }
    return {4, ErrorCode::None};
}

TReliefStrategyResult FromPath(TReliefPathError e) {
    return {ReliefPathErrorClass(e), ErrorCode::None};
}

TReliefStrategyResult ContourHatch(const TPatternCall& c) {
    return FromContour(BuildContourHatchPattern(c.files, c.args.Direction, c.letter, c.rect,
                                                c.args.Correction, c.args.Angle, c.step,
                                                c.progress));
}
TReliefStrategyResult CombinedContour(const TPatternCall& c) {
    return FromContour(BuildCombinedContourPattern(c.files, c.letter, c.args.Correction, c.rect,
                                                   c.args.Angle, c.step, c.progress));
}
TReliefStrategyResult OwnContours(const TPatternCall& c) {
    return FromContour(FlattenObjectContours(c.files.ContourStore, c.files.Pattern));
}
TReliefStrategyResult AngledHatch(const TPatternCall& c) {
    const TAngledHatchFiles f{c.files.Pattern, c.files.HatchInput, c.files.HatchOutput,
                              c.files.HatchBand};
    return FromArea(BuildAngledHatchPattern(c.extents, c.letter, c.args.Angle, c.pitchY, c.pitchX,
                                            c.step, f, c.progress));
}
TReliefStrategyResult RoundedSpiral(const TPatternCall& c) {
    // The bounds are passed as Ymax, Xmax, Ymin, Xmin here and in the two builders below, unlike
    // the minimum-first order in which the inset is filled. The compiler would not notice a
    // swapped pair.
    return FromArea(BuildRoundedSpiralPattern(c.letter, c.args.Direction, c.files.Pattern,
                                              c.args.CornerRadius, c.step, c.inset.Ymax,
                                              c.inset.Xmax, c.inset.Ymin, c.inset.Xmin));
}
TReliefStrategyResult AreaPattern(const TPatternCall& c) {
    return FromArea(BuildAreaPattern(c.letter, c.args.Direction, c.files.Pattern, c.args.AngleStep,
                                     c.step, c.inset.Ymax, c.inset.Xmax, c.inset.Ymin,
                                     c.inset.Xmin));
}
TReliefStrategyResult RingPattern(const TPatternCall& c) {
    return FromArea(BuildRingPattern(c.letter, c.args.Direction, c.files.Pattern, c.step,
                                     c.inset.Ymax, c.inset.Xmax, c.inset.Ymin, c.inset.Xmin));
}
TReliefStrategyResult CrossLines(const TPatternCall& c) {
    return FromArea(BuildCrossLinePattern(c.letter == 'r', c.extents, c.step, c.files.Pattern));
}
TReliefStrategyResult BlockClearing(const TPatternCall& c) {
    // The block clearing reuses the rings file for its groups. Only one builder runs per strategy,
    // so the two uses do not meet.
    const TBlockClearingFiles f{.Groups = c.files.Rings,
                                .Oriented = c.files.Oriented,
                                .GroupPattern = c.files.GroupPattern,
                                .Split = c.files.GroupSplit};
    return FromArea(ClearReliefBlocks(c.files.ContourStore, c.letter, c.args.Direction,
                                      c.files.Pattern, 1.5f * c.step, c.args.AngleStep, c.step, f,
                                      c.progress));
}

// The builders of the letters. R in role 3 has become S before it is looked up; the letters of
// the last rows exist for the finishing role only.
struct TPatternRow {
    const char* letters;
    bool role3Only;
    TReliefStrategyResult (*build)(const TPatternCall&);
};
// No letter stands in two rows, and case counts: S goes to AreaPattern while s goes to CrossLines.
// A new letter must keep to this, since the search stops at the first row that holds it.
const TPatternRow kPatternBuilders[] = {
    {"AaZzD", false, ContourHatch},
    {"EF", false, CombinedContour},
    {"BYb", false, AngledHatch},
    {"CT", false, RoundedSpiral},
    {"HIJKLMNOPRVWXhvS", false, AreaPattern},
    {"kt", false, RingPattern},
    {"rs", false, CrossLines},
    {"GQUqu", true, BlockClearing},
    {"y", true, OwnContours},
};

// Returns null both for an unknown letter and for one reserved for role 3, such as G outside that
// role; the caller does not tell the two apart.
const TPatternRow* FindPatternBuilder(char letter, bool role3) {
    for (const TPatternRow& row : kPatternBuilders) {
        if (letter == 0 || std::strchr(row.letters, letter) == nullptr) continue;
        if (row.role3Only && !role3) return nullptr;
        return &row;
    }
    return nullptr;
}

TReliefStrategyResult RunStrategy(std::string_view offsetRelief, std::string_view pathFile,
                                  const TReliefPatternFiles& files, const TReliefStrategyArgs& args,
                                  bool role3, TProgress& progress) {
    TReliefHeader header;
    if (!ReadReliefFileHeader(offsetRelief, header)) return {1, ErrorCode::None};
    TExtentsPair extents{};
    GetReliefExtents(header, extents);
    // The step is a percentage of the two radii together: 3 mm and 1 mm at 50 percent give 2 mm.
    const float step =
        PercentOfSum(args.BallRadius, args.TipRadius, static_cast<float>(args.StepPercent));
    const char letter = RoleStrategyLetter(args.Letter, role3);
    TPatternCall call{files, args, letter,        step,          extents,
                      {},    {},   header.PitchX, header.PitchY, progress};
    call.rect.Min = TH2RRecord{0, extents.Min.X, extents.Min.Y};
    call.rect.Max = TH2RRecord{0, extents.Max.X, extents.Max.Y};
    // Keeps the area patterns off the very edge of the relief. With a pitch of 0.1 mm, a box from
    // 0 to 100 shrinks to 0.08 to 99.92.
    call.inset =
        TPatternArea{extents.Min.X + 0.8f * header.PitchX, extents.Min.Y + 0.8f * header.PitchY,
                     extents.Max.X - 0.8f * header.PitchX, extents.Max.Y - 0.8f * header.PitchY};

    // Whatever an earlier role left in the pattern file is never milled again: the pattern
    // starts empty, and a builder that fails stops the role.
    CreateEmptyFileQ(files.Pattern);
    const TPatternRow* row = FindPatternBuilder(letter, role3);
    // A letter without a builder is not an error here: the pattern stays empty and the later
    // stages run on it.
    if (row != nullptr) {
        const TReliefStrategyResult built = row->build(call);
        if (built.Class != 0 || built.Error != ErrorCode::None) return built;
    }
    // The cross lines of r and s override the ramp angle from the settings with 90 degrees.
    const float rampAngle = letter == 'r' || letter == 's' ? 90.0f : args.RampAngle;

    const float zOffset = role3 ? 0.0f : args.ZOffset;
    // This figure sets how densely the path is sampled. On a 0.1 mm grid a 2 mm step gives samples
    // 0.25 mm apart, an eighth of the step, whereas role 3 passes the pitch itself and so samples
    // every 0.1 mm.
    const float toolStep = role3 ? header.PitchX : step;
    float largestDepth = 0;
    TReliefPathError e = PutPatternOnRelief(files.Pattern, files.OnRelief, offsetRelief, header,
                                            zOffset, toolStep, largestDepth, args.Tolerance,
                                            args.DepthFromZero, progress, nullptr, args.Exact);
    if (e != TReliefPathError::None) return FromPath(e);
    // Must follow the builders and precede the layering, which takes its depth range from these
    // extents.
    SetLayerDepthRange(extents, args.DepthFromZero);
    if (letter == 'h' || letter == 'v') {
        // Joining needs the path already laid on the relief, because its links are checked against
        // the surface, and it must get the same offset, step and depth origin as the laying. It
        // has to finish before the layers are cut from the same file.
        e = JoinPassesZigzag(files.OnRelief, offsetRelief, header, zOffset, toolStep,
                             args.DepthFromZero, progress, args.Exact);
        if (e != TReliefPathError::None) return FromPath(e);
    }
    // This is the one place that receives pathFile, so an error in an earlier stage returns before
    // the output is touched. The skipping of the top is passed on in role 3 only.
    e = MillPathInLayers(files.OnRelief, pathFile, extents, args.Tolerance, role3 && args.SkipTop,
                         rampAngle, args.Layers, progress);
    return FromPath(e);
}

} // namespace

TReliefStrategyResult BuildReliefPathsByStrategyNoBlock(std::string_view offsetRelief,
                                                        std::string_view pathFile,
                                                        const TReliefPatternFiles& files,
                                                        const TReliefStrategyArgs& args,
                                                        TProgress& progress) {
    // Outside role 3 the letters G, Q, U, q, u and y find no builder, R stays R, and the caller's
    // ZOffset applies.
    return RunStrategy(offsetRelief, pathFile, files, args, false, progress);
}

TReliefStrategyResult BuildReliefPathsByStrategy(std::string_view offsetRelief,
                                                 std::string_view pathFile,
                                                 const TReliefPatternFiles& files,
                                                 const TReliefStrategyArgs& args,
                                                 TProgress& progress) {
    // In role 3 the whole table is open, R is built as S, and args.ZOffset is ignored in favour of
    // 0.
    return RunStrategy(offsetRelief, pathFile, files, args, true, progress);
}

} // namespace vumo
