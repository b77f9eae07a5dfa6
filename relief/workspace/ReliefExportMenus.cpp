/*
 * Offers the export menus of the working relief and writes the relief as a triangle mesh, DXF
 * grid, VDA surface or 16-bit TIFF. Both menus go through RunExportMenu, which calls the function
 * behind the chosen entry after the menu has closed. A mesh export asks for file and tolerance,
 * loads the relief into an int16 grid and hands that to a writer, which calls back here to show
 * its progress. The writers' error values are reduced to a TExportOutcome; for a failure a code is
 * in PendingErrorCode before ReportReliefExport is called.
 */
#include "relief/workspace/ReliefExportMenus.h"

#include "platform/DefaultRecords.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/WindowTitle.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/ReliefExportReport.h"
#include "relief/core/ReliefFileCommands.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/TiffRelief.h"
#include "relief/exchange/ReliefMesh.h"
#include "relief/exchange/ReliefVdaFs.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "relief/workspace/ScannerPointCommands.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr uint8_t kSave = 1, kGivenExtension = 0;
constexpr int16_t kPictureFolderGroup = 10;
constexpr uint16_t kNoData = 42, kToleranceCaption = 3101;
constexpr uint16_t kExportMenuTitle = 2234, kExportHelpFirst = 2235;
constexpr uint16_t kPcxText = 2232, kBmpText = 2233, kJpegText = 4163;
constexpr uint16_t kStlClosedText = 5415, kStlJoinedText = 5416, kIsoPointsText = 5417;
// The quads are drawn in the colour of relief object contours.
constexpr TColourCode kQuadColour = 13;
constexpr int32_t kBlockDivisor = 6;

Str255 WorkReliefName() {
    return Program.WorkFolder + kWorkReliefFile;
}

Str255 MenuText(uint16_t n) {
    return GetText(int16_t(n), -20);
}

// One menu entry. The run member is a plain function pointer, so a lambda used here must not
// capture anything; that is why the mesh form is written into each lambda as a constant.
struct TEntry {
    Str255 text;
    const char* key;
    void (*run)();
};

// The common form of the export menus: at the mouse, the export picture, three help lines.
int RunExportMenu(const std::vector<TEntry>& entries) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = MenuText(kExportMenuTitle).view();
    menu.picture = "ReliefExport";
    menu.pictureWidth = 60;
    menu.pictureHeight = 36;
    // The menu is given the address of this whole array, so it has to live until ShowIconMenu has
    // returned. Three of the eleven lines are filled, from texts 2235 to 2237; the others keep
    // their default.
    ShortString<39> lines[11];
    for (int i = 0; i < 3; ++i) lines[i] = GetText(int16_t(kExportHelpFirst + i), -29).view();
    menu.extraLines = &lines;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The texts are clipped at 49 characters; substr from 0 passes shorter ones unchanged.
        menu.texts[i] = entries[i].text.view().substr(0, 49);
        menu.keys[i] = entries[i].key;
        menu.states[i] = 1;
    }
    ShowIconMenu(menu);
    WaitMouseRelease();
    const int chosen = menu.result;
    // Results count from 1, so choice 12 runs entries[11]. Anything outside the list runs nothing.
    // The menu is not opened again after an export.
    if (chosen >= 1 && chosen <= int(entries.size())) entries[size_t(chosen - 1)].run();
    return chosen;
}

// The working relief as an int16 grid; float reliefs are spread over the int16 range.
bool LoadWorkGrid(TReliefGrid& grid) {
    // The loader depends on how the file stores its heights, so the kind is tested first. Callers
    // learn only whether a grid was loaded, not which load error occurred.
    const Str255 work = WorkReliefName();
    const TReliefLoadError e = IsFloatReliefFile(work.view())
                                   ? LoadFloatReliefAsInt16Grid(work.view(), grid)
                                   : LoadAnyReliefGrid(work.view(), grid);
    return e == TReliefLoadError::None;
}

// Each count is written to the same cell and so replaces the one before.
void ShowFaceCount(int64_t faces) {
    WriteCellTextPlain(1, 2, Str255(std::to_string(faces) + " Faces"), 15, 0);
}

