// The block kinds around the moves in their plain form: program start and end, tool change
// with the rapid to a path start, the approach and retract of a path, the path length of a tool
// and the snippet files. They keep every program well formed; the dialects' own header, tool
// change and end blocks replace them.
#include "ncout/DINISO.h"

#include "frame/pVumo.h"
#include "ncout/DINISO_tables.h"
#include "platform/H3SYS_files.h"

#include <cmath>
#include <string>

namespace vumo {

namespace {

std::string Num(const NcWriterState& s, float v) {
    return FormatNcNumber(s.Code, v);
}

// The rapid block of a dialect for the given position words.
std::string RapidBlock(const NcWriterState& s, const std::string& words) {
    // The position words bring their own leading blank, so " X10" becomes "G0 X10" or "L X10
    // FMAX". Templates not listed fall back to G0.
    switch (DialectValue(NcTable::MoveTemplate, s.Code)) {
    case MtG01:
    case MtHead:
        return "G00" + words;
    case MtMoveAbs:
    case MtMoveAbsCoolant:
        return "FASTABS" + words;
    case MtLR:
    case MtL:
    case MtLPlain:
        return "L" + words + " FMAX";
    case MtLinBrace:
        return "PTP {" + words + "}";
    default:
        return "G0" + words;
    }
}

void RetractToClearance(NcWriterState& s) {
    const float h = s.ClearanceHeight;
    if (s.CurrentZ() != -h) {
        switch (s.Code) {
        case 25:
        case 31:
        case 45:
        case 80:
        case 81:
        case 113:
            // These dialects take the depth with its sign, so clearance 5 is written Z-5 where the
            // default writes Z5.
            WriteToolChange(s, " Z" + Num(s, -h));
            break;
        case 38:
        case 93:
            // No block is written, yet CurrentZ is still set to the clearance below.
            break;
        case 11:
            WriteToolChange(s, " Y" + Num(s, h));
            break;
        case 32:
            WriteToolChange(s, (s.CylinderSurface ? " X" : " Z") + Num(s, h));
            break;
        case 44:
            WriteToolChange(s, "Z " + Num(s, h));
            break;
        case 74:
            WriteToolChange(s, " X" + Num(s, h));
            break;
        case 102:
            WriteToolChange(s, " X" + Num(s, h + s.Group14.RotaryDiameter));
            break;
        case 107:
        case 111:
        case 117:
            EmitNcBlock(s, "S0");
            break;
        default:
            WriteToolChange(s, " Z" + Num(s, h));
            break;
        }
        s.CurrentZ() = -h;
    }
    s.ApproachDepth() = s.CurrentZ();
}

} // namespace

// The change is written only while the two tool numbers differ, so a second call with the same
// request writes just the rapid. Empty position words give the change alone.
void WriteToolChange(NcWriterState& s, std::string_view positionWords) {
    if (s.RequestedTool != s.CurrentTool) {
        s.CurrentTool = s.RequestedTool;
        EmitNcBlock(s, NcToolCall(s) + NcToolChangeMWord(s));
        // After a change the coolant is due again, and the SCI and M14 marks are cleared so that
        // they no longer count as written for the new tool.
        s.CoolantPending = 1;
        s.SciWritten = 0;
        s.M14Written = 0;
    }
    if (!positionWords.empty()) EmitNcBlock(s, RapidBlock(s, std::string(positionWords)));
}

void ApproachPathStart(NcWriterState& s, float depth) {
    if (!s.ApproachPending && !s.ZChangePending) return;
    if (s.ApproachPending) {
        // If the tool is not yet at clearance, the retract normally carries the tool change and
        // the next call writes only the rapid. If it is already there, the next call writes both.
        // Reversing the two would move sideways at the old depth.
        RetractToClearance(s);
        WriteToolChange(s, NcPositionWords(s, s.PathStart));
    } else {
        // With only a depth change pending, the start becomes the current position, so the feed
        // move below goes straight down or up.
        s.PathStart.X = s.CurrentX(), s.PathStart.Y = s.CurrentY(), s.PathStart.Z = s.CurrentZ();
    }
    if (depth > s.ApproachDepth() || s.ZChangePending) {
        s.ApproachDepth() = depth;
        AddLineLength(s, s.PathStart);
        const bool plunge = depth > s.SurfaceDepth;
        s.PlungeMoveFlag = plunge ? 1 : 0;
        WriteFeedMove(s, s.PathStart, s.PrevAngles, plunge ? s.PlungeFeed : s.CuttingFeed);
        CheckToolLife(s);
    }
    // Both requests are cleared only after the moves, so the next call returns at once until a new
    // path start or depth is requested.
    s.ApproachPending = 0;
    s.ZChangePending = 0;
    s.ResumeDepth = s.SurfaceDepth;
}

// The distance is taken in XY from the current position, so it must be added before the move
// updates that position.
void AddLineLength(NcWriterState& s, const TVectorRecord& record) {
    const double dx = static_cast<double>(record.X) - s.CurrentX(),
                 dy = static_cast<double>(record.Y) - s.CurrentY();
    s.PathLength += std::sqrt(dx * dx + dy * dy);
}

// A step of 0 turns sister tools off. The ApproachPending test keeps the step from being added
// twice before the change is written: with a step of 20, tool 3 becomes 23 and not 43. Reaching
// the life length exactly already triggers the change.
void CheckToolLife(NcWriterState& s) {
    if (s.ApproachPending || s.PathLength < s.ToolLifeLength || s.Group14.SisterToolStep == 0)
        return;
    s.ApproachPending = 1;
    s.PathStart.X = s.CurrentX(), s.PathStart.Y = s.CurrentY(), s.PathStart.Z = s.CurrentZ();
    s.ResumeDepth = s.CurrentZ();
    // This is only a request; CurrentTool keeps the old number until WriteToolChange writes the
    // call.
    s.RequestedTool += s.Group14.SisterToolStep;
    s.ToolLifeChange = 1;
}

} // namespace vumo
