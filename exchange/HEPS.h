// EPS and Illustrator: the EPS export, which writes a vector file as an Encapsulated PostScript
// file in the style of Illustrator documents, and the AI and EPS import, a line reader of the
// path operators of such files (not a PostScript interpreter) that brings the painted paths into
// the active layer and, at each Illustrator layer end, into the following layers.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The closing operators of a path: 1 stroke ("s", "S"), 2 fill and stroke ("b", "B").
enum EpsPaintStyle : uint8_t { EpsStroke = 1, EpsFillAndStroke = 2 };

// ---- Export ----------------------------------------------------------------------------------
// Command 3102: the options, the file dialog (folder of parameter group 11), the export.
void ExportEpsCommand(std::string_view source);
// Writes the EPS file (after the curve preparation of the options); no file when the source is
// empty. False when nothing or not all was written.
bool WriteEpsFile(std::string_view source, std::string_view epsFile, uint8_t paintStyle);
// The EPS text of records in memory as WriteEpsFile writes it (without the curve preparation),
// with the box of their extents in millimetres.
std::string EpsTextOfRecords(const std::vector<TVectorRecord>& records, uint8_t paintStyle,
                             float minX, float minY, float maxX, float maxY);
// A length in millimetres as the export writes it: in points, three decimals, -32768..32767.
std::string EpsPoints(float mm);

// ---- Import ----------------------------------------------------------------------------------
enum EpsEndState : uint8_t {
    EpsReading = 0,
    EpsEndOfFile = 1,   // the end of the file or "%%Trailer"
    EpsStackError = 3,  // more than 50 operands, or too few for an operator
    EpsNumberError = 4, // an operand that is no number
};
// What one import read: the painted paths, with a layer marker (128, n) at each change of layer;
// the records before the first marker belong to the target file.
struct TEpsImport {
    std::vector<TVectorRecord> Records;
    uint8_t EndState = EpsReading;
    int32_t Written = 0; // path records painted
};
// curveResolution: line records per curve (0 keeps the curves as Bezier records).
void ReadAiEpsText(std::string_view text, int curveResolution, int16_t activeLayer,
                   int16_t highestLayer, TEpsImport& out);
// Command 3006: asks for the file (folder of parameter group 50) and imports it.
void ImportAiEpsCommand(std::string_view target);
// False, after a message, for PDF files and for files that cannot be opened.
bool IsNotPdfFile(std::string_view file);
void ImportAiEps(std::string_view file, std::string_view target, int curveResolution);

} // namespace vumo
