// One text line of the store laid out by the font engine and appended as vector records to a
// layer file or written into a file of its own.
#include "kernel/fonts/TextLineOutput.h"

#include "kernel/fonts/HZE_layout.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"

namespace vumo {

namespace {

// The line laid out and its records written behind what the open file holds.
void RenderTextLineIntoHandle(TTextLine& line, uint16_t handle, int16_t colour) {
    SeekDataFileEnd(handle);
    ClearTextLineExtra(line.Frame);
    ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 13, 0, false);
    SetDrawModeColour(13, colour);
    RenderTextLine(TextStore.DrawingHeader, line, line.Frame, static_cast<int16_t>(handle));
}

} // namespace

bool RenderTextLineIntoLayer(TTextLine line, int16_t layer) {
    if (layer < 0) return false;
    if (layer > LayerFiles.HighestLayer) ExtendLayers(static_cast<int16_t>(layer + 1));
    const Str255 file = LayerFileName(layer);
    uint16_t handle = 0;
    OpenDataFile(file.view(), FileExistsChecked(file.view()) ? 1 : 2, handle, 2);
    if (handle == 0) return false;
    RenderTextLineIntoHandle(line, handle, LayerColour(layer));
    if (layer < kMaxLayers) Drawing.LayerRecordCount[layer] = DataFileSize(handle);
    CloseDataFile(handle);
    return true;
}

bool RenderTextLineIntoFile(TTextLine line, std::string_view file) {
    uint16_t handle = 0;
    OpenDataFile(file, 2, handle, 2);
    if (handle == 0) return false;
    RenderTextLineIntoHandle(line, handle, LayerColour(static_cast<int16_t>(line.Layer)));
    CloseDataFile(handle);
    return true;
}

} // namespace vumo
