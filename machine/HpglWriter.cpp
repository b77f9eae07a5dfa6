// The HP-GL dialect writer: the record loop with its tool data, and the operations that every
// dialect shares (moves, arcs, feeds, tool changes, start and end), driven by the dialect table.
#include "machine/HpglWriter.h"

#include "kernel/ToolTable.h"
#include "machine/HpglNumbers.h"
#include "platform/Geometry.h"
#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "vectordata/CurveLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vumo {

namespace {

bool Yes(char c) {
    return c == 'J' || c == 'Y' || c == 'O';
}
int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}
// The short string that a tool-name record carries in its twelve data bytes.
std::string RecordText(const TVectorRecord& r) {
    // The text lies over the three coordinates: byte 0 is its length and the characters start at
    // byte 1. A length above 11 is cut, so the read stays inside the twelve bytes.
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, 12);
    const size_t n = std::min<size_t>(bytes[0], 11);
    return std::string(reinterpret_cast<const char*>(bytes + 1), n);
}
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// The stored word counts from 1: 1 gives "NS-1;", 2 gives "NS0;" and 11 gives "NS100;". Any other
// value adds nothing.
const char* PortatecNs(int16_t word) {
    static const char* const codes[] = {"NS-1;", "NS0;", "NS1;", "NS2;", "NS3;",  "NS4;",
                                        "NS5;",  "NS6;", "NS7;", "NS8;", "NS100;"};
    return word >= 1 && word <= 11 ? codes[word - 1] : "";
}
std::string FourBits(int v) {
    std::string t;
    for (int bit = 3; bit >= 0; --bit) t += (v >> bit) & 1 ? '1' : '0';
    return t;
}

} // namespace

// The feed is in metres per minute, where 0.06 is 1 mm/s, so 1.2 gives 20. The result is kept from
// 1 to 1000, and the negated test sends a feed that is no number to 1 as well.
float FeedToMmPerSecond(float feed) {
    const float v = feed / 0.06f;
    if (!(v >= 1.0f)) return 1.0f;
    return std::min(v, 1000.0f);
}

// A feed of 1 gives 15, rounded from 15.24; a feed of 5 would give 76 and stops at the limit of
// 30.
int32_t FeedToVisionSpeed(float feed) {
    const float v = feed * 1.524f;
    return std::clamp(HpglWhole(double(v) * 10.0), 1, 30);
}

std::string AngleText(double degrees) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.4f", std::isfinite(degrees) ? degrees : 0.0);
    std::string t = buf;
    // At most the four decimals are removed, so zeros before the point survive: "100.0000" ends as
    // "100" and "45.5000" as "45.5". The point goes only after all four decimals have gone.
    for (int removed = 0; removed < 4 && !t.empty() && t.back() == '0'; ++removed) {
        t.pop_back();
        if (removed == 3 && !t.empty() && t.back() == '.') t.pop_back();
    }
    const size_t first = t.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : t.substr(first);
}

// The values a command text may name.
struct THpglWriter::TValues {
    // The names my and mz hold the negated y and z; dx, dy and dz are steps from the writer's
    // current position.
    std::string x, y, z, my, mz, dx, dy, dz;
    std::string v, v100, mms, mms3, mms1000, mms100, vw, vision;
};

// An unknown dialect code leaves dialect_ null, and Header, Speed, Move, ToolChange, Take and End
// then do nothing.
THpglWriter::THpglWriter(const THpglSettings& settings, int16_t dialect, TOut out)
    : s_(settings), dialect_(FindHpglDialect(dialect)), out_(std::move(out)) {
    const float step = settings.Scale;
    // Units divides by this step, so zero, negative and non-finite values are replaced by 0.025
    // mm, which is 40 units to the millimetre.
    step_ = step > 0 && std::isfinite(step) ? step : 0.025f;
    // With curOp at 0, Lift stays silent until something has been moved.
    if (dialect_ && (dialect_->before & BeforeMoveOpZero)) state.curOp = 0;
}

int32_t THpglWriter::Units(double mm) const {
    return HpglWhole(mm / step_);
}

void THpglWriter::Text(std::string_view text) {
    if (out_) out_(text);
}

