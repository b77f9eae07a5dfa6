// The drawing file (".SLD"): the 379-byte TTextHeader, the 160-byte parameter parts of the text
// lines, then six sections A to F at the offsets the header gives: the layers' vector records
// behind layer markers, the guide lines (parameter group 1), the layers' tool records (group 15),
// the frame "RAHMEN.TMP", the feature sections and the per-layer compensation settings (group
// 80). Versions 4 to 10 are read, 10 is written.
//
// Saving writes a temporary file beside the target and puts it in the target's place only when
// it is complete: a failed save leaves the previous file as it was. Loading reads and checks the
// whole file before it touches the drawing in work: a damaged or foreign file is refused with
// the reason, and the drawing stays as it was.
#pragma once

#include "state/ShortString.h"
#include "state/TextRecords.h"
#include "vectordata/DrawingIo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TToolRecord;

constexpr uint8_t kDrawingFileVersion = 10;
constexpr int32_t kGuideLineGroupSize = 443;        // parameter group 1
constexpr int32_t kToolRecordSize = 140;            // one entry of group 15
constexpr int32_t kLayerCorrectionGroupSize = 3825; // parameter group 80

// The ops of the layer files that section A keeps. Besides the path, tool and angle records
// these are the arc, ellipse and rectangle elements of the constructions (ops 13, 20, 21, 24
// and the op-0 end record of an arc), so that they survive a save and load.
bool DrawingKeepsOp(uint8_t op);

// mode 1: no text lines, section A a copy of source, B to F empty; 2: the same with B to F;
// 3 to 254: text lines and B to F, A empty; 255: everything (all layers). True when the file
// was written whole and stands under the target name; on a failure message 8 is shown, the
// previous file is kept and the result is false.
bool WriteDrawingFile(std::string_view source, std::string_view target, uint8_t mode);
// Whether the file holds the drawing in work exactly as a save now would write it (mode 255):
// nothing changed since it was saved or opened. False when the file cannot be read.
bool DrawingMatchesFile(std::string_view name);
// Removes the drawings of saves that a kill cut short ("name.SLD~") from the folder (a path that
// ends in a separator).
void RemoveDrawingSaveLeftovers(std::string_view folder);

// Why a file was refused (0 none).
enum TDrawingRefusal : uint8_t {
    DrawingReadable = 0,
    DrawingUnreadableFile = 1, // missing or not readable
    DrawingTooShort = 2,       // shorter than its header
    DrawingBadTextLines = 3,   // the counted text lines do not fit in front of section A
    DrawingBadSections = 4,    // section offsets out of order or beyond the end
    DrawingBadRecords = 5,     // section A is not a whole number of records
};

// A drawing file read whole and checked: the header after the version conversions and the byte
// ranges of the text lines and of each section.
struct TDrawingImage {
    TFileBytes Bytes;
    TTextHeader Header;
    uint8_t StoredVersion = 0;
    int32_t LineCount = 0;
    int32_t A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, End = 0;
    bool HasLayerCorrection = false; // section F is defined (versions 8 to 10)
    std::string_view Range(int32_t from, int32_t to) const {
        if (from < 0 || to <= from || static_cast<size_t>(to) > Bytes.size()) return {};
        return std::string_view(Bytes).substr(static_cast<size_t>(from),
                                              static_cast<size_t>(to - from));
    }
};
TDrawingRefusal ReadDrawingImage(std::string_view name, TDrawingImage& image);
// The message that tells the user why (0 for a readable file).
uint16_t DrawingRefusalMessage(TDrawingRefusal why);

// flags bit 0 clear: open (the drawing in work is replaced); set: merge into it. True when the
// drawing was loaded; false when the file was refused (the drawing in work is untouched and the
// reason was shown) or the user cancelled at a font question before anything changed.
bool LoadDrawing(std::string_view name, uint8_t flags);

bool ToolRecordDefined(const TToolRecord& tool);

} // namespace vumo
