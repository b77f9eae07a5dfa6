/*
 * Turns files of 3D lines or points into the working relief. A command takes a file, checks or
 * converts it to a vector line file and hands that to ImportLinesWorker, which sets the work area
 * to the lines' box, creates a relief there and draws the lines into it. Point lists go through
 * ImportPointListAsRelief and DIN/ISO programs through ReadDinIsoLines, which both write a line
 * file in the work folder first. The steps share View.WorkArea, the working relief with its
 * backup, and PendingErrorCode, by which the new-relief dialog reports a cancel. The backup has to
 * be made before the new relief, because an unsuccessful run is undone from it.
 */
#include "relief/workspace/LineReliefImport.h"

#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/WindowTitle.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/workspace/MeasuredPointImport.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kRo1FolderGroup = 9;
constexpr uint8_t kOpen = 0;
constexpr uint8_t kAnyFileClass = 10, kLineFileClass = 2, kWinPcNcClass = 23, kNcGrafClass = 24,
                  kKuhlmannClass = 25;
constexpr int16_t kReliefView = 7;
constexpr int32_t kGap = 4;
constexpr float kEmptyHeight = -32767.0f;
// A pitch at or below this counts as not given, and the new-relief dialog then gets pitch kind 1.
constexpr float kLeastPitch = 0.0005f;

// Labels that start the relief's description (the system's own texts).
constexpr char kRo1Label[] = "RO1-Zeilen: ";
constexpr char kDinIsoLabel[] = "DIN/ISO-Zeilen: ";
// The literal is split because a hex escape takes in every hex digit that follows it: written in
// one piece, the c of "che" would become part of the character number.
constexpr char kMirrorSurfaceText[] = "Import Spiegelfl\xE4"
                                      "che";
constexpr char kAsciiLabel[] = "Import ASCII: ";
constexpr char kMach3Label[] = "Import Mach3: ";
constexpr char kGaussKruegerLabel[] = "Gau\xDF-Kr\xFCger: ";
constexpr char kKuhlmannAsciiLabel[] = "Kuhlmann ASCII: ";

constexpr int32_t kMirrorSurfaceLayer = 11;

Str255 Text(int16_t n, int16_t length) {
    return GetText(n, static_cast<int16_t>(-length));
}

Str255 LineWorkFile(const char* name) {
    return WorkFile(name);
}

// An unreadable file and an empty one give the same answer, so callers treat both as nothing to
// import.
bool HoldsRecords(std::string_view file) {
    std::vector<TVectorRecord> records;
    return LoadRecords(file, records) && !records.empty();
}

std::string Described(const char* label, std::string_view file) {
    return std::string(label) + LinesDescription(file).str();
}

void FinishImport() {
    UpdateWindowTitle(kProgramVersion);
}

// The routes of a file chosen in an entry that reads several formats.
void RunByExtension(uint8_t fileClass, std::initializer_list<TExtensionRoute> routes) {
    const Str255 file = ChooseFileInGroupFolder(kImportFolderGroup, "", fileClass, kOpen);
    if (file.Empty()) return;
    const Str255 ext = PathPart(file.view(), 'E');
    for (const TExtensionRoute& r : routes)
        if (ext.view() == r.Extension) {
            // Deleted after a route has matched, so a file with some other extension ends the
            // command with the feature relief files still in place.
            DeleteFeatureReliefFiles();
            r.Run(file.view());
            return;
        }
}

// A point list chosen and read in one of the fixed ways.
void ImportChosenPointList(std::string_view extension, const TPointListImport& how) {
    const Str255 file =
        ChooseFileInGroupFolder(kImportFolderGroup, extension, kAnyFileClass, kOpen);
    if (file.Empty()) return;
    // Follows the file choice, so that leaving the file dialog deletes nothing.
    DeleteFeatureReliefFiles();
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    if (ImportPointListAsRelief(file.view(), how, progress)) FinishImport();
}

// Gives ReadDinIsoLines the one-argument form that TExtensionRoute::Run calls for, with the pitch
// detection switched on.
void ReadDinIsoRoute(std::string_view file) {
    ReadDinIsoLines(file, true);
}

// Sets the format alone; the break rule 1, raster option 2 and interactive mode come from the
// defaults of TPointListImport.
void ReadKuhlmannAsciiRoute(std::string_view file) {
    TPointListImport how;
    how.Format = TPointListFormat::KuhlmannAscii;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    if (ImportPointListAsRelief(file, how, progress)) FinishImport();
}

