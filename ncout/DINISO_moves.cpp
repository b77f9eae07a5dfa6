// Straight cutting moves, rapid positioning of the rotary axis and circular arcs of the NC
// writer, in the syntax of each dialect.
#include "ncout/DINISO.h"

#include "ncout/DINISO_tables.h"
#include "platform/Geometry.h"
#include "platform/HFields.h"
#include "platform/Rounding.h"

#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// Four decimals, as FormatFloat(0, 4, v) writes them.
std::string D4(float v) {
    return Fixed(0, 4, v);
}
// The letter is added again in the fallback, so this relies on AppendNcFixedWord leaving out as it
// was whenever it returns false.
void AppendD4(std::string& out, std::string_view letter, float v) {
    if (AppendNcFixedWord(out, letter, v, 4, 0, false)) return;
    char buf[kFixedTextCapacity];
    out += letter;
    out.append(buf, FixedTo(buf, 0, 4, v));
}
void AppendNum(std::string& out, std::string_view letter, const NcWriterState& s, float v) {
    AppendNcWord(out, letter, s.Code, v);
}
std::string D3(float v) {
    return FormatFloat(0, 3, v).str();
}

// Only shortens; a text of n characters or fewer stays as it is.
void CutTo(std::string& text, size_t n) {
    if (text.size() > n) text.resize(n);
}

} // namespace

// ---- Feed moves ---------------------------------------------------------------------------

// The target by reference: a copy of a packed record just written field by field would be read
// back in pieces that straddle those writes, a stall at every move.
void WriteGeneralFeedMove(NcWriterState& s, const TVectorRecord& target,
                          const TVectorRecord& orientation, float feed) {
    // The words are gathered in MoveWords while WriteFeedMoveBlock builds its block in MoveText.
    // They must stay two buffers, because the view passed at the end points into this one.
    std::string& words = s.MoveWords;
    words.clear();
    // On a cylinder surface the move is written as increments W, H and U from the current
    // position, and an axis whose rounded increment is zero gets no word.
    if (s.CylinderSurface) {
        float d[3] = {target.X - s.CurrentX(), target.Y - s.CurrentY(), target.Z - s.CurrentZ()};
        // The increments are rounded first and the current position then advances by the rounded
        // amount, so the remainder stays in the next difference. With a step of 0.001, a move of
        // 0.0004 writes nothing and leaves the position alone; a second one makes the difference
        // 0.0008, which is written as 0.001. Storing the target instead would let these remainders
        // add up.
        for (float& v : d) RoundToDialectStep(s.Code, v);
        if (d[0] != 0) s.CurrentX() += d[0], words += " W" + FormatNcNumber(s, d[0]);
        // H carries the Y increment times RotaryFactor with its sign turned, but the state
        // advances by the unscaled increment, since later targets are compared in the units of the
        // record.
        if (d[1] != 0)
            s.CurrentY() += d[1], words += " H" + FormatNcNumber(s, -s.RotaryFactor * d[1]);
        if (d[2] != 0) s.CurrentZ() += d[2], words += " U" + FormatNcNumber(s, -d[2]);
    } else if (s.Has(NcTrait::ToolAngles)) {
        AppendNcPositionWords(words, s, target);
        words += NcAngleWords(s, orientation);
    } else if (s.Has(NcTrait::FeedMovesKeepZ)) {
        // The copy carries the current Z, so the target's own Z reaches neither the words nor the
        // position they are compared with.
        TVectorRecord level = target;
        level.Z = s.CurrentZ();
        AppendNcPositionWords(words, s, level);
    } else {
        AppendNcPositionWords(words, s, target);
    }
    // The limit covers the position and angle words alone; the command and the spindle, feed and M
    // words are added afterwards.
    CutTo(words, 80);
    WriteFeedMoveBlock(s, words, feed);
}