// Rows count from the top while world Y grows upwards, hence Rows - 1 - r. With 101 rows, pitch
// 0.5 and origin 0, row 0 lies at Y 50 and row 100 at Y 0. The sum is done in double and narrowed
// only for drawing.
void DrawQuadOutline(const TReliefHeader& h, const TMeshQuad& q) {
    const auto x = [&](int32_t c) { return float(h.OriginX + double(c) * h.PitchX); };
    const auto y = [&](int32_t r) { return float(h.OriginY + double(h.Rows - 1 - r) * h.PitchY); };
    SetColour(kQuadColour);
    MoveToWorld(x(q.c0), y(q.r0));
    LineToWorld(x(q.c1), y(q.r0));
    LineToWorld(x(q.c1), y(q.r1));
    LineToWorld(x(q.c0), y(q.r1));
    LineToWorld(x(q.c0), y(q.r0));
}

// A file that could not be written: the file layer has said which operation failed; a failure
// it did not see counts as a file that could not be made.
TExportOutcome Failure() {
    if (PendingErrorCode == 0) PendingErrorCode = Code(ErrorCode::FileCreateRecords);
    return TExportOutcome::Failed;
}

TExportOutcome Outcome(TMeshError e) {
    // A cancel is sorted out before the failures, so stopping an export does not put an error code
    // in PendingErrorCode.
    if (e == TMeshError::Cancelled) return TExportOutcome::Cancelled;
    if (e == TMeshError::CannotCreate || e == TMeshError::WriteFailed) return Failure();
    return TExportOutcome::Written;
}

TExportOutcome Outcome(TVdaError e) {
    if (e == TVdaError::Cancelled) return TExportOutcome::Cancelled;
    if (e == TVdaError::CannotCreate || e == TVdaError::WriteFailed) return Failure();
    return TExportOutcome::Written;
}

// The tolerance asked beside the relief's info panel; false when cancelled.
bool AskTolerance(float& tolerance) {
    ScreenFrame.ScreenState = 0;
    ShowWorkReliefInfoPanel(0);
    // The whole group is kept while the dialog runs, so that writing it back changes the tolerance
    // alone.
    TReliefExportSettings settings = ReadGroup<TReliefExportSettings>();
    float value = settings.MeshTolerance;
    // A stored value that is not a usable tolerance, such as 0, starts the dialog at 0.01. The
    // isfinite test is needed because a NaN would pass both range comparisons.
    if (!std::isfinite(value) || value < 0.001f || value > 100.0f) value = 0.01f;
    uint8_t result = 0;
    StepperDialog(GetText(int16_t(kToleranceCaption), -39),
                  static_cast<int16_t>(Win.ScreenMaxX / 8 - 22), 6, false, value, 0.001f, 100.0f,
                  0.01f, 3, result);
    // Closed before the result is looked at, so that the panel also goes away on a cancel.
    CloseReliefInfoPanel();
    if (result == 3) return false;
    // The range is enforced again on the dialog's answer, and the accepted value becomes the
    // starting value of the next export.
    tolerance = std::clamp(value, 0.001f, 100.0f);
    settings.MeshTolerance = tolerance;
    WriteGroup(settings);
    return true;
}

} // namespace

// Form 1 writes DXF, 2 writes VDA, and the others, 0, 10 and 11 in the menus, write STL variants.
// Form 2 has its own writer; the rest are cast to TMeshForm, so a new form needs a value there as
// well as an extension here.
void ExportReliefMesh(uint8_t form) {
    const char* extension = form == 1 ? ".DXF" : form == 2 ? ".VDA" : ".STL";
    const Str255 file =
        ChooseFileInGroupFolder(kExportFolderGroup, extension, kGivenExtension, kSave);
    if (file.Empty()) return;
    float tolerance = 0;
    // Both questions come before the relief is loaded, so a cancel at either of them ends the
    // export without a file or a message.
    if (!AskTolerance(tolerance)) return;
    if (!WorkReliefValid()) return;
    DrawCommandBar();
    TReliefGrid grid;
    if (!LoadWorkGrid(grid)) {
        ShowErrorByNumber(kNoData);
        return;
    }
    // Made only after the grid is loaded; from here on Esc can stop the writer, which then reports
    // Cancelled.
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    TExportOutcome outcome = TExportOutcome::Written;
    if (form == 2) {
        TVdaSender sender;
        sender.System = GetProgramTitle().str();
        sender.DateTime = DateTimeText().str();
        outcome = Outcome(WriteReliefVdaFs(grid, file.view(), kBlockDivisor, progress, sender,
                                           tolerance, [](int32_t n) { ShowFaceCount(n); }));
    } else {
        TMeshWatch watch;
        watch.Faces = ShowFaceCount;
        // Captures the grid by reference for its header, so the grid must outlive the watch; both
        // are locals of this function.
        watch.Quad = [&](const TMeshQuad& q) { DrawQuadOutline(grid.Header, q); };
        outcome = Outcome(WriteReliefMesh(grid, file.view(), kBlockDivisor, progress,
                                          TMeshForm(form), tolerance, watch));
    }
    ReportReliefExport(outcome, file.view());
    Delay(500);
}

