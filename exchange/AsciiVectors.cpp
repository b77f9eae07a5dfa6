/*
 * Turns vector records into keyword text lines and back, and moves such text between files and the
 * drawing. Export streams the vector file, or a copy with rebuilt corners, through one
 * TAsciiVectorWriter into a buffered file and draws the records on the way. Import parses the
 * whole text in memory, saves the records to a work file, flattens the curves into a second one
 * and copies that onto the target without the tools. One keyword table serves both directions, so
 * a kind added there is both written and read. A tool name spans two records, which is why the
 * writer keeps state between calls.
 */
#include "exchange/AsciiVectors.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/TextBlockOut.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace vumo {

namespace {

constexpr size_t kAsciiOutBuffer = 3000;
constexpr size_t kMaxAsciiLine = 80;

struct TKeyword {
    const char* key;
    uint8_t op;
};
// The kinds as they are read; W3 (the tool name) is handled apart.
constexpr TKeyword kReadKeywords[] = {
    {"F0", OpEmpty},   {"R0", OpExtentsMin}, {"R1", OpExtentsMax}, {"PE", OpLine},
    {"PA", OpMove},    {"P3", OpLine3D},     {"KR", OpArc},        {"B1", OpBezier1},
    {"B2", OpBezier2}, {"BE", OpBezierEnd},  {"ST", OpSmooth},     {"SP", OpSmoothPoint},
    {"BT", OpLayer},   {"W7", OpTool7},      {"W1", OpTool1},      {"W2", OpTool2},
    {"W6", OpTool6},   {"W8", OpTool8},
};

// OpCarried129 goes out under W7 and so comes back as OpTool7. Null marks a kind without a
// keyword, such as OpTool5, which the reader makes itself from a W3 line.
const char* WrittenKeyword(uint8_t op) {
    if (op == OpCarried129) return "W7";
    for (const TKeyword& k : kReadKeywords)
        if (k.op == op) return k.key;
    return nullptr;
}

// The colour numbers of a tool colour line as red, green, blue.
uint32_t AsciiColourRgb(long n) {
    static const uint8_t table[15][3] = {
        {0, 0, 0},     {0, 0, 128},   {0, 128, 0},     {0, 128, 128},   {128, 0, 0},
        {128, 0, 128}, {128, 0, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},
        {0, 255, 0},   {0, 255, 255}, {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
    };
    // Red sits in the lowest byte: 9 is {0, 0, 255} and gives 16711680, 12 gives 255. Numbers
    // outside 0 to 14 give white, 16777215.
    const uint8_t* c = n >= 0 && n < 15 ? table[n] : nullptr;
    if (c == nullptr) return 255u + 256u * 255u + 65536u * 255u;
    return c[0] + 256u * c[1] + 65536u * c[2];
}

// The characters of a name record (a short string in the 12 value bytes), at most ten and cut
// at the first character of code 0.
std::string NamePart(const TVectorRecord& r) {
    // Byte 0 is the op, byte 1 the length, and the text starts at byte 2, which leaves room for 11
    // characters. A larger length byte is held to that, so the copy stays inside the buffer.
    uint8_t bytes[13];
    std::memcpy(bytes, &r, 13);
    const size_t length = std::min<size_t>(bytes[1], 11);
    std::string part(reinterpret_cast<const char*>(bytes + 2), std::min<size_t>(length, 10));
    const size_t nul = part.find('\0');
    if (nul != std::string::npos) part.resize(nul);
    return part;
}

// The next run of number characters from pos on (anything else before it is passed over).
bool NextRun(std::string_view line, size_t& pos, std::string& run) {
    while (pos < line.size() && !IsNumberChar(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && IsNumberChar(line[pos])) ++pos;
    run.assign(line.substr(start, pos - start));
    return !run.empty();
}

// A run counts only when strtod uses it up to its last character, so 12.5.3 fails as a whole. A
// number too large for a float is refused too, and value keeps its old content on failure.
bool NextNumber(std::string_view line, size_t& pos, float& value) {
    std::string run;
    if (!NextRun(line, pos, run)) return false;
    char* end = nullptr;
    const double v = std::strtod(run.c_str(), &end);
    if (end == run.c_str() || *end != '\0' || !std::isfinite(static_cast<float>(v))) return false;
    value = static_cast<float>(v);
    return true;
}

// Works as NextNumber does, but 12.0 fails at the point, and value is overwritten even when the
// result is false.
bool NextWhole(std::string_view line, size_t& pos, long& value) {
    std::string run;
    if (!NextRun(line, pos, run)) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise spoil a
    // good number.
    errno = 0;
    value = std::strtol(run.c_str(), &end, 10);
    return end != run.c_str() && *end == '\0' && errno == 0;
}

// One line of the file; false when a number could not be read.
bool ReadLine(std::string_view line, std::vector<TVectorRecord>& out) {
    // Everything below "A" is passed over, so blanks or digits may stand in front of the keyword.
    // The cast keeps codes above 127 from counting as negative and being skipped.
    size_t k = 0;
    while (k < line.size() && static_cast<unsigned char>(line[k]) < 65) ++k;
    // A keyword needs at least one character after it; shorter lines, empty ones included, count
    // as read and add nothing.
    if (line.size() < k + 3) return true;
    const std::string_view key = line.substr(k, 2);
    size_t pos = k + 2;
    if (key == "W3") {
        // The name starts after one separator character, and its first 20 characters fill two
        // records of ten: ABCDEFGHIJKL is split into ABCDEFGHIJ and KL. A short name leaves the
        // second part empty.
        const std::string_view name = line.substr(std::min(line.size(), k + 3), 40);
        out.push_back(NameRecord(OpToolName1, name.substr(0, std::min<size_t>(name.size(), 10))));
        out.push_back(NameRecord(OpToolName2, name.size() > 10 ? name.substr(10, 10) : ""));
        out.push_back(TVectorRecord{OpTool5, 0, 0, 0});
        return true;
    }
    for (const TKeyword& kw : kReadKeywords) {
        if (key != kw.key) continue;
        float x = 0, y = 0, z = 0;
        // The record is added only after all three values were read, so a bad line leaves nothing
        // half done in out.
        if (!NextNumber(line, pos, x) || !NextNumber(line, pos, y)) return false;
        TVectorRecord r{kw.op, x, y, 0};
        if (kw.op == OpTool2) {
            long colour = 0;
            if (!NextWhole(line, pos, colour)) return false;
            SetRecordZInt(r, static_cast<int32_t>(AsciiColourRgb(colour)));
        } else if (!NextNumber(line, pos, z)) {
            return false;
        } else {
            r.Z = z;
        }
        // An F0 line must still carry three good numbers, but its record is left out.
        if (r.Op != OpEmpty) out.push_back(r);
        return true;
    }
    return true; // a keyword the format does not have
}

} // namespace

// With up to five characters before the point, the text is right-aligned to nine places and the
// decimals sit at indexes 6 to 8. 12.5 is printed as 12.500 and loses two zeros; 3 is printed as
// 3.000 and is cut to five places, which takes the point away too. 100000 needs ten places, so the
// test at index 6 meets the point itself and "100000." remains.
std::string FormatAsciiVectorNumber(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.3f", static_cast<double>(value));
    std::string s(buf);
    if (s.size() > 10) s.resize(10);
    // Counting from 1: a zero at 9 goes, then at 8, then a zero at 7 takes the point with it.
    if (s.size() >= 9 && s[8] == '0') {
        s.resize(8);
        if (s[7] == '0') {
            s.resize(7);
            if (s[6] == '0') s.resize(5);
        }
    }
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Records must come in file order through the same writer: the first name record yields no line,
// and the second writes both parts as one.
std::string TAsciiVectorWriter::Line(const TVectorRecord& r) {
    if (r.Op == OpToolName1) {
        namePart_ = NamePart(r);
        return {};
    }
    if (r.Op == OpToolName2) return "W3 " + namePart_ + NamePart(r);
    const char* key = WrittenKeyword(r.Op);
    if (key == nullptr) return {};
    std::string line = std::string(key) + " " + FormatAsciiVectorNumber(r.X) + " " +
                       FormatAsciiVectorNumber(r.Y) + " ";
    // The colour goes out as a whole number because the reader takes the third value of a W2 line
    // with NextWhole, which refuses a point.
    if (r.Op == OpTool2)
        line += std::to_string(ToolRecordColourCode(r));
    else
        line += FormatAsciiVectorNumber(r.Z);
    return line;
}

std::string AsciiVectorTextOfRecords(const std::vector<TVectorRecord>& records) {
    std::string text;
    TAsciiVectorWriter writer;
    for (const TVectorRecord& r : records) {
        const std::string line = writer.Line(r);
        if (!line.empty()) text += line + "\r\n";
    }
    return text;
}

// Lines end at LF, and a CR is dropped wherever it stands. A number that cannot be read ends the
// loop, but the records of the earlier lines stay in the result.
TAsciiVectorRead ReadAsciiVectorText(std::string_view text) {
    TAsciiVectorRead read;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        // A longer line is cut; its rest is read as the next line.
        if (end - pos > kMaxAsciiLine) {
            // The CR counts towards the 80: a line of 80 characters with CR LF is cut before the
            // CR, and the rest becomes an empty line that adds nothing. next is set to the cut so
            // that no character is lost.
            end = pos + kMaxAsciiLine;
            next = end;
        }
        std::string line;
        for (size_t i = pos; i < end; ++i)
            if (text[i] != '\r') line += text[i];
        pos = next;
        if (!ReadLine(line, read.Records)) {
            read.BadNumber = true;
            break;
        }
    }
    return read;
}

bool WriteAsciiVectorFile(std::string_view source, std::string_view target) {
    TFile f;
    if (!CreateOutputFile(f, target)) return false;
    TTextBlockOut out(kAsciiOutBuffer, TTextBlockOut::FileSink(f));
    TAsciiVectorWriter writer;
    SetDrawModeColour(13, 13);
    StreamVectorFile(
        source,
        [&](const TVectorRecord& r) {
            // After a failed write nothing more is written or drawn; the second callback passes
            // the failure on to StreamVectorFile.
            if (out.Failed()) return;
            const std::string line = writer.Line(r);
            if (!line.empty()) out.Line(line);
            DrawExportedRecord(r);
        },
        [&] { return out.Failed(); });
    // The last lines may still be in the buffer, so the flush has to come before the close. The
    // tests below then cover a failed flush as well.
    if (!out.Failed()) out.Flush();
    CloseFileChecked(f);
    ClearProgressBar();
    if (out.Failed()) ShowErrorByNumber(8);
    return !out.Failed();
}

void ImportAsciiVectorFile(std::string_view source, std::string_view target) {
    std::string text;
    if (!LoadImportFileOrTell(source, text)) {
        return;
    }
    HideMouseCursor();
    const TAsciiVectorRead read = ReadAsciiVectorText(text);
    const Str255 work2 = WorkFile(kVekAR2), work3 = WorkFile(kVekAR3);
    // If the work file cannot be saved, the import ends here and the target stays as it was.
    if (!SaveRecords(work2.view(), read.Records, false)) {
        ShowErrorByNumber(8);
        return;
    }
    const int16_t colour = CurrentLayerColour();
    FlattenCurves(work2.view(), work3.view(), colour, 0);
    CopyVectorFileEx(work3.view(), target, CopyDraw | CopySkipTools, colour);
    FinishImport();
    // A bad number does not undo the import: the records before it have already been copied when
    // message 28 appears.
    if (read.BadNumber) ShowErrorByNumber(28);
}

void ExportAsciiVectors(std::string_view source) {
    if (VectorFileRecordCount(source) < 2) return;
    const Str255 target = ChooseFileInGroupFolder(kExportFolderGroup, ".TXT", 0, 1);
    if (target.Empty()) return;
    // Above 0, the corners are rebuilt into a work file and that copy is exported; at 0 or below,
    // the source goes out as it is.
    const float tolerance = ReadGroup<TGeneralSettings>().ArcTolerance;
    if (tolerance > 0) {
        // Arcs fitted into the corners are written as arc records.
        const Str255 work2 = WorkFile(kVekAR2);
        TScreenProgress rebuildProgress;
        PutPendingError(CleanAndRebuildPathCorners(source, work2.view(), RebuildArcRecords,
                                                   2 * std::numbers::pi_v<float>, tolerance, 10000,
                                                   rebuildProgress));
        WriteAsciiVectorFile(work2.view(), target.view());
    } else {
        WriteAsciiVectorFile(source, target.view());
    }
}

void ImportAsciiVectors(std::string_view target) {
    const Str255 source = ChooseFileInGroupFolder(kImportFolderGroup, ".TXT", 0, 0);
    if (!source.Empty()) ImportAsciiVectorFile(source.view(), target);
}

} // namespace vumo