namespace {

// The command of a feed move that changes nothing but the position (spindle, feed and coolant
// as they were) in a dialect whose move is its command and the words alone; empty for the others.
std::string_view PlainMoveCommand(const NcWriterState& s, float feed) {
    // Each condition stands for a stage of WriteFeedMoveBlock that would write something or change
    // the state. BareFeedAndMWords belongs here because it adds F and M even when nothing has
    // changed.
    if (s.CurrentSpindleSpeed != s.RequestedSpindleSpeed || s.CurrentFeed != feed ||
        s.CoolantPending || s.Has(NcTrait::BareFeedAndMWords) ||
        (s.Has(NcTrait::SciBlock) && !s.SciWritten))
        return {};
    // The templates answered with an empty view do more than put a command before the words, such
    // as a tool call, a coolant block, braces or trailing parts. A new template of that kind must
    // be listed here too, otherwise the default would send it out as a plain G1.
    switch (s.Value(NcTable::MoveTemplate)) {
    case MtG01:
        return "G01";
    case MtLin:
        return "LIN";
    case MtMoveAbs:
        return "MOVEABS";
    case MtHead:
    case MtMoveAbsCoolant:
    case MtLR:
    case MtL:
    case MtLPlain:
    case MtLinBrace:
    case Mt101:
        return {};
    default:
        return "G1";
    }
}

} // namespace

