/*
 * Draws run figures in a popup, checks a job against the work area on screen and turns the machine
 * error word into text. The statistics panel keeps its state in the caller's TRunStatistics:
 * OpenRunStatistics lays out the rows, UpdateRunStatistics compares the run's figures with the
 * Shown fields and repaints what differs, and CloseRunStatistics removes the popup. A pointer to
 * the open panel lets the popup's repaint callback rebuild it, so the structure has to outlive the
 * panel. The preview shifts the job's extents and path by the clamping device before drawing.
 * Error texts are built separately from the box that shows them.
 */
#include "machine/RunPanels.h"

#include "machine/MachineDriver.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vumo {

float JogStepSize(uint8_t index) {
    static const float kSteps[kJogStepCount] = {0.01f,  0.02f,  0.05f,  0.1f,   0.2f,  0.5f,
                                                1.0f,   2.0f,   5.0f,   10.0f,  20.0f, 50.0f,
                                                100.0f, 200.0f, 500.0f, 1000.0f};
    // The index is unsigned, so only its upper end needs a limit: 200 reads entry 15 and gives
    // 1000.
    return kSteps[std::min<int>(index, kJogStepCount - 1)];
}

// The bar is split at one column inside the border: with x1 = 10, x2 = 112 and 25 of 100, width is
// 100, split is 36, and the filled part covers 11 to 35. A full scale of zero or less gives an
// empty bar. x2 must be at least x1 + 2, since clamp needs an upper bound that is not below zero.
void DrawValueGauge(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float value, float fullScale) {
    const double width = x2 - x1 - 2;
    double filled = fullScale > 0 ? width / fullScale * value : 0.0;
    filled = std::clamp(filled, 0.0, width);
    const int16_t split = static_cast<int16_t>(x1 + 1 + RoundEven(filled));
    if (split > x1 + 1)
        FillRectangleRgb(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 2),
                         static_cast<int16_t>(split - 1), static_cast<int16_t>(y2 - 2),
                         ColourCodeToRgb(15));
    if (split <= x2 - 1)
        FillRectangleRgb(split, static_cast<int16_t>(y1 + 2), static_cast<int16_t>(x2 - 1),
                         static_cast<int16_t>(y2 - 2), ColourCodeToRgb(260));
    // Leading blanks would count in the measured width and push the number off centre.
    const Str255 text = TrimLeadingBlanks(FormatFloat(5, 2, value).view());
    SetColour(274);
    SetBackgroundOpaque(false);
    const int16_t w = TextWidthSmall(text);
    DrawTextSmall(static_cast<int16_t>((x1 + x2 - w) / 2), static_cast<int16_t>((y1 + y2) / 2 - 6),
                  text);
}

// ---- Run statistics panel --------------------------------------------------------------------

namespace {

// The frames use 368 of this: 26 for the title, six times 24 for headings and gaps, and 11 rows of
// 18. The rest holds the closing line of text.
constexpr int kStatisticsHeight = 447;
constexpr int kRowHeight = 18;

// rows may not exceed 3, because the row number within a frame also indexes keys. An empty key
// means a row without a bitmap.
struct TStatisticsFrame {
    int16_t label;
    const char* keys[3];
    int rows;
};
// The rows add up to 1 + 1 + 3 + 3 + 2 + 1 = 11, the size of RowY. A row added or moved here needs
// the same change in Row and, for a new one, in RowY.
const TStatisticsFrame kFrames[6] = {
    {828, {"", "", ""}, 1},
    {830, {"", "", ""}, 1},
    {829, {"Prozent", "Millimeter", "Summe"}, 3},
    {2471, {"ZeitVerstrichen", "ZeitBenoetigt", "Summe"}, 3},
    {2472, {"xy", "z", ""}, 2},
    {834, {"Werkzeug", "", ""}, 1},
};
// Rows of the values, in the order of the frames.
enum Row {
    // Indices into RowY, counted through the frames: the first two frames take 0 and 1, so the
    // third starts with RowPercent at 2.
    RowPass,
    RowCount,
    RowPercent,
    RowDone,
    RowTotal,
    RowElapsed,
    RowNeeded,
    RowExpected,
    RowFeedXY,
    RowFeedZ,
    RowSpeed
};

// Clears the row's field before writing, so a shorter number leaves no digits of a longer one; an
// empty text just clears. RowY and the value edges must have been set by DrawStatisticsFrame.
void DrawValue(const TRunStatistics& st, int row, const Str255& text) {
    const int16_t y = st.RowY[row];
    FillRectangleRgb(st.ValueLeft, y, st.ValueRight, static_cast<int16_t>(y + kRowHeight - 3),
                     ColourCodeToRgb(15));
    SetColour(1);
    SetBackgroundOpaque(false);
    const int16_t w = TextWidthSmall(text);
    DrawTextSmall(static_cast<int16_t>(st.ValueRight - 3 - w), static_cast<int16_t>(y + 1), text);
}

// NaN and infinity print as 0 instead of reaching the panel as words.
Str255 Whole(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? v : 0.0);
    return Str255(buf);
}

