/*
 * Keeps the text lines of the drawing in one binary file: a header, then records of kTextLineSize
 * bytes whose first 160 bytes hold the parameters and whose rest holds the frame. The header's
 * LineCount decides which records count, whatever the file length. TextStore.DrawingHeader is the
 * copy in memory; it must be loaded before offsets are computed, while most scans take the count
 * from the file itself. Single and bulk reads repair damaged values or fall back to the default
 * line, whereas ForEachStoredTextLine cuts the store at the first unusable line. Emptied lines
 * stay in place until a compaction closes the gaps and renumbers the rest.
 */
#include "vectordata/TextLineStore.h"
#include "state/ModuleState.h"
#include "vectordata/TextLineStore_bulk.h"

#include "platform/H3SYS.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/ParamDefaults.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

// Shared by the whole module: the header in memory, the number of the current line (counted from
// 1) and the record with the current font settings.
TTextStoreState TextStore;
VUMO_STATE(TextStore, Drawing);

namespace {
// False means that the file is not open and f must not be used. The record size of 1 makes all
// positions byte positions; callers pass mode 0 for reading and 2 when they also write.
bool OpenStore(TFile& f, uint8_t mode) {
    const Str255 name = TextLineFileName();
    return GuardedCall([&] {
        AssignFileChecked(f, name.view());
        ResetFileChecked(f, 1, mode);
    });
}

// Reads n bytes at pos; the count read.
uint32_t ReadAt(TFile& f, int32_t pos, void* buf, uint32_t n) {
    // At the end of the file the count can be less than n, so callers must compare it before they
    // use the buffer.
    SeekChecked(f, pos);
    uint32_t got = 0;
    BlockReadLongChecked(f, buf, n, got);
    return got;
}

uint32_t WriteAt(TFile& f, int32_t pos, const void* buf, uint32_t n) {
    SeekChecked(f, pos);
    uint32_t put = 0;
    BlockWriteLongChecked(f, buf, n, put);
    return put;
}

bool ValidAlignment(uint8_t a) {
    for (uint8_t c : {76, 90, 82, 140, 154, 146, 204, 218, 210})
        if (a == c) return true;
    return false;
}

void CopyWorkAreaInto(TTextHeader& h) {
    // The header begins with the same 18 bytes as the work area. A change to the layout of either
    // record breaks this copy.
    std::memcpy(static_cast<void*>(&h), &View.WorkArea, 18);
    const TAreaRect& g = View.WorkAreaGuides;
    h.MarginLeft = g.lowerLeft.X;
    h.MarginTop = g.upperRight.Y;
    h.MarginRight = g.upperRight.X;
    h.MarginBottom = g.lowerLeft.Y;
}

int32_t HeaderCount(const TTextHeader& h) {
    // A damaged negative count is treated as an empty store.
    return std::max<int32_t>(h.LineCount, 0);
}
} // namespace

Str255 TextLineFileName() {
    return WorkFile(kTextLinesFile);
}

// ---- Header --------------------------------------------------------------------------------

int32_t TextLineOffset(int32_t index) {
    // Gives the size of the first index lines without the header, so callers pass n - 1 and add
    // kTextHeaderSize. With 3 lines an index of 5 is reported and reduced to 4. The count comes
    // from the header in memory, which must match the file.
    const int32_t count = HeaderCount(TextStore.DrawingHeader);
    if (index > count + 1) {
        Str255 text(LanguageWord(kWordTextLineError) + std::to_string(index) + "!");
        text.SetLength(std::min<int>(text.len, 40));
        ShowInfo(text);
        WriteLogEntry(0, text.view());
        index = count + 1;
    }
    if (index <= 0) return 0;
    return std::min(index, kMaxTextLines) * kTextLineSize;
}

void InitTextHeader(TTextHeader& h) {
    CopyWorkAreaInto(h);
    h.GuideFlags = 7;
    h.LineCount = 0;
    // Copied as one block over the consecutive fields from LargerSize on, so the order here must
    // follow their declaration.
    const float style[10] = {150, 75, 50, 50, 150, 10, 1.0f, 110, 150, 10};
    std::memcpy(&h.LargerSize, style, sizeof style);
    h.SerialNumber = 1;
    h.SectionE = h.SectionF = h.SectionEnd = 0;
    std::memset(static_cast<void*>(h.Reserved), 0, sizeof h.Reserved);
    h.GuideDistance = 3.0f;
    h.Version = 8;
    // Works on TextStore.DrawingHeader whichever header h is; ReadTextHeader writes h itself
    // afterwards.
    ClearHeaderNoteAndWrite();
    TextStore.CurrentTextObject = 1;
}