void THpglWriter::Line(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    // The cap of 255 counts the two characters of the line end, which leaves 253 for the text.
    if (line.size() > 255) line.resize(255);
    Text(line);
}

// Replaces each name in braces and copies everything else. Some names read the prepared values,
// others the settings or the current state, which is why Header and End can pass empty values. An
// unknown name adds nothing, so a typing error in the table shows only in the output.
std::string THpglWriter::Fill(std::string_view pattern, const TValues& v) const {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '{') {
            out += pattern[i++];
            continue;
        }
        // Every opening brace in a pattern needs its closing one, because the scan goes on behind
        // it.
        const size_t close = pattern.find('}', i);
        const std::string_view key = pattern.substr(i + 1, close - i - 1);
        i = close + 1;
        // Split into tens and ones for two keys: 37 fills "AS{as10},{as1};" as "AS3,7;".
        const int16_t w45 = s_.Word45;
        if (key == "x")
            out += v.x;
        else if (key == "y")
            out += v.y;
        else if (key == "z")
            out += v.z;
        else if (key == "-y")
            out += v.my;
        else if (key == "-z")
            out += v.mz;
        else if (key == "dx")
            out += v.dx;
        else if (key == "dy")
            out += v.dy;
        else if (key == "dz")
            out += v.dz;
        else if (key == "s")
            out += s_.Separator;
        else if (key == "v")
            out += v.v;
        else if (key == "v100")
            out += v.v100;
        else if (key == "mms")
            out += v.mms;
        else if (key == "mms3")
            out += v.mms3;
        else if (key == "mms1000")
            out += v.mms1000;
        else if (key == "mms100")
            out += v.mms100;
        else if (key == "vw")
            out += v.vw;
        else if (key == "vision")
            out += v.vision;
        else if (key == "off")
            out += std::to_string(Units(state.depthOffset));
        else if (key == "fet")
            out += std::to_string(Units(state.cutDepth));
        else if (key == "plunge100")
            out += HpglWholeText(100.0 * FeedToMmPerSecond(state.plungeFeed));
        else if (key == "xy100")
            out += HpglWholeText(100.0 * FeedToMmPerSecond(state.xyFeed));
        else if (key == "ns")
            out += PortatecNs(s_.Word47);
        else if (key == "flags")
            out += FourBits((Yes(s_.Options40[0]) ? 1 : 0) + (Yes(s_.Options40[1]) ? 2 : 0));
        else if (key == "b40")
            out += Yes(s_.Options40[0]) ? "1" : "0";
        else if (key == "b42")
            out += Yes(s_.Options40[2]) ? "1" : "0";
        else if (key == "as10")
            out += std::to_string(w45 / 10);
        else if (key == "as1")
            out += std::to_string(w45 % 10);
        else if (key == "px")
            out += std::to_string(Units(s_.ParkX));
        else if (key == "py")
            out += std::to_string(Units(s_.ParkY));
        else if (key == "cx")
            out += std::to_string(Units(state.curX));
        else if (key == "cy")
            out += std::to_string(Units(state.curY));
        else if (key == "lift")
            out += std::to_string(Units(LiftHeight()));
    }
    return out;
}

// A positive height of at least 0.5 mm. Depths count positive downwards in the writer, so moves
// pass it negated, while the key {lift} writes it as it is.
float THpglWriter::LiftHeight() const {
    return s_.LiftHeight < 0.5f || !std::isfinite(s_.LiftHeight) ? 0.5f : s_.LiftHeight;
}