Str255 ThreeDecimals(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", std::isfinite(v) ? v : 0.0);
    return Str255(buf);
}

// Leaves every value field blank, so a caller must also call ForgetShownValues; otherwise
// unchanged figures would count as shown and stay missing.
void DrawStatisticsFrame(TRunStatistics& st) {
    TPopupWindow& p = st.Popup;
    DrawPopupFrame(p, GetText(827, -39));
    int16_t y = static_cast<int16_t>(p.y1 + 26);
    int row = 0;
    st.ValueLeft = static_cast<int16_t>(p.x1 + 28);
    st.ValueRight = static_cast<int16_t>(p.x2 - 12);
    for (const TStatisticsFrame& f : kFrames) {
        // A heading of 18 plus the rows: three rows make 72, and the next frame starts 78 further
        // down.
        const int16_t height = static_cast<int16_t>(18 + f.rows * kRowHeight);
        DrawRaisedFrame(static_cast<int16_t>(p.x1 + 4), y, static_cast<int16_t>(p.x2 - 4),
                        static_cast<int16_t>(y + height));
        SetColour(274);
        SetBackgroundOpaque(false);
        DrawTextSmall(static_cast<int16_t>(p.x1 + 10), static_cast<int16_t>(y + 2),
                      GetText(f.label, -39));
        // r restarts in each frame while row runs on through all of them, which is what makes RowY
        // match the Row indices.
        for (int r = 0; r < f.rows; ++r, ++row) {
            const int16_t ry = static_cast<int16_t>(y + 18 + r * kRowHeight);
            st.RowY[row] = ry;
            if (f.keys[r][0] != '\0')
                DrawNamedBitmap(static_cast<int16_t>(p.x1 + 8), ry, 16, 16, Str255(f.keys[r]),
                                0xCC0020);
            DrawValue(st, row, Str255());
        }
        y = static_cast<int16_t>(y + height + 6);
    }
    SetColour(12);
    DrawTextSmall(static_cast<int16_t>(p.x1 + 10), static_cast<int16_t>(y + 4), GetText(371, -39));
    ResetDrawMode();
}

// Sets each remembered figure to -1, which differs from any figure of zero or more, so the next
// refresh draws them again.
void ForgetShownValues(TRunStatistics& st) {
    st.ShownPass = -1;
    st.ShownTotal = st.ShownDone = st.ShownToolLife = st.ShownCount = -1;
    st.ShownFeedXY = st.ShownFeedZ = -1;
    st.ShownSpeed = -1;
    st.ShownPercent = -1;
}

