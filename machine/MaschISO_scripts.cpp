// The block scripts of the DIN/ISO output driver: per dialect the blocks of the program start,
// of a tool change, before the last retract and at the program end, kept as data that reads
// like the controller's program text.
//
// A step is one of:
//   "text"        a block: the text with its {tokens} expanded
//   "=text"       a block whose text begins with '=', '!' or '?'
//   "!action"     pending (coolant word with the next move), lastfeed0 (the next move writes
//                 its feed), firstdone (the first tool change is over)
//   "?cond|step"  the step only when the condition holds: W (the move has axis words), rotary,
//                 norotary, coolant (coolant on), later (not the first tool change)
// Tokens: {T} tool word, {S} spindle word, {TC} tool change code, {N} tool number, {P} program
// name, {SX} {SY} start position, {LX} {LY} last position, {A} second axis word of the last Y,
// {WX} {WY} {WZ} work area, {R} retract height, {W} the move's axis words, {F08} feed word of
// 0.8 m/min.
#include "machine/MaschISO.h"

#include <string>
#include <vector>

namespace vumo {

namespace {

struct TIsoScriptRow {
    std::vector<int> dialects;
    std::vector<const char*> steps;
};
using TIsoScriptTable = std::vector<TIsoScriptRow>;

// clang-format off
const TIsoScriptTable kStart = {
    {{0, 13}, {"{T} G17 {S} M6", "!pending", "G0 G40 G90 X{SX} Y{SY}"}},
    {{1}, {"%{P} G71", "G30 G17 X0 Y0 Z0", "G31 G90 X{WX} Y{WY} Z{WZ}", "{T} G17 {S} M6",
           "!pending", "G0 G40 G90 X{SX} Y{SY}"}},
    {{2}, {"G90", "G52", "{T}", "{S}", "!pending", "G0 X{SX} Y{SY}", "G1 Z0 {F08}"}},
    {{3}, {"%", "{T} {S}", "!pending", "G0 G90 X{SX} Y{SY}", "!lastfeed0"}},
    {{4}, {"G90", "R X{SX} Y{SY}", "R Z10.", "M05", "G49 R", "M1201", "{T} M06", "G48 R",
           "M03 {S} R Z0.0"}},
    {{5}, {"G98 X0 Y0 Z0 I{WX} J{WY} K{WZ}", "{T} G17{TC}", "{S} M3", "!pending",
           "G0 G40 G90 X{SX} Y{SY}"}},
    {{6}, {"{P}*%", "G64 G17 G90 {S} M3 {T}", "!pending", "G0 X{SX} Y{SY}"}},
    {{7}, {"H<R7>=", "P1000", "G13 M5", "{T} G17 {S} M6", "!pending", "M3",
           "G0 G40 G90 X{SX} Y{SY}"}},
    {{8, 10}, {"%1", "G0 G90 X{SX} Y{SY}"}},
    {{9}, {"FASTVEL 16700", "FASTABS X{SX} Y{SY}"}},
    {{11}, {"%PM9000", "N9000", "G18 {T} M6", "G40 {S} M3", "!pending", "G0 X{SX} Y{SY}"}},
    {{12}, {"G00", "(UOT,1,X0,Y0,Z-200)", "G17", "M05 S0", "G79 Z0", "{T} M6", "h1", "M3 {S}",
            "G00 G90", "!pending", "G0 X{SX} Y{SY}"}},
    {{14}, {"{T} L31", "M3 {S}", "M41", "!pending", "G0 X{SX} Y{SY}"}},
};

const TIsoScriptTable kToolChange = {
    {{0, 3, 13}, {"G0 Z{R}", "{T} {S}", "?W|G0{W}", "!pending"}},
    {{1}, {"G0 Z{R}", "{T} G17 {S} M6", "G0 G40 G90{W}", "!pending", "!lastfeed0"}},
    {{2}, {"G0 Z{R}", "{T}", "{S}", "?rotary|G0 X{SX} Y{SY}", "?rotary|G0 X{SX}{A}",
           "?norotary|G0 X{LX} Y{LY}", "G1{W} {F08}", "!pending"}},
    {{4}, {"R Z{R}", "M05", "G49 R", "M1201", "{T} M06", "G48 R", "M03 {S} R{W}", "!pending"}},
    {{5}, {"G0 Z{R}", "S0 M0", "{T}{TC}", "{S} M3", "?W|G0{W}", "!pending"}},
    {{6}, {"G0 Z{R}", "{T} {S} M6", "?W|G0{W}", "!pending"}},
    {{7}, {"G0 Z{R}", "G13 M5", "{T} {S} M6", "M3", "?W|G0{W}", "!pending"}},
    {{8}, {"G0 Z{R}", "{T} {S} M3", "?W|G0{W}", "!pending"}},
    {{9}, {"FASTABS Z{R}", "{T}", "{S}", "?W|FASTABS{W}", "!pending", "!lastfeed0"}},
    {{10}, {"?later|G0 Z{R}", "?later|M6", "!firstdone", "{T} {S} M3", "?W|G0{W}", "!pending"}},
    {{11}, {"G0 Y{R}", "{T} {S} M6", "?W|G0{W}", "!pending"}},
    {{12}, {"G0 Z{R}", "?coolant|M37", "M5 S0", "h0", "G79 Z0", "{T} M6", "h{N}", "M3 {S}",
            "?W|G0{W}", "!pending"}},
    {{14}, {"G0 Z{R}", "{T} L31", "M3 {S}", "?W|G0{W}", "!pending"}},
};

const TIsoScriptTable kBeforeRetract = {
    {{0, 3, 13, 14}, {"M9", "S0"}},
    {{4, 8, 10}, {"M9", "M5"}},
    {{12}, {"G0 M05 S0", "?coolant|M37", "h0", "G79 Z0"}},
};

const TIsoScriptTable kEnd = {
    {{0, 5, 8, 10, 12, 13}, {"M30"}},
    {{1}, {"M30", "N9999 %{P} G71"}},
    {{2}, {"M9", "M30"}},
    {{3}, {"#"}},
    {{4}, {"M2"}},
    {{6}, {"M30", "=?", "0000"}},
    {{7}, {"G13 M9", "M5", "%"}},
    {{9}, {"PROGEND"}},
    {{11}, {"M30", "\x04"}},
    {{14}, {"M02", "=!"}},
};
// clang-format on

const TIsoScriptTable& TableOf(IsoScript script) {
    switch (script) {
    case IsoScript::Start:
        return kStart;
    case IsoScript::ToolChange:
        return kToolChange;
    case IsoScript::BeforeRetract:
        return kBeforeRetract;
    default:
        return kEnd;
    }
}

const std::vector<const char*>* ScriptOf(const TIsoScriptTable& table, int dialect) {
    for (const TIsoScriptRow& row : table)
        for (const int d : row.dialects)
            if (d == dialect) return &row.steps;
    return nullptr;
}

struct TScriptRun {
    TIsoDriverState& s;
    std::string_view axisWords;
};

// The text of a token; false for a token the interpreter does not know.
bool Token(TScriptRun& r, std::string_view name, std::string& out) {
    TIsoDriverState& s = r.s;
    if (name == "T")
        out += IsoToolWord(s);
    else if (name == "S")
        out += IsoSpindleWord(s);
    else if (name == "TC")
        out += s.ToolChangeCode ? " M06" : " M66";
    else if (name == "N")
        out += std::to_string(s.Tool);
    else if (name == "P")
        out += s.ProgramName.str();
    else if (name == "SX")
        out += IsoFormatNumber(s, s.StartX);
    else if (name == "SY")
        out += IsoFormatNumber(s, s.StartY);
    else if (name == "LX")
        out += IsoFormatNumber(s, s.LastPosition.X);
    else if (name == "LY")
        out += IsoFormatNumber(s, s.LastPosition.Y);
    else if (name == "A")
        out += IsoSecondAxisWord(s, s.LastPosition.Y);
    else if (name == "WX")
        out += IsoFormatNumber(s, s.WorkAreaX);
    else if (name == "WY")
        out += IsoFormatNumber(s, s.WorkAreaY);
    else if (name == "WZ")
        out += IsoFormatNumber(s, s.WorkAreaZ);
    else if (name == "R")
        out += IsoFormatNumber(s, s.RetractHeight);
    else if (name == "W")
        out += r.axisWords;
    else if (name == "F08")
        out += IsoFeedWord(s, 0.8f);
    else
        return false;
    return true;
}

// The block text of a step with its tokens expanded; unknown tokens stay as they are.
std::string Expand(TScriptRun& r, std::string_view text, std::vector<std::string>* unknown) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (!Token(r, name, out)) {
            out += text.substr(open, close - open + 1);
            if (unknown) unknown->push_back("token {" + std::string(name) + "}");
        }
        at = close + 1;
    }
    return out;
}

