// The program header: the identification and comment block of each dialect (program start
// lines, who wrote the program and when, the rotary diameter, the tool list), the set-up of the
// current position, and the start blocks that bring the controller into a known state.
#include "ncout/DINISO_script.h"
#include "ncout/NcOutput.h"
#include "platform/H3SYS_files.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/WindowTitle.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/VecUtils.h"

#include <string>

namespace vumo {

namespace {

// Limits a line to 255 characters, the most a Str255 holds. Callers that add a line end do so
// after the cut, so the CR LF survives: a text of 300 characters becomes 255 characters plus the
// line end.
std::string Cut255(std::string text) {
    // The size test is needed because resize would otherwise pad a shorter text with zero
    // characters up to 255.
    if (text.size() > 255) text.resize(255);
    return text;
}

// The single place where the header comments choose between text appended directly and text sent
// through the block writer. A mode outside the three cases writes nothing.
void WriteLine(NcWriterState& s, const std::string& text, NcLineMode mode) {
    switch (mode) {
    case NcLineMode::Raw:
        // Raw text gets its line end here, because AppendNcText is also used for pieces that are
        // not whole lines and is given the CR LF explicitly throughout this file.
        AppendNcText(s, Cut255(text) + "\r\n");
        break;
    case NcLineMode::Blocks:
        // No line end is added in this case: the block writer receives the bare text of one block.
        EmitNcBlock(s, Cut255(text));
        break;
    case NcLineMode::UpperBlocks:
        // Passed on without Cut255, since EmitNcBlockUpper puts the text into a Str255 of its own
        // before it changes the case.
        EmitNcBlockUpper(s, text);
        break;
    }
}

// Removes spaces at the end only; leading spaces stay, and a text of nothing but spaces becomes
// empty. The controller names come from the parameter record and may be padded, which would
// otherwise show up inside the quotes of the export line.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The view is copied into a string, so the result does not depend on the record it was read
    // from.
    return std::string(text);
}

// Width 0 asks for no padding, which keeps the "name=value" pairs of the tool list free of gaps.
// DiameterLabelAndValue uses a fixed width instead.
std::string ThreeDecimals(float v) {
    return FormatFloat(0, 3, v).str();
}

// The text of a comment between its open and close marks. A parenthesised comment ends at the
// first ")": parentheses inside the text (controller and tool names such as "KÖRNER
// (Bohrzyklen)") become brackets, so that the comment stays one comment.
std::string CommentInner(std::string text, std::string_view close) {
    // The closing mark alone decides. A mark such as " *)" also contains the parenthesis and takes
    // the replacement, while "]" or an empty mark, as with ";" comments, returns the text
    // unchanged.
    if (close.find(')') == std::string_view::npos) return text;
    // Works on the by-value parameter, so the caller's string is not touched. One character
    // replaces one character, so the length stays the same.
    for (char& c : text) {
        // The two tests cannot interfere: an opening parenthesis has become "[" by the time the
        // second test looks at it, and that is not ")".
        if (c == '(') c = '[';
        if (c == ')') c = ']';
    }
    return text;
}

// Shared by WriteDiameterComment and DiameterBlockText, so that both forms of the diameter note
// show the same label and number.
std::string DiameterLabelAndValue(const NcWriterState& s) {
    // The number is formatted eight wide with three decimals and then held to eight characters,
    // because a width only pads and never shortens. A diameter of 12345.678 needs nine characters
    // and loses the last one.
    return GetText(222, -29).str() + FormatFloat(8, 3, s.Group14.RotaryDiameter).str().substr(0, 8);
}

} // namespace

// ---- Identification and comments ------------------------------------------------------------

std::string ControllerNameQuoted(const NcWriterState& s) {
    // The extra dialect has no entry in the controller table.
    const std::string name = s.Code >= 0 && s.Code < kControllerOptionRecords
                                 ? Trimmed(s.Group14.Controllers[s.Code].view())
                                 : std::to_string(s.Code);
    // The two spaces after the closing quote separate the name from the date that
    // WriteIdentificationLines appends. A code outside the controller table appears as its number
    // in quotes.
    return "\"" + name + "\"  ";
}

// Writes three comment lines: program title, version line, and the export line with controller and
// date. The marks surround each line separately, so every line is a complete comment by itself.
void WriteIdentificationLines(NcWriterState& s, std::string_view open, std::string_view close,
                              NcLineMode mode) {
    // Copies are made because a string_view cannot be joined to a std::string with "+"; the marks
    // are needed in all three lines.
    const std::string o(open), c(close);
    // The marks are added outside CommentInner. Passed through it, a "(" or ")" of the marks
    // themselves would be turned into a bracket and the line would no longer be a comment.
    WriteLine(s, o + CommentInner(GetProgramTitle().str(), close) + c, mode);
    // Uses the same treatment as the title, since the version text may contain parentheses too.
    WriteLine(s, o + CommentInner(GetVersionLine().str(), close) + c, mode);
    // Controller name and date are joined before CommentInner sees them, so a name with
    // parentheses cannot close the comment ahead of the date.
    WriteLine(
        s, o + CommentInner("Export " + ControllerNameQuoted(s) + DateTimeText().str(), close) + c,
        mode);
}

// Always writes directly with its own line end and takes no mode, unlike the identification and
// tool lines. Dialects that need the note as a block get the text from DiameterBlockText.
void WriteDiameterComment(NcWriterState& s, std::string_view open, std::string_view close) {
    // Without an active rotary axis the diameter has no bearing on the program, so it is left out
    // unless the dialect has the trait that asks for it in every case.
    if (!s.RotaryActive && !s.Has(NcTrait::DiameterAlwaysNoted)) return;
    // The cut covers text and marks together and is done before the CR LF is added, so that the
    // line end is always complete.
    AppendNcText(s, Cut255(std::string(open) + CommentInner(DiameterLabelAndValue(s), close) +
                           std::string(close)) +
                        "\r\n");
}

// Only builds the text and makes no test of RotaryActive; whether and how it is written is left to
// the caller. The marks are fixed as parentheses, so parentheses in the label or value are always
// turned into brackets.
std::string DiameterBlockText(const NcWriterState& s) {
    return "(" + CommentInner(DiameterLabelAndValue(s), ")") + ")";
}