// The panel's frame again after a repaint of the window.
TRunStatistics* OpenStatistics = nullptr;
// The repaint callback takes no argument and finds the panel here. Null means that no panel is
// open.
VUMO_STATE(OpenStatistics, Command);
// The order matters: the frame blanks the fields, forgetting makes each figure count as changed,
// and the forced update then passes the two-second check.
void RepaintStatistics() {
    if (!OpenStatistics) return;
    DrawStatisticsFrame(*OpenStatistics);
    ForgetShownValues(*OpenStatistics);
    UpdateRunStatistics(*OpenStatistics, true);
}

} // namespace

void OpenRunStatistics(TRunStatistics& st) {
    TPopupWindow& p = st.Popup;
    p = TPopupWindow{};
    p.x2 = Win.ScreenMaxX;
    p.x1 = static_cast<int16_t>(p.x2 - 175);
    // On a screen 480 high, a top at 52 would put the bottom at 499, off the screen; a top at 4
    // ends at 451.
    p.y1 = static_cast<int16_t>(Win.ScreenMaxY + 1 <= 550 ? 4 : 52);
    p.y2 = static_cast<int16_t>(p.y1 + kStatisticsHeight);
    p.lineCount = 28;
    // Set before the popup opens, so that a repaint from then on finds the panel.
    OpenStatistics = &st;
    OpenPopupWithCallback(RepaintStatistics, p);
    st.Open = true;
    DrawStatisticsFrame(st);
    st.StartTime = static_cast<int32_t>(GetTicks());
    st.CancelRequest = 0;
    // A slot of -1 differs from the slots of ordinary tick counts, so the first update draws
    // without being forced.
    st.TimeSlot = -1;
    st.RefreshCounter = 0;
    ForgetShownValues(st);
    // A button still held from starting the run would otherwise be taken as a click by the first
    // update.
    WaitMouseRelease();
}

bool EstimateRunTimes(float done, float total, int64_t elapsedMs, int64_t& totalMs,
                      int64_t& remainingMs) {
    // Written as a negation so that NaN is refused along with zero and negative totals.
    if (!(total > 0)) return false;
    double f = static_cast<double>(done) / total;
    if (!(f > 0.001)) return false;
    // Raises the done share by up to double near the start, fading to no change at 0.55, so the
    // estimate does not jump there. With 275 of 1000 done after 110 s, f goes from 0.275 to
    // 0.34375, giving 320 s in total and 210 s remaining instead of 400 and 290.
    if (f < 0.55) f *= 1.0 + ((0.55 - f) / 0.55) * ((0.55 - f) / 0.55);
    totalMs = static_cast<int64_t>(RoundHalfEven(static_cast<double>(elapsedMs) / f));
    remainingMs = totalMs - elapsedMs;
    return true;
}