bool Condition(const TScriptRun& r, std::string_view name, bool& known) {
    known = true;
    if (name == "W") return !r.axisWords.empty();
    if (name == "rotary") return r.s.RotaryOn != 0;
    if (name == "norotary") return r.s.RotaryOn == 0;
    if (name == "coolant") return r.s.CoolantOn != 0;
    if (name == "later") return r.s.FirstToolChange == 0;
    known = false;
    return false;
}

bool Action(TIsoDriverState& s, std::string_view name) {
    if (name == "pending")
        s.CoolantPending = 1;
    else if (name == "lastfeed0")
        s.LastFeed = 0;
    else if (name == "firstdone")
        s.FirstToolChange = 0;
    else
        return false;
    return true;
}

void RunStep(TScriptRun& r, std::string_view step, std::vector<std::string>* problems) {
    if (!step.empty() && step[0] == '?') {
        const size_t bar = step.find('|');
        bool known = false;
        const bool holds =
            bar != std::string_view::npos && Condition(r, step.substr(1, bar - 1), known);
        if (!known && problems) problems->push_back("condition in \"" + std::string(step) + "\"");
        if (holds || problems)
            RunStep(r, step.substr(bar == std::string_view::npos ? step.size() : bar + 1),
                    problems);
        return;
    }
    if (!step.empty() && step[0] == '!') {
        if (!Action(r.s, step.substr(1)) && problems)
            problems->push_back("action \"" + std::string(step) + "\"");
        return;
    }
    if (!step.empty() && step[0] == '=') step.remove_prefix(1);
    const std::string block = Expand(r, step, problems);
    if (!problems) IsoWriteBlock(r.s, block);
}

} // namespace

void RunIsoScript(TIsoDriverState& s, IsoScript script, std::string_view axisWords) {
    const std::vector<const char*>* steps = ScriptOf(TableOf(script), s.Dialect);
    if (!steps) return;
    TScriptRun run{s, axisWords};
    for (const char* step : *steps) RunStep(run, step, nullptr);
}

std::vector<std::string> IsoScriptProblems() {
    std::vector<std::string> problems;
    for (const IsoScript script :
         {IsoScript::Start, IsoScript::ToolChange, IsoScript::BeforeRetract, IsoScript::End}) {
        for (const TIsoScriptRow& row : TableOf(script)) {
            for (const int d : row.dialects) {
                TIsoDriverState s;
                s.Dialect = static_cast<int16_t>(d);
                TScriptRun run{s, " X1"};
                for (const char* step : row.steps) RunStep(run, step, &problems);
            }
        }
    }
    return problems;
}

} // namespace vumo