void THpglWriter::Write(std::string_view pattern, const TValues& v) {
    // An empty text sends nothing at all, not even a line end.
    if (pattern.empty()) return;
    size_t pos = 0;
    while (true) {
        const size_t nl = pattern.find('\n', pos);
        const std::string piece = Fill(pattern.substr(pos, nl - pos), v);
        if (dialect_->oneLine)
            Text(piece);
        else
            Line(piece);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

// The steps are measured from the current position, so this has to run before Follow moves it.
THpglWriter::TValues THpglWriter::PointValues(float x, float y, float z) const {
    TValues v;
    v.x = std::to_string(Units(x));
    v.y = std::to_string(Units(y));
    v.z = std::to_string(Units(z));
    v.my = std::to_string(Units(-double(y)));
    v.mz = std::to_string(Units(-double(z)));
    v.dx = std::to_string(Units(double(x) - state.curX));
    v.dy = std::to_string(Units(double(y) - state.curY));
    v.dz = std::to_string(Units(double(z) - state.curZ));
    return v;
}

// A feed of 1.2 gives v 1, v100 120, mms 20, mms100 2000, mms1000 20000 and vw 2.0, which is mm/s
// divided by 10 and kept from 0.2 to 5.
THpglWriter::TValues THpglWriter::FeedValues(float feed) const {
    TValues v;
    const float mms = FeedToMmPerSecond(feed);
    v.v = HpglWholeText(feed);
    v.v100 = HpglWholeText(std::clamp(double(feed) * 100.0, 1.0, 1000.0));
    v.mms = HpglWholeText(mms);
    v.mms3 = FormatFloat(0, 3, mms).str();
    v.mms1000 = HpglWholeText(1000.0 * mms);
    v.mms100 = HpglWholeText(100.0 * mms);
    v.vw = FormatFloat(0, 1, std::clamp(feed / 0.06f / 10.0f, 0.2f, 5.0f)).str();
    v.vision = std::to_string(FeedToVisionSpeed(feed));
    return v;
}

// ---- Start, feeds and end --------------------------------------------------------------------

void THpglWriter::Header() {
    if (!dialect_) return;
    Write(dialect_->header, TValues{});
    // 0 leaves the tool on record alone. 1 lets tool 1 pass as already loaded, so its first
    // ToolChange is not a fresh one. -1 stands for no tool yet, which PenReset and ToolComment
    // test before they end the old tool.
    if (dialect_->headerLastTool) state.lastTool = dialect_->headerLastTool;
    if (dialect_->headerMoveOp) state.curOp = OpMove;
}

// Sends a feed only when it differs from the last one, so callers can set it before each move.
void THpglWriter::Speed(float feed) {
    if (!dialect_ || feed == state.lastFeed) return;
    state.lastFeed = feed;
    Write(dialect_->speed, FeedValues(feed));
    if (dialect_->feedWritesPenWord) state.force = true;
}

// Up first and then across, so the tool does not travel at cutting depth.
void THpglWriter::LiftAndPark() {
    Move(OpMove, state.curX, state.curY, -LiftHeight());
    Move(OpMove, s_.ParkX, s_.ParkY, -LiftHeight());
}

// The lift and the switching off come first, then the closing feed, and the end text last. A
// stopped run gets none of it.
void THpglWriter::End() {
    if (!dialect_ || state.stop) return;
    switch (dialect_->endStart) {
    case THpglEndStart::LiftAndPark:
        LiftAndPark();
        break;
    case THpglEndStart::Vhf:
        Move(OpMove, state.curX, state.curY, -LiftHeight());
        Line("RVS0;");
        if (Yes(s_.Options40[1])) Line("OS2,0;");
        Line("OS3,0;");
        Line("T0;");
        Move(OpMove, s_.ParkX, s_.ParkY, -LiftHeight());
        break;
    case THpglEndStart::PenZUp:
        Line("!PZ0,1000;");
        break;
    case THpglEndStart::None:
        break;
    }
    if (dialect_->endFeed > 0) Speed(dialect_->endFeed);
    Write(dialect_->end, TValues{});
}

// ---- Moves and arcs --------------------------------------------------------------------------

bool THpglWriter::PassedOver(uint8_t op, float x, float y, float z) const {
    // Tells whether the dialect may leave a move out. Distances are compared in double with the
    // limit included: for code -1 and a step of 0.025 mm, a second cut that ends 0.02 mm further
    // on is dropped.
    const THpglWriterState& c = state;
    const bool same = op == c.curOp;
    const auto within = [](float a, float b, double d) { return std::fabs(double(a) - b) <= d; };
    const bool xy = within(x, c.curX, step_) && within(y, c.curY, step_);
    const bool xyz = xy && within(z, c.curZ, step_);
    const bool exact = x == c.curX && y == c.curY && z == c.curZ;
    switch (dialect_->passOver) {
    case THpglPassOver::Never:
        return false;
    case THpglPassOver::SameOpXY:
        return same && xy;
    case THpglPassOver::SameOpXYZ:
        return same && xyz;
    case THpglPassOver::SameOpCutXYZMoveXY:
        return same && (op == OpMove ? xy : xyz);
    case THpglPassOver::SameOpNoSteps:
        // Only moves of zero units are dropped. As code 2 does not follow them, small ones add up:
        // at a step of 0.025 mm a first 0.01 mm makes 0.4 units and is dropped, a second makes 0.8
        // and sends 1.
        return same && Units(double(x) - c.curX) == 0 && Units(double(y) - c.curY) == 0;
    case THpglPassOver::SameOpWithin001:
        return same && within(x, c.curX, 0.001) && within(y, c.curY, 0.001) &&
               within(z, c.curZ, 0.001);
    case THpglPassOver::SameOpExact:
        return same && exact;
    case THpglPassOver::ExactAnyOp:
        return exact;
    case THpglPassOver::MoveSameOpExactXY:
        return op == OpMove && same && x == c.curX && y == c.curY;
    }
    return false;
}

void THpglWriter::Follow(uint8_t op, float x, float y, float z) {
    THpglWriterState& c = state;
    const bool cut = op != OpMove;
    switch (dialect_->follow) {
    case THpglFollow::XY:
        c.curX = x;
        c.curY = y;
        break;
    case THpglFollow::XYZ:
        c.curX = x;
        c.curY = y;
        c.curZ = z;
        break;
    case THpglFollow::XYZCutsOnly:
        c.curX = x;
        c.curY = y;
        // The travel texts of these dialects carry no z, so the depth of the last cut stays on
        // record.
        if (cut) c.curZ = z;
        break;
    case THpglFollow::Steps:
    case THpglFollow::StepsXY: {
        // Relative dialects follow the units sent and not the target, or rounding errors would
        // pile up. At a step of 0.025 mm, the targets 0.04, 0.08 and 0.12 send 2, 1 and 2 units, 5
        // in all for a true 4.8; following the targets would send 2 each time, 6 in all.
        const int32_t dx = Units(double(x) - c.curX), dy = Units(double(y) - c.curY);
        c.curX = float(c.curX + dx * double(step_));
        c.curY = float(c.curY + dy * double(step_));
        if (dialect_->follow == THpglFollow::Steps)
            c.curZ = float(c.curZ + Units(double(z) - c.curZ) * double(step_));
        break;
    }
    }
    c.curOp = op;
}

// Chooses the text and must run before Follow, since it looks at the previous operation. Without
// pen words in the feed, a text for the same operation wins, then one for what follows a travel,
// then the plain one. For code 11 the first cut after a travel sends "PD;" and a "ZM" line, the
// next cut just the "ZM" line.
void THpglWriter::WriteMoveCommand(uint8_t op, float x, float y, float z, bool sameOp) {
    const THpglDialect& d = *dialect_;
    const bool cut = op == OpLine || op == OpLine3D;
    const char* base = cut ? d.cut : op == OpMove ? d.move : d.other;
    const char* same = cut ? d.cutSame : op == OpMove ? d.moveSame : d.otherSame;
    const char* afterMove = cut ? d.cutAfterMove : op == OpMove ? d.moveAfterMove : "";
    const TValues v = PointValues(x, y, z);
    if (d.feedWritesPenWord) {
        // The pen word follows the feed command: a new feed forces it.
        if (sameOp && !state.force) {
            Write(same, v);
        } else {
            Write(op == OpMove && state.force ? "PD;PU;PA{x}{s}{y}{s}{z};" : base, v);
            state.force = false;
        }
        return;
    }
    if (sameOp && *same)
        Write(same, v);
    else if (state.curOp == OpMove && *afterMove)
        Write(afterMove, v);
    else
        Write(base, v);
}

// Takes a point through a fixed order: the extras of a first move, the dropping of points, the
// feed, the command, and Follow last, because the steps before it compare with the old position.
void THpglWriter::Move(uint8_t op, float x, float y, float z) {
    if (!dialect_) return;
    const THpglDialect& d = *dialect_;
    if (*d.firstMoveLine && state.firstMove) Line(d.firstMoveLine);
    if (d.firstMoveLifted && state.firstMove) z = -LiftHeight();
    // ToolChange sets flag1 and this branch clears it, so the start is sent once per tool: the
    // position in x and y first, then the speed, the full point with its depth, and the outputs
    // last.
    if (d.spindleWithFirstMove && state.flag1) {
        // The first move after a tool change also starts the spindle and the outputs.
        const TValues v = PointValues(x, y, z);
        const bool cut = op == OpLine || op == OpLine3D;
        Line((cut ? "PA" : "GA") + v.x + s_.Separator + v.my + ";");
        state.lastSpindle = float(HpglWhole(state.spindle));
        Line("RVS" + HpglWholeText(state.spindle) + ";");
        Write(cut ? d.cut : op == OpMove ? d.move : d.other, v);
        if (Yes(s_.Options40[1])) Line("OS2,1;");
        if (Yes(s_.Options40[0])) Line("OS3,1;");
        state.flag1 = false;
        Follow(op, x, y, z);
        return;
    }
    if (PassedOver(op, x, y, z)) {
        // Without this, the position stays at the last point sent, and later points are measured
        // from there.
        if (d.followWhenPassed) Follow(op, x, y, z);
        return;
    }
    const bool cut = op == OpLine || op == OpLine3D;
    const char* text = cut ? d.cut : op == OpMove ? d.move : d.other;
    // No text means that the machine does not move, so the position must not follow either.
    if (!*text) return;
    const bool sameOp = op == state.curOp;
    if (op == OpMove && d.moveFeed > 0) Speed(d.moveFeed);
    if (d.plungeAfterToolChange && op == OpMove && state.flag1) {
        Line("SF100;");
        Write("PD{x}{s}{y}{s}{z};", PointValues(x, y, z));
        state.flag1 = false;
        // Matches the "SF100;" sent above, as 6.0 divided by 0.06 is 100 mm/s; the next different
        // feed is then written.
        state.lastFeed = 6.0f;
    } else {
        WriteMoveCommand(op, x, y, z, sameOp);
    }
    Follow(op, x, y, z);
}

// Sends the stored arc as centre and sweep, starting from the current position. With a step of
// 0.025 mm and a comma, a centre at 10 and 0 mm and a sweep of pi/2 become "AA400,0,90;". A
// dialect without arcs drops the record.
void THpglWriter::Arc() {
    if (!dialect_) return;
    if (dialect_->arcs && state.pendingArc.Op == 19) {
        const TVectorRecord a = state.pendingArc;
        const char* word = state.force ? "PD;AA" : "AA";
        state.force = false;
        const int32_t cx = Units(a.X), cy = Units(a.Y);
        const double degrees = double(a.Z) / (M_PI / 180.0);
        Line(word + std::to_string(cx) + s_.Separator + std::to_string(cy) + s_.Separator +
             AngleText(degrees) + ";");
        // Radius and end are worked out from the rounded centre that the controller got, not from
        // the exact one, so the position on record fits the arc sent.
        const TVectorRecord centre{OpLine, float(cx * double(step_)), float(cy * double(step_)), 0};
        const TVectorRecord from{OpLine, state.curX, state.curY, 0};
        const float radius =
            float(std::hypot(double(from.X) - centre.X, double(from.Y) - centre.Y));
        const float start = AngleOnCircle(from, centre, radius);
        const TVectorRecord end = ArcEndPoint(from, radius, start, a.Z);
        state.curOp = OpLine;
        state.curX = end.X;
        state.curY = end.Y;
    }
    // Cleared in both cases, or the arc would come again with the next line.
    state.pendingArc = TVectorRecord{};
}

// ---- Tool changes ----------------------------------------------------------------------------

void THpglWriter::Lift() {
    if (state.curOp != 0) Move(OpMove, state.curX, state.curY, -LiftHeight());
}

// The feeds are multiplied by 1000, so 1.2 m/min shows as 1200, and FrK is left out unless it is
// positive.
void THpglWriter::ToolComment(std::string_view prefix, std::string_view suffix) {
    const TToolRecord& t = state.tool;
    std::string line(prefix);
    line += "T" + std::to_string(t.WSt) + " FrS=" + FormatFloat(0, 3, t.FrS).str();
    if (t.FrK > 0) line += " FrK=" + FormatFloat(0, 3, t.FrK).str();
    line += " FWi=" + FormatFloat(0, 3, t.FWi).str() + " SnR=" + FormatFloat(0, 3, t.SnR).str() +
            " FEt=" + FormatFloat(0, 3, t.FEt).str() +
            " VXY=" + HpglWholeText(state.xyFeed * 1000.0) +
            " VEZ=" + HpglWholeText(state.plungeFeed * 1000.0) +
            " Spd=" + HpglWholeText(state.spindle) + "  " + TrimRight(state.toolName) +
            std::string(suffix) + ";";
    Line(line);
}

// Take calls this for every travel and point record, so a kind with nothing new to send has to
// stay silent. Setting penUp makes the next line count as the first one after a lift, and setting
// lastFeed to 0 makes the next feed go out even if it is unchanged.
void THpglWriter::ToolChange(int16_t n) {
    if (!dialect_) return;
    THpglWriterState& c = state;
    const bool fresh = n != c.lastTool;
    const std::string num = std::to_string(n);
    const auto rolandSpindle = [&](const char* word) {
        if (c.spindle == c.lastSpindle) return;
        // The limited speed goes into both fields, so a repeated call finds them equal and stays
        // silent: 5000 is sent once as 8000.
        c.spindle = std::clamp(c.spindle, 8000.0f, 30000.0f);
        Line(word + HpglWholeText(c.spindle));
        c.lastSpindle = c.spindle;
    };
    using T = THpglToolChange;
    switch (dialect_->toolChange) {
    case T::PenSelect:
    case T::PenSelectUp:
        if (!fresh) return;
        c.lastTool = n;
        Line("SP" + num + ";");
        if (dialect_->toolChange == T::PenSelectUp) c.penUp = true;
        break;
    case T::StopAtSurface:
        if (!fresh) return;
        c.lastTool = n;
        Move(OpMove, c.curX, c.curY, 0);
        Line("N;");
        c.penUp = true;
        c.lastFeed = 0;
        break;
    case T::DepthSelect:
        if (!fresh) return;
        c.lastTool = n;
        Line("PU;SW1;ZS1;" + std::to_string(Units(c.depthPlusOffset)) + ";SP1;");
        c.curOp = OpMove;
        break;
    case T::LiftAndSelect:
        if (!fresh) return;
        c.lastTool = n;
        Lift();
        Line("SP" + num + ";");
        c.penUp = true;
        c.lastFeed = 0;
        break;
    case T::ToolAndSpindle:
        // A new speed alone is reason enough here, even with the same tool.
        if (!fresh && c.spindle == c.lastSpindle) return;
        if (s_.Byte49 == 1) Line("BT" + num + ",1,0;");
        if (s_.Byte49 == 2) Line("BT" + num + ",5,0;");
        c.lastTool = n;
        Lift();
        Line("E3;RS" + num + s_.Separator + HpglWholeText(c.spindle) + ";" + "I3;");
        c.lastSpindle = c.spindle;
        c.penUp = true;
        break;
    case T::TextToolName:
        if (!fresh) return;
        c.lastTool = n;
        Text("W0,S0,");
        Text("D" + c.toolName + ",");
        Text("T,");
        Text("S1,");
        c.penUp = true;
        break;
    case T::NewReference:
        if (!fresh) return;
        c.lastTool = n;
        if (Yes(s_.Option51)) Line("ZT0;NR;ZT1;VF16.6;");
        c.lastFeed = 0;
        break;
    case T::SpindleOffSelect:
        if (!fresh) return;
        c.lastTool = n;
        Lift();
        Line("!MC0;SP" + num + ";!MC1;");
        c.penUp = true;
        break;
    case T::PenReference2D:
    case T::PenReference3D:
        if (fresh) {
            const bool r3d = dialect_->toolChange == T::PenReference3D;
            Line("!MC 0");
            Line(r3d ? "!ZM 0" : "^PU");
            Line("!NR");
            Line("!MC 1");
            c.penUp = true;
            c.lastTool = n;
        }
        // Outside the test for a new tool, so a changed speed is sent for the same tool too.
        rolandSpindle(dialect_->toolChange == T::PenReference3D ? "!RC " : "!RC");
        break;
    case T::InsertTool: {
        if (!fresh) return;
        c.lastTool = n;
        Lift();
        const std::string name = TrimRight(c.toolName);
        if (Yes(s_.Option50)) {
            Line("SP" + num + ";");
        } else {
            Line("SP1;");
            Line("TCInsert " + (name.empty() ? std::string("Tool") : name) + ";");
        }
        Line("ZO100," + HpglWholeText(c.spindle) + ";");
        c.flag1 = true;
        c.penUp = true;
        break;
    }
    case T::ToolComment:
        if (!fresh) return;
        if (c.lastTool > 0) {
            Line("RVS0;");
            if (Yes(s_.Options40[1])) Line("OS2,0;");
            Line("OS3,0;");
        }
        c.lastTool = n;
        Line("T" + num + ";");
        c.flag1 = true;
        c.penUp = true;
        ToolComment("/", "\\");
        break;
    case T::PenAndFeeds:
        if (!fresh) return;
        c.lastTool = n;
        Line("SP" + num + ";");
        Line("VS" + HpglWholeText(FeedToMmPerSecond(c.xyFeed)) + ";" + "!VZ" +
             HpglWholeText(FeedToMmPerSecond(c.plungeFeed)) + ";" + "!PZ" +
             AngleText(c.cutDepth * 100.0) + ";");
        // The cutting feed went out with the tool, so the next Speed with it has nothing to send.
        c.lastFeed = c.xyFeed;
        break;
    case T::PenReset:
        if (!fresh) return;
        if (c.lastTool >= 0) Line("! 0");
        Line("!NR");
        c.lastTool = n;
        Line("! " + num);
        c.lastFeed = c.xyFeed;
        break;
    case T::ResetAfterFirst:
        if (!fresh) return;
        // flag2 holds the line back for the first tool and lets it through for each later one.
        if (c.flag2) Line("NR;");
        c.flag2 = true;
        c.lastTool = n;
        c.lastFeed = c.xyFeed;
        break;
    case T::DepthEveryTime:
        if (fresh) {
            if (c.lastTool > 0) Line("ZT0;");
            c.lastTool = n;
            Line("SP" + num + ";");
            Line("ZT1;");
            c.lastFeed = 0;
            Line("SD" + std::to_string(s_.Word43) + ";");
        }
        // Sent on every call, so a new depth takes effect without a tool change: offset 0 and
        // depth 2 at a step of 0.025 mm give "ZP0,80;".
        Line("ZP" + std::to_string(Units(c.depthOffset)) + "," + std::to_string(Units(c.cutDepth)) +
             ";");
        break;
    case T::None:
        break;
    }
}

// ---- The record loop -------------------------------------------------------------------------

void THpglWriter::Take(const TVectorRecord& r) {
    if (!dialect_) return;
    THpglWriterState& c = state;
    const bool is3D = dialect_->is3D;
    // The two kinds of dialect differ in their zero by the offset. With depth 3 and offset 1, a 3D
    // dialect cuts at 3 and travels at -1, another one cuts at 4 and travels at 0; the stroke is 4
    // either way.
    const float zc = is3D ? c.cutDepth : c.depthPlusOffset;
    const float zu = is3D ? -c.depthOffset : 0.0f;
    const auto preview = [](const std::function<void(float, float)>& f, float x, float y) {
        if (f) f(x, y);
    };
    switch (r.Op) {
    case OpLine:
        if (c.penUp) {
            c.penUp = false;
            if (dialect_->plungeAtPenDown) {
                Speed(c.plungeFeed);
                Move(OpLine, c.curX, c.curY, zc);
            }
        }
        Speed(c.xyFeed);
        // The arc goes first and the line then closes what rounding left to the true end;
        // PassedOver can drop that line when the gap is small enough.
        if (c.pendingArc.Op == 19) {
            Arc();
            preview(previewMark, r.X, r.Y);
            preview(previewMove, r.X, r.Y);
        }
        preview(previewLine, r.X, r.Y);
        Move(OpLine, r.X, r.Y, zc);
        break;
    case OpLine3D: {
        float z = r.Z;
        if (!is3D) z += c.depthOffset;
        if (c.pendingArc.Op == 19) {
            // An arc command carries no depth, so the tool has to be down before it starts.
            if (c.penUp) {
                Speed(c.plungeFeed);
                Move(OpLine3D, c.curX, c.curY, z);
            }
            Speed(c.xyFeed);
            Arc();
            preview(previewMark, r.X, r.Y);
            preview(previewMove, r.X, r.Y);
        }
        c.penUp = false;
        preview(previewLine, r.X, r.Y);
        // Built after the arc, because Arc moves the current position.
        const TVectorRecord to{OpLine3D, r.X, r.Y, z}, from{OpLine3D, c.curX, c.curY, c.curZ};
        Speed(IsSteepRetract(to, from) ? c.plungeFeed : c.xyFeed);
        // Passed as OpLine, so flat and spatial lines in turn count as the same operation.
        Move(OpLine, r.X, r.Y, z);
        break;
    }
    case OpMove:
        // Raises at the old place, before the tool change and the travel.
        if (!c.penUp && dialect_->raiseBeforeMove) Move(OpMove, c.curX, c.curY, zu);
        preview(previewMove, r.X, r.Y);
        ToolChange(c.toolNumber);
        // The first point is reached at lift height and then approached again at travel height.
        // flag1 is held back meanwhile, so a plunge after the tool change can only come with the
        // second move.
        if (c.firstMove) {
            // The lift to the first point is no plunge.
            if (dialect_->plungeAfterToolChange) c.flag1 = false;
            Move(OpMove, r.X, r.Y, -LiftHeight());
            if (dialect_->plungeAfterToolChange) c.flag1 = true;
            c.firstMove = false;
        }
        Move(OpMove, r.X, r.Y, zu);
        c.penUp = dialect_->penUpAfterMove;
        break;
    case OpPoint:
        preview(previewMove, r.X, r.Y);
        ToolChange(c.toolNumber);
        Move(OpPoint, r.X, r.Y, r.Z);
        break;
    case 19:
        // Kept until the next line record, which brings the end of the arc.
        c.pendingArc = r;
        break;
    case OpLayer:
        if (!(r.X >= 0)) break;
        // Layer 0 with 1 or 2 in Y selects no tool but asks for one of two extra files.
        if (HpglWhole(r.X) == 0 && (HpglWhole(r.Y) == 1 || HpglWhole(r.Y) == 2)) {
            if (include) include(HpglWhole(r.Y) == 1 ? "ErgaenzStart.plt" : "ErgaenzEnde.plt");
            break;
        }
        // Layer 3 selects tool 4; a later OpTool8 record replaces the number.
        c.toolNumber = Clamp16(HpglWhole(r.X) + 1);
        break;
    default:
        if (r.Op < OpTool1 || r.Op > OpTool8) break;
        ApplyToolBlockRecord(r, c.tool);
        if (r.Op == OpToolName1) c.toolName = RecordText(r).substr(0, 10);
        if (r.Op == OpToolName2)
            c.toolName = (c.toolName + RecordText(r).substr(0, 10)).substr(0, 40);
        if (r.Op == OpTool6) c.plungeFeed = r.Z;
        if (r.Op == OpTool7) {
            c.xyFeed = r.X;
            c.cutDepth = r.Y;
            c.depthOffset = r.Z;
            c.depthPlusOffset = r.Y + r.Z;
        }
        if (r.Op == OpTool8) {
            c.spindle = r.X;
            c.toolNumber = Clamp16(HpglWhole(r.Z));
        }
        break;
    }
}

// Runs header, records and end into one string. A single curve stream is kept across all records
// and hands its lines to Take. With fewer than two records only the header is written.
std::string HpglDialectTextOfRecords(const std::vector<TVectorRecord>& records,
                                     const THpglSettings& settings, int16_t dialect) {
    std::string text;
    THpglWriter w(settings, dialect, [&text](std::string_view t) { text.append(t); });
    w.Header();
    if (records.size() > 1) {
        const auto curves = std::make_unique<TCurveLineStream>();
        for (const TVectorRecord& r : records)
            PassCurvesAsLines(*curves, r, [&w](const TVectorRecord& q) { w.Take(q); });
        w.End();
    }
    return text;
}

} // namespace vumo