// Writes one comment line for each used entry of the tool table, in table order, and for some
// dialects three assignments after it. With a ToolCount of 0 it writes nothing.
void WriteToolListComments(NcWriterState& s, std::string_view open, std::string_view close,
                           NcLineMode mode) {
    // ToolCount is the limit, not the size of the table; entries beyond it are not part of this
    // program.
    for (int i = 0; i < s.ToolCount; ++i) {
        // A reference, not a copy: the loop below that trims the name shortens it in the tool
        // table itself, and it stays trimmed after the header is written.
        TToolRecord& t = s.ToolTable[i];
        // The FrK part appears only for a value above zero. Its limit of 20 characters includes
        // the leading space and "FrK=", which take 5 and leave 15 for the number.
        const std::string ball = t.FrK > 0 ? (" FrK=" + ThreeDecimals(t.FrK)).substr(0, 20) : "";
        while (t.Name.len > 0 && t.Name.s[t.Name.len - 1] == ' ') --t.Name.len;
        // Put together as a Str255 because UpperCaseUmlauts changes such a string in place. A line
        // starts like "T3 FrS=..." and ends with the tool name after two spaces, so that a long
        // name is the part at the end of the line.
        Str255 line("T" + std::to_string(t.WSt) + " FrS=" + ThreeDecimals(t.FrS) + ball +
                    " FWi=" + ThreeDecimals(t.FWi) + " SnR=" + ThreeDecimals(t.SnR) +
                    " FEt=" + ThreeDecimals(t.FEt) + "  " + t.Name.str());
        // Done before the marks are added, so only the tool text changes and the marks stay as the
        // dialect defines them.
        if (s.Has(NcTrait::UpperCaseUmlauts)) UpperCaseUmlauts(line);
        // Tool names are free text and may contain parentheses, so the finished line passes
        // through CommentInner like the identification lines.
        WriteLine(s, std::string(open) + CommentInner(line.str(), close) + std::string(close),
                  mode);
        // Both conditions are needed: the dialect must know these variables, and the option in its
        // stored row must be switched on with exactly 1.
        if (s.Has(NcTrait::ToolVariableLines) && s.StoredRow().ToolVariablesOption == 1) {
            // The suffix is the position in the list counted from 1, not the tool number. If the
            // first entry is tool 12, its comment starts with T12 but its variables end in 1.
            const std::string n = std::to_string(i + 1);
            // These lines are assignments for the controller, so they get no comment marks. The
            // value is multiplied by 1000 before it is formatted as an integer: 1.2 is written as
            // 1200.
            WriteLine(s, ".VorschubXY" + n + " = " + FormatNcInteger(t.VXY * 1000.0f), mode);
            // Takes the same factor of 1000 as the line before; the two feeds have to stay in the
            // same unit.
            WriteLine(s, ".VorschubZ_" + n + " = " + FormatNcInteger(t.EVZ * 1000.0f), mode);
            // The speed goes out without the factor, since it is not converted like the two feeds.
            WriteLine(s, ".SpdDrehz__" + n + " = " + FormatNcInteger(t.Spd), mode);
        }
    }
}

// Offers the notes for editing and then writes them at the top of the program. The dialog returns
// nothing here; the lines come from the stored parameter group.
void WriteHeaderNoteLines(NcWriterState& s) {
    // An automatic output or hand-over asks nothing: the stored lines are written.
    if (!s.Auto) ProgramNotesDialog(Trimmed(s.Group14.Controllers[s.Code].view()));
    // Starts zeroed, so a field that the read does not fill holds no leftover data.
    TProgramNotes notes{};
    // Has to come after the dialog. Read earlier, the lines would be those from before the user's
    // changes.
    ReadParamGroup(kProgramNotesGroup, notes);
    // Empty lines are left out rather than written as blank lines. The limit of 52 characters
    // covers the line end as well: 50 characters of note text and the CR LF.
    for (const auto& line : notes.Lines)
        if (!line.Empty()) AppendNcText(s, (line.str() + "\r\n").substr(0, 52));
}

// Writes the two lines by which a Siemens control files a program: its name with its type, then
// the workpiece directory. Everything is derived from the path of the output file, so renaming
// that file or moving it to another folder changes the header.
void WriteSiemensFileHeader(NcWriterState& s) {
    Str255 folder, name, ext;
    // The three results are filled in the order folder, name, extension; all three are used below.
    SplitPath(s.OutputName.view(), folder, name, ext);
    // The extension arrives with its dot, which is dropped: ".MPF" becomes "MPF". The length test
    // also protects substr, which throws when asked to start at 1 in an empty string. With no
    // extension, or a lone dot, the result is empty.
    const std::string extension = ext.Length() > 1 ? ext.str().substr(1) : std::string();
    // For a file TEIL.MPF this gives "%_N_TEIL_MPF": the underscore takes the place of the dot.
    AppendNcText(s, Cut255("%_N_" + name.str() + "_" + extension) + "\r\n");
    // Follows the name line directly, because the path entry belongs to the program named just
    // before it. The folder is inserted as SplitPath delivered it.
    AppendNcText(s, Cut255(";$PATH=/_N_WKS_DIR/_N_" + folder.str() + "_WPD") + "\r\n");
}

// Works on a copy, because the conversion changes a string in place and the caller passes only a
// view. The complete block is converted, including any comment marks and words in it.
void EmitNcBlockUpper(NcWriterState& s, std::string_view text) {
    Str255 upper(text);
    UpperCaseUmlauts(upper);
    EmitNcBlock(s, upper.view());
}

// ---- Shared operations of the start blocks and the main loop ----------------------------------

void InsertNcSnippetFile(NcWriterState& s, std::string_view name) {
    // No separator is inserted between folder and name, so WorkFolder has to end with one.
    const Str255 path = Program.WorkFolder + name;
    // The snippet is optional: with no such file the program continues without any block or
    // message from here.
    if (!FileExistsWild(path.view())) return;
    TTextFile f;
    AssignFileChecked(f, path.view());
    // A file that exists but cannot be opened is treated like a missing one, and the output goes
    // on with the next step.
    if (!ResetTextChecked(f)) return;
    while (!Eof(f)) {
        // The code is remembered before each read because an error from earlier work may still be
        // pending. Only a change during this read counts: if it was 5 before and is still 5
        // afterwards, reading goes on.
        const int32_t before = PendingErrorCode;
        Str255 line;
        // The checked read reports through PendingErrorCode and not through a return value, which
        // is why the code is compared around it.
        ReadLnChecked(f, line);
        // A line that cannot be read ends the file: the journal has the error.
        if (PendingErrorCode != before && PendingErrorCode > 0) break;
        // Each line goes through the block writer like a block made by the program itself, so the
        // snippet must contain plain blocks. Lines written before a read error remain in the
        // output.
        EmitNcBlock(s, line.view());
    }
    // Reached at the end of the file and also after the break, so the file is closed in both
    // cases.
    CloseFileChecked(f);
}

