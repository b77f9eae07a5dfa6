// The block scripts of the program header, the tool change and the program end. Each dialect's
// blocks are a list of steps kept as data; one small interpreter writes them, so that the table
// of a block kind reads like the controller's program text.
//
// A step is one of:
//   "text"        a block: the text with its {tokens} expanded, through EmitNcBlock
//   "=text"       a block whose text begins with a character that would otherwise mark a step
//   "~text"       raw text through AppendNcText (its own line end: {BE} or {CRLF})
//   "!name:arg"   an action (a move, a state change, a comment group, ...)
//   "?cond|step"  the step only when the condition holds; "?nocond|step" when it does not;
//                 conditions chain: "?a|?nob|step"
// A token that the interpreter does not know stays in the text as it is, braces included.
#pragma once

#include "ncout/DINISO.h"

#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TNcScriptRow {
    const char* codes; // "0, 2-8, 999": single codes and ranges, both ends included
    std::vector<const char*> steps;
};
struct TNcScriptTable {
    const char* name;
    std::vector<TNcScriptRow> rows;
};

// What a script needs besides the writer state: the program end its entry state and end point,
// the tool change the position words it was given and the speed before the change.
struct TNcScriptContext {
    uint8_t RotaryAtEntry = 0;
    TVectorRecord EndPoint{};
    std::string_view Position; // the caller's text, alive for the run of the script
    float OldSpeed = 0.0f;
    bool SpindleOnWritten = false; // {SO} was written
};

// The script of a dialect in a table; nullptr when no row names the code.
const std::vector<const char*>* NcScriptOf(const TNcScriptTable& table, int32_t code);
void RunNcScript(NcWriterState& s, const std::vector<const char*>& steps,
                 TNcScriptContext& context);
// The steps, tokens, actions and conditions of a table that the interpreter does not know.
std::vector<std::string> NcScriptProblems(const TNcScriptTable& table);

// The start move: lead, X and Y of the start position, then the tail (tokens expanded). Without
// a start position, or with alwaysFirst, it goes to the first point of the input, which
// becomes the current position, rounded to the dialect's step; true then.
bool WriteStartMove(NcWriterState& s, std::string_view lead, std::string_view tail,
                    bool alwaysFirst);

// The tables: the identification block, the start blocks, and the five stages of the end; the
// tool change sequences and the positioning blocks (written when the tool stays).
const std::vector<TNcScriptTable>& NcHeaderScripts();
const std::vector<TNcScriptTable>& NcEndScripts();
const std::vector<TNcScriptTable>& NcToolChangeScripts();

} // namespace vumo
