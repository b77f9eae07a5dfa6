// The text-line store "HS01.TMP": the 379-byte TTextHeader (the drawing header in memory) and
// behind it the 219-byte text lines. Reading and writing the header and single lines, the default
// line, the validity tests and the repair of lines, emptying, compacting and counting, the start-
// up check and the style journal, and the numbered texts.
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"
#include "state/TextRecords.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int32_t kTextHeaderSize = 379;
constexpr int32_t kTextLineSize = 219;
constexpr int32_t kMaxTextLines = 4000;
// The lowest character height a line may have (mm).
constexpr float kMinTextHeight = 0.005f;

struct TTextStoreState {
    TTextHeader DrawingHeader; // the header of "HS01.TMP" in memory
    uint16_t CurrentTextObject = 1;
    TTextLine TextFontRecord; // the current line (its frame is TextObjectAttr)
};
extern TTextStoreState TextStore;

// The current line.
inline TTextLine& CurrentTextLine() {
    return TextStore.TextFontRecord;
}
// The number of lines the header holds, never below 0.
inline int32_t TextLineCount() {
    const int16_t count = TextStore.DrawingHeader.LineCount; // the header is packed
    return std::max<int32_t>(count, 0);
}

struct TLayerTextStats {
    int32_t Characters = 0;
    int16_t Lines = 0;
};

Str255 TextLineFileName(); // the work folder's "HS01.TMP"

// ---- Header --------------------------------------------------------------------------------
// Byte offset of line index + 1 behind the header (an index beyond count + 1 is reported and
// taken as count + 1; at most 4000).
int32_t TextLineOffset(int32_t index);
void InitTextHeader(TTextHeader& header);
void ReadTextHeader(TTextHeader& header);
void LoadTextHeader();
void WriteTextHeader(TTextHeader& header, int32_t n);
void ClearHeaderNoteAndWrite();
inline void ClearDrawingFileNote() {
    ClearHeaderNoteAndWrite();
}
void ValidateTextHeaderNumber(TTextHeader& header);
// A note with a line longer than 50 characters is no note: it is cleared (true when it was).
bool ClearInvalidNote(TTextHeader& header);
bool TextLineFileHasLines();

// ---- Single lines ----------------------------------------------------------------------------
void ReadTextLineParams(TFile& file, int32_t n, TTextLine& line);
void LoadTextLineParams(int32_t n, TTextLine& line);
void WriteTextLine(int32_t n, const TTextLine& params, const TTextFrame& frame);
void SetDefaultTextLine(TTextLine& line);
// X in the middle of the plate, Y the given distance below its top margin line.
void PlaceBelowTopMargin(TTextLine& line, float below);
void LoadDefaultTextLine();
bool LineTextPresent(ShortString<100>& text);
bool TextLineParamsInvalid(const TTextLine& line);
bool TextLineInvalid(const TTextLine& line);
// Forces every field into its range; the number of values changed.
int32_t RepairTextLine(TTextLine& line);
void ClearTextLineExtra(TTextFrame& frame);

// ---- Whole store ---------------------------------------------------------------------------
void ResetTextLines();
void ClearAllLineTexts();
void ClearLayerLineTexts(int16_t layer);
bool DeleteTextLinesOfLayer(int16_t layer);
bool CompactTextLineFile(std::string_view source, std::string_view target);
bool CompactTextLines();
int32_t CountTextLines(int16_t layer);
void CountLayerTextStats(TLayerTextStats stats[51]);
void ReadTextLineLayers(TFile& file, int32_t count, std::vector<int16_t>& layers);
int32_t TakeLineOfLayer(int16_t layer, std::vector<int16_t>& layers);
void CheckTextLineStore(int32_t& count);
// Every stored line in file order until fn returns false; a damaged line cuts the store there.
void ForEachTextLine(const std::function<bool(const TTextLine&)>& fn);
// The same with each line's index (from 1) and the line to change in place; the number of lines
// handed to fn.
int32_t ForEachStoredTextLine(const std::function<bool(int32_t, TTextLine&)>& fn);
void JournalTextStyle();
bool TextFrameOutsideView(const TTextFrame& frame);

// ---- Numbered texts ------------------------------------------------------------------------
// The number behind the marker character 8 in the line's text (digits and signs) becomes itself
// plus the drawing's serial number, padded with zeros to its width; the line is written back to
// the open text-line file as line index (from 1). A text without the marker stays as it is.
void IncrementSerialNumberInText(TFile& file, TTextLine& line, int32_t index);
// The number change of the above on the text alone; false when the text has no marker.
bool AdvanceSerialNumber(ShortString<100>& text);

} // namespace vumo
