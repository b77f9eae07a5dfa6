#include "text/TextServices.h"

#include "text/PlainText.h"
#include "text/TextFrameHooks.h"
#include "text/TextLineStore.h"
#include "text/TextWorkspace.h"

#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vumo {

TTextFrameHooks TextFrame;

void LoadCurrentTextLine(int16_t n) {
    TextStore.CurrentTextObject = static_cast<uint16_t>(std::max<int16_t>(n, 1));
    LoadTextHeader();
    const int32_t pos = kTextHeaderSize + TextLineOffset(TextStore.CurrentTextObject - 1);
    TTextLine& line = TextStore.TextFontRecord;
    if (FileSizeBytes(TextLineFileName().view()) >= pos + kTextLineSize &&
        TextStore.CurrentTextObject <= TextStore.DrawingHeader.LineCount) {
        LoadTextLineParams(TextStore.CurrentTextObject, line);
        std::string bytes;
        if (LoadBytes(TextLineFileName().view(), bytes) &&
            bytes.size() >= static_cast<size_t>(pos + kTextLineSize))
            std::memcpy(static_cast<void*>(&line.Frame), bytes.data() + pos + 160,
                        sizeof line.Frame);
        return;
    }
    // The line's slot holds the default line; the count is not raised.
    SetDefaultTextLine(line);
    ClearTextLineExtra(line.Frame);
    WriteTextLine(TextStore.CurrentTextObject, line, line.Frame);
}
void CountDamagedTextRecords(int32_t& count) {
    CheckTextLineStore(count);
}
void DropSignLayout() {}
void LogTextSettings() {
    JournalTextStyle();
}

void NewSeriesSignCommand() {
    ReportFeatureMissing(36);
}
void NewSignCommand(int16_t) {
    ReportFeatureMissing(37);
}
void MarkSearchCommand() {
    ReportFeatureMissing(41);
}
void SignMarkCommand(int16_t) {}
void TypePlateCommand() {
    ReportFeatureMissing(1318);
}
void RunSignWorkspace() {
    const uint16_t command = Program.CurrentCommand;
    // The sign series, the automatic layout, the text-list import and the scale editor are not
    // part of this version.
    if (command != 9920 && command != 1382) {
        ReportFeatureMissing(command);
        return;
    }
    Program.MainFrameActive = 0;
    Program.Workspace = WorkspaceText;
    RedrawGraphicsToolbar();
    MergeSelectionIntoActiveLayer();
    if (command == 1382)
        TextImportMenu();
    else
        EnterTextWorkspace();
    Program.MainFrameActive = 1;
    FrameServices.SetGraphicMode(7);
    FrameServices.RestoreMainScreen(9);
    Program.Workspace = WorkspaceDrawing;
    RedrawGraphicsToolbar();
    ShowPendingError();
}
void GraphicTextCommand() {
    ReportFeatureMissing(1383);
}

bool ChooseLayer(int16_t& layer) {
    const int16_t active = LayerFiles.ActiveLayer;
    LayerFiles.ActiveLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    const int16_t picked = PickLayerFromList(1511, layer);
    LayerFiles.ActiveLayer = active;
    if (picked < 0) return false;
    layer = picked;
    return true;
}

} // namespace vumo
