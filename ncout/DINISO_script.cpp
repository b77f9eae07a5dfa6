// The interpreter of the block scripts: tokens are the values and words of the writer,
// actions the steps that move, take a tool or change the writer state.
#include "ncout/DINISO_script.h"

#include "ncout/DINISO_tables.h"
#include "platform/H3SYS_services.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "state/VumoPar.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vumo {

namespace {

// Runs scripts, which are lists of short text steps. The first character of a step decides whether
// it appends text, writes a block, tests a condition or calls an action, and names in braces are
// replaced from a token table. Tokens, conditions and actions share the writer state and a context
// for the run; some tokens change the state as they print, so the order of steps, and of tokens
// within a step, matters. A script is found by dialect code and then run step by step. Unknown
// names raise no error at run time, so a separate check walks the scripts and lists them.
std::string ToolNumberText(const NcWriterState& s) {
    if (s.Has(NcTrait::LongToolNumbers)) return IntToStr32(s.CurrentTool, 0).str();
    return IntToStr16(static_cast<int16_t>(s.CurrentTool & 0xFFFF), 0).str();
}

bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// The X and Y of the path start rounded in place, as the tool change positions itself there.
std::string PathStartXYWords(NcWriterState& s) {
    // The rounded values are stored back in PathStart before the words are made, so later tokens
    // and actions that read the path start work with the same numbers that stand in the program.
    s.PathStart.X = RoundedToDialectStep(s.Code, s.PathStart.X);
    s.PathStart.Y = RoundedToDialectStep(s.Code, s.PathStart.Y);
    return NcXYWords(s, s.PathStart);
}

// The Z word of position words and the others, when the words hold both and the Z word goes
// to a height (not below the surface).
bool SplitLiftWords(const NcWriterState& s, std::string_view words, std::string& z,
                    std::string& side) {
    // Both parts are filled even when the result is false. The tokens POSZ and POSXY rely on this:
    // they take their part and ignore the result, which only the condition zfirst uses.
    z.clear(), side.clear();
    size_t i = 0;
    while (i < words.size()) {
        // Each word keeps the blank in front of it, so the search for the next blank starts one
        // further on and the axis letter is at index 1. " Z5 X1 Y2" gives z = " Z5" and side = "
        // X1 Y2". Words without a leading blank would be sorted by the wrong character.
        const size_t next = words.find(' ', i + 1);
        const std::string_view word =
            words.substr(i, next == std::string_view::npos ? next : next - i);
        (word.size() > 1 && word[1] == 'Z' ? z : side) += word;
        if (next == std::string_view::npos) break;
        i = next;
    }
    if (z.empty() || side.empty()) return false;
    // The Z word carries the height: minus the depth the words went to.
    return s.CurrentPos.Z <= 0.0f;
}

// Both coordinates must lie above -9999 for the start position to count. A value of -9999 or less
// in just one of them makes the whole position unset, and the moves then use the first point of
// the input.
bool StartSet(const NcWriterState& s) {
    return s.Group14.StartX > -9999.0f && s.Group14.StartY > -9999.0f;
}

float ExtentsValue(const NcWriterState& s, bool max, int axis) {
    const TVectorRecord& r = max ? s.Extents.Max : s.Extents.Min;
    return axis == 0 ? r.X : axis == 1 ? r.Y : r.Z;
}

// A coordinate of the start position. A start position that is not set is no place to move
// to: the first point of the input takes its place and becomes the current position, as in the
// start move.
float StartOrFirstPoint(NcWriterState& s, int axis) {
    if (StartSet(s)) return axis == 0 ? s.Group14.StartX : s.Group14.StartY;
    // Only the axis asked for is changed, so a script that wants the whole first point as current
    // position has to print both X and Y. The token C32 also comes through here and may therefore
    // set the current Y.
    const float v = axis == 0 ? +s.FirstMove.X : +s.FirstMove.Y;
    if (axis == 0)
        s.CurrentX() = RoundedToDialectStep(s.Code, v);
    else
        s.CurrentY() = RoundedToDialectStep(s.Code, v);
    // The value goes back unrounded and the caller formats it, while the current position already
    // holds the value rounded to the dialect's step.
    return v;
}

float BlankTop(const NcWriterState& s) {
    // The height lies a tenth more than the clearance above the top of the extents: a top of 2 and
    // a clearance of 10 give 2 + 11 = 13. The sum is worked out in double and narrowed at the end.
    return static_cast<float>(ExtentsValue(s, true, 2) + 1.1 * s.FirstToolClearance);
}

// The tables of tokens, conditions and actions: plain functions, looked up by hash, since the
// tool change runs its script at every path start.
using TokenFn = std::string (*)(NcWriterState&, TNcScriptContext&);

// The keys are views of string literals, which last as long as the program, and the lambdas
// capture nothing, so they fit plain function pointers. POS is listed although ExpandInto handles
// it itself, because CheckStep looks names up here and would otherwise report it as unknown.
const std::unordered_map<std::string_view, TokenFn>& Tokens() {
    static const std::unordered_map<std::string_view, TokenFn> tokens = {
        {"TC", [](NcWriterState& s, auto&) { return NcToolCall(s); }},
        {"TW", [](NcWriterState& s, auto&) { return NcToolChangeMWord(s); }},
        {"SW", [](NcWriterState& s, auto&) { return NcSpindleWord(s); }},
        {"SO",
         [](NcWriterState& s, TNcScriptContext& c) {
             // Leaves a mark in the context, so a later step of the same run can ask with the
             // condition spindleon whether the spindle start has been printed already.
             c.SpindleOnWritten = true;
             return NcSpindleOnWord(s);
         }},
        {"FW", [](NcWriterState& s, auto&) { return NcFeedWord(s); }},
        {"TP", [](NcWriterState& s, auto&) { return NcToolPreselect(s); }},
        {"C9", [](NcWriterState& s, auto&) { return NcCoolantWord(s, false); }},
        {"RH", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.Group14.RetractHeight); }},
        {"-RH",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, -s.Group14.RetractHeight); }},
        {"SX", [](NcWriterState& s, auto&) { return FormatNcNumber(s, StartOrFirstPoint(s, 0)); }},
        {"SY", [](NcWriterState& s, auto&) { return FormatNcNumber(s, StartOrFirstPoint(s, 1)); }},
        {"PX", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.Group14.ParkX); }},
        {"PY", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.Group14.ParkY); }},
        {"BX0",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, ExtentsValue(s, false, 0)); }},
        {"BY0",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, ExtentsValue(s, false, 1)); }},
        {"BZ0",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, ExtentsValue(s, false, 2)); }},
        {"BX1",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, ExtentsValue(s, true, 0)); }},
        {"BY1",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, ExtentsValue(s, true, 1)); }},
        {"BZ1",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, ExtentsValue(s, true, 2)); }},
        {"BZ0-5", [](NcWriterState& s,
                     auto&) { return FormatNcNumber(s, ExtentsValue(s, false, 2) - 5.0f); }},
        {"BZH",
         [](NcWriterState& s, auto&) {
             return FormatNcNumber(s, ExtentsValue(s, true, 2) - ExtentsValue(s, false, 2));
         }},
        {"TOP", [](NcWriterState& s, auto&) { return FormatNcNumber(s, BlankTop(s)); }},
        {"CLR", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.FirstToolClearance); }},
        {"WX0",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, Params.WorkArea.lowerLeft.X); }},
        {"WY0",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, Params.WorkArea.lowerLeft.Y); }},
        {"WX1",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, Params.WorkArea.upperRight.X); }},
        {"WY1",
         [](NcWriterState& s, auto&) { return FormatNcNumber(s, Params.WorkArea.upperRight.Y); }},
        {"WW",
         [](NcWriterState& s, auto&) {
             return FormatNcNumber(s, Params.WorkArea.upperRight.X - Params.WorkArea.lowerLeft.X);
         }},
        {"WH",
         [](NcWriterState& s, auto&) {
             return FormatNcNumber(s, Params.WorkArea.upperRight.Y - Params.WorkArea.lowerLeft.Y);
         }},
        {"TN", [](NcWriterState& s, auto&) { return ToolNumberText(s); }},
        // The tool number with at least two digits.
        {"TN2",
         [](NcWriterState& s, auto&) {
             const std::string n = ToolNumberText(s);
             // Only a text of one character gets the zero: 7 becomes 07, while 12 and 123 stay as
             // they are.
             return n.size() == 1 ? "0" + n : n;
         }},
        // The block number in front of a tool call where the program numbers no blocks itself.
        {"TNP",
         [](NcWriterState& s, auto&) {
             // With block numbering on, the token is empty, or the line would carry two numbers.
             // Otherwise tool 5 gives "N5 " including the blank, and the result is cut at 20
             // characters.
             return s.Group14.BlockNumbering != 0 ? std::string()
                                                  : ("N" + ToolNumberText(s) + " ").substr(0, 20);
         }},
        {"Z158", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.Op158Z); }},
        {"PROG", [](NcWriterState& s, auto&) { return s.ProgramName.str(); }},
        {"PNUM3",
         [](NcWriterState& s, auto&) {
             return FormatZeroPadded(static_cast<int16_t>(s.Group14.ProgramNumber), 3);
         }},
        {"RAPID",
         [](NcWriterState& s, auto&) {
             // A rapid feed of 6 gives 6 * 1000000 / 60 = 100000. The double constants keep the
             // fraction until the final cast to float.
             return FormatNcInteger(static_cast<float>(s.Group14.RapidFeed * 1000000.0 / 60.0));
         }},
        {"BE", [](NcWriterState& s, auto&) { return std::string(NcBlockEnd(s.Code)); }},
        {"CRLF", [](NcWriterState&, auto&) { return std::string("\r\n"); }},
        {"DATE", [](NcWriterState&, auto&) { return FormatDate().str(); }},
        {"RD",
         [](NcWriterState& s, auto&) { return FormatFloat(0, 3, s.Group14.RotaryDiameter).str(); }},
        {"RR", [](NcWriterState& s,
                  auto&) { return FormatFloat(0, 3, s.Group14.RotaryDiameter / 2).str(); }},
        {"ARD", [](NcWriterState& s,
                   auto&) { return FormatNcNumber(s, std::fabs(s.Group14.RotaryDiameter)); }},
        {"C32", [](NcWriterState& s,
                   auto&) { return FormatNcNumber(s, -s.RotaryFactor * StartOrFirstPoint(s, 1)); }},
        {"UST", [](NcWriterState& s, auto&) { return s.Group14.UserStartText.str(); }},
        {"UET", [](NcWriterState& s, auto&) { return s.Group14.UserEndText.str(); }},
        // The run of the tool change: the position words it was given, the path start.
        {"POS", [](NcWriterState&, TNcScriptContext& c) { return std::string(c.Position); }},
        {"POSY",
         [](NcWriterState& s, TNcScriptContext& c) {
             // With the rotary axis active, the Y of the start position is put in front of the
             // given position words; otherwise the words go out unchanged, just as with POS.
             return s.RotaryActive
                        ? " Y" + FormatNcNumber(s, s.Group14.StartY) + std::string(c.Position)
                        : std::string(c.Position);
         }},
        {"POSZ",
         [](NcWriterState& s, TNcScriptContext& c) {
             std::string z, side;
             SplitLiftWords(s, c.Position, z, side);
             return z;
         }},
        {"POSXY",
         [](NcWriterState& s, TNcScriptContext& c) {
             std::string z, side;
             SplitLiftWords(s, c.Position, z, side);
             return side;
         }},
        {"PSX", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.PathStart.X); }},
        {"PSY", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.PathStart.Y); }},
        // The depth of the path start, rounded in place as the change plunges there.
        {"PSZ",
         [](NcWriterState& s, auto&) {
             // PSZ changes the stored path start, PSZR does not. Once PSZ has run, PSZR prints the
             // rounded depth too. Both print the negated value, since depths are kept positive
             // downwards in the state and the program wants heights.
             s.PathStart.Z = RoundedToDialectStep(s.Code, s.PathStart.Z);
             return FormatNcNumber(s, -s.PathStart.Z);
         }},
        {"PSZR", [](NcWriterState& s, auto&) { return FormatNcNumber(s, -s.PathStart.Z); }},
        {"XY", [](NcWriterState& s, auto&) { return PathStartXYWords(s); }},
        // The path start's axis words unrounded; the tool is then there.
        {"XYR",
         [](NcWriterState& s, auto&) {
             // The current position is moved to the path start before the two words are made, and
             // takes the coordinates as they are, without the rounding that XY applies to the path
             // start.
             s.CurrentX() = s.PathStart.X, s.CurrentY() = s.PathStart.Y;
             return NcXWord(s, s.PathStart.X) + NcYWord(s, s.PathStart.Y);
         }},
        {"SPOS", [](NcWriterState& s, auto&) { return NcStartPositionWords(s); }},
        {"STX", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.Group14.StartX); }},
        {"STY", [](NcWriterState& s, auto&) { return FormatNcNumber(s, s.Group14.StartY); }},
        {"RHD",
         [](NcWriterState& s, auto&) {
             return FormatNcNumber(s, s.Group14.RetractHeight + s.Group14.RotaryDiameter);
         }},
        {"ARR", [](NcWriterState& s,
                   auto&) { return FormatNcNumber(s, std::fabs(s.Group14.RotaryDiameter) / 2); }},
        {"D2", [](NcWriterState& s, auto&) { return NcTwoDigitWord(s.CurrentTool); }},
    };
    return tokens;
}