void WriteFeedMoveBlock(NcWriterState& s, std::string_view words, float feed) {
    // Leaving before any state is touched keeps a new spindle speed or feed waiting for the next
    // move that has words.
    if (words.empty()) return;
    // The common case: the caller's view goes straight into the block, without the copy into
    // MoveText.
    if (const std::string_view command = PlainMoveCommand(s, feed); !command.empty())
        return EmitNcBlock(s, command, words);
    std::string& text = s.MoveText;
    text.assign(words);
    // Filled by the conversational rules and by the bare F and M. Only the MtL and MtLR templates
    // put these parts into their block.
    std::string spindlePart, feedPart, spindleOnPart;
    // The block of the move: its command in front of the words.
    auto emitAs = [&](std::string_view command) { EmitNcBlock(s, command, text); };

    // SciWritten is shared with the arcs, so SCI comes once, before whichever move needs it first.
    if (s.Has(NcTrait::SciBlock) && !s.SciWritten) {
        EmitNcBlock(s, "SCI");
        s.SciWritten = 1;
    }

    // The spindle is settled before the feed and the coolant, so a rule with a block of its own
    // puts the speed ahead of the move, while the appending rules add it to the block of the move.
    // The requested speed becomes the current one under every rule, SrNothing included, so it is
    // not looked at again until the request changes.
    if (s.CurrentSpindleSpeed != s.RequestedSpindleSpeed) {
        s.CurrentSpindleSpeed = s.RequestedSpindleSpeed;
        const std::string sw = NcSpindleWord(s);
        switch (s.Value(NcTable::SpindleRule)) {
        case SrOwn:
            EmitNcBlock(s, sw);
            break;
        case SrOwnM03:
            EmitNcBlock(s, sw + " M03");
            break;
        case SrOwnM3:
            EmitNcBlock(s, sw + " M3");
            break;
        case SrOwnG0M3:
            EmitNcBlock(s, "G0 " + sw + " M3");
            break;
        case SrOwnG97:
            EmitNcBlock(s, "G97 " + sw);
            break;
        case SrOwnM3First:
            EmitNcBlock(s, "M3 " + sw);
            break;
        case SrOwnG1:
            EmitNcBlock(s, "G1" + sw);
            break;
        case SrAppendM3:
            text += " " + sw + " M3";
            break;
        case SrConversational:
            spindlePart = sw;
            break;
        case SrNothing:
            break;
        default:
            text += " " + sw;
            break;
        }
    }
    CutTo(spindlePart, 19);

    if (s.CurrentFeed != feed) {
        s.CurrentFeed = feed;
        const int32_t rule = s.Value(NcTable::FeedRule);
        // The word is made as a separate string only for the rules that place it themselves; the
        // default lets AppendNcFeedWord write straight into text.
        const std::string fw =
            rule == FrOwn || rule == FrOwnG1 || rule == Fr12 || rule == FrConversational
                ? NcFeedWord(s)
                : std::string();
        switch (rule) {
        case FrOwn:
            EmitNcBlock(s, fw);
            break;
        case FrOwnG1:
            EmitNcBlock(s, "G1" + fw);
            break;
        case Fr12:
            // G27 has to stand before the feed word and is written once. It waits for a change of
            // feed, because this branch is not reached without one.
            if (s.G27Pending) text += " G27";
            text += fw;
            s.G27Pending = 0;
            break;
        case FrConversational:
            feedPart = fw;
            break;
        case FrNothing:
            break;
        default:
            AppendNcFeedWord(text, s);
            break;
        }
    } else if (s.Has(NcTrait::BareFeedAndMWords)) {
        // The feed has not changed, but this dialect still expects the letter, so a bare F is
        // written without a value.
        feedPart = " F";
    }
    CutTo(feedPart, 19);

    // SoCleared drops the request without writing anything, whereas SoPending leaves the flag set
    // for whatever runs later. The other rules write the spindle-on word in a block of its own, in
    // the move or in spindleOnPart.
    if (s.CoolantPending) {
        switch (s.Value(NcTable::SpindleOnRule)) {
        case SoOwn:
            EmitNcBlock(s, NcSpindleOnWord(s));
            break;
        case SoOwnWithCoolant:
            if (s.Group14.CoolantOn) EmitNcBlock(s, NcSpindleOnWord(s));
            break;
        // The spindle start goes out with G0 and the move follows at once as G1, with any spindle
        // and feed words already in text. Clearing text then keeps the templates below that test
        // for an empty text from writing the move a second time.
        case So12: {
            const std::string w = NcSpindleOnWord(s);
            if (!w.empty()) EmitNcBlock(s, "G0 " + w);
            EmitNcBlock(s, "G1" + text);
            text.clear();
            break;
        }
        case SoConversational:
            spindleOnPart = " " + NcSpindleOnWord(s);
            break;
        case So114:
            // M3 needs a block of its own in front; the spindle-on word itself still travels at
            // the end of the move.
            EmitNcBlock(s, "L M3");
            spindleOnPart = " " + NcSpindleOnWord(s);
            break;
        case SoCleared:
            s.CoolantPending = 0;
            break;
        case SoPending:
            break;
        default:
            text += " " + NcSpindleOnWord(s);
            break;
        }
    } else if (s.Has(NcTrait::BareFeedAndMWords)) {
        spindleOnPart = " M";
    }
    CutTo(spindleOnPart, 19);

    // By now text holds the position words and whatever the rules above appended. It was not empty
    // on entry, so the tests for an empty text matter only after So12 has written the move itself.
    switch (s.Value(NcTable::MoveTemplate)) {
    case MtG01:
        if (!text.empty()) emitAs("G01");
        break;
    case MtHead:
        // A tool number above 1000 is called directly before the first move that uses it. Storing
        // it as the current tool first keeps the call from being repeated at the next move.
        if (s.CurrentTool != s.RequestedTool && s.RequestedTool > 1000) {
            s.CurrentTool = s.RequestedTool;
            EmitNcBlock(s, NcToolCall(s));
        }
        if (!text.empty()) emitAs("G01");
        break;
    case MtMoveAbs:
        emitAs("MOVEABS");
        break;
    case MtMoveAbsCoolant:
        EmitCoolantOn(s);
        emitAs("MOVEABS");
        break;
    case MtLR:
        // The order is fixed: coordinates, R, feed, M word, spindle. With the words " X10" and
        // bare F and M the block reads "L X10 R F M".
        EmitNcBlock(s, "L" + text + " R" + feedPart + spindleOnPart + spindlePart);
        break;
    case MtL:
        EmitNcBlock(s, "L" + text + feedPart + spindleOnPart + spindlePart);
        break;
    case MtLPlain:
        EmitNcBlock(s, "L" + text);
        break;
    case MtLin:
        if (!text.empty()) emitAs("LIN");
        break;
    case MtLinBrace:
        if (!text.empty()) EmitNcBlock(s, "LIN {" + text + "}");
        break;
    case Mt101:
        // M14Written is shared with the arcs, so M14 is written once, by whichever move comes
        // first. Only the value 1 counts as written.
        if (s.M14Written != 1) {
            EmitNcBlock(s, "M14");
            s.M14Written = 1;
        }
        if (!text.empty()) emitAs("G1");
        break;
    default:
        if (!text.empty()) emitAs("G1");
        break;
    }
}

// ---- Rotary rapids -------------------------------------------------------------------------

