/*
 * Reads the header of the working relief and draws its grid size and its size in millimetres in a
 * box at the lower right. DrawReliefSizeBox gets the header, lets ReliefSizeLines make the two
 * texts and fits the box to the longer one.
 */
#include "relief/workspace/ReliefSizeBox.h"

#include "kernel/EngineFiles.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/HFields.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kBoxWidth = 150, kBoxHeight = 36;

} // namespace

bool ReadWorkReliefHeaderRecord(TReliefHeader& header) {
    TBlockReader<QuietIo, TReliefHeader> in(1);
    if (!in.Open(WorkFile(kWorkReliefFile).view())) return false;
    // Read into a local record, so that a failed read leaves the caller's header as it was.
    TReliefHeader read;
    const bool ok = in.Next(read);
    in.Close();
    if (ok) header = read;
    return ok;
}

void ReliefSizeLines(const TReliefHeader& header, Str255& points, Str255& millimetres) {
    points = Str255();
    millimetres = Str255();
    if (header.Rows == 0 || header.Columns == 0) return;
    points = Str255(std::to_string(header.Columns) + " x " + std::to_string(header.Rows));
    // N points enclose N - 1 gaps: 401 columns at a pitch of 0.25 are 100 mm wide. The test for
    // zero counts above keeps this from going negative.
    const float width = static_cast<float>(header.Columns - 1) * header.PitchX;
    const float height = static_cast<float>(header.Rows - 1) * header.PitchY;
    millimetres = FormatFloat(0, 2, width) + " x " + FormatFloat(0, 2, height) + " mm";
}

void DrawReliefSizeBox() {
    TReliefHeader header{};
    // A failed read leaves these zeros, which give empty lines and then the dash.
    header.Rows = header.Columns = 0;
    ReadWorkReliefHeaderRecord(header);
    Str255 points, millimetres;
    ReliefSizeLines(header, points, millimetres);
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    const int16_t x2 = static_cast<int16_t>(area.right - 2),
                  y2 = static_cast<int16_t>(area.bottom - 2);
    if (points.Empty()) points = "-";
    // Wide reliefs give long lines: the box grows to hold them.
    const int width = std::max<int>(
        {kBoxWidth, TextWidthSized(points, 7, 12) + 12, TextWidthSized(millimetres, 7, 12) + 12});
    const int16_t x1 = static_cast<int16_t>(x2 - width), y1 = static_cast<int16_t>(y2 - kBoxHeight);
    // A view too small for the box gets none.
    if (x1 <= area.left || y1 <= area.top) return;
    DrawFramedBox(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorBack));
    SetColour(274);
    DrawTextSized(static_cast<int16_t>(x1 + 6), static_cast<int16_t>(y1 + 4), points, 7, 12);
    DrawTextSized(static_cast<int16_t>(x1 + 6), static_cast<int16_t>(y1 + 19), millimetres, 7, 12);
    ResetDrawMode();
}

} // namespace vumo