// Unlike ExportReliefMesh this asks for no tolerance and passes none on: the writer gets the grid
// and the three titles.
void ExportReliefDxf3DFace() {
    const Str255 file = ChooseFileInGroupFolder(kExportFolderGroup, ".DXF", kGivenExtension, kSave);
    if (file.Empty()) return;
    TReliefGrid grid;
    if (!LoadWorkGrid(grid)) {
        ShowErrorByNumber(kNoData);
        return;
    }
    // The braces fill the members in order: program title, version line, date and time.
    TDxfGridTitles titles{GetProgramTitle().str(), GetVersionLine().str(), DateTimeText().str()};
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    ReportReliefExport(Outcome(WriteReliefDxfGrid(grid, file.view(), titles, progress)),
                       file.view());
}

void ExportReliefTiff16() {
    const Str255 file =
        ChooseFileInGroupFolder(kPictureFolderGroup, ".TIF", kGivenExtension, kSave);
    // A cancelled file dialog writes nothing and says nothing.
    if (file.Empty()) return;
    // Failure changes PendingErrorCode, so it must run only when the export returned false; the
    // conditional operator evaluates just the branch it takes.
    ReportReliefExport(ExportReliefPicture(WorkReliefName().view(), file.view(), 0)
                           ? TExportOutcome::Written
                           : Failure(),
                       file.view());
}

void ShowReliefExportMenu() {
    if (!WorkReliefValid()) return;
    // The order here is the order on screen and decides which function a result runs, since text,
    // icon and function stay together in one entry. An entry can therefore be moved or added
    // without renumbering.
    RunExportMenu({
        {"LANG RLF", "FilterLANG", ExportRlfCommand},
        {"STL (CAD)", "STL3DSystems", [] { ExportReliefMesh(0); }},
        {MenuText(kStlClosedText), "STL3DSystems", [] { ExportReliefMesh(11); }},
        {MenuText(kStlJoinedText), "STL3DSystems", [] { ExportReliefMesh(10); }},
        {"DXF-3DFace", "FilterDXF", [] { ExportReliefMesh(1); }},
        {MenuText(kIsoPointsText), "MaschFraes", ExportReliefAsIso},
        {MenuText(kPcxText), "PixelBild", ExportPcxCommand},
        {MenuText(kBmpText), "PixelBild", ExportBmpCommand},
        {MenuText(kJpegText), "PixelBild", ExportJpegCommand},
        {"TIFF 16Bit", "PixelBild", ExportReliefTiff16},
        {"VDA", "SurfSpline", [] { ExportReliefMesh(2); }},
        {"Dr.Tenbrak (*.DAT)", "_DRTENBRAK", ExportScannerPointFile},
    });
}

// The short menu takes three entries from the full one, with the same forms and functions, so a
// change to a form number has to be made in both lists.
void ShowReliefMeshExportMenu() {
    if (!WorkReliefValid()) return;
    RunExportMenu({
        {MenuText(kStlJoinedText), "STL3DSystems", [] { ExportReliefMesh(10); }},
        {"DXF-3DFace", "FilterDXF", [] { ExportReliefMesh(1); }},
        {MenuText(kBmpText), "PixelBild", ExportBmpCommand},
    });
}

} // namespace vumo