void WriteRotaryRapid(NcWriterState& s, const TVectorRecord& record) {
    // With RotaryActive set no block is written, but the part shift at the end is still taken
    // over.
    if (!s.RotaryActive) {
        std::string axis;
        // 1, 2 and 3 select A, B and C. Any other value leaves axis empty, so the angle in
        // record.X is dropped and the command goes out alone.
        switch (s.RotaryAxisLetter) {
        case 1:
            axis = " A";
            break;
        case 2:
            axis = " B";
            break;
        case 3:
            axis = " C";
            break;
        default:
            break;
        }
        if (!axis.empty()) axis += FormatNcNumber(s, record.X);
        CutTo(axis, 40);
        switch (s.Value(NcTable::RotaryRapid)) {
        case RrG00:
            EmitNcBlock(s, "G00" + axis);
            break;
        case RrR:
            EmitNcBlock(s, "R" + axis);
            break;
        case RrG40G0:
            // Compensation is cancelled in a block of its own before the rapid and the flag is
            // cleared, so G40 is not repeated. Rr12 instead puts G40 into the block of the rapid.
            if (s.CompensationActive) {
                EmitNcBlock(s, "G40");
                s.CompensationActive = 0;
            }
            EmitNcBlock(s, "G0" + axis);
            break;
        case RrFastAbs:
            EmitNcBlock(s, "FASTABS" + axis);
            break;
        case RrFastAbsCoolant:
            EmitCoolantOff(s);
            EmitNcBlock(s, "FASTABS" + axis);
            break;
        case Rr12:
            // A pending spindle start is written ahead of the rapid, so that it does not wait for
            // the next feed move.
            if (s.CoolantPending) EmitNcBlock(s, NcSpindleOnWord(s));
            if (s.CompensationActive) {
                EmitNcBlock(s, "G0 G40" + axis);
                s.CompensationActive = 0;
            } else {
                EmitNcBlock(s, "G0" + axis);
            }
            break;
        case RrLRFmax:
            EmitNcBlock(s, "L" + axis + " R FMAX M");
            break;
        case RrLFMax:
            EmitNcBlock(s, "L" + axis + " F MAX");
            break;
        case RrLF5000:
            EmitNcBlock(s, "L" + axis + " F5000");
            break;
        default:
            EmitNcBlock(s, "G0" + axis);
            break;
        }
    }
    // In part mode the record's Y is not written to the program here; it is kept as the shift of
    // the part.
    if (s.Has(NcTrait::PartMode) && s.Group14.PartMode == 1) s.PartShiftY = record.Y;
}

// ---- Arcs ---------------------------------------------------------------------------------

namespace {

// v rounded to the arc resolution of scale steps per unit.
float RoundedToArcScale(double scale, float v) {
    // The value is scaled, rounded to a whole number of steps with ties going to the even one, and
    // scaled back. With a scale of 1000, 10.0625 becomes 10062.5, then 10062, and returns as
    // 10.062.
    const double p = static_cast<double>(v) * scale; // exact: 24 bits times a scale below 2^29
    // On the resolution already: the division would give v back.
    if (scale > 0 && scale < 536870912.0 && std::fabs(p) < 9007199254740992.0 &&
        p == RoundHalfEven(p))
        return v;
    return static_cast<float>(RoundHalfEven(p) / scale);
}

} // namespace

float RoundedArcCoordinate(int32_t code, float v) {
    return RoundedToArcScale(DialectValue(NcTable::ArcRoundScale, code), v);
}

void RoundArcCoordinate(int32_t code, float& v) {
    v = RoundedArcCoordinate(code, v);
}

namespace {

// The signed sweep from the current point to the end point about the centre, and the radius
// and start angle it was measured with.
double ArcSweep(const NcWriterState& s, bool counterClockwise, float cx, float cy, float ex,
                float ey, float& radius, float& startAngle) {
    const TVectorRecord centre{0, cx, cy, 0};
    const TVectorRecord end{0, ex, ey, 0};
    const TVectorRecord start{0, s.CurrentPos.X, s.CurrentPos.Y, 0};
    // The radius is measured at the end point and used for both angles, so a start slightly off
    // the circle does not change it.
    radius = DistanceXY(centre, end);
    startAngle = AngleOnCircle(start, centre, radius);
    const float endAngle = AngleOnCircle(end, centre, radius);
    // The full turn added here gives the sweep the sign of the direction, and the loops take
    // surplus turns off. From angle 0 to a quarter turn, counter-clockwise gives 2.5 pi and then
    // 0.5 pi, while clockwise gives -1.5 pi at once. Equal angles leave exactly one full turn,
    // because the loops compare strictly; that is how a full circle keeps its length.
    double sweep =
        static_cast<double>(endAngle) - startAngle + (counterClockwise ? kTwoPi : -kTwoPi);
    while (sweep > kTwoPi) sweep -= kTwoPi;
    while (sweep < -kTwoPi) sweep += kTwoPi;
    return sweep;
}

void AppendArcEndWords(std::string& words, NcWriterState& s, TVectorRecord& end) {
    end.X = RoundedArcCoordinate(s.Code, end.X);
    // The rounded end is compared with the current position, so an axis that does not move on the
    // written grid gets no word unless the dialect wants both. The rounded value goes into the
    // state and back to the caller through end, which keeps the next move measured from what was
    // written.
    if (end.X != s.CurrentX() || s.Has(NcTrait::BothArcEndWords)) {
        s.CurrentX() = end.X;
        AppendNcXWord(words, s, end.X);
    }
    end.Y = RoundedArcCoordinate(s.Code, end.Y);
    if (end.Y != s.CurrentY() || s.Has(NcTrait::BothArcEndWords)) {
        s.CurrentY() = end.Y;
        AppendNcYWord(words, s, end.Y);
    }
}

// Besides returning the words this moves the current position, so anything relative to the start
// of the arc must be worked out before the call.
std::string ArcEndWords(NcWriterState& s, TVectorRecord& end) {
    std::string words;
    AppendArcEndWords(words, s, end);
    return words;
}

} // namespace