// The text with its tokens replaced, left to right (word emitters may change the state),
// appended to out. The position words of the tool change go in as they stand.
void ExpandInto(std::string& out, NcWriterState& s, TNcScriptContext& c, std::string_view text) {
    // Each pass copies the text up to the next brace and then either replaces a token or passes
    // the brace through. The view only ever gets shorter, so the loop ends, and replaced text is
    // not searched again for tokens.
    while (!text.empty()) {
        const size_t open = text.find('{');
        out += text.substr(0, open);
        if (open == std::string_view::npos) return;
        text.remove_prefix(open);
        const size_t close = text.find('}', 1);
        if (close != std::string_view::npos) {
            const std::string_view name = text.substr(1, close - 1);
            // Appending the view directly saves the temporary string that the table's POS entry
            // would build.
            if (name == "POS") {
                out += c.Position;
                text.remove_prefix(close + 1);
                continue;
            }
            const auto it = Tokens().find(name);
            if (it != Tokens().end()) {
                out += it->second(s, c);
                text.remove_prefix(close + 1);
                continue;
            }
        }
        // A brace that opens no known token is printed and just that one character is skipped, so
        // braces of the controller's language survive and tokens behind them still work. In "{x
        // {TN}" the name "x {TN" is unknown; the first brace goes out and TN is then found in the
        // rest.
        out += '{';
        text.remove_prefix(1);
    }
}

