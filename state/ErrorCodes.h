// The program's error codes: what an operation leaves in PendingErrorCode, and what the pending
// error display shows for each. The table below is the one place that gives a code its box and
// its messages; the display reads it and nothing else.
#pragma once

#include <array>
#include <cstdint>

namespace vumo {

enum class ErrorCode : int32_t {
    // Negative codes are set while an operation works; they show nothing.
    WorkingUndrawn = -2, // the offset engine runs without drawing its paths
    Working = -1,        // under way (the offset engine draws), or a quiet stop of a machine wait
    None = 0,
    Cancelled = 1, // the user pressed Esc and confirmed

    // The contour offset engine ("HRKORRD").
    OffsetTooManyPointsPerPath = 2,
    OffsetTooManyContours = 3,
    OffsetDiskError = 4, // also an empty or unreadable simulation input
    OffsetCrossing = 6,  // 6, 8 and 11 show the same text: a path crosses itself or another
    OffsetTooManyControlVectors = 7,
    OffsetCrossingWalk = 8,
    OffsetRecursionTooDeep = 9,
    OffsetTooMany3DVectors = 10,
    OffsetCrossingTrace = 11,
    OffsetTooManyPoints = 12,
    OffsetContourFault = 13,
    OffsetOutOfMemory = 14,

    // The hatch engine ("HSCHRAFF"): its own error byte + 20 (HatchErrorCode).
    HatchCancelled = 23,
    HatchBadBoundary = 40,
    HatchNoData = 41,
    HatchBadData = 42,
    HatchTooDense = 43,
    HatchTooManyLines = 44,
    HatchBadAngle = 45,

    // Milling, radius correction and stamp mode.
    ShortWrite = 50,           // a file was written short
    ToolTooWide = 51,          // the tool is too wide for the contour; nothing to machine
    NoToolAngle = 52,          // a tool without a flank angle where the depth needs one
    StampContourCrossing = 53, // the stamp contours cross each other
    StampToolIncomplete = 54,  // a stamp tool slot without depth, flank angle or width
    RasterTraceFailed = 60,

    // Building paths from pieces ("KONTBILD").
    ChainNoData = 100,
    ChainTooManyPieces = 101,
    ChainPieceLeftOver = 102, // also a file or picture that could not be written whole
    PathImpossible = 103,
    StampPathImpossible = 104,
    StampNothingToClear = 105,

    // Vortex milling and its contour spiral.
    VortexNoHelix = 120, // the entry helix gives no path; the loops are still written
    VortexZeroLength = 121,
    VortexTooManyLoops = 122,
    VortexArrayFull = 123,
    VortexTooManyRecords = 124,
    VortexNoLoops = 125,
    SpiralNotInside = 130,

    PictureFormatUnsupported = 200,

    // Nesting (it shows its own texts).
    NestRasterTooLarge = 300,
    NestPartFitsNowhere = 301,
    NestOutlineTooShort = 302,
    NestOffsetTooLarge = 303,

    SpiralCrossing = 310,
    SpiralTooLong = 311,
    SpiralNoSpiral = 312,

    PopupSlotsExhausted = 313, // a popup that will not come back after a repaint
    PictureTooWide = 358,      // an 8-bit BMP wider than the row buffer of the picture display

    // The guarded file wrappers: the failed operation (1000-1100 count as file errors).
    FileOpenRecords = 1001,
    FileCreateText = 1002,
    FileOpenText = 1003,
    FileAssignClose = 1004,
    FileErase = 1005,
    FileRename = 1006,
    FileReadLine = 1007, // also an empty file name
    FileCreateRecords = 1008,
    FileSetAttr = 1009,
    FilePosSize = 1010,
    FileBlockReadWrite = 1011,

    // Sorting paths by travel (also its ResultCode), and the disk-space check.
    SortTooManyPaths = 1101,
    SortTooFewRecords = 1103,
    DiskSpaceTooSmall = 1200, // "Disk space too small!" was shown