const char* ListLabel(TPointListFormat format) {
    switch (format) {
    case TPointListFormat::Mach3:
        return kMach3Label;
    case TPointListFormat::KuhlmannAscii:
        return kKuhlmannAsciiLabel;
    case TPointListFormat::GaussKrueger:
        return kGaussKruegerLabel;
    // Ascii and Acsys lists both end here and share the ASCII label.
    default:
        return kAsciiLabel;
    }
}

} // namespace

Str255 LinesDescription(std::string_view file) {
    return PathPart(file, 'N') + PathPart(file, 'E');
}

bool ImportLinesWorker(std::string_view lineFile, std::string_view description, uint8_t mode,
                       float pitchX, float pitchY, uint8_t dialogOption, uint8_t rasterOption,
                       int32_t gapA, int32_t gapB, TProgress& progress) {
    CleanUpImportPitches(pitchX, pitchY);
    TExtentsPair e;
    // Without a box there is nothing to build over; at this point neither the relief nor the work
    // area has been touched.
    if (!LineFileExtents(lineFile, e)) return false;
    bool cancelled = false;
    // The preview reports its cancel through the last argument. In quiet mode it is skipped and
    // cancelled stays false.
    if (mode != kLinesQuiet) ReliefWorkspaceFrame.DrawLinesOblique3D(lineFile, e, cancelled);
    // Taken before the work area is set to the lines' box, for the way back when no relief is
    // made.
    const TAreaRect savedArea = View.WorkArea;
    bool made = false;
    // Only a relief moved to the backup here may be put back from it: a cancel in the preview
    // must not bring back an older backup.
    if (!cancelled) {
        MoveWorkReliefToBackup();
        View.WorkArea.lowerLeft.X = e.Min.X, View.WorkArea.lowerLeft.Y = e.Min.Y;
        View.WorkArea.upperRight.X = e.Max.X, View.WorkArea.upperRight.Y = e.Max.Y;
        const float base = e.Min.Z;
        // The depth starts a tenth larger than the height range of the lines: lines from Z -5 to 0
        // give a base of -5 and a depth of 5.5.
        float depth = (e.Max.Z - e.Min.Z) * 1.1f;
        // Limited before the narrowing to 16 bits, so that large values cannot wrap: 70000 becomes
        // 1000 and -3 becomes 0.
        int16_t first = int16_t(std::clamp(gapA, 0, 1000));
        int16_t second = int16_t(std::clamp(gapB, 0, 1000));
        bool created = false;
        if (mode != kLinesInteractive) {
            created = CreateReliefForWorkArea(base, depth, pitchX, pitchY);
        } else {
            // Kind 2 needs both pitches: 0.1 and 0.1 give kind 2, while 0.1 and 0 give kind 1.
            const int16_t pitchKind = pitchX <= kLeastPitch || pitchY <= kLeastPitch ? 1 : 2;
            // Cleared because the dialog's cancel is recognised by this code alone; a cancel left
            // over from an earlier step would otherwise pass for one in the dialog.
            PendingErrorCode = Code(ErrorCode::None);
            NewReliefDialog(depth, dialogOption != 0 ? 2 : 0, false, base, pitchKind, pitchX,
                            pitchY, first, second);
            created = PendingErrorCode != Code(ErrorCode::Cancelled);
        }
        if (created) {
            ShowStatusMessage(2, Text(2029, 39) + " " + Text(1950, 39), 260, 274);
            // Any result other than None leaves made false and leads to the restore below. The two
            // gaps are the limited ones, which the dialog has also been given.
            made = RasterizeLinesIntoRelief(lineFile, e, WorkReliefPath(), rasterOption, first,
                                            second, kEmptyHeight, description,
                                            progress) == TMeshRasterError::None;
        }
        // Covers a cancelled dialog, a relief that was not created and a failed drawing alike.
        // Relief and work area go back together, since the area has to fit the relief it belongs
        // to.
        if (!made) {
            RestoreWorkReliefBackup();
            View.WorkArea = savedArea;
        }
    }
    // Runs after success, failure and cancel alike; the work area is by now either the box of the
    // new relief or the one it was before.
    if (mode != kLinesQuiet) RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    return made;
}