std::string Expand(NcWriterState& s, TNcScriptContext& c, std::string_view text) {
    std::string out;
    ExpandInto(out, s, c, text);
    return out;
}

using CondFn = bool (*)(const NcWriterState&, const TNcScriptContext&);

// Conditions take the state and the context as const, so asking one changes neither. That matters
// because a step may be skipped after its condition was asked. Names are given without a negation,
// which FindCondition adds through the prefix "no".
const std::unordered_map<std::string_view, CondFn>& Conditions() {
    static const std::unordered_map<std::string_view, CondFn> conditions = {
        {"coolant", [](const NcWriterState& s, auto&) { return s.Group14.CoolantOn != 0; }},
        {"comp", [](const NcWriterState& s, auto&) { return s.CompensationActive != 0; }},
        {"start", [](const NcWriterState& s, auto&) { return StartSet(s); }},
        {"cyl", [](const NcWriterState& s, auto&) { return s.CylinderSurface != 0; }},
        {"rot", [](const NcWriterState& s, auto&) { return s.RotaryActive != 0; }},
        {"op131", [](const NcWriterState& s, auto&) { return s.Op131Seen != 0; }},
        {"axisused", [](const NcWriterState& s, auto&) { return s.RotaryAxisUsed != 0; }},
        {"tooldown", [](const NcWriterState& s, auto&) { return s.ToolDownActive != 0; }},
        {"ts25", [](const NcWriterState& s, auto&) { return s.ToolState25 != 0; }},
        {"sci", [](const NcWriterState& s, auto&) { return s.SciWritten != 0; }},
        {"m14", [](const NcWriterState& s, auto&) { return s.M14Written != 0; }},
        {"spin", [](const NcWriterState& s, auto&) { return s.CurrentSpindleSpeed != 0; }},
        {"optblocks", [](const NcWriterState& s, auto&) { return s.OptionBlocksAnswer != 0; }},
        {"tm1", [](const NcWriterState& s, auto&) { return s.Group14.ToolMeasuring == 1; }},
        {"tm2", [](const NcWriterState& s, auto&) { return s.Group14.ToolMeasuring == 2; }},
        {"tm3", [](const NcWriterState& s, auto&) { return s.Group14.ToolMeasuring == 3; }},
        {"comment",
         [](const NcWriterState& s, auto&) { return s.StoredRow().CommentBlockOption == 1; }},
        {"part1", [](const NcWriterState& s, auto&) { return s.Group14.PartMode == 1; }},
        {"tw", [](const NcWriterState& s, auto&) { return !NcToolChangeMWord(s).empty(); }},
        {"retz", [](const NcWriterState& s, auto&) { return s.Group14.RetractByZWord != 0; }},
        {"pe2", [](const NcWriterState& s, auto&) { return s.Group14.ProgramEndCode == 2; }},
        {"wasrot",
         [](const NcWriterState&, const TNcScriptContext& c) { return c.RotaryAtEntry != 0; }},
        {"m14on", [](const NcWriterState& s, auto&) { return s.M14Written == 1; }},
        {"due", [](const NcWriterState& s, auto&) { return s.CoolantPending != 0; }},
        {"skipword", [](const NcWriterState& s, auto&) { return s.SkipFirstChangeWord != 0; }},
        {"skipunload", [](const NcWriterState& s, auto&) { return s.SkipFirstUnload != 0; }},
        // Tool numbers above 1000 change heads.
        {"t1000", [](const NcWriterState& s, auto&) { return s.RequestedTool <= 1000; }},
        {"own4", [](const NcWriterState& s, auto&) { return s.OwnRow().ToolChangeCode == 4; }},
        {"coolbreak",
         [](const NcWriterState& s, auto&) { return s.Has(NcTrait::CoolantOffForToolChange); }},
        {"g114", [](const NcWriterState& s, auto&) { return s.Has(NcTrait::G114ForAngles); }},
        {"wrap1", [](const NcWriterState& s, auto&) { return s.RotaryWrapAxis == 1; }},
        {"wrap2", [](const NcWriterState& s, auto&) { return s.RotaryWrapAxis == 2; }},
        {"newspin", [](const NcWriterState& s, auto&) { return s.RequestedSpindleSpeed != 0.0f; }},
        // The tool is at the retract height already.
        {"zat01", [](const NcWriterState& s,
                     auto&) { return Near(s.CurrentPos.Z, -s.Group14.RetractHeight, 0.01f); }},
        {"zat001", [](const NcWriterState& s,
                      auto&) { return Near(s.CurrentPos.Z, -s.Group14.RetractHeight, 0.001f); }},
        // The tool change was given position words.
        {"pos",
         [](const NcWriterState&, const TNcScriptContext& c) { return !c.Position.empty(); }},
        // The spindle starts from standstill.
        {"from0",
         [](const NcWriterState& s, const TNcScriptContext& c) {
             // Both parts together mean an old speed of 0 and a requested speed other than 0. The
             // old speed comes from the context, so the answer stays the same after an action has
             // already made the new speed current.
             return c.OldSpeed == 0.0f && c.OldSpeed != s.RequestedSpindleSpeed;
         }},
        // The position words lift the tool: Z first.
        {"zfirst",
         [](const NcWriterState& s, const TNcScriptContext& c) {
             std::string z, side;
             return SplitLiftWords(s, c.Position, z, side);
         }},
        {"spindleon",
         [](const NcWriterState&, const TNcScriptContext& c) { return c.SpindleOnWritten; }},
        // The B angle last written by the angle words is not 0.
        {"b", [](const NcWriterState& s, auto&) { return s.CurrentAngles.Y != 0; }},
    };
    return conditions;
}

