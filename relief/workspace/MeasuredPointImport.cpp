/*
 * Reads measured points in four formats into a line file in the work folder and builds the working
 * relief from them through ImportLinesWorker. The menu and extension entries go through RunImport
 * to ImportMeasuredPointsAsRelief, which picks the reader, the pitches and the label by the
 * format. Reading comes first and has to succeed before the feature relief files are deleted and
 * the relief is replaced. DXF files are read by the function installed in MeasuredPointFrame and
 * need an extra step that joins loose points into paths.
 */
#include "relief/workspace/MeasuredPointImport.h"

#include "platform/FrameServices.h"
#include "platform/HDialogs.h"
#include "platform/WindowTitle.h"
#include "relief/exchange/LineImport.h"
#include "relief/exchange/MeasuredPointFiles.h"
#include "relief/workspace/LineReliefImport.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"

#include <string>
#include <vector>

namespace vumo {

TMeasuredPointHooks MeasuredPointFrame;
VUMO_STATE(MeasuredPointFrame, Program);

namespace {

constexpr uint8_t kOpen = 0, kAnyFileClass = 10;
constexpr int32_t kGap = 4;

// Labels that start the relief's description (the system's own texts).
constexpr char kMesLabel[] = "WinPC-NC - MES: ";
constexpr char kIblLabel[] = "Kuhlmann - IBL: ";
constexpr char kMfLabel[] = "Kuhlmann - MF: ";
constexpr char kDxfLabel[] = "DXF - St\xFCtzpunkdaten: ";

std::string Described(const char* label, std::string_view file) {
    return std::string(label) + LinesDescription(file).str();
}

// A reader that failed or was cancelled ends the import: the points it read so far never become
// the relief. True when there are points to build the relief from.
bool ReadWhole(const TMeasureFileResult& r) {
    // A failure and a cancel both leave the cancelled code. A file read to its end without points
    // returns false too, but sets no code.
    if (r.Error != TMeasureFileError::None) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }
    return r.Records > 0;
}

// The support points of a DXF file joined into paths in "VekAR2.TMP", with the pitches their
// spacing gives; false when there is nothing to build.
bool ReadDxfSupportPoints(std::string_view dxfFile, std::string_view lines, float& pitchX,
                          float& pitchY) {
    const Str255 points = WorkFile(kVekAR3), lineTypes = WorkFile(kDxfLineTypesFile);
    // The DXF reader also wants a file for the drawing's texts. The later line file serves for
    // that, as it is emptied straight afterwards.
    const bool read =
        MeasuredPointFrame.ReadDxfFile(dxfFile, points.view(), lines, lineTypes.view());
    DeleteFileQ(lineTypes.view());
    // Emptied before the result is looked at, so that the texts do not stay behind in a file meant
    // for lines, even after a failed read.
    CreateEmptyFileQ(lines);
    std::vector<TVectorRecord> records;
    if (!read || !LoadRecords(points.view(), records)) {
        // A DXF that could not be read whole, or a cancel, imports nothing.
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }
    // The pitches must be known before the joining, which uses them to decide which points belong
    // to one path.
    const TPointSpacing pitch = DetectPointSpacingOfRecords(records);
    pitchX = pitch.PitchX, pitchY = pitch.PitchY;
    const std::vector<TVectorRecord> chained = ChainDxfSupportPoints(records, pitchX, pitchY);
    // A drawing without usable points is no error, so no pending code is set here.
    if (chained.empty()) return false;
    if (!WriteLineRecordFile(lines, chained)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    }
    return true;
}

void RunImport(std::string_view file, TMeasuredFormat format) {
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    ImportMeasuredPointsAsRelief(file, format, kLinesInteractive, progress);
    // The title is refreshed after a failed or cancelled import as well.
    UpdateWindowTitle(kProgramVersion);
}

} // namespace

bool ImportMeasuredPointsAsRelief(std::string_view file, TMeasuredFormat format, uint8_t mode,
                                  TProgress& progress) {
    const bool dxf = format == TMeasuredFormat::DxfSupportPoints;
    // DXF points end up in a different work file from the other formats; the same name has to
    // reach the reader and ImportLinesWorker.
    const Str255 lines = WorkFile(dxf ? kVekAR2 : kVekAR1);
    float pitchX = 0, pitchY = 0;
    // Stands for DXF; the other two branches replace it.
    const char* label = kDxfLabel;
    if (dxf) {
        if (!ReadDxfSupportPoints(file, lines.view(), pitchX, pitchY)) return false;
    } else if (format == TMeasuredFormat::WinPcNcMes) {
        const TMeasureFileResult r = ReadWinPcNcMesFile(file, lines.view(), progress);
        if (!ReadWhole(r)) return false;
        // The measurement's grid steps are the pitches.
        pitchX = r.StepX, pitchY = r.StepY;
        label = kMesLabel;
    } else {
        const bool ibl = format == TMeasuredFormat::KuhlmannIbl;
        const TMeasureFileResult r = ibl ? ReadKuhlmannIblFile(file, lines.view(), progress)
                                         : ReadKuhlmannMfFile(file, lines.view(), progress);
        if (!ReadWhole(r)) return false;
        // For these two formats the spacing is measured on the line file just written, so the call
        // has to follow the reader.
        DetectPointSpacing(lines.view(), pitchX, pitchY);
        label = ibl ? kIblLabel : kMfLabel;
    }
    // Placed after the reading, so that a file that cannot be used returns above with the feature
    // relief files untouched.
    DeleteFeatureReliefFiles();
    // Raster option 1 keeps the higher height where lines meet, unlike the default 2 of the point
    // lists.
    return ImportLinesWorker(lines.view(), Described(label, file), mode, pitchX, pitchY, 1, 1, kGap,
                             kGap, progress);
}

void ImportWinPcNcMesFile(std::string_view mesFile) {
    RunImport(mesFile, TMeasuredFormat::WinPcNcMes);
}

void ImportKuhlmannIblFile(std::string_view file) {
    RunImport(file, TMeasuredFormat::KuhlmannIbl);
}

void ImportKuhlmannMfFile(std::string_view file) {
    RunImport(file, TMeasuredFormat::KuhlmannMf);
}

void ImportDxfSupportPointsFile(std::string_view dxfFile) {
    RunImport(dxfFile, TMeasuredFormat::DxfSupportPoints);
}

void ImportDxfSupportPoints() {
    const Str255 file = ChooseFileInGroupFolder(kImportFolderGroup, ".DXF", kAnyFileClass, kOpen);
    if (file.Empty()) return;
    DeleteFeatureReliefFiles();
    ImportDxfSupportPointsFile(file.view());
}

} // namespace vumo