    // NC output (it shows its own texts, of these message numbers).
    NcUnknownDialect = 4480,
    NcNumberOutOfRange = 4596,

    StampUnknownCut = 9999, // a cut letter that stamp mode does not know
};

// The number of a code, for PendingErrorCode and the journal.
constexpr int32_t Code(ErrorCode code) {
    return static_cast<int32_t>(code);
}

constexpr bool IsFileError(int32_t code) {
    return code >= 1000 && code <= 1100;
}

// The code of the hatch engine's own error byte.
constexpr ErrorCode HatchErrorCode(uint8_t engineError) {
    return static_cast<ErrorCode>(engineError + 20);
}

// How the pending error display shows a code: an error box, an info box (both with the lines'
// messages joined by line breaks, or "Error: " and the code when there are none), the numbered
// error box of a message, the file-error box (message 10000 + code), or nothing but the journal.
enum class ErrorBox : uint8_t { None, Error, Info, Numbered, ErrorText, File };

struct TErrorText {
    ErrorCode code;
    ErrorBox box;
    std::array<uint16_t, 3> lines{}; // the messages of the box's lines, 0 where there are fewer
    uint16_t message = 0;            // message number of the numbered kind
};

namespace error_lines {
constexpr uint16_t kReduce1 = 5140, kReduce2 = 5141; // "reduce the data or raise the angle"
}

inline constexpr TErrorText kErrorTexts[] = {
    {ErrorCode::WorkingUndrawn, ErrorBox::None},
    {ErrorCode::Working, ErrorBox::None},
    {ErrorCode::None, ErrorBox::None},
    {ErrorCode::Cancelled, ErrorBox::None},
    {ErrorCode::OffsetTooManyPointsPerPath, ErrorBox::Error, {5114}},
    {ErrorCode::OffsetTooManyContours, ErrorBox::Error, {5115}},
    {ErrorCode::OffsetDiskError, ErrorBox::Error, {5116}},
    {ErrorCode::OffsetCrossing, ErrorBox::Error, {5117}},
    {ErrorCode::OffsetTooManyControlVectors,
     ErrorBox::Info,
     {5138, error_lines::kReduce1, error_lines::kReduce2}},
    {ErrorCode::OffsetCrossingWalk, ErrorBox::Error, {5117}},
    {ErrorCode::OffsetRecursionTooDeep, ErrorBox::Error, {5118}},
    {ErrorCode::OffsetTooMany3DVectors, ErrorBox::Error, {5119, 5120, 5121}},
    {ErrorCode::OffsetCrossingTrace, ErrorBox::Error, {5117}},
    {ErrorCode::OffsetTooManyPoints,
     ErrorBox::Info,
     {5139, error_lines::kReduce1, error_lines::kReduce2}},
    {ErrorCode::OffsetContourFault, ErrorBox::Error, {5122}},
    {ErrorCode::OffsetOutOfMemory, ErrorBox::Error, {5123}},
    {ErrorCode::HatchCancelled, ErrorBox::None},
    {ErrorCode::HatchBadBoundary, ErrorBox::Error, {5124}},
    {ErrorCode::HatchNoData, ErrorBox::Error, {5125}},
    {ErrorCode::HatchBadData, ErrorBox::Error, {5126}},
    {ErrorCode::HatchTooDense, ErrorBox::Error, {5127}},
    {ErrorCode::HatchTooManyLines, ErrorBox::Error, {5128}},
    {ErrorCode::HatchBadAngle, ErrorBox::Error, {5129}},
    {ErrorCode::ShortWrite, ErrorBox::Numbered, {}, 8},
    {ErrorCode::ToolTooWide, ErrorBox::ErrorText, {1106}},
    {ErrorCode::NoToolAngle, ErrorBox::Error, {5130}},
    {ErrorCode::StampContourCrossing, ErrorBox::None},
    {ErrorCode::StampToolIncomplete, ErrorBox::ErrorText, {685}},
    {ErrorCode::RasterTraceFailed, ErrorBox::Numbered, {}, 59},
    {ErrorCode::ChainNoData, ErrorBox::Error, {5131}},
    {ErrorCode::ChainTooManyPieces, ErrorBox::Error, {5132}},
    {ErrorCode::ChainPieceLeftOver, ErrorBox::Numbered, {}, 8},
    {ErrorCode::PathImpossible, ErrorBox::Error, {5133}},
    {ErrorCode::StampPathImpossible, ErrorBox::Error, {5133}},
    {ErrorCode::StampNothingToClear, ErrorBox::Info, {2330}},
    {ErrorCode::VortexNoHelix, ErrorBox::Error},
    {ErrorCode::VortexZeroLength, ErrorBox::Error},
    {ErrorCode::VortexTooManyLoops, ErrorBox::Error},
    {ErrorCode::VortexArrayFull, ErrorBox::Error},
    {ErrorCode::VortexTooManyRecords, ErrorBox::Error},
    {ErrorCode::VortexNoLoops, ErrorBox::ErrorText, {4136}},
    {ErrorCode::SpiralNotInside, ErrorBox::Error},
    {ErrorCode::PictureFormatUnsupported, ErrorBox::Info, {5134, 5135}},
    {ErrorCode::NestRasterTooLarge, ErrorBox::None},
    {ErrorCode::NestPartFitsNowhere, ErrorBox::None},
    {ErrorCode::NestOutlineTooShort, ErrorBox::None},
    {ErrorCode::NestOffsetTooLarge, ErrorBox::None},
    {ErrorCode::SpiralCrossing, ErrorBox::Info, {5136, 5137}},
    {ErrorCode::SpiralTooLong, ErrorBox::ErrorText, {4134}},
    {ErrorCode::SpiralNoSpiral, ErrorBox::ErrorText, {4135}},
    {ErrorCode::PopupSlotsExhausted, ErrorBox::None},
    {ErrorCode::PictureTooWide, ErrorBox::None},
    {ErrorCode::FileOpenRecords, ErrorBox::File},
    {ErrorCode::FileCreateText, ErrorBox::File},
    {ErrorCode::FileOpenText, ErrorBox::File},
    {ErrorCode::FileAssignClose, ErrorBox::File},
    {ErrorCode::FileErase, ErrorBox::File},
    {ErrorCode::FileRename, ErrorBox::File},
    {ErrorCode::FileReadLine, ErrorBox::File},
    {ErrorCode::FileCreateRecords, ErrorBox::File},
    {ErrorCode::FileSetAttr, ErrorBox::File},
    {ErrorCode::FilePosSize, ErrorBox::File},
    {ErrorCode::FileBlockReadWrite, ErrorBox::File},
    {ErrorCode::SortTooManyPaths, ErrorBox::None},
    {ErrorCode::SortTooFewRecords, ErrorBox::None},
    {ErrorCode::DiskSpaceTooSmall, ErrorBox::None},
    {ErrorCode::NcUnknownDialect, ErrorBox::None},
    {ErrorCode::NcNumberOutOfRange, ErrorBox::None},
    {ErrorCode::StampUnknownCut, ErrorBox::None},
};

// The box of any number: its row of the table; a number without a row shows as a file error in
// 1000-1100, as "Error: " and the number in 120-199, and otherwise only in the journal.
constexpr TErrorText ErrorTextOf(int32_t code) {
    for (const TErrorText& e : kErrorTexts)
        if (Code(e.code) == code) return e;
    if (IsFileError(code)) return {static_cast<ErrorCode>(code), ErrorBox::File};
    if (code >= 120 && code <= 199) return {static_cast<ErrorCode>(code), ErrorBox::Error};
    return {static_cast<ErrorCode>(code), ErrorBox::None};
}

} // namespace vumo