// Makes the first tool current and writes its call as one block: tool call, middle text, spindle
// word, tail. The caller supplies the two texts, so dialects can place their own words around the
// spindle word without a function each.
void WriteFirstToolCall(NcWriterState& s, std::string_view middle, std::string_view tail) {
    // Tool and speed are set before any text is built, because NcToolCall and NcSpindleWord
    // receive nothing but s and take their values from it.
    s.CurrentTool = s.FirstToolNumber;
    s.CurrentSpindleSpeed = s.FirstToolSpeed;
    // Kept as a separate statement so that the tool call is finished before the spindle word is
    // built. Inside one long expression, C++ does not fix which of the two functions runs first.
    const std::string call = NcToolCall(s);
    EmitNcBlock(s, Cut255(call + std::string(middle) + NcSpindleWord(s) + std::string(tail)));
    // The block itself contains no coolant word; the flag records that coolant is still due after
    // this tool call.
    s.CoolantPending = 1;
}

// Writes the move to the start position, and the mode sets the order of the axes: 1 goes to the
// retract height first and then to X and Y, 2 moves X and Y first and then the height, and any
// other value, such as 0, writes no Z block.
void WriteStartApproach(NcWriterState& s, int mode) {
    // The height is written as a positive Z here, while the same height is kept negative in the
    // current position. The text is built once for both possible places.
    const std::string z = "G0 Z" + FormatNcNumber(s, s.Group14.RetractHeight);
    if (mode == 1) EmitNcBlock(s, z);
    // The X and Y move is written in every mode; only the Z block before or after it depends on
    // the mode.
    WriteStartMove(s, "G0 X", "", false);
    if (mode == 2) EmitNcBlock(s, z);
}

// For dialects that place the Z move in a step of their own: code 104, for example, writes "G0
// Z{RH}" just before its "!approachxy" step.
void WriteStartApproachXY(NcWriterState& s) {
    WriteStartApproach(s, 0);
}

// ---- The header ------------------------------------------------------------------------------

void WriteNcHeader(NcWriterState& s) {
    // Shared by both scripts below, so anything a step of the identification block leaves in it is
    // still there for the start blocks.
    TNcScriptContext context;
    const std::vector<TNcScriptTable>& tables = NcHeaderScripts();
    // A dialect without an entry, or with an empty list, gets no identification block; the set-up
    // of the position below happens regardless.
    if (const auto* steps = NcScriptOf(tables[0], s.Code)) RunNcScript(s, *steps, context);

    // The start blocks begin at the retract height over the start position; a wrapped axis has
    // no position yet.
    s.CurrentX() = s.Group14.StartX;
    // X, Y and Z are set before the second script runs, because its approach steps work on this
    // state.
    s.CurrentY() = s.Group14.StartY;
    // Stored with the sign reversed, as positions above the work are negative: a retract height of
    // 50 gives Z-50. The end point in WriteNcEnd follows the same rule.
    s.CurrentZ() = -s.Group14.RetractHeight;
    // Has to follow the assignments above, which would otherwise overwrite the marker with the
    // start position. Wrap axis 1 stands for X and 2 for Y, so at most one of the two is marked,
    // and only while the rotary axis is active.
    if (s.RotaryActive && s.RotaryWrapAxis == 1) s.CurrentX() = kUnknownPosition;
    if (s.RotaryActive && s.RotaryWrapAxis == 2) s.CurrentY() = kUnknownPosition;

    // From here the steps may move the axes and call the first tool, so this must not run before
    // the position is complete.
    if (const auto* steps = NcScriptOf(tables[1], s.Code)) RunNcScript(s, *steps, context);
    // Taken after the start blocks because they may set CurrentTool, as WriteFirstToolCall does.
    // With both equal, the main program starts with no tool change outstanding.
    s.RequestedTool = s.CurrentTool;
    // Begins at the full retract height, the height the start position was given above.
    s.ClearanceHeight = s.Group14.RetractHeight;
}

// ---- The tables ------------------------------------------------------------------------------

