// The commands of the NCI and point files: the import menu, the file choices, the end position
// dialog of the export, and the way of the records into and out of the files.
#include "exchange/Mastercam.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/TextBlockOut.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/NcSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <numbers>

namespace vumo {

namespace {

// Applied to X and Y separately by both point readers.
constexpr float kPointTolerance = 0.005f;

void ShowNciNote(const std::string& first, const std::string& second, bool attention) {
    // An empty text makes no call, so nothing is written to its row.
    if (!first.empty()) ShowStatusMessage(0, Str255(first), 261, 12);
    if (!second.empty()) ShowStatusMessage(1, Str255(second), 261, 12);
    if (attention) SignalAttention();
}

void ImportNciFile(std::string_view target, uint8_t form) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, ".NCI", 0, 0);
    if (!name.Empty()) RunNciImport(name.view(), target, form);
}

// The point files; true when a file was chosen.
bool ImportPoints(std::string_view target, std::string_view extension, bool fia) {
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, extension, 0, 0);
    if (name.Empty()) return false;
    std::string text;
    if (!LoadImportFileOrTell(name.view(), text)) {
        // True although nothing was read: the result tells only that a file was chosen, and the
        // menu then still runs FinishImport.
        return true;
    }
    // The size is capped because the progress total is a 32-bit number.
    StartProgress(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    std::vector<TVectorRecord> points;
    if (text.size() >= 2)
        points = fia ? ReadFiaPoints(text, kPointTolerance) : ReadDocPoints(text, kPointTolerance);
    ClearProgressBar();
    // A file under two bytes is refused in both formats. When a longer one yields no points, only
    // ".FIA" gives the message, while ".DOC" goes on to the append with an empty list.
    if (text.size() < 2 || (fia && points.empty())) {
        ShowErrorByNumber(42);
        return true;
    }
    AppendImportedRecords(target, points);
    return true;
}

} // namespace

void RunNciImport(std::string_view nciFile, std::string_view target, uint8_t form) {
    std::string text;
    if (!LoadImportFileOrTell(nciFile, text)) {
        return;
    }
    StartProgress(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    TNciUi ui;
    ui.Status = ShowNciNote;
    const TNciRead read = ReadNciText(text, form, ui);
    ClearProgressBar();
    const Str255 work2 = WorkFile(kVekAR2);
    // The records go through a work file, and the copy into the target starts only after this save
    // has succeeded, so a failed write leaves the target as it was.
    if (!SaveRecords(work2.view(), read.Records, false)) {
        ShowErrorByNumber(8);
        return;
    }
    CopyVectorFileEx(work2.view(), target, CopyDraw, CurrentLayerColour());
    RestoreCommandBar();
    RefreshAllLayerCounts();
}

void ImportMastercamMenu() {
    PendingErrorCode = Code(ErrorCode::None);
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = "Import Mastercam";
    const char* const entries[4] = {"*.NCI (3D)", "*.NCI (2D)", "ASCII-Pt. *.DOC",
                                    "ASCII-Pt. *.FIA"};
    for (int i = 0; i < 4; ++i) menu.texts[i] = entries[i];
    menu.result = 1;
    RunIconMenuBox(menu, 21, 0, 0, 176); // wide enough for its title and close box
    const Str255 target = CurrentLayerFileName();
    switch (menu.result) {
    // The numbers follow the order of the entries, counted from 1, so both have to change
    // together. Any other result does nothing.
    case 1:
    case 2:
        ImportNciFile(target.view(), menu.result == 1 ? Nci3D : Nci2D);
        break;
    case 3:
    case 4:
        if (ImportPoints(target.view(), menu.result == 3 ? ".DOC" : ".FIA", menu.result == 4))
            FinishImport();
        break;
    default:
        break;
    }
}

bool WriteNciFile(std::string_view pathFile, std::string_view nciFile) {
    auto settings = ReadGroup<TNcOutputSettings>();
    // The dialog changes these copies, so a cancel leaves the stored group as it was.
    float x = settings.ParkX, y = settings.ParkY, z = settings.RetractHeight, unused = 0;
    uint8_t endCode = 0;
    EditValuesDialog(GetText(1301, -39), GetText(220, -39), x, GetText(221, -39), y,
                     GetText(227, -39), z, Str255(), unused, 3, endCode);
    if (endCode == EndCancel) return false;
    settings.ParkX = x;
    settings.ParkY = y;
    settings.RetractHeight = z;
    // Stored before the file is created, so the position is offered again next time even when the
    // export then fails.
    WriteGroup(settings);
    HideMouseCursor();
    TFile f;
    if (!CreateOutputFile(f, nciFile)) return false;
    // The sink writes through f, so f has to stay open until the last Flush.
    TTextBlockOut out(kOutBuffer, TTextBlockOut::FileSink(f));
    auto put = [&](const std::vector<std::string>& lines) {
        for (const std::string& l : lines) out.Line(l);
    };
    TNciWriter writer(TNciEndPosition{x, y, z});
    put(writer.Header());
    Str255 source(pathFile);
    const float tolerance = ReadGroup<TGeneralSettings>().ArcTolerance;
    // With a tolerance of 0 or less the path file goes out as it stands, without fitted arcs.
    if (tolerance > 0) {
        // Arcs fitted into the corners become the program's arcs.
        const Str255 work2 = WorkFile(kVekAR2);
        TScreenProgress rebuildProgress;
        PutPendingError(CleanAndRebuildPathCorners(pathFile, work2.view(), RebuildCentreRecords,
                                                   2 * std::numbers::pi_v<float>, tolerance, 10000,
                                                   rebuildProgress));
        source = work2;
    }
    SetDrawModeColour(13, 13);
    // A cancel ends the body; the end position still follows.
    StreamVectorFile(
        source.view(),
        [&](const TVectorRecord& r) {
            // One record may give no lines or several: a move is only remembered, and the first
            // cut after it brings the rapids and the plunge along.
            put(writer.Take(r));
            DrawExportedRecord(r);
        },
        [&] { return out.Failed(); });
    ClearProgressBar();
    put(writer.Trailer());
    // Flush has to come before the close and before the final test of Failed, since writing the
    // last buffered lines can fail too.
    out.Flush();
    CloseFileChecked(f);
    if (out.Failed()) ShowErrorByNumber(8);
    return !out.Failed();
}

void ExportNciFile(std::string_view pathFile) {
    // Tested before the dialog, so an empty path file does not even ask for a name.
    if (VectorFileRecordCount(pathFile) == 0) return;
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".NCI", 0, 1);
    if (!name.Empty()) WriteNciFile(pathFile, name.view());
}

} // namespace vumo