// The full name is tried first and the prefix "no" is taken off only when that fails, so a
// condition whose own name began with "no" would win over a negation. negate may be true even when
// null is returned; callers have to test the pointer first.
const CondFn* FindCondition(std::string_view name, bool& negate) {
    negate = false;
    auto it = Conditions().find(name);
    if (it == Conditions().end() && name.substr(0, 2) == "no") {
        negate = true;
        it = Conditions().find(name.substr(2));
    }
    return it == Conditions().end() ? nullptr : &it->second;
}

// Splits "a|b|c" into its parts.
std::vector<std::string> Parts(std::string_view arg) {
    // There is always at least one part: an empty argument gives one empty string and "a|" gives
    // "a" and an empty string. A bar cannot be part of an argument, as there is no way to escape
    // it.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = arg.find('|', start);
        parts.emplace_back(arg.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) return parts;
        start = bar + 1;
    }
}

// A part that was not given reads as empty, so scripts may leave out trailing arguments, and
// actions need not check how many they got.
std::string Part(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

void TakeFirstTool(NcWriterState& s) {
    s.CurrentTool = s.FirstToolNumber;
    s.CurrentSpindleSpeed = s.FirstToolSpeed;
}

enum class MoveForm { Plain, NegatedXThenZ, NegatedY };

// The start move: to the start position when it is set, else to the first point of the input,
// which then becomes the current position. True when it went to the first point.
bool StartMove(NcWriterState& s, TNcScriptContext& c, std::string_view lead, std::string_view tail,
               bool alwaysFirst, MoveForm form = MoveForm::Plain) {
    // alwaysFirst overrides a start position that is set. The result tells callers such as move115
    // and move123 whether the first point was used, and they add their Z handling only then.
    const bool first = alwaysFirst || !StartSet(s);
    const float x = first ? +s.FirstMove.X : s.Group14.StartX;
    const float y = first ? +s.FirstMove.Y : s.Group14.StartY;
    std::string text(lead);
    // The lead already ends with the first axis letter, so only the number is added before the
    // second letter. For x = 3 and y = 4 the forms print 3 and Y4, -3 and Z4, or 3 and Y-4, each
    // in the number format of the dialect.
    switch (form) {
    case MoveForm::Plain:
        text += FormatNcNumber(s, x) + " Y" + FormatNcNumber(s, y);
        break;
    case MoveForm::NegatedXThenZ:
        text += FormatNcNumber(s, -x) + " Z" + FormatNcNumber(s, y);
        break;
    case MoveForm::NegatedY:
        text += FormatNcNumber(s, x) + " Y" + FormatNcNumberNegated(s, y);
        break;
    }
    // The tail is expanded before the block is written and before the current position changes, so
    // its tokens still see the position from before the move. The lead is taken literally and
    // never expanded.
    text += Expand(s, c, tail);
    EmitNcBlock(s, text);
    if (first) {
        // The position is stored without the sign change of the negated forms: the state stays in
        // the coordinates of the input, whatever axis or sign the dialect prints.
        s.CurrentX() = RoundedToDialectStep(s.Code, x);
        s.CurrentY() = RoundedToDialectStep(s.Code, y);
    }
    return first;
}

// The start move of the five-axis Heidenhain start: without a start position the wrapped axis
// goes to 0 and the current position is only rounded.
void StartMoveWrapped(NcWriterState& s, TNcScriptContext& c) {
    if (StartSet(s) || !s.RotaryActive) {
        StartMove(s, c, "L X", " FMAX", false);
        return;
    }
    // The axis that is not wrapped keeps the first point's coordinate: wrap axis 1 gives X0 and
    // the first Y, wrap axis 2 the first X and Y0. Any other value sends both to 0.
    const float x = s.RotaryWrapAxis == 2 ? +s.FirstMove.X : 0.0f;
    const float y = s.RotaryWrapAxis == 1 ? +s.FirstMove.Y : 0.0f;
    EmitNcBlock(s, "L X" + FormatNcNumber(s, x) + " Y" + FormatNcNumber(s, y) + " FMAX");
    s.CurrentX() = RoundedToDialectStep(s.Code, s.CurrentX());
    s.CurrentY() = RoundedToDialectStep(s.Code, s.CurrentY());
}

// The tool block of the head-changing dialects: the tool's name or its call.
void HeadToolBlock(NcWriterState& s) {
    if (s.StoredRow().ToolChangeCode == 2) {
        // The name is trimmed in a copy, so s.ToolName keeps its trailing blanks. The finished
        // block, including the command in front, is cut at 45 characters.
        Str255 name = s.ToolName;
        TrimTrailingBlanks(name);
        EmitNcBlock(s, ("G00 C" + name.str()).substr(0, 45));
    } else {
        EmitNcBlock(s, NcToolCall(s));
    }
}

void ToolMeasuringBlocks(NcWriterState& s) {
    const uint16_t m = s.Group14.ToolMeasuring;
    // Modes other than 1 and 2 write nothing at all, not even the work offset lines that follow
    // the measuring call.
    if (m != 1 && m != 2) return;
    EmitNcBlock(s, m == 1 ? "G383" : "G188");
    EmitNcBlock(s, "G79");
    switch (s.Group14.WorkOffsetChoice) {
    case 1:
        EmitNcBlock(s, "G59 P3");
        break;
    case 3:
        EmitNcBlock(s, "G54 P1");
        break;
    default:
        EmitNcBlock(s, ";G59 P3");
        break;
    }
}

// Text other than "b" or "u" means raw lines. That includes the empty text of an argument left
// out, so a script names a mode only when it wants blocks.
NcLineMode ModeOf(std::string_view m) {
    return m == "b" ? NcLineMode::Blocks : m == "u" ? NcLineMode::UpperBlocks : NcLineMode::Raw;
}

void RotaryZeroBlock(NcWriterState& s) {
    static const char* const blocks[] = {"L A0 F MAX", "L B0 F MAX", "L C0 F MAX"};
    // The letter is a number counted from 1: 2 writes "L B0 F MAX". Values outside 1 to 3 name no
    // axis and write nothing, which also keeps the index inside the table.
    if (s.RotaryAxisLetter >= 1 && s.RotaryAxisLetter <= 3)
        EmitNcBlock(s, blocks[s.RotaryAxisLetter - 1]);
}

void RetractMove(NcWriterState& s, TNcScriptContext& c, const std::string& lead,
                 const std::string& tail) {
    // The words lead to the end point of the context. If they come back empty and there is no lead
    // or tail, the tool change is not called; a lead or tail alone is still written.
    const std::string words = NcPositionWords(s, c.EndPoint);
    const std::string text = lead + words + tail;
    if (!text.empty()) WriteToolChange(s, text);
}

void ParkMove(NcWriterState& s, TNcScriptContext& c) {
    // Works on a copy, so the context's end point is unchanged for later steps. Only X and Y are
    // replaced, and Z stays that of the end point.
    TVectorRecord park = c.EndPoint;
    park.X = s.Group14.ParkX;
    park.Y = s.Group14.ParkY;
    WriteToolChange(s, NcPositionWords(s, park));
}

using ActionFn = void (*)(NcWriterState&, TNcScriptContext&, const std::vector<std::string>&);

const std::unordered_map<std::string_view, ActionFn>& Actions() {
    using Args = const std::vector<std::string>&;
    // Arguments arrive already split but with their tokens unexpanded; an action that wants tokens
    // replaced calls Expand itself, as ftb does and StartMove does for its tail. The actions feed
    // and counter read their argument with std::stof and std::stoi, which throw when the text
    // holds no number, so scripts must always give one.
    static const std::unordered_map<std::string_view, ActionFn> actions = {
        // Tools and the coolant that falls due with the first spindle start.
        {"take", [](NcWriterState& s, auto&, Args) { TakeFirstTool(s); }},
        {"tool", [](NcWriterState& s, auto&, Args) { s.CurrentTool = s.FirstToolNumber; }},
        {"req",
         [](NcWriterState& s, auto&, Args) {
             s.RequestedTool = s.FirstToolNumber;
             s.CurrentSpindleSpeed = s.FirstToolSpeed;
         }},
        {"toolreq", [](NcWriterState& s, auto&, Args) { s.CurrentTool = s.RequestedTool; }},
        {"tool0", [](NcWriterState& s, auto&, Args) { s.CurrentTool = 0; }},
        {"headtool", [](NcWriterState& s, auto&, Args) { HeadToolBlock(s); }},
        // Tool numbers above 1000 are head changes, which the start leaves to the tool change.
        {"headtool1000",
         [](NcWriterState& s, auto&, Args) {
             if (s.RequestedTool > 1000) return;
             s.CurrentTool = s.RequestedTool;
             HeadToolBlock(s);
             EmitNcBlock(s, "G97 " + NcSpindleWord(s));
             s.CoolantPending = 1;
         }},
        {"ftb",
         [](NcWriterState& s, TNcScriptContext& c, Args a) {
             // The first tool is taken before the arguments are expanded, so tokens such as {TN}
             // or {D2} in them print its number and not that of the tool before.
             TakeFirstTool(s);
             WriteFirstToolCall(s, Expand(s, c, Part(a, 0)), Expand(s, c, Part(a, 1)));
         }},
        {"due", [](NcWriterState& s, auto&, Args) { s.CoolantPending = 1; }},
        {"nodue", [](NcWriterState& s, auto&, Args) { s.CoolantPending = 0; }},
        {"nocoolant", [](NcWriterState& s, auto&, Args) { s.Group14.CoolantOn = 0; }},
        // Moves of the start.
        {"approach", [](NcWriterState& s, auto&, Args) { WriteStartApproach(s, 1); }},
        {"approachxy", [](NcWriterState& s, auto&, Args) { WriteStartApproachXY(s); }},
        {"move",
         [](NcWriterState& s, TNcScriptContext& c, Args a) { StartMove(s, c, Part(a, 0), Part(a, 1), false); }},
        {"movefirst",
         [](NcWriterState& s, TNcScriptContext& c, Args a) { StartMove(s, c, Part(a, 0), Part(a, 1), true); }},
        {"move11",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             StartMove(s, c, "G0 X", "", false, MoveForm::NegatedXThenZ);
         }},
        {"move74",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             StartMove(s, c, "G0 Z", "", false, MoveForm::NegatedY);
         }},
        {"move80",
         [](NcWriterState& s, TNcScriptContext& c, Args) { StartMove(s, c, "G0 X", "", false, MoveForm::NegatedY); }},
        {"move99", [](NcWriterState& s, TNcScriptContext& c, Args) { StartMoveWrapped(s, c); }},
        {"move100",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             if (StartSet(s)) {
                 StartMove(s, c, "G0 X", "", false);
                 return;
             }
             // Without a start position the move goes to the first point's X but to Y0, and the
             // current position takes exactly these two values without rounding.
             EmitNcBlock(s, "G0 X" + FormatNcNumber(s, s.FirstMove.X) + " Y" + FormatNcNumber(s, 0.0f));
             s.CurrentX() = +s.FirstMove.X;
             s.CurrentY() = 0.0f;
         }},
        // The first point is approached at the first tool's clearance.
        {"move115",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             if (!StartMove(s, c, "G0 X", "", false)) return;
             // The Z block follows only when the move went to the first point. The program gets
             // the height and the state the negated value: a clearance of 5 prints as 5 and is
             // stored as -5.
             EmitNcBlock(s, "G0 Z" + FormatNcNumber(s, s.FirstToolClearance));
             s.CurrentZ() = RoundedToDialectStep(s.Code, -s.FirstToolClearance);
         }},
        {"move123",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             if (StartMove(s, c, "G0 X", "", false))
                 s.CurrentZ() = RoundedToDialectStep(s.Code, -s.Group14.RetractHeight);
         }},
        {"move9",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             if (!StartSet(s)) {
                 StartMove(s, c, "FASTABS X", "", false);
                 return;
             }
             // Unlike StartMove, this also takes over a start position that is set as the current
             // position, which is why it does not simply pass the case on.
             EmitNcBlock(s, "FASTABS X" + FormatNcNumber(s, s.Group14.StartX) + " Y" +
                                FormatNcNumber(s, s.Group14.StartY));
             s.CurrentX() = s.Group14.StartX;
             s.CurrentY() = s.Group14.StartY;
         }},
        {"xy0",
         [](NcWriterState& s, auto&, Args) {
             s.CurrentX() = 0.0f;
             s.CurrentY() = 0.0f;
         }},
        {"y0", [](NcWriterState& s, auto&, Args) { s.CurrentY() = 0.0f; }},
        {"zclr", [](NcWriterState& s, auto&, Args) { s.CurrentZ() = -s.FirstToolClearance; }},
        {"zrh", [](NcWriterState& s, auto&, Args) { s.CurrentZ() = -s.Group14.RetractHeight; }},
        {"feed", [](NcWriterState& s, auto&, Args a) { s.CurrentFeed = std::stof(Part(a, 0)); }},
        {"snippet", [](NcWriterState& s, auto&, Args a) { InsertNcSnippetFile(s, Part(a, 0)); }},
        // Blocks of the word emitters.
        {"gear", [](NcWriterState& s, auto&, Args) { EmitSpindleRangeBlock(s); }},
        {"cyl", [](NcWriterState& s, auto&, Args) { EmitCylinderAxisBlock(s); }},
        {"dwell", [](NcWriterState& s, auto&, Args) { EmitDwellBlock(s); }},
        {"partloop", [](NcWriterState& s, auto&, Args) { EmitPartLoopBlock(s); }},
        {"toolvars", [](NcWriterState& s, auto&, Args) { EmitToolVariablesBlock(s); }},
        {"g188", [](NcWriterState& s, auto&, Args) { EmitG188Block(s); }},
        {"coolantoff", [](NcWriterState& s, auto&, Args) { EmitCoolantOff(s); }},
        {"toolmeasure", [](NcWriterState& s, auto&, Args) { ToolMeasuringBlocks(s); }},
        {"workoffset",
         [](NcWriterState& s, auto&, Args) {
             const uint8_t w = s.Group14.WorkOffsetChoice;
             // The choice maps straight to the code: 1 gives G54 and 6 gives G59. Anything outside
             // that range writes no block.
             if (w >= 1 && w <= 6) EmitNcBlock(s, "G5" + std::to_string(3 + w));
         }},
        // The rotary radius of the Rozazuann controllers; the axis is then taken as unwrapped.
        {"p2011",
         [](NcWriterState& s, auto&, Args) {
             if (!s.RotaryActive) {
                 EmitNcBlock(s, ":P2011=0");
                 return;
             }
             // A diameter of 50 writes 25. The block must come before RotaryActive is cleared, and
             // steps after this action see the condition rot as false, so the order in the script
             // decides which branch they take.
             EmitNcBlock(s, ":P2011=" + FormatNcNumber(s, s.Group14.RotaryDiameter / 2));
             s.RotaryActive = 0;
         }},
        {"rotzero", [](NcWriterState& s, auto&, Args) { RotaryZeroBlock(s); }},
        // State bytes.
        {"tbc0", [](NcWriterState& s, auto&, Args) { s.ToolBlockCount = 0; }},
        {"scioff", [](NcWriterState& s, auto&, Args) { s.SciWritten = 0; }},
        {"m14off", [](NcWriterState& s, auto&, Args) { s.M14Written = 0; }},
        {"compoff", [](NcWriterState& s, auto&, Args) { s.CompensationActive = 0; }},
        {"tooldownoff", [](NcWriterState& s, auto&, Args) { s.ToolDownActive = 0; }},
        {"ts25off", [](NcWriterState& s, auto&, Args) { s.ToolState25 = 0; }},
        {"counter", [](NcWriterState& s, auto&, Args a) { s.BlockCounter = std::stoi(Part(a, 0)); }},
        // The identification block.
        {"ids",
         [](NcWriterState& s, auto&, Args a) {
             WriteIdentificationLines(s, Part(a, 0), Part(a, 1), ModeOf(Part(a, 2)));
         }},
        {"diam", [](NcWriterState& s, auto&, Args a) { WriteDiameterComment(s, Part(a, 0), Part(a, 1)); }},
        {"diamblock",
         [](NcWriterState& s, auto&, Args) {
             if (s.RotaryActive) EmitNcBlock(s, DiameterBlockText(s));
         }},
        {"diamblockupper",
         [](NcWriterState& s, auto&, Args) { EmitNcBlockUpper(s, DiameterBlockText(s)); }},
        {"tools",
         [](NcWriterState& s, auto&, Args a) {
             WriteToolListComments(s, Part(a, 0), Part(a, 1), ModeOf(Part(a, 2)));
         }},
        // The standard comment block: identification, diameter and tool list in brackets.
        {"S",
         [](NcWriterState& s, auto&, Args) {
             WriteIdentificationLines(s, "(", ")", NcLineMode::Raw);
             WriteDiameterComment(s, "(", ")");
             WriteToolListComments(s, "(", ")", NcLineMode::Raw);
         }},
        {"notes", [](NcWriterState& s, auto&, Args) { WriteHeaderNoteLines(s); }},
        {"siemens", [](NcWriterState& s, auto&, Args) { WriteSiemensFileHeader(s); }},
        {"upper", [](NcWriterState& s, auto&, Args a) { EmitNcBlockUpper(s, Part(a, 0)); }},
        // The end: retract, park and rapid blocks through the tool change.
        {"retract",
         [](NcWriterState& s, TNcScriptContext& c, Args a) {
             RetractMove(s, c, Part(a, 0), Part(a, 1));
         }},
        {"park", [](NcWriterState& s, TNcScriptContext& c, Args) { ParkMove(s, c); }},
        {"parkz",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             // The height is set before ParkMove builds its position words, so they are worked out
             // from the retract height and not from where the tool was last.
             s.CurrentZ() = -s.Group14.RetractHeight;
             ParkMove(s, c);
         }},
        {"rapid", [](NcWriterState& s, auto&, Args a) { WriteToolChange(s, Part(a, 0)); }},
        // The tool change: the new tool and speed become the current ones.
        {"change",
         [](NcWriterState& s, auto&, Args) {
             // Until this step, tokens that print the tool number still show the old tool; after
             // it they show the new one. The condition from0 is not affected, as it reads the old
             // speed from the context.
             s.CurrentTool = s.RequestedTool;
             s.CurrentSpindleSpeed = s.RequestedSpindleSpeed;
         }},
        {"speed", [](NcWriterState& s, auto&, Args) { s.CurrentSpindleSpeed = s.RequestedSpindleSpeed; }},
        {"compon", [](NcWriterState& s, auto&, Args) { s.CompensationActive = 1; }},
        {"skipwordoff", [](NcWriterState& s, auto&, Args) { s.SkipFirstChangeWord = 0; }},
        {"skipunloadoff", [](NcWriterState& s, auto&, Args) { s.SkipFirstUnload = 0; }},
        {"coolanton", [](NcWriterState& s, auto&, Args) { EmitCoolantOn(s); }},
        {"rapidxy", [](NcWriterState& s, auto&, Args) { EmitRapidXYBlock(s, s.PathStart); }},
        {"linearfmax", [](NcWriterState& s, auto&, Args) { EmitLinearFmaxBlock(s, s.PathStart); }},
        // Where the change's own moves leave the tool, so that the rapid to the path start that
        // follows is written whole.
        {"xypathstart",
         [](NcWriterState& s, auto&, Args) {
             s.CurrentX() = s.PathStart.X;
             s.CurrentY() = s.PathStart.Y;
         }},
        {"xystartpos",
         [](NcWriterState& s, auto&, Args) {
             s.CurrentX() = s.Group14.StartX;
             s.CurrentY() = s.Group14.StartY;
         }},
        {"xypark",
         [](NcWriterState& s, auto&, Args) {
             s.CurrentX() = s.Group14.ParkX;
             s.CurrentY() = s.Group14.ParkY;
         }},
        {"pospathstart", [](NcWriterState& s, auto&, Args) { s.CurrentPos = s.PathStart; }},
        // The dialect's positioning block to the position words of the tool change, after a
        // change that has none of its own, so that the next path is not cut from where the
        // tool was changed.
        {"position",
         [](NcWriterState& s, TNcScriptContext& c, Args) {
             if (c.Position.empty()) return;
             // A context of its own keeps marks set by the inner script, such as SpindleOnWritten,
             // away from the running one. The old speed is the current speed, so once the new
             // speed has been made current, from0 is false and the inner script sees no start from
             // standstill.
             TNcScriptContext then;
             then.Position = c.Position;
             then.OldSpeed = s.CurrentSpindleSpeed;
             // A dialect without a row in this table gets no positioning block. The script run
             // here must not reach the action position itself: the words are handed on unchanged,
             // so the two would call each other without end.
             if (const auto* steps = NcScriptOf(NcToolChangeScripts()[1], s.Code))
                 RunNcScript(s, *steps, then);
         }},
    };
    return actions;
}