bool ImportLinesWorker(std::string_view lineFile, std::string_view description, uint8_t mode,
                       float pitchX, float pitchY, uint8_t dialogOption, uint8_t rasterOption,
                       int32_t gapA, int32_t gapB) {
    // For callers without a progress display of their own; the point list imports pass theirs on,
    // so that reading and drawing run under the same one.
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    return ImportLinesWorker(lineFile, description, mode, pitchX, pitchY, dialogOption,
                             rasterOption, gapA, gapB, progress);
}

bool ImportLinesAsRelief(std::string_view lineFile, std::string_view description, uint8_t mode,
                         float pitchX, float pitchY, uint8_t dialogOption, uint8_t rasterOption) {
    return ImportLinesWorker(lineFile, description, mode, pitchX, pitchY, dialogOption,
                             rasterOption, kGap, kGap);
}

bool ImportPointListAsRelief(std::string_view file, const TPointListImport& how,
                             TProgress& progress) {
    const Str255 lines = LineWorkFile(kVekAR2);
    const TPointTextResult read = ImportPointTextFile(
        file, lines.view(), PointListRules(how.Format, how.Rule, how.Factor), progress);
    // A cancel or a damaged line reports no records: what was read stays out of the relief.
    if (read.Error == TPointTextError::Cancelled) PendingErrorCode = Code(ErrorCode::Cancelled);
    if (read.Records <= 0) return false;
    const std::string description = Described(ListLabel(how.Format), file);
    if (how.Format == TPointListFormat::GaussKrueger) {
        // The view port holds left, top, right and bottom. For a port of 0, 0, 800, 600, axis 1
        // takes the height 600 and axis 2 the width 800.
        const int16_t* port = View.ViewPort;
        const int32_t extent = how.Rule == 1 ? port[3] - port[1] : port[2] - port[0];
        // The gap depends on the extent in pixels and the number of paths read; ImportLinesWorker
        // limits it to 1000.
        const int32_t gap = RowPointGap(extent, read.Paths);
        // This format passes no measured pitches and fixes the raster option at 2, whatever
        // how.RasterOption holds.
        return ImportLinesWorker(lines.view(), description, how.Mode, 0, 0, 1, 2, gap, gap,
                                 progress);
    }
    float px = 0, py = 0;
    DetectPointSpacing(lines.view(), px, py);
    return ImportLinesWorker(lines.view(), description, how.Mode, px, py, 1, how.RasterOption, kGap,
                             kGap, progress);
}

void ReadDinIsoLines(std::string_view program, bool detect) {
    const Str255 lines = LineWorkFile(kVekAR1);
    // Emptied first, so that lines of an earlier run never pass for this program's.
    if (!SaveRecords(lines.view(), std::vector<TVectorRecord>{}, false)) return;
    ReliefWorkspaceFrame.ConvertIsoNcToLines(program, lines.view());
    // The conversion's success is judged by the file it leaves: no records means nothing to
    // import, and the feature relief files are still untouched.
    if (!HoldsRecords(lines.view())) return;
    DeleteFeatureReliefFiles();
    float px = 0, py = 0;
    if (detect) DetectPointSpacing(lines.view(), px, py);
    ImportLinesWorker(lines.view(), Described(kDinIsoLabel, program), kLinesInteractive, px, py, 1,
                      1, kGap, kGap);
    // The title is refreshed whatever ImportLinesWorker returned, whereas the point list commands
    // do so after a success.
    FinishImport();
}

void ImportRo1Lines() {
    const Str255 file = ChooseFileInGroupFolder(kRo1FolderGroup, "", kLineFileClass, kOpen);
    // The chosen file is itself read as a line file, without a copy in the work folder; one
    // without records ends the command silently.
    if (file.Empty() || !HoldsRecords(file.view())) return;
    DeleteFeatureReliefFiles();
    ImportLinesAsRelief(file.view(), Described(kRo1Label, file.view()), kLinesInteractive, 0, 0, 1,
                        1);
    FinishImport();
}

void ImportDinIsoLinesCommand() {
    const Str255 file = ChooseFileInGroupFolder(kImportFolderGroup, ".*", kAnyFileClass, kOpen);
    if (file.Empty()) return;
    DeleteFeatureReliefFiles();
    ReadDinIsoLines(file.view(), true);
}

void ImportMirrorSurfaceLines() {
    // The lines come from a fixed W layer and not from a file dialog, so an empty layer is
    // reported by a message.
    const Str255 file = WLayerFileName(kMirrorSurfaceLayer);
    if (!HoldsRecords(file.view())) {
        ShowErrorByNumber(42);
        return;
    }
    DeleteFeatureReliefFiles();
    ImportLinesAsRelief(file.view(), kMirrorSurfaceText, kLinesInteractive, 0, 0, 1, 1);
    FinishImport();
}