// Angle times radius, measured from the current position. It must be called before the end words
// move that position. A quarter circle of radius 10 gives about 15.7.
double ArcLength(const NcWriterState& s, bool counterClockwise, float centreX, float centreY,
                 float endX, float endY) {
    float radius = 0, startAngle = 0;
    const double sweep =
        ArcSweep(s, counterClockwise, centreX, centreY, endX, endY, radius, startAngle);
    return std::fabs(sweep) * radius;
}

// Half the signed sweep is added to the start angle, so the point lies on the arc actually cut and
// not on the opposite one.
TVectorRecord ArcMidPoint(const NcWriterState& s, bool counterClockwise, float centreX,
                          float centreY, float endX, float endY) {
    float radius = 0, startAngle = 0;
    const double sweep =
        ArcSweep(s, counterClockwise, centreX, centreY, endX, endY, radius, startAngle);
    const TVectorRecord start{0, s.CurrentPos.X, s.CurrentPos.Y, 0};
    return ArcPointAtAngle(start, startAngle, radius, static_cast<float>(startAngle + sweep / 2));
}

namespace {

// Fixed's text of v with four decimals (AppendD4's word) written from to on, for a value of 2^32
// ten-thousandths or more: at most 15 characters for a number in the direct range, copied in one
// piece of kNcNumberRoom (the room a word has).
[[gnu::noinline]] char* PutWideD4Word(char* to, std::string_view letter, float v) {
    CopyNcLetter(to, letter);
    to += letter.size();
    // The text ends in the middle of the buffer, so that the piece after its start is in it.
    char text[2 * kNcNumberRoom] = {};
    char* const end = text + kNcNumberRoom;
    // The digits are laid down backwards from end. Copying kNcNumberRoom bytes from start stays
    // inside text because start is not past its middle, and the returned pointer leaves out the
    // bytes behind the number. The target needs that much room even for a short number. A null or
    // a start before the buffer sends the value to FixedTo.
    if (const char* start = CutFixedBefore(end, v, 4, 0, false); start && start >= text) {
        std::memcpy(to, start, kNcNumberRoom);
        return to + (end - start);
    }
    char wide[kFixedTextCapacity];
    const size_t n = FixedTo(wide, 0, 4, v);
    std::memcpy(to, wide, n);
    return to + n;
}

// The same word for any value. Below 2^32 ten-thousandths (the arcs' centres, and whatever else
// is within 429 m) the digits are written front to back as the plain format's are: the whole
// number, the point and the four decimals from the table of pairs, with Fixed's rounding of the
// units. Always inline: with its letter known at the call the letter is one store.
[[gnu::always_inline]] inline char* PutD4Word(char* to, std::string_view letter, float v) {
    const double x = v;
    const double units = std::fabs(x) * 10000.0; // exact: 24 bits times 14 bits
    if (!(units <= 4294967295.0)) return PutWideD4Word(to, letter, v); // NaN too
    const uint32_t w = NcRoundedUnits(units);
    CopyNcLetter(to, letter);
    char* p = to + letter.size();
    // The sign comes from the value and not from the rounded units, so a small negative that
    // rounds to zero keeps its minus.
    if (std::signbit(x)) *p++ = '-';
    // For -12.5 the units are 125000, which gives whole 12 and decimals 5000. After the minus, p
    // moves on by two digits, 12 is filled in before it, the point goes at p, and the pairs 50 and
    // 00 follow: -12.5000.
    const uint32_t whole = w / 10000, decimals = w % 10000;
    p += DecimalLength(whole);
    DigitsBefore(p, whole);
    *p = '.';
    PairBefore(p + 3, decimals / 100);
    PairBefore(p + 5, decimals % 100);
    return p + 5;
}

// An arc's end words (AppendArcEndWords) written from to on.
char* PutArcEndWords(char* to, NcWriterState& s, TVectorRecord& end) {
    // The tests and state updates must match those of AppendArcEndWords, since an arc can take
    // either route.
    const bool both = s.Has(NcTrait::BothArcEndWords);
    // The scale from the state's row of its dialect, as RoundedArcCoordinate's from the table.
    const double scale = s.Value(NcTable::ArcRoundScale);
    end.X = RoundedToArcScale(scale, end.X);
    if (end.X != s.CurrentX() || both)
        s.CurrentX() = end.X, to = PutNcThousandthsWord(to, " X", WithoutNegativeZero(end.X));
    end.Y = RoundedToArcScale(scale, end.Y);
    if (end.Y != s.CurrentY() || both)
        s.CurrentY() = end.Y, to = PutNcThousandthsWord(to, " Y", WithoutNegativeZero(end.Y));
    return to;
}

char* PutNumberWord(char* to, std::string_view letter, float v) {
    return PutNcThousandthsWord(to, letter, WithoutNegativeZero(v));
}

} // namespace