// A block step: its text is built in the state's buffer (the token emitters never write a
// block step of their own). The most common step, a command and the position words ("G0{POS}",
// written at every path start), goes to the block as its two parts without being expanded.
void EmitExpanded(NcWriterState& s, TNcScriptContext& c, std::string_view text) {
    constexpr std::string_view kPosition = "{POS}";
    // The short way needs some command before the token, no blank at the front and no other brace.
    // "G0{POS}" is passed on as "G0" and the position words; "{POS}" alone or "G0{TN}{POS}" is
    // expanded in full.
    if (text.size() > kPosition.size() && text.ends_with(kPosition) && text.front() != ' ') {
        const std::string_view command = text.substr(0, text.size() - kPosition.size());
        if (command.find('{') == std::string_view::npos) return EmitNcBlock(s, command, c.Position);
    }
    // The buffer belongs to the state and is reused for each block, so that it need not be
    // allocated anew. A token that wrote a block through this function would overwrite the text
    // being built.
    std::string& block = s.ScriptText;
    block.clear();
    ExpandInto(block, s, c, text);
    EmitNcBlock(s, block);
}

void RunStep(NcWriterState& s, std::string_view step, TNcScriptContext& c) {
    if (step.empty()) return;
    // The first character alone selects the kind of step. '~' appends text without making a block
    // of it, and '=' writes a block whose text may itself begin with one of the special
    // characters.
    switch (step[0]) {
    case '~':
        AppendNcText(s, Expand(s, c, step.substr(1)));
        return;
    case '=':
        EmitExpanded(s, c, step.substr(1));
        return;
    case '?': {
        // Only the first bar separates the condition, so the rest may be any step, with bars of
        // its own. "?rot|?coolant|M9" asks both conditions in turn, and "?rot|!ids:(|)" hands its
        // later bar to the action.
        const size_t bar = step.find('|');
        bool negate = false;
        const CondFn* cond = FindCondition(step.substr(1, bar - 1), negate);
        // The comparison with negate flips the answer: for "norot" with the rotary axis off, false
        // != true lets the rest run. An unknown condition or a missing bar skips the step
        // silently; CheckStep is the place that reports it.
        if (cond && bar != std::string_view::npos && (*cond)(s, c) != negate)
            RunStep(s, step.substr(bar + 1), c);
        return;
    }
    case '!': {
        // The name ends at the first colon, and later colons belong to the arguments. Without a
        // colon the action gets an empty list, which Part turns into empty texts.
        const size_t colon = step.find(':');
        const auto it = Actions().find(
            step.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1));
        if (it != Actions().end())
            it->second(s, c,
                       colon == std::string_view::npos ? std::vector<std::string>{}
                                                       : Parts(step.substr(colon + 1)));
        return;
    }
    default:
        EmitExpanded(s, c, step);
        return;
    }
}

