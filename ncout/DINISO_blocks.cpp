// The block kinds around the moves in their plain form: program start and end and the snippet
// files. They keep every program well formed; the dialects' own header and end blocks replace
// them.
#include "ncout/DINISO.h"

#include "frame/pVumo.h"
#include "ncout/DINISO_tables.h"
#include "platform/H3SYS_files.h"

#include <cmath>
#include <string>

namespace vumo {

namespace {

// The rapid block of a dialect for the given position words.
std::string RapidBlock(const NcWriterState& s, const std::string& words) {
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

bool WritesGCodeEnd(int32_t code) {
    const int32_t kind = DialectValue(NcTable::MoveTemplate, code);
    return kind == MtG1 || kind == MtG01 || kind == MtHead || kind == Mt101;
}

} // namespace

void WriteNcHeader(NcWriterState& s) {
    if (s.Code == 0) EmitNcBlock(s, s.Group14.UserStartText.view());
    const TNcOutputSettings& g = s.Group14;
    if (g.StartX > -9999.0f && g.StartY > -9999.0f) {
        // The start position is written whole, so that every later word has a known origin.
        s.CurrentPos = TVectorRecord{0, kUnknownPosition, kUnknownPosition, kUnknownPosition};
        const std::string words =
            NcPositionWords(s, TVectorRecord{0, g.StartX, g.StartY, -g.RetractHeight});
        if (!words.empty()) EmitNcBlock(s, RapidBlock(s, words));
        s.CurrentPos = TVectorRecord{0, g.StartX, g.StartY, -g.RetractHeight};
    }
}

void WriteNcEnd(NcWriterState& s) {
    TVectorRecord park = s.CurrentPos;
    park.Z = -s.Group14.RetractHeight;
    const std::string words = NcPositionWords(s, park);
    if (!words.empty()) EmitNcBlock(s, RapidBlock(s, words));
    if (WritesGCodeEnd(s.Code)) EmitNcBlock(s, "M30");
    if (s.Code == 0) EmitNcBlock(s, s.Group14.UserEndText.view());
}

void InsertNcSnippetFile(NcWriterState& s, std::string_view name) {
    const Str255 path = Program.WorkFolder + name;
    if (!FileExistsChecked(path.view())) return;
    TTextFile f;
    AssignFileChecked(f, path.view());
    if (!ResetTextChecked(f)) return;
    while (!Eof(f)) {
        Str255 line;
        ReadLnChecked(f, line);
        EmitNcBlock(s, line.view());
    }
    CloseFileChecked(f);
}

} // namespace vumo
