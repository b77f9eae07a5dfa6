// The conversion of the drawing into a path file as the program's commands run it: the questions
// about a layer's tool in the choice dialog and the tool table's editor, notices in the info box,
// Esc to stop, the result in PendingErrorCode.
#include "toolpath/DrawingToPath.h"

#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"

namespace vumo {

TDrawingToPathAsk DrawingToPathDialogs() {
    TDrawingToPathAsk ask;
    ask.AboutTool = [](const Str255& text) {
        int16_t result = 0;
        ShowChoiceDialog(GetText(1495, -29), text.view(), GetText(609, -16), Str255("Abbruch"),
                         GetText(1493, -16), Str255("OK"), GetText(1494, -16), Str255("Werkzeug"),
                         0, 0, result);
        return result;
    };
    // Confirmed with a tool number: the table is written back.
    ask.Edit = [](TToolTable& tools, int16_t layer) {
        int16_t index = layer;
        if (!SharedDialogs.EditToolArray(GetText(1509, -39), tools.Tools, index, layer, 0))
            return false;
        if (IsDefaultTool(tools.Tools[layer])) return false;
        WriteToolTable(tools);
        return true;
    };
    ask.Tell = [](const Str255& text) { ShowInfo(text); };
    return ask;
}

void DrawingToPathFile(std::string_view textLineFile, std::string_view target,
                       const uint8_t (&layers)[kLayerListSize], bool toolBlocks,
                       bool layerMarkers) {
    TScreenProgress progress;
    PendingErrorCode = Code(ConvertDrawingToPaths(textLineFile, target, layers, toolBlocks,
                                                  layerMarkers, DrawingToPathDialogs(), progress));
}

} // namespace vumo
