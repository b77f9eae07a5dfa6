// Between two paths and during a long one: the retract to the clearance height, the approach of
// the next path start with its plunge, the cutting length of the current tool and the change
// to a sister tool when that length reaches the tool's life.
#include "ncout/DINISO.h"

#include "ncout/DINISO_tables.h"
#include "platform/H3SYS_draw.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"

#include <array>
#include <cmath>
#include <string>

namespace vumo {

// Each code from 0 to 124, and 999, stands in exactly one row. A code moved to another row must
// also be taken out of the range in the ApPlain row, because KindOf returns the first row that
// holds it.
const std::vector<TDialectRow>& NcApproachKinds() {
    static const std::vector<TDialectRow> rows = {
        {ApCompensationInRapid, "5"},
        {ApG41OnRequest, "12"},
        {ApCompensationBlock, "81"},
        {ApWithAngles, "39, 108"},
        {ApRetractTwice, "123"},
        {ApLathe, "100"},
        {ApChangeAtDepth, "102"},
        {ApPlain, "0-4, 6-11, 13-38, 40-80, 82-99, 101, 103-107, 109-122, 124, 999"},
    };
    return rows;
}

// The RtZ row spells out the codes left over by the rows above it, so a new special case means
// splitting one of its ranges. A code missing from all rows would get -1 and end in the default
// branch of RetractToClearance, the same as RtZ.
const std::vector<TDialectRow>& NcRetractKinds() {
    static const std::vector<TDialectRow> rows = {
        {RtY, "11"},
        {RtDepthToolDown, "25, 81, 113"},
        {RtDepth, "31, 45, 80"},
        {RtLathe32, "32"},
        {RtNothing, "38, 93"},
        {RtWithAngles, "39, 108"},
        {RtRobot, "44"},
        {RtX, "74"},
        {RtToolWord, "87"},
        {RtLathe100, "100"},
        {RtDiameter, "102"},
        {RtSpindleOff, "107, 111, 117"},
        {RtM5, "121, 122"},
        {RtSameToolOnly, "123"},
        {RtZ, "0-10, 12-24, 26-30, 33-37, 40-43, 46-73, 75-79, 82-86, 88-92, 94-99, 101, 103-106, "
              "109, 110, 112, 114-116, 118-120, 124, 999"},
    };
    return rows;
}

// These kinds decide only what surrounds the plunge block: M12 before it, or S1000 M3 before or
// after it. PlPlain adds nothing.
const std::vector<TDialectRow>& NcPlungeKinds() {
    static const std::vector<TDialectRow> rows = {
        {PlToolDownUpTo1000, "25, 113"},
        {PlToolDown, "81"},
        {PlSpindleAfter, "121"},
        {PlSpindleBefore, "122"},
        {PlPlain, "0-24, 26-80, 82-112, 114-120, 123, 124, 999"},
    };
    return rows;
}

// The code lists are parsed again on every call, so this is meant for building the columns below
// and not for use per block. The result is -1 when no row names the code.
int32_t KindOf(const std::vector<TDialectRow>& rows, int32_t code) {
    for (const TDialectRow& row : rows)
        for (int32_t c : ParseDialectCodes(row.codes))
            if (c == code) return row.value;
    return -1;
}

namespace {

// The kind of every code of a table, column 125 for the extra dialect 999.
using TKindColumn = std::array<int32_t, 126>;

TKindColumn KindColumn(const std::vector<TDialectRow>& rows) {
    TKindColumn column;
    // Index 125 is looked up as 999, which keeps the column dense instead of a thousand entries
    // long.
    for (int32_t c = 0; c < 126; ++c)
        column[static_cast<size_t>(c)] = KindOf(rows, c == 125 ? 999 : c);
    return column;
}

int32_t KindFrom(const TKindColumn& column, int32_t code) {
    const int32_t i = code == 999 ? 125 : code;
    // The upper bound is 125 only for code 999. A real code 125 would otherwise read the slot of
    // 999; it gives -1, as do negative codes and 126 upwards.
    return i < 0 || i > 124 + (code == 999 ? 1 : 0) ? -1 : column[static_cast<size_t>(i)];
}

void WindowToolLifeMark(const std::string& status, float x, float y) {
    WriteCellText(1, 1, Str255(status), 12, 261);
    SetDrawModeColour(13, 14);
    DrawMarker(6, x, y);
    SetDrawModeColour(13, 13);
    MoveToWorld(x, y);
}

} // namespace

// The column is built once, on the first call, so later lookups are a bounds check and an array
// read. The two functions below work the same way on their own tables.
int32_t ApproachKindOf(int32_t code) {
    static const TKindColumn column = KindColumn(NcApproachKinds());
    return KindFrom(column, code);
}

int32_t RetractKindOf(int32_t code) {
    static const TKindColumn column = KindColumn(NcRetractKinds());
    return KindFrom(column, code);
}

int32_t PlungeKindOf(int32_t code) {
    static const TKindColumn column = KindColumn(NcPlungeKinds());
    return KindFrom(column, code);
}

// The drawing is reached only through this pointer. ChangeToSisterTool tests it first, so a writer
// without a window can leave it unset.
void InstallToolLifeMark(NcWriterUi& ui) {
    ui.ToolLifeMark = WindowToolLifeMark;
}

// CurrentZ counts depth downwards, so clearance height 5 is CurrentZ -5 and is mostly written as
// Z5, while the RtDepth kinds write Z-5. The exact comparison works because CurrentZ is later set
// from the same -h. Blocks go through WriteToolChange, so a requested tool change is written
// together with the retract.
void RetractToClearance(NcWriterState& s) {
    const float h = s.ClearanceHeight;
    if (s.CurrentZ() != -h) {
        switch (s.Row().RetractKind) {
        case RtY:
            WriteToolChange(s, " Y" + FormatNcNumber(s, h));
            break;
        case RtDepthToolDown:
            WriteToolChange(s, " Z" + FormatNcNumber(s, -h));
            // M22 answers the M12 written at the plunge. ToolDownActive pairs them, so a second
            // retract writes no second M22.
            if (s.ToolDownActive) {
                EmitNcBlock(s, "M22");
                s.ToolDownActive = 0;
            }
            break;
        case RtDepth:
            WriteToolChange(s, " Z" + FormatNcNumber(s, -h));
            break;
        case RtLathe32:
            WriteToolChange(s, (s.CylinderSurface ? " X" : " Z") + FormatNcNumber(s, h));
            break;
        case RtNothing:
            break;
        case RtWithAngles:
            WriteToolChange(s, " Z" + FormatNcNumber(s, h) + NcAngleWords(s, s.PrevAngles));
            break;
        case RtRobot:
            WriteToolChange(s, "Z " + FormatNcNumber(s, h));
            break;
        case RtX:
            WriteToolChange(s, " X" + FormatNcNumber(s, h));
            break;
        case RtToolWord:
            WriteToolChange(s, " Z" + FormatNcNumber(s, h) + NcTwoDigitWord(s.RequestedTool));
            break;
        case RtLathe100:
            WriteToolChange(s, " Z" + FormatNcNumber(s, h));
            s.CurrentY() = h;
            break;
        case RtDiameter:
            // The word is the clearance added to the rotary diameter: height 5 on a diameter of 40
            // gives X45.
            WriteToolChange(s, " X" + FormatNcNumber(s, h + s.Group14.RotaryDiameter));
            break;
        case RtSpindleOff:
            EmitNcBlock(s, "S0");
            break;
        case RtM5:
            EmitNcBlock(s, "M5");
            WriteToolChange(s, " Z" + FormatNcNumber(s, h));
            break;
        case RtSameToolOnly:
            // With a tool change still ahead no block is written here and only the assumed depth
            // changes. ApproachByDialect therefore calls the retract again after the rapid for
            // ApRetractTwice, when the tools are equal.
            if (s.CurrentTool == s.RequestedTool) {
                WriteToolChange(s, " Z" + FormatNcNumber(s, h));
                s.CurrentZ() = -h;
            } else {
                s.CurrentZ() = -s.Group14.RetractHeight;
            }
            break;
        default: {
            // The positioning block of the same tool, straight into the output buffer.
            if (s.DirectPositions && !s.PositioningCommand.empty() &&
                s.CurrentTool == s.RequestedTool && InDirectRange(h)) {
                s.NumberNextBlock = 1;
                // The room asked for covers the command, the two characters of " Z" and one
                // number. Another word added to this block needs a larger request.
                char* p = BeginDirectBlock(s, s.PositioningCommand.Text.size() + 2 + kNcNumberRoom);
                p = PutBlockHead(p, s.PositioningCommand);
                EndDirectBlock(s, PutNcThousandthsWord(p, " Z", WithoutNegativeZero(h)));
                break;
            }
            std::string word = " Z";
            AppendNcNumber(word, s.Code, h);
            WriteToolChange(s, word);
            break;
        }
        }
        // Without this trait the depth becomes -h even where no Z was written, as with RtNothing
        // or RtSpindleOff. With it, the value left by the branch and its calls stands, which is
        // what lets the two assignments under RtSameToolOnly take effect.
        if (!s.Has(NcTrait::KeepsRetractDepth)) s.CurrentZ() = -h;
    }
    // This also runs when the tool was already at clearance, since the plunge test in
    // ApproachPendingPathStart compares against ApproachDepth.
    s.ApproachDepth() = s.CurrentZ();
}

namespace {

// The compensation word of the controller's side (empty for none); the caller sets
// CompensationActive once the word is written.
std::string CompensationWord(const NcWriterState& s) {
    return s.CompensationSide == 2 ? " G41" : s.CompensationSide == 3 ? " G42" : "";
}

// The rapid to the path start with words before and after the position words. A tool change
// written by it may have moved the tool elsewhere (to the start or park position); then the
// rapid to the path start is written again.
void RapidToPathStart(NcWriterState& s, std::string_view before = "", std::string_view after = "") {
    // This must be read before WriteToolChange, which makes the two tool numbers equal.
    const bool changing = s.CurrentTool != s.RequestedTool;
    // The positioning block alone: its words go straight into the output buffer.
    if (!changing && s.DirectPositions && !s.PositioningCommand.empty() && before.empty() &&
        after.empty()) {
        s.NumberNextBlock = 1;
        // When the direct block cannot be written, the same move is built as a string below.
        if (PutDirectPositionBlock(s, s.PositioningCommand, s.PathStart, nullptr)) return;
    }
    // The string belongs to the writer state so that its memory is reused from block to block.
    // Neither argument may point into it, as assign overwrites it first.
    std::string& words = s.RapidWords;
    words.assign(before);
    AppendNcPositionWords(words, s, s.PathStart);
    words += after;
    WriteToolChange(s, words);
    if (!changing || s.CurrentTool != s.RequestedTool) return;
    // The start is rounded before comparing because the current position is held in the dialect's
    // steps. With a step of 0.001, a start of 12.3456 is reached at 12.346, and an unrounded
    // comparison would repeat the rapid for nothing.
    if (s.CurrentX() != RoundedToDialectStep(s.Code, s.PathStart.X) ||
        s.CurrentY() != RoundedToDialectStep(s.Code, s.PathStart.Y)) {
        words.clear();
        AppendNcPositionWords(words, s, s.PathStart);
        // Only the words after the position are repeated; a compensation word passed in front
        // already stands in the first block.
        words += after;
        WriteToolChange(s, words);
    }
}

void ApproachByDialect(NcWriterState& s) {
    switch (s.Row().ApproachKind) {
    case ApCompensationInRapid: {
        RetractToClearance(s);
        const std::string compensation = CompensationWord(s);
        RapidToPathStart(s, compensation);
        if (!compensation.empty()) s.CompensationActive = 1;
        break;
    }
    case ApG41OnRequest:
        RetractToClearance(s);
        // G41OnApproach alone decides here; CompensationSide is not looked at.
        RapidToPathStart(s, s.G41OnApproach ? " G41" : "");
        if (s.G41OnApproach) s.CompensationActive = 1;
        break;
    case ApCompensationBlock: {
        RetractToClearance(s);
        RapidToPathStart(s);
        const std::string compensation = CompensationWord(s);
        EmitNcBlock(s, compensation);
        if (!compensation.empty()) s.CompensationActive = 1;
        break;
    }
    case ApWithAngles:
        RetractToClearance(s);
        RapidToPathStart(s, "", NcAngleWords(s, s.PrevAngles));
        break;
    case ApRetractTwice:
        RetractToClearance(s);
        RapidToPathStart(s);
        RetractToClearance(s);
        break;
    case ApLathe: {
        // In this kind Y carries the height, so it is copied to CurrentZ for the retract to
        // compare with the clearance.
        s.CurrentZ() = s.CurrentY();
        RetractToClearance(s);
        const float y = s.PathStart.Y;
        // The path start is lifted to the clearance for the rapid: an ApproachDepth of -5 gives
        // Y5. The real Y is restored afterwards and reached at plunge feed, so no rapid goes down
        // to the path.
        s.PathStart.Y = -s.ApproachDepth();
        if (s.CurrentX() != s.PathStart.X || s.CurrentY() != s.PathStart.Y)
            WriteToolChange(s, NcPositionWords(s, s.PathStart));
        s.PathStart.Y = y;
        WriteFeedMoveBlock(s, NcPositionWords(s, s.PathStart), s.PlungeFeed);
        break;
    }
    case ApChangeAtDepth:
        if (s.CurrentTool == s.RequestedTool) {
            RetractToClearance(s);
            WriteToolChange(s, NcPositionWords(s, s.PathStart));
        } else {
            // The new tool is called at the depth where the old one stands, and the retract
            // follows the change. Retracting first would write the change with the retract block
            // instead.
            TVectorRecord here = s.PathStart;
            here.Z = s.CurrentZ();
            WriteToolChange(s, NcPositionWords(s, here));
            RetractToClearance(s);
        }
        break;
    default:
        RetractToClearance(s);
        RapidToPathStart(s);
        break;
    }
}

} // namespace

void ApproachPendingPathStart(NcWriterState& s, float depth) {
    if (s.ApproachPending)
        ApproachByDialect(s);
    else
        s.PathStart.X = s.CurrentX(), s.PathStart.Y = s.CurrentY(), s.PathStart.Z = s.CurrentZ();
    // Depth grows downwards: after a retract to -5, a path at depth 2 is deeper and gets a plunge
    // block. ZChangePending forces the block even when the new depth is not deeper.
    if (depth > s.ApproachDepth() || s.ZChangePending) {
        const int32_t kind = s.Row().PlungeKind;
        if (kind == PlToolDownUpTo1000 || kind == PlToolDown) {
            s.CurrentFeed = 0;
            // PlToolDownUpTo1000 writes M12 for tool numbers up to and including 1000; PlToolDown
            // does so for any number.
            if ((kind == PlToolDown || s.RequestedTool <= 1000) && !s.ToolDownActive) {
                EmitNcBlock(s, "M12");
                s.ToolDownActive = 1;
            }
        }
        if (kind == PlSpindleBefore) EmitNcBlock(s, "S1000 M3");
        s.ApproachDepth() = depth;
        // The length is added before the move is written, while CurrentX and CurrentY still hold
        // the old position.
        AddLineLength(s, s.PathStart);
        // Only a target below the surface uses the plunge feed. With the surface at 0, depth 3 is
        // a plunge and depth 0 runs at cutting feed.
        const bool plunge = depth > s.SurfaceDepth;
        s.PlungeMoveFlag = plunge ? 1 : 0;
        WriteFeedMove(s, s.PathStart, s.PrevAngles, plunge ? s.PlungeFeed : s.CuttingFeed);
        CheckToolLife(s);
        if (kind == PlSpindleAfter) EmitNcBlock(s, "S1000 M3");
    }
    s.ApproachPending = 0;
    s.ZChangePending = 0;
    s.ResumeDepth = s.SurfaceDepth;
}

// Only the XY distance counts, so a pure plunge adds nothing. A line from 0,0 to 30,40 adds 50.
// Call it before the current position moves on to the record.
void AddCountedLineLength(NcWriterState& s, const TVectorRecord& record) {
    const double dx = static_cast<double>(record.X) - s.CurrentX(),
                 dy = static_cast<double>(record.Y) - s.CurrentY();
    s.PathLength += std::sqrt(dx * dx + dy * dy);
}

// Nothing is written to the program here. The function records a new path start and requests the
// next tool, for example 23 for tool 3 with a step of 20; the following approach then retracts,
// changes the tool and plunges again.
void ChangeToSisterTool(NcWriterState& s) {
    const int16_t step = static_cast<int16_t>(s.Group14.SisterToolStep);
    s.ApproachPending = 1;
    // The path goes on from here at this depth; the tool change itself stays at the clearance
    // height, as at any path start, so that no rapid goes down to the interrupted depth.
    s.PathStart.X = s.CurrentX(), s.PathStart.Y = s.CurrentY();
    s.PathStart.Z = -s.ClearanceHeight;
    // The interrupted depth is kept separately because PathStart.Z now holds the clearance.
    s.ResumeDepth = s.CurrentZ();
    s.RequestedTool += step;
    Str255 status = GetText(3213, -39);
    status.Append(IntToStr16(static_cast<int16_t>(s.RequestedTool & 0xFFFF), 4).view());
    s.ToolLifeChange = 1;
    if (NcUi.ToolLifeMark) NcUi.ToolLifeMark(status.str(), s.PathStart.X, s.PathStart.Y);
}

} // namespace vumo