// Follows the same cases as RunStep but runs nothing, so a new kind of step has to be added to
// both. Problems are collected instead of stopping at the first one.
void CheckStep(std::string_view step, std::vector<std::string>& problems) {
    if (step.empty()) return;
    auto checkTokens = [&](std::string_view text) {
        // The search goes on one character after each opening brace, not after its closing one, so
        // a token inside an outer pair of braces is checked as well, in line with how ExpandInto
        // finds it.
        for (size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
            const size_t close = text.find('}', i + 1);
            const std::string_view name = text.substr(i + 1, close - i - 1);
            // Braces of the controller's own language hold blanks, colons or commas.
            if (close == std::string_view::npos ||
                name.find_first_of(" :,{") != std::string_view::npos)
                continue;
            // Names without blanks, colons, commas or inner braces are taken as tokens. A misspelt
            // {TNN} is reported here, while at run time it would go into the program as it stands.
            if (Tokens().find(name) == Tokens().end())
                problems.push_back("unknown token {" + std::string(name) + "}");
        }
    };
    switch (step[0]) {
    case '~':
    case '=':
        checkTokens(step.substr(1));
        return;
    case '?': {
        const size_t bar = step.find('|');
        bool negate = false;
        // A missing bar and an unknown name give the same message, with the whole step in it. If
        // the condition is known, the rest is checked as a step of its own: "?rot|!foo" reports
        // the action "!foo".
        if (bar == std::string_view::npos || !FindCondition(step.substr(1, bar - 1), negate))
            problems.push_back("unknown condition in " + std::string(step));
        else
            CheckStep(step.substr(bar + 1), problems);
        return;
    }
    case '!': {
        const size_t colon = step.find(':');
        const std::string_view name =
            step.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1);
        // Only the name and the tokens in the arguments are checked, not the number of arguments
        // or whether a numeric argument can be read.
        if (Actions().find(name) == Actions().end())
            problems.push_back("unknown action " + std::string(step));
        else if (colon != std::string_view::npos)
            checkTokens(step.substr(colon + 1));
        return;
    }
    default:
        checkTokens(step);
        return;
    }
}

} // namespace