bool PutDirectArcBlock(NcWriterState& s, TVectorRecord& end, float feed) {
    const bool ccw = s.ArcRecord.Z != 0;
    const float cx = s.ArcRecord.X, cy = s.ArcRecord.Y;
    // Centre relative to the start of the arc, taken now because the end words overwrite the
    // current position.
    const float rx = cx - s.CurrentX(), ry = cy - s.CurrentY();
    // All refusals happen here, before the state or the output is touched, so WriteArc can still
    // start the arc afresh by the general route. The feed is tested times 1000, the form in which
    // it is written.
    for (const float v : {cx, cy, rx, ry, end.X, end.Y, feed * 1000.0f})
        if (!InDirectRange(v)) return false;
    // The length needs the start point, so it is added before the end words replace it.
    if (CountsToolLife(s)) s.PathLength += ArcLength(s, ccw, cx, cy, end.X, end.Y);
    if (s.Has(NcTrait::M14BeforeArcs) && s.M14Written != 1) {
        EmitNcBlock(s, "M14");
        s.M14Written = 1;
    }
    // The command and five words.
    static constexpr TNcBlockHead kG02("G02"), kG03("G03"), kCw("CWABS"), kCcw("CCWABS"), kG2("G2"),
        kG3("G3");
    const TNcBlockHead* command = nullptr;
    // AdCir and AdCirc have no case here and would come out as G2 or G3, so a dialect using them
    // must have a negative DirectArcFamily.
    switch (s.Value(NcTable::ArcDirection)) {
    case AdG02:
        command = ccw ? &kG03 : &kG02;
        break;
    case AdIsel:
        command = ccw ? &kCcw : &kCw;
        break;
    case AdInverted:
        command = ccw ? &kG2 : &kG3;
        break;
    default:
        command = ccw ? &kG3 : &kG2;
        break;
    }
    // Each word takes two characters for its space and letter plus the room of a number. The five
    // are I, J, X, Y and F; another word would need a larger count.
    char* p = BeginDirectBlock(s, command->Text.size() + 5 * (2 + kNcNumberRoom));
    p = PutBlockHead(p, *command);
    // The families differ in three ways: centre before or after the end point, centre absolute
    // (cx, cy) or relative to the start (rx, ry), and four fixed decimals or the thousandths
    // format. They must stay in step with the cases of the same name in WriteArc.
    switch (s.DirectArcFamily) {
    case FamA:
        p = PutD4Word(p, " I", cx), p = PutD4Word(p, " J", cy), p = PutArcEndWords(p, s, end);
        break;
    case FamB:
        p = PutNumberWord(p, " I", cx), p = PutNumberWord(p, " J", cy);
        p = PutArcEndWords(p, s, end);
        break;
    case FamC:
        p = PutArcEndWords(p, s, end), p = PutD4Word(p, " I", rx), p = PutD4Word(p, " J", ry);
        break;
    case FamD:
        p = PutArcEndWords(p, s, end);
        p = PutNumberWord(p, " I", rx), p = PutNumberWord(p, " J", ry);
        break;
    case FamE:
        p = PutArcEndWords(p, s, end);
        p = PutNumberWord(p, " I", cx), p = PutNumberWord(p, " J", cy);
        break;
    case FamG:
        p = PutD4Word(p, " I", rx), p = PutD4Word(p, " J", ry), p = PutArcEndWords(p, s, end);
        break;
    default: // FamJ
        p = PutNumberWord(p, " I", rx), p = PutNumberWord(p, " J", ry);
        p = PutArcEndWords(p, s, end);
        break;
    }
    // The feed is stored as current even when no F is written, either because of NoArcFeed or
    // because it is 0.01 or less. A feed of 1.5 is passed on as 1500.
    if (s.CurrentFeed != feed) {
        s.CurrentFeed = feed;
        if (!s.Has(NcTrait::NoArcFeed) && feed > 0.01f)
            p = PutNcThousandthsWord(p, " F", feed * 1000.0f);
    }
    EndDirectBlock(s, p);
    return true;
}