void ReadTextHeader(TTextHeader& header) {
    const Str255 name = TextLineFileName();
    if (!FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    // A new or too short file gets a fresh header, so a caller receives usable fields in either
    // case.
    if (FileSizeBytes(name.view()) < kTextHeaderSize) {
        InitTextHeader(header);
        WriteTextHeader(header, 0);
        return;
    }
    ReadFileStart(name.view(), &header, kTextHeaderSize);
    ClearInvalidNote(header);
}

void LoadTextHeader() {
    ReadTextHeader(TextStore.DrawingHeader);
}

void WriteTextHeader(TTextHeader& header, int32_t n) {
    // The count can only be raised here, and n = 0 leaves it alone. To lower it, set LineCount
    // before the call, as WriteTextLinesFrom does.
    if (header.LineCount < n) header.LineCount = static_cast<int16_t>(std::min(n, kMaxTextLines));
    const Str255 name = TextLineFileName();
    if (!FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    TFile f;
    if (!OpenStore(f, 2)) return;
    WriteAt(f, 0, &header, kTextHeaderSize);
    CloseFileChecked(f);
}

void ClearHeaderNoteAndWrite() {
    std::memset(static_cast<void*>(TextStore.DrawingHeader.Note), 0,
                sizeof TextStore.DrawingHeader.Note);
    // The count is not raised to the current line: a header must not claim lines that the
    // store does not hold (the drawing would seem to have texts to save).
    WriteTextHeader(TextStore.DrawingHeader, 0);
}

void ValidateTextHeaderNumber(TTextHeader& header) {
    // A serial number of 0 would leave the numbers in the texts unchanged. The value is widened
    // first because the smallest 32-bit integer has no positive counterpart.
    if (header.SerialNumber == 0 || std::abs(static_cast<int64_t>(header.SerialNumber)) > 100000)
        header.SerialNumber = 1;
}

bool ClearInvalidNote(TTextHeader& header) {
    // One length beyond the capacity is enough to discard the whole note. Only the header in
    // memory changes; the file keeps its note until the next header write.
    for (const auto& line : header.Note)
        if (line.len > line.Capacity()) {
            std::memset(static_cast<void*>(header.Note), 0, sizeof header.Note);
            return true;
        }
    return false;
}

bool TextLineFileHasLines() {
    return FileSizeBytes(TextLineFileName().view()) >= kTextHeaderSize + 1;
}

// ---- Single lines ----------------------------------------------------------------------------

void ReadTextLineParams(TFile& file, int32_t n, TTextLine& line) {
    TTextHeader h;
    const bool haveHeader = ReadAt(file, 0, &h, kTextHeaderSize) == kTextHeaderSize;
    const int32_t pos = kTextHeaderSize + (n - 1) * kTextLineSize;
    // The order matters: h is filled only if the header was read whole, so that test must come
    // before LineCount. The last record may lack its frame, hence 160 bytes and not the full size.
    // The frame is not read here.
    if (!haveHeader || n < 1 || n > h.LineCount || FileSizeChecked(file) < pos + 160 ||
        ReadAt(file, pos, &line, 160) != 160) {
        SetDefaultTextLine(line);
        return;
    }
    RepairTextLine(line);
}

void LoadTextLineParams(int32_t n, TTextLine& line) {
    TFile f;
    if (!FileExistsChecked(TextLineFileName().view()) || !OpenStore(f, 0)) {
        SetDefaultTextLine(line);
        return;
    }
    ReadTextLineParams(f, n, line);
    CloseFileChecked(f);
}

// Does not raise LineCount; a line added behind the last one counts only after WriteTextHeader has
// been called with its number.
void WriteTextLine(int32_t n, const TTextLine& params, const TTextFrame& frame) {
    const Str255 name = TextLineFileName();
    if (!FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    TFile f;
    if (!OpenStore(f, 2)) return;
    const int32_t pos = kTextHeaderSize + TextLineOffset(n - 1);
    WriteAt(f, pos, &params, 160);
    WriteAt(f, pos + 160, &frame, sizeof frame);
    CloseFileChecked(f);
}

std::vector<TTextLine> ReadAllTextLines() {
    std::vector<TTextLine> lines;
    TFile f;
    if (!FileExistsChecked(TextLineFileName().view()) || !OpenStore(f, 0)) return lines;
    TTextHeader h;
    if (ReadAt(f, 0, &h, kTextHeaderSize) == kTextHeaderSize) {
        // Limits the size of the bulk read, as the count comes from the file.
        const int32_t count = std::clamp<int32_t>(h.LineCount, 0, kMaxTextLines);
        std::vector<char> bytes(static_cast<size_t>(count) * kTextLineSize);
        const uint32_t got =
            ReadAt(f, kTextHeaderSize, bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The result keeps one entry per counted line, even for missing ones, so entry i is line i
        // + 1.
        lines.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            TTextLine& line = lines[static_cast<size_t>(i)];
            const size_t at = static_cast<size_t>(i) * kTextLineSize;
            if (got < at + 160) {
                // A line the file does not hold reads as the default line, as one by one.
                SetDefaultTextLine(line);
                continue;
            }
            std::memcpy(static_cast<void*>(&line), bytes.data() + at, 160);
            RepairTextLine(line);
            // Frames are not handed out by this read; they come back zeroed.
            ClearTextLineExtra(line.Frame);
        }
    }
    CloseFileChecked(f);
    return lines;
}

// Both ends count from 1 and are included; an empty range leaves the file untouched. The lines are
// repaired in place, so the caller's vector then matches what was written.
void WriteTextLineRange(std::vector<TTextLine>& lines, int32_t first, int32_t last) {
    first = std::max(first, 1);
    last = std::min({last, static_cast<int32_t>(lines.size()), kMaxTextLines});
    if (last < first) return;
    const Str255 name = TextLineFileName();
    if (!FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    TFile f;
    if (!OpenStore(f, 2)) return;
    // The zeros also fill the frame parts, so writing a range clears the stored frames of its
    // lines.
    std::vector<char> bytes(static_cast<size_t>(last - first + 1) * kTextLineSize, 0);
    for (int32_t i = first; i <= last; ++i) {
        TTextLine& line = lines[static_cast<size_t>(i - 1)];
        RepairTextLine(line);
        std::memcpy(bytes.data() + static_cast<size_t>(i - first) * kTextLineSize,
                    static_cast<const void*>(&line), 160);
    }
    WriteAt(f, kTextHeaderSize + (first - 1) * kTextLineSize, bytes.data(),
            static_cast<uint32_t>(bytes.size()));
    CloseFileChecked(f);
}

void WriteTextLinesFrom(std::vector<TTextLine>& lines, int32_t from) {
    const int32_t count = std::min(static_cast<int32_t>(lines.size()), kMaxTextLines);
    WriteTextLineRange(lines, from, count);
    TTextHeader& h = TextStore.DrawingHeader;
    // Set directly because WriteTextHeader would not lower it when lines have been removed.
    h.LineCount = static_cast<int16_t>(count);
    WriteTextHeader(h, count);
    TFile f;
    if (!OpenStore(f, 2)) return;
    const int32_t end = kTextHeaderSize + count * kTextLineSize;
    // Cuts off records left from a longer store. With from behind the last line, only the header
    // and this cut take effect.
    if (FileSizeChecked(f) > end) {
        SeekChecked(f, end);
        TruncateChecked(f);
    }
    CloseFileChecked(f);
}

void SetDefaultTextLine(TTextLine& line) {
    ReadParamGroup(kTextLineParamGroup, &line, kTextLineParamSize);
    // A placeholder, since TextLineInvalid refuses an empty text; without it the settings would be
    // reset on each call. It is emptied again below.
    line.Text = "X";
    if (TextLineInvalid(line)) {
        ResetTextFontSettings();
        ReadParamGroup(kTextLineParamGroup, &line, kTextLineParamSize);
    }
    PlaceBelowTopMargin(line, 10.0f);
    line.Text = "";
    // Without the limit an active layer of -1 would turn into 65535.
    line.Layer = static_cast<uint16_t>(std::max<int16_t>(LayerFiles.ActiveLayer, 0));
    ClearTextLineExtra(line.Frame);
}

void PlaceBelowTopMargin(TTextLine& line, float below) {
    // The margins in mm: a positive setting is a percentage, a negative one a size in mm.
    float m[4];
    ComputePlateMargins(m);
    const TAreaRect& a = View.WorkArea;
    line.X = (a.lowerLeft.X + a.upperRight.X) / 2;
    // With the upper edge at 297, m[3] at 20 and below at 10, the line is placed at 267.
    line.Y = a.upperRight.Y - m[3] - below;
}

void LoadDefaultTextLine() {
    TTextLine& line = TextStore.TextFontRecord;
    ReadParamGroup(kTextLineParamGroup, &line, kTextLineParamSize);
    // Tests the parameters only, because an empty text is no reason to reset the font settings.
    if (TextLineParamsInvalid(line)) {
        ResetTextFontSettings();
        ReadParamGroup(kTextLineParamGroup, &line, kTextLineParamSize);
    }
}

bool LineTextPresent(ShortString<100>& text) {
    // Also corrects an overlong length in the caller's record. A text of one blank counts as
    // present, which CompactTextLineFile relies on to keep blanked lines.
    if (text.len > 100) text.len = 100;
    return text.len > 0;
}

bool TextLineParamsInvalid(const TTextLine& l) {
    // Comparisons with NaN are false, so the limits alone would let such a value through.
    auto bad = [](float v) { return !std::isfinite(v); };
    if (l.Text.len > 100) return true;
    if (bad(l.X) || bad(l.Y) || std::fabs(l.X) > 10000 || std::fabs(l.Y) > 10000) return true;
    if (bad(l.Angle) || std::fabs(l.Angle) > 360) return true;
    // The lowest height is the one the repair and the height stepper allow.
    if (bad(l.Height) || l.Height > 10000 || l.Height < kMinTextHeight) return true;
    if (bad(l.WidthFactor) || std::fabs(l.WidthFactor) > 10000 || std::fabs(l.WidthFactor) < 0.01f)
        return true;
    if (bad(l.Length) || std::fabs(l.Length) > 10000 || std::fabs(l.Length) < 0.001f) return true;
    if (l.WidthMode != 'V' && l.WidthMode != 'B' && l.WidthMode != 'T') return true;
    if (bad(l.Slant) || std::fabs(l.Slant) > 50) return true;
    if (bad(l.Spacing) || std::fabs(l.Spacing) > 10000) return true;
    // A radius of 0 is allowed, and so are magnitudes from 1 up; 0.5 is refused.
    const float r = std::fabs(l.ArcRadius);
    if (bad(l.ArcRadius) || r > 10000 || (r > 0 && r < 1)) return true;
    return false;
}

bool TextLineInvalid(const TTextLine& line) {
    return line.Text.len == 0 || TextLineParamsInvalid(line);
}

// Returns the number of corrections, so 0 means the record needs no rewriting. One field can count
// twice: a NaN height first becomes 0 and then, being below the minimum, 10.
int32_t RepairTextLine(TTextLine& l) {
    // Fields are read and written by value: the record is packed.
    int32_t n = 0;
    auto rule = [&n](float v) {
        if (!std::isfinite(v) || std::fabs(v) > 10000.0f) {
            ++n;
            return 0.0f;
        }
        return v;
    };
    auto angle = [&] {
        l.Angle = rule(l.Angle);
        if (std::fabs(l.Angle) > 360) l.Angle = 0.0f, ++n;
    };
    if (l.Text.len > 100) l.Text.len = 0, ++n;
    l.X = rule(l.X);
    l.Y = rule(l.Y);
    // A font name that is too long is shortened, while an overlong text is emptied.
    if (l.FontName.len > 12) l.FontName.len = 12, ++n;
    angle();
    if (l.CaseMode != 'G' && l.CaseMode != 'K') l.CaseMode = 'K', ++n;
    l.Height = rule(l.Height);
    if (l.Height < kMinTextHeight || l.Height > 9999.99f) l.Height = 10.0f, ++n;
    // A factor that the validity test refuses is repaired: a repaired line is always valid, so
    // drawing it never cuts the store.
    l.WidthFactor = rule(l.WidthFactor);
    if (std::fabs(l.WidthFactor) < 0.01f) l.WidthFactor = 1.0f, ++n;
    l.Length = rule(l.Length);
    if (std::fabs(l.Length) > 10000 || std::fabs(l.Length) < 0.001f) l.Length = 1.0f, ++n;
    if (l.WidthMode != 'V' && l.WidthMode != 'B' && l.WidthMode != 'T') l.WidthMode = 'V', ++n;
    l.Slant = rule(l.Slant);
    if (std::fabs(l.Slant) > 50) l.Slant = 0.0f, ++n;
    l.Spacing = rule(l.Spacing);
    if (l.Spacing > 10000 || l.Spacing < 0) l.Spacing = 2.5f, ++n;
    if (!ValidAlignment(l.Alignment)) l.Alignment = 90, ++n;
    l.ArcRadius = rule(l.ArcRadius);
    if (std::fabs(l.ArcRadius) > 0 && std::fabs(l.ArcRadius) < 1) l.ArcRadius = 0.0f, ++n;
    angle();
    if (l.Direction != 'N' && l.Direction != 'P') l.Direction = 'P', ++n;
    l.LinePitch = rule(l.LinePitch);
    // The field is unsigned, so the upper limit is enough.
    if (l.Layer > 50) l.Layer = 0, ++n;
    return n;
}

void ClearTextLineExtra(TTextFrame& frame) {
    std::memset(static_cast<void*>(&frame), 0, sizeof frame);
}

// ---- Whole store ---------------------------------------------------------------------------

void ResetTextLines() {
    TTextHeader& h = TextStore.DrawingHeader;
    // Read first so that the style values and the serial number survive; only the area, margins,
    // guide flags and count are replaced.
    ReadTextHeader(h);
    CopyWorkAreaInto(h);
    h.GuideFlags = View.WorkAreaGuides.lowerLeft.op;
    h.LineCount = 0;
    SaveBytes(TextLineFileName().view(), &h, kTextHeaderSize);
    TextStore.CurrentTextObject = 1;
    CreateEmptyFile(WorkFile(kVekAR2).view());
    SetDefaultTextLine(TextStore.TextFontRecord);
    ClearTextLineExtra(TextStore.TextFontRecord.Frame);
}

namespace {
// Calls fn(index, line, bytes read) for every counted line; a true result writes the first
// `write` bytes of the line back.
template <class Fn> void ForEachLine(uint8_t mode, Fn fn) {
    if (!FileExistsChecked(TextLineFileName().view())) return;
    TFile f;
    if (!OpenStore(f, mode)) return;
    TTextHeader h;
    if (ReadAt(f, 0, &h, kTextHeaderSize) == kTextHeaderSize) {
        // The count is taken from the file, so changes to the header in memory must be written
        // before a scan.
        const int32_t count = std::min(HeaderCount(h), kMaxTextLines);
        for (int32_t i = 0; i < count; ++i) {
            TTextLine line;
            // A record cut short by the end of the file then has zeros in its missing part; fn
            // receives the byte count to judge that itself.
            std::memset(static_cast<void*>(&line), 0, sizeof line);
            const int32_t pos = kTextHeaderSize + i * kTextLineSize;
            const uint32_t got = ReadAt(f, pos, &line, kTextLineSize);
            const uint32_t write = fn(i, line, got);
            // Needs a store opened with mode 2. Callbacks of read-only scans must return 0.
            if (write) WriteAt(f, pos, &line, write);
        }
    }
    CloseFileChecked(f);
}
} // namespace

void ClearAllLineTexts() {
    ForEachLine(2, [](int32_t, TTextLine& line, uint32_t got) -> uint32_t {
        if (got < 160) return 0;
        // A blank, not an empty text: the line keeps its record and its number through a
        // compaction.
        line.Text = " ";
        return 160;
    });
}

void ClearLayerLineTexts(int16_t layer) {
    ForEachLine(2, [layer](int32_t, TTextLine& line, uint32_t got) -> uint32_t {
        if (got < 160 || line.Layer != static_cast<uint16_t>(layer)) return 0;
        // Emptied, so the next compaction removes the line; until then the numbers of the others
        // stay valid.
        line.Text = "";
        return 160;
    });
}

bool DeleteTextLinesOfLayer(int16_t layer) {
    // Must come first, as the compaction recognises lines to drop only by their empty text.
    ClearLayerLineTexts(layer);
    return CompactTextLines();
}

bool CompactTextLineFile(std::string_view source, std::string_view target) {
    std::string in;
    LoadBytes(source, in);
    // With no whole header the target is not written at all.
    if (in.size() < static_cast<size_t>(kTextHeaderSize)) return false;
    TTextHeader h;
    std::memcpy(&h, in.data(), kTextHeaderSize);
    std::string out(in.data(), kTextHeaderSize);
    int32_t kept = 0;
    const int32_t count = std::min(HeaderCount(h), kMaxTextLines);
    for (int32_t i = 0; i < count; ++i) {
        const size_t pos = kTextHeaderSize + static_cast<size_t>(i) * kTextLineSize;
        if (pos + 160 > in.size()) break;
        TTextLine line;
        std::memset(static_cast<void*>(&line), 0, sizeof line);
        // A last record with an incomplete frame is still kept, the missing bytes being zero.
        std::memcpy(&line, in.data() + pos, std::min<size_t>(kTextLineSize, in.size() - pos));
        if (!LineTextPresent(line.Text)) continue;
        // Always a full record, so the next line starts at its proper place.
        out.append(reinterpret_cast<const char*>(&line), kTextLineSize);
        ++kept;
    }
    // Compares with the stored count: with 5 lines of which 2 are empty, 3 are kept and the result
    // is true.
    const bool changed = kept != h.LineCount;
    h.LineCount = static_cast<int16_t>(kept);
    std::memcpy(out.data(), &h, kTextHeaderSize);
    SaveBytes(target, out.data(), out.size());
    // Line numbers may have shifted, so the current line goes back to the first.
    TextStore.CurrentTextObject = 1;
    return changed;
}

bool CompactTextLines() {
    const Str255 temp = WorkFile(kTextLinesCompactFile), store = TextLineFileName();
    const bool changed = CompactTextLineFile(store.view(), temp.view());
    // The compacted copy is complete before it replaces the store.
    if (FileExistsChecked(temp.view())) MoveFileReplacing(temp.view(), store.view());
    // The header in memory still has the old count, which TextLineOffset would go on using.
    LoadTextHeader();
    return changed;
}

int32_t CountTextLines(int16_t layer) {
    int32_t n = 0;
    ForEachLine(0, [&](int32_t, TTextLine& line, uint32_t got) -> uint32_t {
        // Layer -1 counts the lines of all layers.
        if (got >= 160 && LineTextPresent(line.Text) &&
            (layer == -1 || line.Layer == static_cast<uint16_t>(layer)))
            ++n;
        return 0;
    });
    return n;
}

void CountLayerTextStats(TLayerTextStats stats[51]) {
    for (int i = 0; i < 51; ++i) stats[i] = TLayerTextStats{};
    ForEachLine(0, [&](int32_t, TTextLine& line, uint32_t got) -> uint32_t {
        // Asks for the whole record including the frame, and skips layers that have no entry in
        // stats.
        if (got < static_cast<uint32_t>(kTextLineSize) || !LineTextPresent(line.Text) ||
            line.Layer > 50)
            return 0;
        TLayerTextStats& s = stats[line.Layer];
        ++s.Lines;
        // Blanks and control codes do not count: "A b" adds 2. The cast keeps codes above 127 from
        // being negative.
        for (int i = 1; i <= line.Text.len; ++i)
            if (static_cast<uint8_t>(line.Text[i]) > 32) ++s.Characters;
        return 0;
    });
}

void ReadTextLineLayers(TFile& file, int32_t count, std::vector<int16_t>& layers) {
    // An entry of -1 marks a line that is empty or could not be read, so index i still stands for
    // line i + 1.
    layers.assign(static_cast<size_t>(std::max(count, 0)), -1);
    for (int32_t i = 0; i < count; ++i) {
        TTextLine line;
        if (ReadAt(file, kTextHeaderSize + i * kTextLineSize, &line, 160) < 160) break;
        if (LineTextPresent(line.Text))
            layers[static_cast<size_t>(i)] = static_cast<int16_t>(line.Layer);
    }
}

int32_t TakeLineOfLayer(int16_t layer, std::vector<int16_t>& layers) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == layer) {
            // Marks the line as used, so repeated calls yield the layer's lines in turn: with {2,
            // 5, 2} and layer 2 the results are 1, 3 and then -1. The layer must not be -1, which
            // would match used entries.
            layers[i] = -1;
            return static_cast<int32_t>(i) + 1;
        }
    return -1;
}

// Checks the header and then each line, and writes back what had to be corrected. The count
// returned is the number of corrections, not of lines.
void CheckTextLineStore(int32_t& count) {
    count = 0;
    TTextHeader& h = TextStore.DrawingHeader;
    ReadTextHeader(h);
    int32_t fixes = 0;
    auto rule = [&fixes](float v) {
        if (!std::isfinite(v) || std::fabs(v) > 10000.0f) {
            ++fixes;
            return 0.0f;
        }
        return v;
    };
    // Style values must lie between 1 and 1000; anything else becomes 100.
    auto style = [&fixes](float v) {
        if (!std::isfinite(v) || v < 1 || v > 1000) {
            ++fixes;
            return 100.0f;
        }
        return v;
    };
    h.AreaXMin = rule(h.AreaXMin), h.AreaYMin = rule(h.AreaYMin);
    h.AreaXMax = rule(h.AreaXMax), h.AreaYMax = rule(h.AreaYMax);
    h.MarginLeft = rule(h.MarginLeft), h.MarginTop = rule(h.MarginTop);
    h.MarginRight = rule(h.MarginRight), h.MarginBottom = rule(h.MarginBottom);
    // A count that is too high is replaced by 0, not by the limit, so the line scan below then
    // visits nothing.
    if (h.LineCount > kMaxTextLines) h.LineCount = 0, ++fixes;
    h.LargerSize = style(h.LargerSize), h.SmallerSize = style(h.SmallerSize);
    h.RaisePercent = style(h.RaisePercent), h.LowerPercent = style(h.LowerPercent);
    h.WidenPercent = style(h.WidenPercent), h.AddedSlant = style(h.AddedSlant);
    h.Style65 = style(h.Style65), h.StyleSp = style(h.StyleSp);
    // Written as a negated range so that NaN is caught too.
    if (!(h.SpaceFactor >= 0 && h.SpaceFactor <= 100)) h.SpaceFactor = 1, ++fixes;
    h.ShearAngle = rule(h.ShearAngle);
    if (std::fabs(h.ShearAngle) > 45) h.ShearAngle = 0, ++fixes;
    if (h.SectionA < 0) h.SectionA = 9999999, ++fixes;
    if (h.SectionB < 0) h.SectionB = 9999999, ++fixes;
    if (h.SectionC < 0) h.SectionC = 9999999, ++fixes;
    if (h.SectionD < 0) h.SectionD = 9999999, ++fixes;
    if (h.SerialNumber == 0 || std::abs(static_cast<int64_t>(h.SerialNumber)) > 999999)
        h.SerialNumber = 1, ++fixes;
    // Must happen before the scan, because ForEachLine reads the count from the file.
    if (fixes) WriteTextHeader(h, 0);
    count += fixes;
    ForEachLine(2, [&](int32_t, TTextLine& line, uint32_t got) -> uint32_t {
        if (got < static_cast<uint32_t>(kTextLineSize)) return 0;
        const int32_t n = RepairTextLine(line);
        count += n;
        // Only lines that needed a correction are written, each as a whole record.
        return n ? kTextLineSize : 0;
    });
}

// Logs the text style in two entries, each cut to 80 characters. The space factor is logged times
// 100, as a percentage.
void JournalTextStyle() {
    const TTextHeader& h = TextStore.DrawingHeader;
    auto f = [](float v) {
        return std::string(TrimLeadingBlanks(FormatFloat(0, 3, v).view()).view());
    };
    std::string a = "SPar Gr=" + f(h.LargerSize) + " Kl=" + f(h.SmallerSize) +
                    " Ho=" + f(h.RaisePercent) + " Ti=" + f(h.LowerPercent) +
                    " Ve=" + f(h.WidenPercent);
    std::string b = "SPar Ne=" + f(h.AddedSlant) + " Sp=" + f(h.StyleSp) +
                    " Sv=" + f(h.ShearAngle) + " Wa=" + f(h.SpaceFactor * 100) +
                    " Nr=" + std::to_string(h.SerialNumber);
    WriteLogEntry(9805, std::string_view(a).substr(0, 80));
    WriteLogEntry(9806, std::string_view(b).substr(0, 80));
}

bool TextFrameOutsideView(const TTextFrame& fr) {
    const float xs[4] = {fr.P1X, fr.P2X, fr.P3X, fr.P4X}, ys[4] = {fr.P1Y, fr.P2Y, fr.P3Y, fr.P4Y};
    // Compares the box around the four corners with the view, so a slanted frame may count as
    // visible when only its box overlaps. Touching the border is not outside: with a right edge at
    // 100, a frame from 100 on is visible and one from 101 on is not.
    const float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    return x1 < View.ViewOriginX || x0 > View.ViewMaxX || y1 < View.ViewOriginY ||
           y0 > View.ViewMaxY;
}

namespace {

bool LineUnusable(const TTextLine& line) {
    return TextLineParamsInvalid(line) || line.Layer > 50;
}

} // namespace

// Runs fn(index, line) over the counted lines of the store in file order. A line that cannot be
// read whole or is damaged cuts the store there (count and file length), so that later runs
// never meet it again. fn returns false to end the loop. Returns the number of lines handed to fn.
int32_t ForEachStoredTextLine(const std::function<bool(int32_t, TTextLine&)>& fn) {
    TTextHeader& h = TextStore.DrawingHeader;
    ReadTextHeader(h);
    const int32_t count = std::min<int32_t>(std::max<int32_t>(h.LineCount, 0), kMaxTextLines);
    if (count == 0) return 0;
    TFile f;
    const Str255 name = TextLineFileName();
    if (!GuardedCall([&] {
            AssignFileChecked(f, name.view());
            ResetFileChecked(f, 1, 2);
        }))
        return 0;
    int32_t done = 0;
    for (int32_t b = 1; b <= count; ++b) {
        TTextLine line;
        std::memset(static_cast<void*>(&line), 0, sizeof line);
        const int32_t pos = kTextHeaderSize + (b - 1) * kTextLineSize;
        SeekChecked(f, pos);
        uint32_t got = 0;
        BlockReadLongChecked(f, &line, kTextLineSize, got);
        if (got < kTextLineParamSize || LineUnusable(line)) {
            h.LineCount = static_cast<int16_t>(b - 1);
            SeekChecked(f, 0);
            uint32_t put = 0;
            BlockWriteLongChecked(f, &h, kTextHeaderSize, put);
            SeekChecked(f, pos);
            Truncate(f);
            break;
        }
        // Counted before the call, so the line at which fn stops is included. Changes that fn
        // makes to the line are not written back.
        ++done;
        if (!fn(b, line)) break;
    }
    CloseFileChecked(f);
    return done;
}

void ForEachTextLine(const std::function<bool(const TTextLine&)>& fn) {
    ForEachStoredTextLine([&](int32_t, TTextLine& line) { return fn(line); });
}

void IncrementSerialNumberInText(TFile& file, TTextLine& line, int32_t index) {
    if (!AdvanceSerialNumber(line.Text)) return;
    // The index counts from 1. Only the 160 parameter bytes are replaced, so the stored frame
    // stays as it was.
    SeekChecked(file, kTextHeaderSize + TextLineOffset(index - 1));
    uint16_t put = 0;
    BlockWriteChecked(file, &line, 160, put);
}

// Adds the header's serial number to the number behind the first character with code 8 and keeps
// its width. With a serial number of 1, "007" behind the marker gives 7 + 1 = 8, padded by two
// zeros to "008". The marker stays, so the text can be advanced again; without one the text is
// unchanged and the result is false.
bool AdvanceSerialNumber(ShortString<100>& text) {
    const int n = std::min<int>(text.len, 100);
    int marker = 0;
    for (int i = 1; i <= n && marker == 0; ++i)
        if (text[i] == 8) marker = i;
    if (marker == 0) return false;
    int end = marker; // the run: digits and signs after the marker
    while (end < n && ((text[end + 1] >= '0' && text[end + 1] <= '9') || text[end + 1] == '-' ||
                       text[end + 1] == '+'))
        ++end;
    // Positions in the text count from 1 but s starts at 0, so s + marker is the character behind
    // the marker.
    const std::string run(text.s + marker, static_cast<size_t>(end - marker));
    int width = static_cast<int>(run.size());
    if (!run.empty() && (run[0] == '-' || run[0] == '+')) --width;
    int16_t error = 0;
    int64_t value = run.empty() ? 0 : ValInt(run, error);
    // A run that is not a number, such as a lone sign, counts as 0, like an empty one.
    if (error != 0) value = 0;
    ValidateTextHeaderNumber(TextStore.DrawingHeader); // 0 or a magnitude above 100000 is 1
    value += TextStore.DrawingHeader.SerialNumber;
    std::string digits = std::to_string(value < 0 ? -value : value);
    // A minus sign takes one place of the width: "-05" plus 1 gives "-4". A number that outgrows
    // its width simply gets longer, as 9 becomes 10.
    const int pad = width - static_cast<int>(digits.size()) - (value < 0 ? 1 : 0);
    if (pad > 0) digits.insert(0, static_cast<size_t>(pad), '0');
    // Added after the zeros so that it stands in front of them. A plus sign is not written back.
    if (value < 0) digits.insert(0, 1, '-');
    std::string result(text.s, static_cast<size_t>(marker));
    result += digits;
    result.append(text.s + end, static_cast<size_t>(n - end));
    // If the longer number pushes the text past 100 characters, its end is cut off.
    text = ShortString<100>(std::string_view(result).substr(0, 100));
    return true;
}

} // namespace vumo