bool WriteStartMove(NcWriterState& s, std::string_view lead, std::string_view tail,
                    bool alwaysFirst) {
    // Callers outside a script have no context to offer, so the tail is expanded with a fresh one
    // that no other step shares.
    TNcScriptContext context;
    return StartMove(s, context, lead, tail, alwaysFirst);
}

// Rows are tried in order and the first one whose list covers the code wins, so a narrower list
// has to stand before a wider one that overlaps it. The result points into the table and is valid
// only as long as the table is; it is null when no row fits.
const std::vector<const char*>* NcScriptOf(const TNcScriptTable& table, int32_t code) {
    // The tool change looks its row up at every path start: the lists are read in place.
    for (const TNcScriptRow& row : table.rows)
        for (const char* p = row.codes; *p;) {
            // Blanks and commas are both mere separators. Apart from them a list may hold only
            // numbers and ranges: strtol would not move past another character, and the loop would
            // stay at the same place.
            if (*p == ' ' || *p == ',') {
                ++p;
                continue;
            }
            char* end = nullptr;
            const long first = std::strtol(p, &end, 10);
            long last = first;
            p = end;
            // A hyphen directly after a number makes a range with both ends included. In
            // "25,40-43" code 41 fails at 25, where first and last are equal, and matches 40 to
            // 43. A blank before the hyphen would break the range apart.
            if (*p == '-') last = std::strtol(p + 1, &end, 10), p = end;
            if (code >= first && code <= last) return &row.steps;
        }
    return nullptr;
}

void RunNcScript(NcWriterState& s, const std::vector<const char*>& steps,
                 TNcScriptContext& context) {
    // The same context goes through all steps, which is how a mark left by one step reaches the
    // conditions of a later one. Conditions are asked when their step is reached, so they see the
    // changes made by the steps before.
    for (const char* step : steps) RunStep(s, step, context);
}

// Checks every row of the table whatever its dialect codes, without needing a writer state. An
// empty result means that the names used in the scripts are known, not that the code lists or
// numeric arguments can be read.
std::vector<std::string> NcScriptProblems(const TNcScriptTable& table) {
    std::vector<std::string> problems;
    for (const TNcScriptRow& row : table.rows)
        for (const char* step : row.steps) CheckStep(step, problems);
    return problems;
}

} // namespace vumo