void WriteArc(NcWriterState& s, TVectorRecord& end, float feed) {
    // A negative family means the dialect has no direct form. On success the end has been rounded
    // in place, so the preview receives the point that was written.
    if (s.DirectArcFamily >= 0 && PutDirectArcBlock(s, end, feed)) {
        if (!(s.Has(NcTrait::PartMode) && s.Group14.PartMode == 1) && NcUi.PreviewArcEnd)
            NcUi.PreviewArcEnd(end.X, end.Y);
        CheckToolLife(s);
        return;
    }
    const int32_t code = s.Code;
    const bool ccw = s.ArcRecord.Z != 0;
    const float cx = s.ArcRecord.X, cy = s.ArcRecord.Y;
    const float rx = cx - s.CurrentX(), ry = cy - s.CurrentY();

    std::string& text = s.MoveText;
    text.clear();
    switch (DialectValue(NcTable::ArcDirection, code)) {
    case AdG02:
        text = ccw ? "G03" : "G02";
        break;
    case AdIsel:
        text = ccw ? "CCWABS" : "CWABS";
        break;
    case AdCir:
        if (!s.SciWritten) {
            EmitNcBlock(s, "SCI");
            s.SciWritten = 1;
        }
        text = ccw ? "CIL" : "CIR";
        break;
    // The brace opened here is closed by FamQ, which fills in the mid point and the end point.
    case AdCirc:
        text = "CIRC {";
        break;
    case AdInverted:
        text = ccw ? "G2" : "G3";
        break;
    default:
        text = ccw ? "G3" : "G2";
        break;
    }

    if (CountsToolLife(s)) s.PathLength += ArcLength(s, ccw, cx, cy, end.X, end.Y);

    int32_t family = DialectValue(NcTable::ArcFamily, code);
    // FamAOrC leaves the choice to the settings: absolute centre as in FamA, or relative as in
    // FamC.
    if (family == FamAOrC) family = s.Group14.ArcCentreAbsolute == 1 ? FamA : FamC;
    if (s.Has(NcTrait::M14BeforeArcs) && s.M14Written != 1) {
        EmitNcBlock(s, "M14");
        s.M14Written = 1;
    }
    // For the families that write both end coordinates every time; it stores the end as it was
    // passed in, without the arc rounding.
    auto setEnd = [&] {
        s.CurrentX() = end.X;
        s.CurrentY() = end.Y;
    };
    switch (family) {
    case FamA:
        AppendD4(text, " I", cx), AppendD4(text, " J", cy), AppendArcEndWords(text, s, end);
        break;
    case FamB:
        AppendNum(text, " I", s, cx), AppendNum(text, " J", s, cy);
        AppendArcEndWords(text, s, end);
        break;
    case FamC:
        AppendArcEndWords(text, s, end), AppendD4(text, " I", rx), AppendD4(text, " J", ry);
        break;
    case FamD:
        AppendArcEndWords(text, s, end);
        AppendNum(text, " I", s, rx), AppendNum(text, " J", s, ry);
        break;
    case FamE:
        AppendArcEndWords(text, s, end);
        AppendNum(text, " I", s, cx), AppendNum(text, " J", s, cy);
        break;
    case FamF:
        text += " I" + D3(rx) + " J" + D3(ry) + ArcEndWords(s, end);
        break;
    case FamG:
        AppendD4(text, " I", rx), AppendD4(text, " J", ry), AppendArcEndWords(text, s, end);
        break;
    case FamH:
        text += " I" + D3(cx) + " J" + D3(cy) + ArcEndWords(s, end);
        break;
    case FamI:
        text += ArcEndWords(s, end) + " I" + D3(cx) + " J" + D3(cy);
        break;
    case FamJ:
        AppendNum(text, " I", s, rx), AppendNum(text, " J", s, ry);
        AppendArcEndWords(text, s, end);
        break;
    case FamK:
        text += ArcEndWords(s, end) + " I" + FormatNcNumber(s, -cx) + " K" + FormatNcNumber(s, cy);
        break;
    // X, I, Y and J alternate here, so the end words cannot be written as a pair. The rounding is
    // the dialect's step and works on copies, which leaves end itself unrounded for the preview.
    case FamL: {
        float x = end.X, y = end.Y;
        RoundToDialectStep(code, x);
        if (x != s.CurrentX()) s.CurrentX() = x, text += " X" + FormatNcNumber(s, x);
        text += " I" + FormatNcNumber(s, cx);
        RoundToDialectStep(code, y);
        if (y != s.CurrentY()) s.CurrentY() = y, text += NcYWord(s, y);
        text += " J" + FormatNcNumber(s, cy);
        break;
    }
    case FamM:
        text += " K=AC(" + FormatNcNumber(s, cx) + ") J=AC(" + FormatNcNumber(s, -cy) + ")" +
                ArcEndWords(s, end);
        break;
    case FamN:
        text += " I=AC(" + FormatNcNumber(s, cx) + ") J=AC(" + FormatNcNumber(s, cy) + ")" +
                ArcEndWords(s, end);
        break;
    case FamO:
        text += " I" + D4(static_cast<float>(cx / 25.4)) + " J" + FormatNcNumber(s, -cy) +
                ArcEndWords(s, end);
        break;
    case FamP:
        text += NcXWord(s, end.X) + " " + FormatNcNumber(s, cx) + NcYWord(s, end.Y) + " " +
                FormatNcNumber(s, cy) + " Z" + FormatNcNumber(s, s.CurrentZ());
        setEnd();
        break;
    case FamQ: {
        // The mid point is measured from the current position, so it has to come before setEnd.
        const TVectorRecord mid = ArcMidPoint(s, ccw, cx, cy, end.X, end.Y);
        text += "X " + FormatNcNumber(s, mid.X) + ", Y " + FormatNcNumber(s, mid.Y) + "},{" +
                NcXWord(s, end.X).substr(1) + "," + NcYWord(s, end.Y) + "}";
        setEnd();
        break;
    }
    case FamR:
    case FamS:
        // The centre goes out in a block of its own first. The text is then started anew, dropping
        // the command chosen above, since the direction is given by DR+ or DR-.
        EmitNcBlock(s, "CC X" + FormatNcNumber(s, cx) + " Y" + FormatNcNumber(s, cy));
        text = "C X" + FormatNcNumber(s, end.X) + " Y" + FormatNcNumber(s, end.Y);
        if (family == FamR) {
            text += ccw ? " DR+ R" : " DR- R";
            // Storing the feed here keeps the general feed step below from adding it again. FamR
            // writes F and M in either case, while FamS writes a feed only when it changes.
            if (s.CurrentFeed != feed)
                s.CurrentFeed = feed, text += NcFeedWord(s) + " M";
            else
                text += " F M";
        } else {
            text += ccw ? " DR+" : " DR-";
            if (s.CurrentFeed != feed) s.CurrentFeed = feed, text += NcFeedWord(s);
        }
        setEnd();
        break;
    default:
        break;
    }

    // An own block for the feed goes out before the arc, whose text is still held back. With
    // NoArcFeed the feed counts as current although nothing is written.
    if (s.CurrentFeed != feed) {
        s.CurrentFeed = feed;
        if (s.Has(NcTrait::ArcFeedOwnBlock))
            EmitNcBlock(s, NcFeedWord(s));
        else if (!s.Has(NcTrait::NoArcFeed))
            AppendNcFeedWord(text, s);
    }
    EmitNcBlock(s, text);
    if (!(s.Has(NcTrait::PartMode) && s.Group14.PartMode == 1) && NcUi.PreviewArcEnd)
        NcUi.PreviewArcEnd(end.X, end.Y);
    CheckToolLife(s);
}

} // namespace vumo