const std::vector<TNcScriptTable>& NcHeaderScripts() {
    // Index 0 is the identification block and index 1 the start blocks; WriteNcHeader relies on
    // that order. Steps run from left to right. In "!ids:(|)|r" the parts are opening mark,
    // closing mark and line mode, so "!ids:;||b" has an empty closing mark. Alternatives are
    // written as pairs of opposite tests, such as "?spin|{SW} M3" and "?nospin|{SW}", so a change
    // to one usually needs a look at the other. Codes 53 and 97 set the counter to 9001 for their
    // comment blocks and back to 1 before the start blocks.
    static const std::vector<TNcScriptTable> tables = {
        {"identification block",
         {
             {"3, 5, 7, 8, 10, 13-15, 17-19, 23, 24, 26, 33, 37, 38, 43, 58, 63, 66, 76, 94-96, "
              "100, 107, 110, 112, 115, 117, 119, 121-124, 999",
              {"!S"}},
             {"0", {"?comment|!S"}},
             {"20, 39, 59, 91, 108, 109", {"~%0001{CRLF}", "!S"}},
             {"28", {"~O0001;{CRLF}", "!S"}},
             {"42", {"~O0001{CRLF}", "!S"}},
             {"57, 65", {"~O1233{CRLF}", "!S"}},
             {"85, 116", {"~%{CRLF}", "~O1233{CRLF}", "!S"}},
             {"86, 101, 111", {"~%1{CRLF}", "!S"}},
             {"34, 92, 118", {"~%{CRLF}", "!S"}},
             {"61", {"~\x12%{CRLF}", "!S"}},
             {"67", {"~%PM{CRLF}", "~N9001{CRLF}", "!S"}},
             {"55", {"~%{PNUM3} ({PROG}){CRLF}", "!S"}},
             {"88", {"~%1234 ({PROG}){CRLF}", "!S"}},
             {"90", {"~00001 ({PROG}){CRLF}", "!S"}},
             {"32",
              {"~O00000001{CRLF}", "!ids:(|)|r",
               "?cyl|~(Mantelfl\xe4"
               "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code ){CRLF}",
               "?nocyl|~(Planseite, kartesisch, T32-Betrieb A-Code ){CRLF}", "!diam:(|)",
               "!tools:(|)|r"}},
             {"46", {"!S", "~%%%%{CRLF}"}},
             {"56", {"!S", "~%1000{CRLF}"}},
             {"87", {"!S", "~%{CRLF}", "~(&P01/0000){CRLF}"}},
             {"77, 120",
              {"!S", "?tm1|~(Werkzeugvermessung mit Laser){CRLF}",
               "?tm2|~(Werkzeugvermessung mit Me\xdf"
               "dose){CRLF}",
               "?tm3|~(keine Werkzeugvermessung){CRLF}"}},
             {"104", {"!ids:(|)|r", "!tools:(|)|r"}},
             {"11", {"!ids:(||r", "!diam:(|)", "!tools:(|)|r"}},
             {"4", {"!ids:%(|)|r", "!diam:%(|)", "!tools:%(|)|r"}},
             {"1", {"!ids:(|)|r", "!diam:;(|)", "!tools:;(|)|r"}},
             {"12", {"!ids:;||r", "!diam:;|", "!tools:;||r"}},
             {"48", {"~{DATE}{CRLF}", "~Tolvan{CRLF}", "!ids:;||r", "!diam:;|", "!tools:;||r"}},
             {"40, 80", {"!ids://||r", "!diam://|", "!tools://||r"}},
             {"25, 81, 113",
              {"M90", "?comment|!ids://||r", "?comment|!diam://|", "?comment|!tools://||r"}},
             {"82", {"% //Programmstart", "!ids://||r", "!diam://|", "!tools://||r"}},
             {"49",
              {"~\x02\r\r\n", "~(DFS,P 1234, Tolvan,RWED){CRLF}", "!ids:(* | *)|r", "!diam:(* | *)",
               "!tools:(* | *)|r"}},
             {"50", {"!ids:( | )|r", "!diam:( | )", "!tools:( | )|r"}},
             {"52", {"!ids:[|]|r", "!diam:[|]", "!tools:[|]|r"}},
             {"62", {"!ids:/*|*/|r", "!diam:/*|*/", "!tools:/*|*/|r"}},
             {"2, 78", {"!ids:(|)|b", "!diamblock", "!tools:(|)|b"}},
             {"53",
              {"~%PM{CRLF}", "!counter:9001", "!ids:(|)|b", "!diam:[|]", "!diamblock",
               "!tools:(|)|b", "!counter:1"}},
             {"97",
              {"~%PM9{PNUM3}{CRLF}", "~N9{PNUM3}{CRLF}", "!counter:9001", "!ids:(|)|b", "!diam:[|]",
               "!diamblock", "!tools:(|)|b", "!counter:1"}},
             {"9, 106", {"IMF_PBL", "!ids:;||b", "!diam:;|", "!tools:;||b"}},
             {"22", {"!ids:;||b", "!diam:;(|)", "!tools:;(|)|b"}},
             {"36", {"!ids:;||b", "!diam:;|", "!tools:;||b"}},
             {"64", {"!ids:;||b", "!diam:;|", "!tools:;||r"}},
             {"68", {"BEGIN PGM 9001 MM", "!ids:;||b", "!diam:;|", "!tools:;||b"}},
             {"69, 73, 93, 99, 105",
              {"BEGIN PGM {PROG} MM", "!ids:;||b", "!diam:;|", "!tools:;||b"}},
             {"72, 83", {"~%_N_{PROG}_MPF{CRLF}", "!ids:;||b", "!diam:;|", "!tools:;||b"}},
             {"74",
              {"%_N_{PROG}_MPF", "!ids:;||b", ";Gravur auf Mantelflaeche", "!diam:;|",
               "!tools:;||b", "GETD(AX5)", "TRANS", "TRAFOOF", "DIAMON", "M48", "SETMS()",
               "SYNC_OFF", "G0 Q1=20", "G54"}},
             {"75",
              {"%_N_{PROG}_MPF", "!ids:;||b", ";Gravur auf Stirnflaeche", "!diam:;|", "!tools:;||b",
               "GETD(AX5)", "TRANS", "TRAFOOF", "DIAMON", "M48", "SETMS()", "SYNC_OFF", "G0 Q1=20",
               "G54"}},
             {"84", {"~%{CRLF}", "~O1{CRLF}", "!ids:/||b", "!diam:/|", "!tools:/||b"}},
             {"51", {"!siemens", "!ids:;||r", "!diam:;|", "!tools:;||b"}},
             {"102",
              {"%", "{PROG}", "!ids:(|)|u", "!upper:(Gravur auf Mantelflaeche)", "!diamblockupper",
               "!tools:(|)|r"}},
             {"103",
              {"%", "{PROG}", "!ids:(|)|u", "!upper:(Gravur auf Stirnflaeche)", "!tools:(|)|r"}},
             {"16", {"~%1{CRLF}"}},
             {"29", {"~%10{CRLF}"}},
             {"89", {"~O0001{CRLF}"}},
             {"35", {"~%{CRLF}", "!notes"}},
             {"79", {"~[{CRLF}", "~\"{PROG}\"{CRLF}"}},
             {"98", {"~&%{PROG}{CRLF}", "~%{CRLF}", "~(&%{PROG}/000000\"){CRLF}"}},
             {"70, 71, 114", {"BEGIN PGM {PROG} MM"}},
             {"44", {"~DEF TEST ( ){CRLF}", "~{CRLF}", "!ids:(|)|r", "~{CRLF}"}},
             {"6, 21, 27, 30, 31, 41, 45, 47, 54, 60", {}},
         }},
        {"start blocks",
         {
             // G-code starts that move through the approach steps.
             {"0", {"{UST}", "!take", "{TC}{TW}", "{SW} M3", "!approach"}},
             {"3", {"~%{BE}", "!ftb: |", "!approach", "!feed:0"}},
             {"6",
              {"~%12345*%{BE}", "!take", "G64 G17 G90{SW} M3 {TC}", "{TC}{TW}", "{SW} M3", "!due",
               "!approach"}},
             {"41",
              {"~%12345*%{BE}", "!take", "G64 G17 G90 {SW} M3 {TC}", "{TC}{TW}", "{SW} M3", "!due",
               "!approach"}},
             {"7",
              {"~;{PROG}{BE}", "G90 G17", "!take", "{TC}{TW}", "!g188", "{SW} M3", "!due",
               "!approach"}},
             {"13", {"!ftb: G17 |{TW}", "!approach"}},
             {"14", {"!take", "{TC} L31", "M3 {SW}", "M41", "!due", "!approach"}},
             {"15, 17", {"!take", "{TC}", "{SW} M3", "!due", "!approach"}},
             {"16", {"!take", "{TC}{TW}", "{SW}", "!due", "!approach", "{SO}"}},
             {"18",
              {"~%{PROG},MX,{CRLF}", "!take", "G90", "G94", "G54", "G17", "!approach", "{TC}",
               "{TW}", "G43", "{SW} M3", "!due"}},
             {"28, 89",
              {"!take", "G17 G40 G80 G90 G94 G98", "{TC}{TW}", "!approach", "!due", "{SW} M3"}},
             {"48",
              {"G74", "!take", "M06 {TC}", "M25 {SW}", "M10 O6.1", "M10 O2.1", "!due",
               "!approach"}},
             {"49",
              {"G0 G76 Z0 M5 M70", "G22 V1", "G54", "G60 X0 Y0 Z0", "!take", "{TC}", "{TW}",
               "{SW} M3", "!due", "!approach"}},
             {"77, 120",
              {"~;{PROG}{BE}", "G90 G17", "!take", "{TC}{TW}", "!toolmeasure", "{SW} M3", "!due",
               "!approach"}},
             {"79", {"G0 Z{RH}", "!move:G0 X|", "!ftb: G17 |{TW}", "G68 P3", "!approach"}},
             {"82", {"G71 //in mm", "!take", "{SW}", "!due", "!approach"}},
             {"94, 95", {"G90 G17", "!take", "{TC}{TW}", "{SW} M03", "!approach", "!due"}},
             {"96", {"G90 G21 G17", "!take", "{TC}{TW}", "{SW} M03", "!approach", "!due"}},
             {"97", {"G17", "G52", "!take", "{TC}{TW}", "G40 {SW} M3", "!due", "!approach"}},
             {"104", {"!take", "G0 Z{RH}", "!approachxy", "!due", "{SW} M13"}},
             {"110", {"!take", "G90 G40 G17", "{TC}{TW}", "{SW} M3", "!due", "!approach"}},
             {"112",
              {"!take", "G90 G40 G17", "{TC}{TW}", "?spin|{SW} M3", "?nospin|{SW}", "!due",
               "!approach"}},
             {"124",
              {"!take", "G90 G40 G17 G49 G64 G80 G99", "G0 G53 Z-1", "G54", "{TC}{TW}", "{SW} M3",
               "!due", "!approach"}},
             // Starts that describe the blank first.
             {"1",
              {"~%{PROG} G71{BE}", "G30 G17 X{BX0} Y{BY0} Z{BZ0}", "G31 G90 X{BX1} Y{BY1} Z{TOP}",
               "!ftb: G17 |{TW}", "G00 Z{RH}", "G00 G40 G90 X{SX} Y{SY}"}},
             {"5",
              {"G98 X{WX0} Y{WY0} Z{BZ0} I{WX1} J{WY1} K{TOP}", "G54", "!take", "{TC}{TW}",
               "{SW} M3", "!dwell", "!due", "G0 G90 Z{RH}", "!movefirst:G0 G40 G90 X|"}},
             {"33",
              {"G98 X{BX0} Y{BY0} Z{BZ0} I{BX1} J{BY1} K{TOP}", "!take", "{TC}{TW}", "{SW} M3",
               "!due", "G00 Z{RH}", "G00 G40 G90 X{SX} Y{SY}"}},
             {"34",
              {"G98 X{BX0} Y{BY0} Z{BZ0} I{BX1} J{BY1} K{TOP}", "!take", "{TC}{TW}", "{SW} M3",
               "!due", "G00 Z{RH}", "G00 G40 G80 G90 G54 X{SX} Y{SY} M10"}},
             {"37",
              {"!take", "G98 X{WX0} Y{WY0} Z{BZ0} I{WW} J{WH} K{BZH}", "!workoffset",
               "G0 G17 G90 Z{RH}", "{TC}{TW}", "{SW} M3", "!due", "!approachxy"}},
             // Other G-code starts.
             {"2, 78",
              {"G90", "!snippet:ErgaenzKopf.PGM", "G52", "!take", "{TC}", "{SW}", "!due",
               "G0 Z{RH}", "!move:G0 X|", "!feed:0.85", "G1 Z{CLR}{FW}", "!zclr"}},
             {"8, 10", {"~%1{BE}", "G0 G90 Z{RH}", "G0 X{SX} Y{SY}"}},
             {"19",
              {"~%1{BE}", "G0 G90 Z{RH}", "G0 X{SX} Y{SY}", "!take", "{TW} {TC}", "M100 {TC}",
               "{SW}", "!due"}},
             {"21", {"!take", "{TC}{TW}", "G0 Z{RH}", "G0 X{SX} Y{SY}", "!due", "{SW} M3"}},
             {"23", {"!take", "G90", "G01 G42", "!due"}},
             {"24",
              {"!take", "G90 G40 G49 G17", "{TW} {TC}", "G0 G43 H{TN} Z{RH}", "!due", "{SW} M3",
               "!move:G0 X|"}},
             {"25, 113",
              {"!req", "G17", "G90", "G75", "!headtool1000", "G00 Z{-RH}", "!move:G00 X|"}},
             {"26",
              {"!take", "G90 G80 G40 G00 G21", "{TC}{TW}", "G43H{TN}", "{SW} M3", "G0 Z{RH}",
               "!move:G0 X|", "!due"}},
             {"27",
              {"!take", "G90 G54 G40 G17", "{TW} {TC}", "G0 G43 H{TN} Z{RH}", "G0 X{SX} Y{SY}",
               "!due", "{SW} M3"}},
             {"29", {"!take", "G90 G00 Z{RH}", "G00 X{SX} Y{SY}", "!due"}},
             {"30", {"!take", "G00 Z{RH}", "!movefirst:G00 X|", "!due"}},
             {"35", {"!take", "{TC}{TW}", "{SW}", "!due"}},
             {"36",
              {"!take", "L_KOPF", "G00 Z{RH}", "G54", "G00 G40 G90 X{SX} Y{SY}", "{TC}{TW}",
               "{SW} M3", "!due"}},
             {"38", {"!tool", "~%{CRLF}", "G92 X{SX} Y{SY}", "(G41 D01 S1)", "M22M23"}},
             {"42",
              {"!take", "G17 G21 G90 G40 G80 G98", "G00 G91 G30Z0", "G30X0Y0", "M01", "{TC}{TW}",
               "G90 G54", "G00 X{SX} Y{SY} {SW} M03", "G43 H{TN2} Z{RH}", "!due"}},
             {"43",
              {"!take", "G90 G80 G40 G17", "{TC}{TW}", "M3 {SW}", "H{TN} Z{RH}",
               "E1 G0 X{SX} Y{SY}", "!due"}},
             {"45",
              {"!take", "G17", "G90", "G75", "{SW}", "G00 {TC}", "G00 Z{-RH}", "G00 X{SX} Y{SY}"}},
             {"46", {"!take", "{TC} {SW} M3", "!due", "G0 G90 Z{RH}", "!move:G0 G40 G90 X|"}},
             {"50",
              {"!take", "{TC}{TW}", "{SW} M3", "!due", "G0 Z{RH}", "?start|!movefirst:G0 X|"}},
             {"51",
              {"!take", "G55 G00 Z{RH}", "?start|!move:G00 X|", "?nostart|!move:G0 X|", "{TC}{TW}",
               "{SW} M3", "!due"}},
             {"52",
              {"O1", "!take", "G00 Z{RH}", "?start|!move:G00 X|", "?nostart|!move:G0 X|",
               "{TC}{TW}", "{SW} M3", "!due", "{SO}"}},
             {"53",
              {"G17", "G51", "G54", "!take", "{TC}{TW}", "G40 {SW} M3", "!due", "G0 Z{RH}",
               "!move:G0 X|"}},
             {"56",
              {"!take", "G17", "G90", "{TC}{TW}", "{SW} M3", "!due", "{SO}", "G0 Z{RH}",
               "!move:G0 X|"}},
             {"57",
              {"!take", "G54", "G17", "G90", "{TC}{TW}", "{SW} M3", "!due", "{SO}", "G0 Z{RH}",
               "!move:G0 X|"}},
             {"58",
              {"~%12345*%{BE}", "!take", "G64 G17 G90 ", "{TC}{TW}", "{SW} M3", "!due", "{SO}",
               "G0 Z{RH}", "!move:G0 X|"}},
             // The dialects that write the depth as a spindle word have no height to go to.
             {"107",
              {"~%12345*%{BE}", "!take", "G64 G17 G90 ", "{TC}{TW}", "{SW} M3", "!due", "{SO}",
               "!move:G0 X|"}},
             {"100",
              {"~%12345*%{BE}", "!take", "G64 G17 G90", "{TC}{TW}", "{SW} M3", "!due", "{SO}",
               "G0 Z{RH}", "!move100"}},
             {"60", {"O0200", "!take", "G17 G40 G80 G90 G94 G98", "!due", "{SW} M3"}},
             {"61",
              {"G17 G40 G49 G80 G90", "!take", "{TC}", "{TW}", "{SW} M3", "!due",
               "G0 G58 G43 Z{RH} H{TN}", "!move:G0 X| {TP} {SO}"}},
             {"62",
              {"!take", "G90", "G94", "G17", "G0 G53 Z0", "G0 X0 Y0", "!xy0", "M5", "{TC}", "{TW}",
               "{SW} M3", "!due"}},
             {"63",
              {"G55", "G92 X0 Y0 Z{Z158}", "!take", "{TC}{TW}", "{SW} M3", "M62", "!due",
               "G0 Z{RH}", "!move:G0 X|"}},
             {"65",
              {"!take", "G54", "G17", "G90", "G61.1", "{TC}{TW}", "{SW} M3", "G0 G43 Z3 H{TN}",
               "G0 X0 Y0", "!due", "{SO}", "G0 Z{RH}", "!move:G0 X|"}},
             {"66",
              {"!take", "G17", "G90", "{TC}{TW}", "{SW} M3", "!gear", "G0 Z{RH}", "!move:G0 X|",
               "!due", "{SO}"}},
             {"67",
              {"G17", "G52", "!take", "{TC}{TW}", "{SW} M3", "!due", "{SO}", "G0 Z{RH}",
               "!move:G0 X|"}},
             {"76",
              {"~%{CRLF}", "G55", "G0 Z{RH}", "!move:G0 X|", "!take", "{TC}{TW}", "G54", "G43",
               "{SW}", "!due", "?coolant|{SO}"}},
             {"80", {"M90", "G90", "G75", "G0 Z{-RH}", "!move80", "!take", "{TC}", "M12"}},
             {"81",
              {"!req", "G17", "G90", "G75", "G0 Z{-RH}", "!move:G0 X|", "!toolreq", "!headtool",
               "G97 {SW}", "!due", "!move:G0 X|"}},
             {"84",
              {"!req", "G15 H01", "G53 Z100. M5", "!toolreq", "{TC}{TW}",
               "G90 G0 X{SX} Y{SY} Z{RH}", "{SW} M3"}},
             {"85, 116",
              {"!take", "G54", "G17", "G90", "{TC}{TW}", "{SW} M3", "G0 G43 Z3 H{TN}",
               "!move:G0 X|", "!due", "{SO}"}},
             {"86",
              {"!take", "G17", "G40 G50 G80 G90 G91.1", "{TC}{TW}", "{SW} M3", "G0 Z{RH}",
               "!move:G0 X|", "!due", "{SO}"}},
             {"111",
              {"!take", "G17", "G40 G50 G80 G90 G91.1", "{TC}{TW}", "{SW} M3", "!move:G0 X|",
               "!due", "{SO}"}},
             {"87",
              {"!take", "G90", "{TC}{TW}", "{SW}", "G00 Z{RH}", "!move:G00 X|", "!due", "{SO}"}},
             {"88",
              {"!take", "G90", "G40", "G17", "G60 X0", "{TC}{TW}", "{SW} M3", "M13", "G0 Z{RH}",
               "!move:G0 X|", "!due", "{SO}"}},
             {"90",
              {"!take", "G90 G0 G17 G40", "G49", "{TC}{TW}", "{SW} M03", "G0 G43 Z{RH} H{TN}",
               "!move:G0 X|", "!due", "{SO}"}},
             {"92",
              {"G17", "!take", "{TC}{TW}", "{SW} M03", "M8", "G04 Q8", "G0 Z{RH}", "!move:G0 X|",
               "!due", "?coolant|{SO}"}},
             {"98", {"!take", "G90", "{TC}{TW}", "G00 Z{RH} {SW}", "!move:G00 X|", "!due", "{SO}"}},
             {"115",
              {"~%{BE}", "!take", "G21 G90", "G64", "{TC}{TW}", "!due", "{SO}", "{SW} M3",
               "G0 Z{RH}", "!move115"}},
             {"117",
              {"~%{BE}", "!take", "G21 G90", "G64", "{TC}{TW}", "!due", "{SO}", "{SW} M3",
               "!move:G0 X|"}},
             {"121, 122",
              {"~%{BE}", "!take", "G21 G90", "G64", "{TC}{TW}", "G0 Z{RH}", "!move115"}},
             {"118",
              {"!take", "G54 G17 G21", "G40 G43 G90", "{TC}{TW}", "G43", "!due", "{SO}", "{SW} M03",
               "G94", "G0 Z{RH}", "!move:G0 X|"}},
             {"119",
              {"!take", "G90 G40 G49 G17", "{TC}{TW}", "G0 G43 H{TN} Z{RH}", "!due", "{SW} M3",
               "!move:G0 X|"}},
             {"123", {"!take", "G90 G40 G17", "{TC}{TW}", "{SW} M3", "G0 Z{RH} H{TN}", "!move123"}},
             {"999", {"G90", "G0 Z{RH}", "!move:G0 X|"}},
             // Heidenhain plain language.
             {"22",
              {"BEGIN PGM {PROG} MM", "BLK FORM0.1 Z X{BX0} Y{BY0} Z{BZ0}",
               "BLK FORM0.2 X{BX1} Y{BY1} Z{TOP}", "!take", "{TC} {SW}", "L R F{TW}", "!due",
               "L Z{RH} R FMAX M", "L X{SX} Y{SY} R FMAX M"}},
             {"47",
              {"BEGIN PGM {PROG} MM", "BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}",
               "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "!take", "TOOL DEF {TN} L0 R0", "{TC} {SW}",
               "L R F{TW}", "!due", "L Z{RH} R FMAX M03", "L X{SX} Y{SY} R FMAX M"}},
             {"54",
              {"BEGIN PGM {PROG} MM", "BLK FORM0.1 Z X{BX0} Y{BY0} Z{BZ0}",
               "BLK FORM0.2 X{BX1} Y{BY1} Z{TOP}", "!take", "{TC} {SW}", "!due",
               "L Z{RH} R FMAX M03", "!move:L X| R FMAX M"}},
             {"68",
              {"CYCL DEF 32.0 TOLERANZ", "CYCL DEF 32.1 T0.1", "!take", "{TC} {SW}", "M3", "!due",
               "{SO}", "L Z{RH} FMAX", "!move:L X| FMAX"}},
             {"69",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "!take",
               "TOOL DEF {TN} L0 R0", "{TC} {SW}", "L{TW}", "!due", "{SO}", "L Z{RH} F MAX M03",
               "!move:L X| F MAX"}},
             {"70",
              {"!take", "TOOL DEF {TN} L0 R0", "L R0{TW}", "{TC} {SW}", "!due", "{SO}",
               "L Z{RH} F5000 M03", "!move:L X| F5000"}},
             {"71",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "!take",
               "TOOL DEF {TN} L0 R0", "L R0{TW}", "{TC} {SW}", "!due", "{SO}", "L Z{RH} F5000 M03",
               "!move:L X| F5000"}},
             {"73",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0-5}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{BZ1}",
               "!take", "{TC} {SW}", "?tw|L{TW}", "L Z{RH} F MAX M03", "!move:L X| F MAX M13",
               "!nodue"}},
             {"93",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "!take",
               "TOOL DEF {TN} L0 R0", "{TC} {SW}", "L M06", "!due", "{SO}", "!move:L X| F MAX"}},
             {"99",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "M126",
               "!take", "{TC} {SW}", "M3", "!due", "{SO}", "L Z{RH} FMAX", "!move99"}},
             {"105",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "!take",
               "{TC} {SW}", "!due", "{SO}", "M126", "L Z{RH} F MAX M03", "!move:L X| F MAX",
               "?rot|!rotzero"}},
             {"114",
              {"BLK FORM 0.1 Z X{BX0} Y{BY0} Z{BZ0}", "BLK FORM 0.2 X{BX1} Y{BY1} Z{TOP}", "!take",
               "{TC} {SW}", "!due", "L M3", "{SO}", "L Z{RH} F MAX M03", "!move:L X| F MAX",
               "?rot|!rotzero"}},
             // Rozazuann.
             {"20",
              {"!p2011", "!take", "{TNP}{TC}{TW}", "G17", "G60 X0", "G40", "G90", "{SW} M03",
               "!gear", "G0 Z{RH}", "G0 X{SX} Y{SY}", "!due", "{SO}", "!cyl"}},
             {"39",
              {":P2011=0", "!take", "{TNP}{TC}{TW}", "G17", "G60 X0", "G40", "G90", "{SW} M03",
               "!gear", "G0 Z{RH} B0", "G0 X{SX} Y{SY}", "!due", "{SO}", "M114"}},
             {"55",
              {"!p2011", "P2091={BX0}", "P2092={BX1}", "P2093={BY0}", "P2094={BY1}", "P2095={BZ0}",
               "P2096={TOP}", "!take", "{TC}{TW}", "G17", "G60 X0", "G40", "G90", "{SW} M03",
               "G0 Z{RH}", "!move:G0 X|", "!due", "{SO}", "?nopart1|!cyl"}},
             {"59",
              {"!p2011", "!take", "{TC}{TW}", "G17", "G60 X0", "G40", "G90", "G0{SW} M3", "!gear",
               "G0 Z{RH}", "!move:G0 X|", "!due", "{SO}", "M10", "!cyl"}},
             {"91",
              {"!p2011", "!take", "{TC}{TW}", "G17", "G60 X0", "G40", "G90", "G0{SW} M3", "!due",
               "{SO}", "!gear", "G0 Z{RH}", "!move:G0 X|", "!cyl"}},
             {"101",
              {"!take", "G17", "G90", "M160", "G0 Z0", "S2T0", "G0 X0 Y-1", "G22 L9055", "S0T0",
               "(HIER NULLPUNKTE EINGEBEN)", "!move:G0 X|", "G193 X0 Y0 S1", "S1T1",
               "G1 F=P711 E=P713", "!due", "{SO}", "?m14|M15", "!m14off"}},
             {"108",
              {"G150 Y8999 E63 Z1", "!take", "{TC}{TW}", "G17", "G40", "?op131|G114 K=P781 B0 L2",
               "{SW} M03", "G60 X0 K1 E6", "?op131|G0 Z{RH} B0", "?noop131|G0 Z{RH}",
               "G0 X{SX} Y{SY}", "!due", "{SO}"}},
             {"109",
              {"G150 Y8999 E63 Z1", "!take", "{TC}{TW}", "G17", "G40", "{SW} M03", "G60 X0 K1 E6",
               "?op131|G0 Z{RH} B0", "?noop131|G0 Z{RH}", "G0 X{SX} Y{SY}", "!due", "{SO}"}},
             // Siemens 840D, turning and mill-turn.
             {"32",
              {"!y0", "!take", "G40 G80 G90 G97 G98", "G28 U0 W0", "M201", "{TC}", "{SW} M203",
               "?cyl|G50 W0. H0. U-{ARD}", "?cyl|G0 X{RH}", "?cyl|G0 Z{SX} C{C32}",
               "?nocyl|G50 H0.", "?nocyl|G0 C0.", "?nocyl|G12.1", "?nocyl|G0 Z{RH}",
               "?nocyl|G0 X{SX} Y{SY}", "!due", "M211"}},
             {"64",
              {"!take", "TRANS Z{Z158}", "{TC} D1", "L06", "{SW} M3", "!due", "G0 Z{RH}",
               "!movefirst:G0 X|"}},
             {"72",
              {"!take", "{TC}", "{TW}", "{SW} M3", "G54", "TRANS Z1000", "G00 Z{RH}", "!due",
               "{SO}", "!move:G00 G40 G90 X|"}},
             {"74",
              {"G0 X300 D0", "G0 Z150 D0", "!take", "G19 {TC} D1 M7", "SPOS[1]=0", "TRACYL({RD})",
               "G54", "TRANS X{RR}", "DIAMOF", "G0 G40 G90 G94 Z0 Y0 {SW} M2=3", "!due", "{SO}",
               "!move74"}},
             {"75",
              {"G0 X300 D0", "G0 Z150 D0", "!take", "G17 {TC} D1 M7", "SPOS[1]=0", "DIAMOF",
               "TRANSMIT", "G54", "G0 G40 G90 G94 Z5 {SW} M2=3", "!due", "{SO}", "!move:G0 X|"}},
             {"83",
              {"!take", "Z_HOCH", "G501", "G90 G40 G17", "HSCCFG(1,0.030,3,0.30)", "FFWON", "SOFT",
               "{TC}", "{TW}", "D1", "M13 M46 M21", "M3 {SW}", "G0 Z{RH}", "!move:G0 X|", "!due",
               "{SO}"}},
             {"102, 103", {"G98", "G01 E550 F12000", "G54", "G18", "G01 X250 T00", "Z150"}},
             // Particular formats.
             {"4",
              {"G90", "R Z{RH}", "R X{SX} Y{SY}", "!take", "R Z10.", "M05", "G49 R", "{TC} M06",
               "G48 R", "M03{SW} R Z{RH}"}},
             {"9", {"FASTVEL {RAPID}", "FASTABS Z{RH}", "!move9", "!zrh"}},
             {"106", {"FASTVEL {RAPID}", "!coolantoff", "FASTABS Z{RH}", "!move9", "!zrh"}},
             {"11",
              {"~%PM{BE}", "~N9001{BE}", "G90", "!take", "G18 {TC}{TW}", "G40 {SW} M3", "!due",
               "!move11"}},
             {"12",
              {"G0", "(UOT,1,X0,Y0,Z-240)", "G17", "M05 S0", "G79 Z0", "!take", "{TC}{TW}", "h{TN}",
               "M3 {SW}", "!due", "{SO}", "G0 G90"}},
             {"31",
              {"!take", "=!1 SBC 0 0", "$1", "VEL X10000 Y10000 Z2000",
               "?optblocks|SCZ XVV30 YVV31 ZVV32", "?nooptblocks|SCZ X0.00 Y0.00 ZVV32",
               "MOV Z{-RH}", "MOV X{SX} Y{SY}", "{SW}", "!due", "!scioff"}},
             {"40",
              {"!take", "!partloop", "{TC}{TW}", "{SW} M3", "!due", "!tbc0", "!toolvars",
               "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))", "  Xcall $laenge", "ENDIF",
               "SH", "G0 Z{RH}", "G0 X{SX} Y{SY}"}},
             {"44",
              {";--------- Deklarationsteil ---------", "EXT BAS (BAS_COMMAND :IN,REAL :IN )",
               "DECL AXIS HOME", "~{CRLF}", ";---------- Initialisierung ---------",
               "BAS (#INITMOV,0 )", ";Initialisierung von Geschwindigkeiten,",
               ";Beschleunigungen, $BASE, $TOOL, etc.",
               "HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}", "~{CRLF}",
               ";------------- Hauptteil ------------", "PTP HOME  ; SAK-Fahrt, Homeposition",
               "~{CRLF}", "PTP {X {SX} Y {SY} Z {RH}}"}},
         }},
    };
    // When editing the texts above, keep split literals such as "Me\xdf" "dose" split: a hex
    // escape takes in every hex digit that follows, so joined to the next part it would swallow
    // the "d". The order within a list matters as well: code 34 writes its "%" line before the
    // comments, code 46 after them. The list is built on the first call and the reference stays
    // valid until the process ends.
    return tables;
}

} // namespace vumo
