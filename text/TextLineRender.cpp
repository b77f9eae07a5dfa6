// The text lines of "HS01.TMP" on the screen and in the layer files: every line is laid out by
// the font engine, drawn in its layer colour, or appended as vector records to its layer file.
#include "text/TextLineStore.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace vumo {

namespace {

// The lines are polled for Esc after every 7th.
constexpr int32_t kPollEvery = 7;

bool LineUnusable(const TTextLine& line) {
    return TextLineParamsInvalid(line) || line.Layer > 50;
}

// Runs fn(index, line) over the counted lines of the store in file order. A line that cannot be
// read whole or is damaged cuts the store there (count and file length), so that later runs
// never meet it again. fn returns false to end the loop. Returns the number of lines handed to fn.
template <class Fn> int32_t ForEachStoredLine(Fn fn) {
    TTextHeader& h = TextStore.DrawingHeader;
    ReadTextHeader(h);
    const int32_t count = std::min<int32_t>(std::max<int32_t>(h.LineCount, 0), kMaxTextLines);
    if (count == 0) return 0;
    TFile f;
    const Str255 name = TextLineFileName();
    if (!GuardedCall([&] {
            AssignFileChecked(f, name.view());
            ResetFileChecked(f, 1, 2);
        }))
        return 0;
    int32_t done = 0;
    for (int32_t b = 1; b <= count; ++b) {
        TTextLine line;
        std::memset(static_cast<void*>(&line), 0, sizeof line);
        const int32_t pos = kTextHeaderSize + (b - 1) * kTextLineSize;
        SeekChecked(f, pos);
        uint32_t got = 0;
        BlockReadLongChecked(f, &line, kTextLineSize, got);
        if (got < kTextLineParamSize || LineUnusable(line)) {
            h.LineCount = static_cast<int16_t>(b - 1);
            SeekChecked(f, 0);
            uint32_t put = 0;
            BlockWriteLongChecked(f, &h, kTextHeaderSize, put);
            SeekChecked(f, pos);
            Truncate(f);
            break;
        }
        ++done;
        if (!fn(b, line)) break;
    }
    CloseFileChecked(f);
    return done;
}

// Esc after every 7th line, with the cancel question.
bool CancelAsked(int32_t b) {
    return b % kPollEvery == 0 && CheckEscCancel();
}

int16_t LineColour(const TTextLine& line) {
    return LayerColour(static_cast<int16_t>(line.Layer));
}

// Lines 1..n of the store lose their text and the store is compacted: they were rendered.
void DropFirstLines(int32_t n) {
    TFile f;
    const Str255 name = TextLineFileName();
    if (!GuardedCall([&] {
            AssignFileChecked(f, name.view());
            ResetFileChecked(f, 1, 2);
        }))
        return;
    for (int32_t b = 1; b <= n; ++b) {
        const int32_t pos = kTextHeaderSize + (b - 1) * kTextLineSize + 57;
        const uint8_t empty = 0;
        SeekChecked(f, pos);
        uint32_t put = 0;
        BlockWriteLongChecked(f, &empty, 1, put);
    }
    CloseFileChecked(f);
    CompactTextLines();
}

} // namespace

void DrawTextLines() {
    AllocRecordBuffer(13, true);
    const TTextHeader& header = TextStore.DrawingHeader;
    ForEachStoredLine([&](int32_t b, TTextLine& line) {
        if (LayerReliefFlag(static_cast<int16_t>(line.Layer))) {
            const int16_t colour = LineColour(line);
            ClearTextLineExtra(line.Frame);
            ComputeTextLineFrame(header, line, line.Frame, 13, colour, true);
            const bool large = line.Height * View.ViewScaleY >= 6.0f;
            if (!TextLayout.TextOutline || (large && !TextFrameOutsideView(line.Frame))) {
                SetDrawModeColour(13, colour);
                RenderTextLine(header, line, line.Frame, int16_t{0});
            }
        }
        return !CancelAsked(b);
    });
    AllocRecordBuffer(13, false);
}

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

void ForEachTextLine(const std::function<bool(const TTextLine&)>& fn) {
    ForEachStoredLine([&](int32_t, TTextLine& line) { return fn(line); });
}

void RenderTextLinesToLayers(bool reset) {
    AllocRecordBuffer(13, true);
    int32_t rendered = 0;
    bool cancelled = false;
    ForEachStoredLine([&](int32_t b, TTextLine& line) {
        if (!RenderTextLineIntoLayer(line, static_cast<int16_t>(line.Layer))) return false;
        rendered = b;
        cancelled = CancelAsked(b);
        return !cancelled && PendingErrorCode <= 0;
    });
    AllocRecordBuffer(13, false);
    if (!reset) return;
    // A cancelled run empties the store of the lines it rendered only: the others are kept, and
    // none is rendered twice by a later run.
    if (cancelled || rendered < TextStore.DrawingHeader.LineCount) {
        DropFirstLines(rendered);
        LoadTextHeader();
        return;
    }
    ResetTextLines();
}

} // namespace vumo
