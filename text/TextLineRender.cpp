// All text lines of the store on the screen and in the layer files: every line is laid out by
// the font engine, drawn in its layer colour, or appended as vector records to its layer file.
#include "text/TextLineRender.h"

#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/TextLineOutput.h"
#include "vectordata/TextLineStore.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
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
    ForEachStoredTextLine([&](int32_t b, TTextLine& line) {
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

void RenderTextLinesToLayers(bool reset) {
    AllocRecordBuffer(13, true);
    int32_t rendered = 0;
    bool cancelled = false;
    ForEachStoredTextLine([&](int32_t b, TTextLine& line) {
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

bool AskConvertTextToGraphics() {
    const std::string text = GetText(512, -39).str() + "\r\n(" + GetText(348, -39).str() + ")?";
    int16_t result = 0;
    ShowChoiceDialog(GetText(2885, -39), text, GetText(2035, -20), Str255("TextInGrafik"),
                     GetText(1493, -20), Str255("OK"), GetText(609, -20), Str255("Abbruch"), 0, 0,
                     result);
    if (result == 1) {
        RenderTextLinesToLayers(true);
        return true;
    }
    return result == 2;
}

} // namespace vumo