std::string FormatRunTime(int64_t seconds) {
    // The remaining time turns negative when more than the total length is done; it then shows as
    // 0:00:00. As an example of the split, 3725 gives 1:02:05.
    if (seconds < 0) seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

void UpdateRunStatistics(TRunStatistics& st, bool force) {
    // Without a total length even clicks are not looked at. The check also keeps the percentage
    // below from dividing by zero.
    if (!st.Open || !(st.TotalLength > 0)) return;
    TrackMouseStep();
    const uint8_t buttons = GetMouseButtons();
    const bool inPanel = Cursor.MouseX >= st.Popup.x1 && Cursor.MouseX <= st.Popup.x2 &&
                         Cursor.MouseY >= st.Popup.y1 && Cursor.MouseY <= st.Popup.y2;
    // Button state 2 counts only over the panel, 4 anywhere. Answering No also withdraws an
    // earlier request, and waiting for the release keeps one press from asking twice.
    if ((buttons == 2 && inPanel) || buttons == 4) {
        bool yes = false;
        AskYesNoByNumber(29, yes);
        st.CancelRequest = yes ? 1 : 0;
        WaitMouseRelease();
    }
    if (st.CancelRequest == 0) ScreenFrame.ScreenState = 0;

    const int32_t now = static_cast<int32_t>(GetTicks());
    // Slots are fixed stretches of the tick count, not time since the last drawing: ticks 5999 and
    // 6000 fall in slots 2 and 3 and both refresh.
    const int32_t slot = now / 2000;
    if (force || slot != st.TimeSlot) {
        ++st.RefreshCounter;
        st.TimeSlot = slot;
    }
    if (!force && st.RefreshCounter == 0) return;
    st.RefreshCounter = 0;

    if (st.Pass != st.ShownPass) {
        st.ShownPass = st.Pass;
        DrawValue(st, RowPass, Whole(st.Pass));
    }
    if (st.Count != st.ShownCount) {
        st.ShownCount = st.Count;
        DrawValue(st, RowCount, Whole(st.Count));
    }
    if (st.FeedXY != st.ShownFeedXY) {
        st.ShownFeedXY = st.FeedXY;
        DrawValue(st, RowFeedXY, ThreeDecimals(st.FeedXY));
    }
    if (st.FeedZ != st.ShownFeedZ) {
        st.ShownFeedZ = st.FeedZ;
        DrawValue(st, RowFeedZ, ThreeDecimals(st.FeedZ));
    }
    if (st.SpindleSpeed != st.ShownSpeed) {
        st.ShownSpeed = st.SpindleSpeed;
        DrawValue(st, RowSpeed, Whole(st.SpindleSpeed));
    }
    // Percentage and total are checked only when the done length changes, so a new total alone
    // waits for the next progress.
    if (st.DoneLength != st.ShownDone) {
        st.ShownDone = st.DoneLength;
        DrawValue(st, RowDone, Whole(st.DoneLength));
        const double percent = static_cast<double>(st.DoneLength) / st.TotalLength * 100.0;
        // Limited before the cast, so the result fits 16 bits.
        const int16_t p =
            static_cast<int16_t>(std::clamp<double>(RoundHalfEven(percent), -9999, 9999));
        if (p != st.ShownPercent) {
            st.ShownPercent = p;
            DrawValue(st, RowPercent, Whole(p));
        }
        if (st.TotalLength != st.ShownTotal) {
            st.ShownTotal = st.TotalLength;
            DrawValue(st, RowTotal, Whole(st.TotalLength));
        }
    }
    int64_t totalMs = 0, remainingMs = 0;
    const int64_t elapsed = static_cast<uint32_t>(now - st.StartTime);
    // The three time rows are redrawn at each refresh without a comparison, and stay blank until
    // an estimate exists.
    if (EstimateRunTimes(st.DoneLength, st.TotalLength, elapsed, totalMs, remainingMs)) {
        DrawValue(st, RowElapsed, Str255(FormatRunTime(elapsed / 1000)));
        DrawValue(st, RowNeeded, Str255(FormatRunTime(remainingMs / 1000)));
        DrawValue(st, RowExpected, Str255(FormatRunTime(totalMs / 1000)));
    }
    ResetDrawMode();
}

void CloseRunStatistics(TRunStatistics& st) {
    if (!st.Open) return;
    // Keeps the last figures readable for half a second.
    Delay(500);
    ClosePopupWithCallback(st.Popup);
    st.Open = false;
    // Another panel opened in the meantime keeps its pointer.
    if (OpenStatistics == &st) OpenStatistics = nullptr;
}

// ---- Job summary and preview -----------------------------------------------------------------

void ShowJobSummary(const TMachineSettings& s, const TMachineJob& job) {
    if (s.MachineType == MachineVhf || s.MachineType == MachineGravograph ||
        s.MachineType == MachineRoland3D)
        return;
    const auto label = [](int16_t n) { return GetText(n, -39); };
    // Cuts to eight characters before removing leading blanks, so those blanks count: two blanks
    // and ten letters leave six letters.
    const auto shortValue = [](int16_t n, int16_t length) {
        Str255 t = GetText(n, length);
        t = TrimTrailingSpaces(t.view());
        if (t.Length() > 8) t.SetLength(8);
        return TrimLeadingBlanks(t.view());
    };
    TLabelValue pairs[7];
    pairs[0] = {label(2468), Str255(std::to_string(s.ToolInSpindle))};
    pairs[1] = {label(2466), Str255(std::to_string(job.ToolCount))};
    pairs[2] = {label(2469), shortValue(s.ToolChanger == 'J' ? 100 : 101, 5)};
    // Methods 1 to 3 map to texts 1579 to 1581; other values leave the field empty.
    const int16_t method = s.ToolLengthMethod >= 1 && s.ToolLengthMethod <= 3
                               ? static_cast<int16_t>(1578 + s.ToolLengthMethod)
                               : 0;
    pairs[3] = {label(2470), method ? shortValue(method, -39) : Str255()};
    // Without probe lines this pair stays empty but keeps its place.
    if (job.ProbeLineCount > 0)
        pairs[4] = {label(2467), Str255(std::to_string(job.ProbeLineCount))};
    double length = 0, depth = 0;
    // Bounded by both the count and the vector, as the two may differ. Path lengths add up, while
    // the depth is the largest one and never below 0.
    for (int i = 0; i < job.ToolCount && i < static_cast<int>(job.Tools.size()); ++i) {
        length += job.Tools[static_cast<size_t>(i)].Weg;
        depth = std::max<double>(depth, job.Tools[static_cast<size_t>(i)].FEt);
    }
    pairs[5] = {label(2721), ThreeDecimals(length)};
    pairs[6] = {label(2722), ThreeDecimals(depth)};
    ShowLabelValuePanel(pairs);
}

void ShowJobPreview(const TMachineJob& job, const TMachineSettings& s) {
    const TClampingDevice& device = CurrentClampingDevice(s);
    const float minX = job.Extents.Min.X, maxX = job.Extents.Max.X;
    const float minY = job.Extents.Min.Y, maxY = job.Extents.Max.Y;
    // When centring, the device position is where the job's middle goes: X 300 with extents 0 to
    // 100 gives dx 250 and a job from 250 to 350. Otherwise it is a plain shift, 300 to 400.
    const float dx = device.CentreX == 'J' ? device.X - (minX + maxX) / 2 : device.X;
    const float dy = device.CentreY == 'J' ? device.Y - (minY + maxY) / 2 : device.Y;
    const float x1 = minX + dx, x2 = maxX + dx, y1 = minY + dy, y2 = maxY + dy;
    // Takes in the origin, the work area and the placed job, so that a job lying outside the area
    // still shows.
    TAreaRect view{{0, std::min({0.0f, x1}), std::min({0.0f, y1})},
                   {0, std::max({s.WorkAreaX, x2}), std::max({s.WorkAreaY, y2})}};
    SetWorldWindow(view);
    const auto fill = [](float ax, float ay, float bx, float by, TColourCode colour) {
        // A rectangle with either corner outside the clip area is left out whole, not trimmed.
        if (ClipOutcode(ax, ay) != 0 || ClipOutcode(bx, by) != 0) return;
        int16_t sx1, sy1, sx2, sy2;
        WorldToScreen(ax, ay, sx1, sy1);
        WorldToScreen(bx, by, sx2, sy2);
        FillRectangleRgb(std::min(sx1, sx2), std::min(sy1, sy2), std::max(sx1, sx2),
                         std::max(sy1, sy2), ColourCodeToRgb(colour));
    };
    // The work area is painted over the job's box, so colour 12 remains just where the job sticks
    // out. With an area 320 wide and a job reaching 350, that is the strip from 320 to 350. The
    // two cell texts below use the same colours as a legend.
    fill(x1, y1, x2, y2, 12);
    fill(0, 0, s.WorkAreaX, s.WorkAreaY, 10);

    PendingErrorCode = Code(ErrorCode::None);
    uint16_t h = 0;
    OpenDataFile(job.PathFile.view(), 1, h, 0);
    // If the path file does not open, the boxes, legend and corner labels still appear.
    if (h) {
        SetColour(274);
        for (;;) {
            uint16_t got = 0;
            ReadDataRecords(h, kTransferBlock, got);
            for (uint16_t i = 0; i < got; ++i) {
                const TVectorRecord& r = DataFiles.VecRecordBuffer[i];
                // 3D lines are drawn flat by X and Y; other record kinds are passed over.
                if (r.Op == OpMove)
                    MoveToWorld(r.X + dx, r.Y + dy);
                else if (r.Op == OpLine || r.Op == OpLine3D)
                    LineToWorld(r.X + dx, r.Y + dy);
            }
            // A short block is the end. A file that fills its last block exactly takes one more
            // read, which brings 0 records.
            if (got < kTransferBlock) break;
        }
        CloseDataFile(h);
    }
    DrawCommandBar();
    WriteCellText(1, 2, Str255("   OK   "), 10, 1);
    WriteCellText(10, 2, Str255(" Error! "), 12, 1);
    SetColour(12);
    DrawMarker(1, x1, y1);
    DrawMarker(1, x2, y2);
    DrawWorldLabel(ThreeDecimals(x1) + " / " + ThreeDecimals(y1), 12, 0, x1, y1);
    DrawWorldLabel(ThreeDecimals(x2) + " / " + ThreeDecimals(y2), 12, 0, x2, y2);
    ResetDrawMode();
}

// ---- Machine messages ------------------------------------------------------------------------

std::string MachineErrorText(uint16_t error, bool& info) {
    info = false;
    // The low byte is the kind and the high byte the detail, such as the port status or the limit
    // that was crossed.
    const uint8_t kind = error & 0xFF;
    const uint8_t detail = static_cast<uint8_t>(error >> 8);
    const auto text39 = [](int16_t n) { return GetText(n, 39).str(); };
    switch (kind) {
    case 0:
        // A detail without a kind is still an error and gets the general text.
        return error == 0 ? std::string() : text39(58);
    case MachineErrorRead:
        return text39(28);
    case MachineErrorNoJob:
        return text39(42);
    case MachineErrorPort: {
        if (detail >= 9) return {};
        std::string t = GetText(835, -39).str() + " " + std::to_string(detail);
        // The port failures that this program adds say what happened.
        if (detail == ComDeviceFailed) t += "\r\n" + GetText(4760, -39).str();
        if (detail == ComWriteTimeout) t += "\r\n" + GetText(4761, -39).str();
        if (detail == ComTimeout) t += "\r\n" + GetText(4762, -39).str();
        return t;
    }
    case MachineErrorWorkArea: {
        info = true;
        std::string t = text39(836);
        const std::string area = GetText(877, -29).str();
        static const char* const kLimits[] = {"XMin < 0!", "YMin < 0!", "ZMin < 0!"};
        std::string limit;
        if (detail >= 1 && detail <= 3) limit = kLimits[detail - 1];
        // Details 4 to 6 step through the letters X, Y and Z: 5 gives YMax.
        if (detail >= 4 && detail <= 6)
            limit = std::string(1, static_cast<char>('X' + (detail - 4))) + "Max > " + area + "!";
        // With seven characters before the area's name and one after, a name longer than 12 loses
        // its end here.
        if (!limit.empty()) t += "\r\n" + limit.substr(0, 20);
        return t;
    }
    case MachineErrorCancelled:
    case MachineErrorNoLength:
        return {};
    case 6:
        return text39(837);
    case 7:
        return text39(838);
    case MachineErrorBadLength:
        return text39(839);
    case 9:
        return text39(157);
    case MachineErrorBelowZero:
        return GetText(1102, -39).str();
    case MachineErrorOutput:
        return text39(4763);
    default:
        return text39(58);
    }
}

void ReportMachineError() {
    if (MachineError == 0) return;
    bool info = false;
    const std::string text = MachineErrorText(MachineError, info);
    // Cleared before a box opens and also for kinds without text, so a second call reports
    // nothing.
    MachineError = 0;
    if (text.empty()) return;
    if (info)
        ShowInfo(Str255(text));
    else
        ShowError(Str255(text));
}

} // namespace vumo