void ImportAsciiPoints() {
    const Str255 file = ChooseFileInGroupFolder(kImportFolderGroup, ".*", kAnyFileClass, kOpen);
    if (file.Empty()) return;
    DeleteFeatureReliefFiles();
    // The stored choices are brought into the range of their lists before the dialog shows them,
    // so an unexpected stored number still selects an existing entry.
    TReliefExportSettings g = ReadGroup<TReliefExportSettings>();
    TDialogItem items[2];
    SetChoiceItem(items[0], 2651, float(std::clamp<int16_t>(g.RasterChoice, 1, 2)),
                  {Text(2653, 8), Text(2654, 8)});
    SetChoiceItem(items[1], 2652, float(std::clamp<int16_t>(g.PointRule, 1, 5)),
                  {Text(2655, 20), Text(2656, 20), Text(2657, 20), Text(2658, 20), Text(2659, 20)});
    ParamDialogHelp(Text(2650, 39), items, 2, Str255(), 0, 0);
    // A cancel leaves the stored group as it was, because the values are taken over below.
    if (DialogEndCode(items) == EndCancel) return;
    g.RasterChoice = int16_t(std::clamp(items[0].value, 1.0f, 2.0f));
    g.PointRule = int16_t(std::clamp(items[1].value, 1.0f, 5.0f));
    // Stored before the reading starts, so the choices are kept for the next time even when the
    // import is cancelled or fails.
    WriteGroup(g);
    TPointListImport how;
    how.Format = TPointListFormat::Ascii;
    how.Rule = g.PointRule;
    how.RasterOption = uint8_t(g.RasterChoice);
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    if (ImportPointListAsRelief(file.view(), how, progress)) FinishImport();
}

// Runs without a parameter dialog; break rule and raster option are the defaults of
// TPointListImport.
void ImportAcsysPoints() {
    TPointListImport how;
    how.Format = TPointListFormat::Acsys;
    ImportChosenPointList(".*", how);
}

void ImportMach3Points() {
    TPointListImport how;
    how.Format = TPointListFormat::Mach3;
    ImportChosenPointList(".TXT", how);
}

void ImportGaussKruegerPoints() {
    const Str255 file = ChooseFileInGroupFolder(kImportFolderGroup, ".*", kAnyFileClass, kOpen);
    if (file.Empty()) return;
    DeleteFeatureReliefFiles();
    TDialogItem items[2];
    // The tolerance starts at 0.001 and may lie between 0.00001 and 1; the same limits are applied
    // again when the value is read back.
    SetDialogItem(items[0], Text(3243, 29), 'S', 0.001f, 0.00001f, 1, 8, 7);
    SetChoiceItem(items[1], 3244, 2, {Text(274, 8), Text(275, 8)});
    ParamDialogHelp(Text(3242, 39), items, 2, Str255(), 0, 0);
    if (DialogEndCode(items) == EndCancel) return;
    TPointListImport how;
    how.Format = TPointListFormat::GaussKrueger;
    how.Factor = std::clamp(items[0].value, 0.00001f, 1.0f);
    // The number of the chosen entry is the axis itself, which ImportPointListAsRelief uses to
    // pick the view port side; the dialog starts at 2.
    how.Rule = int(std::clamp(items[1].value, 1.0f, 2.0f));
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    if (ImportPointListAsRelief(file.view(), how, progress)) FinishImport();
}

void ImportWinPcNcFile() {
    // Nothing follows the call because the routes refresh the window title themselves.
    RunByExtension(kWinPcNcClass, {{".CNC", ReadDinIsoRoute}, {".MES", ImportWinPcNcMesFile}});
}

void ImportNcGrafFile() {
    RunByExtension(kNcGrafClass, {{".NC", ReadDinIsoRoute}, {".DXF", ImportDxfSupportPointsFile}});
}

void ImportKuhlmannFile() {
    RunByExtension(kKuhlmannClass, {{".ASC", ReadKuhlmannAsciiRoute},
                                    {".DXF", ImportDxfSupportPointsFile},
                                    {".IBL", ImportKuhlmannIblFile},
                                    {".MF", ImportKuhlmannMfFile}});
}

} // namespace vumo
