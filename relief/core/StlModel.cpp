/*
 * Turns an STL file into a file of fixed-size triangle records while gathering the bounds and a
 * description. The conversion opens the output, probes whether the input is text, and hands one
 * writer to the ASCII or the binary reader. The readers push facets into the writer, which filters
 * them, widens the caller's bounds and writes in blocks. Outcomes travel two ways: the shared
 * ResultCode carries file errors and the cancel (1), while the binary reader also returns its own
 * verdict on the header. The conversion flushes the writer at the end and merges both into one
 * result.
 */
#include "relief/core/StlModel.h"

#include "platform/CodePage.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

constexpr size_t kTriangleBuffer = 10000;

// A corner the relief can be made from: finite, and within a billion mm either way.
bool UsableCorner(const TVectorRecord& c) {
    constexpr float kFar = 1e9f;
    // Comparisons with NaN are false and infinity exceeds the limit, so these three tests also
    // reject both without a separate check.
    return std::fabs(c.X) <= kFar && std::fabs(c.Y) <= kFar && std::fabs(c.Z) <= kFar;
}

// Holds the caller's bounds by reference, so they change as facets arrive. Facets still in the
// buffer reach the file only through a last Flush, which the owner must call before closing the
// file.
struct TTriangleWriter {
    TFile file;
    std::vector<TTriangleRecord> buffer;
    TExtentsPair& bounds;
    int64_t kept = 0, dropped = 0; // facets written, facets left out for their coordinates

    explicit TTriangleWriter(TExtentsPair& b) : bounds(b) { buffer.reserve(kTriangleBuffer); }

    void Flush() {
        if (buffer.empty()) return;
        int32_t written = 0;
        BlockWriteQ(file, buffer.data(), static_cast<int32_t>(buffer.size()), written);
        buffer.clear();
    }

    void Add(const TTriangleRecord& t) {
        // A facet with a corner that is not a number or lies far off would spoil the bounds.
        if (!std::all_of(std::begin(t.Corner), std::end(t.Corner), UsableCorner)) {
            ++dropped;
            return;
        }
        ++kept;
        // Min and Max are tested separately because one corner can move both: a first X of 5 takes
        // Min.X from 100000 and Max.X from -100000 to 5.
        for (const TVectorRecord& c : t.Corner) {
            if (c.X < bounds.Min.X) bounds.Min.X = c.X;
            if (c.Y < bounds.Min.Y) bounds.Min.Y = c.Y;
            if (c.Z < bounds.Min.Z) bounds.Min.Z = c.Z;
            if (c.X > bounds.Max.X) bounds.Max.X = c.X;
            if (c.Y > bounds.Max.Y) bounds.Max.Y = c.Y;
            if (c.Z > bounds.Max.Z) bounds.Max.Z = c.Z;
        }
        // Flushing before the push keeps the buffer within its reserved size, so it never
        // reallocates.
        if (buffer.size() >= kTriangleBuffer) Flush();
        buffer.push_back(t);
    }
};

std::string_view SkipBlanks(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The keyword must be given in capitals, as only the line's characters are raised. This is a
// prefix test: text following the keyword does not matter.
bool StartsWithWord(std::string_view line, std::string_view keyword) {
    if (line.size() < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != keyword[i]) return false;
    return true;
}

bool IsFloatChar(char c) {
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
}

// Takes the first number of the line and drops the line up to its end; false (value 0) when the
// characters found do not form a number.
bool ReadStlNumber(std::string_view& line, float& value) {
    size_t start = 0;
    while (start < line.size() && !IsFloatChar(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && IsFloatChar(line[end])) ++end;
    const std::string_view digits = line.substr(std::min(start, line.size()), end - start);
    // Also drops the character after the number, so repeated calls walk along the line: " 1.5 -2e3
    // 7" gives 1.5 and leaves "-2e3 7". The limit covers a number that ends the line.
    line.remove_prefix(std::min(end + 1, line.size()));
    int16_t error = 0;
    const long double v = digits.empty() ? 0.0L : ValExtQ(digits, error);
    if (digits.empty() || error != 0) {
        value = 0.0f;
        return false;
    }
    value = static_cast<float>(v);
    return true;
}

void ReadStlVertex(std::string_view line, TVectorRecord& corner) {
    float x = 0, y = 0, z = 0;
    // Reading stops at the first failure and the remaining coordinates stay 0, so a line with just
    // "1 2" gives the corner 1, 2, 0.
    if (ReadStlNumber(line, x) && ReadStlNumber(line, y)) ReadStlNumber(line, z);
    corner = TVectorRecord{12, x, y, z};
}

// The cancel of the file dialogs' previews: Esc, confirmed.
class TEscapeProgress final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return EscapeAbortQ(); }
};

void ReadAsciiStl(std::string_view stlFile, TTriangleWriter& out, Str255& description,
                  TProgress& progress) {
    TTextFile t;
    Assign(t, stlFile);
    if (!ResetTextQ(t)) return;
    TTriangleRecord triangle{};
    int corner = 0; // 0 no loop open, 1..3 the next corner, 4 the loop's triangle taken
    Str255 raw;
    int64_t read = 0;
    while (!Eof(t)) {
        ReadLineQ(t, raw, 255);
        // The extra 1 stands for the line end; where line ends take two bytes, the reported
        // position lags behind the true one.
        read += raw.Length() + 1;
        const std::string_view line = SkipBlanks(raw.view());
        // The end is only noted here and acted on after the progress call, so the closing line
        // still counts as a step and can still be cancelled.
        bool end = false;
        if (StartsWithWord(line, "VERTEX")) {
            // Corners outside a loop are skipped, and so is a fourth or later one: a loop of four
            // corners yields the triangle of its first three.
            if (corner >= 1 && corner <= 3) {
                ReadStlVertex(line.substr(6), triangle.Corner[corner - 1]);
                if (corner == 3) out.Add(triangle);
                ++corner;
            }
        } else if (StartsWithWord(line, "FACET NORMAL") || StartsWithWord(line, "ENDFACET")) {
        } else if (StartsWithWord(line, "OUTER LOOP")) {
            corner = 1;
        } else if (StartsWithWord(line, "ENDLOOP")) {
            corner = 0;
        } else if (StartsWithWord(line, "SOLID")) {
            description = "STL - ASCII ";
            description += line;
        } else if (StartsWithWord(line, "ENDSOLID")) {
            end = true;
        }
        progress.Step(int32_t(std::min<int64_t>(read, INT32_MAX)));
        if (progress.Cancelled()) {
            // This value marks a cancel for ConvertStlToTriangles; leaving by break still closes
            // the file.
            ResultCode = 1;
            break;
        }
        if (end) break;
    }
    Close(t);
}

TStlError ReadBinaryStl(std::string_view stlFile, TTriangleWriter& out, Str255& description,
                        TProgress& progress) {
    TFile f;
    Assign(f, stlFile);
    ResetFileQ(f, 1, 0);
    if (ResultCode != 0) return TStlError::CannotRead;
    const int64_t size = FileSize(f);
    char header[80] = {};
    uint32_t count = 0;
    int32_t got = 0;
    BlockReadQ(f, header, 80, got);
    const std::string_view text(header, static_cast<size_t>(std::max(got, 0)));
    int32_t gotCount = 0;
    BlockReadQ(f, &count, 4, gotCount);
    description = std::string("STL - Bin") + char(MapAnsiToDos(0xE4)) + "r ";
    description += std::to_string(count);
    description += " Faces ";
    description += text.substr(0, text.find('\0'));
    // A file without the facets its count declares, or that declares none, is damaged: it is
    // refused before any facet is read. Facets beyond the count are read to the file's end.
    TStlError result = TStlError::None;
    // Two declared facets need 84 + 100 = 184 bytes. The product is 64-bit because a 32-bit count
    // times 50 can overflow.
    if (gotCount != 4 || size < 84 + 50 * int64_t(count))
        result = TStlError::ShortFile;
    else if (count == 0)
        result = TStlError::NoFacets;
    // A binary facet is a 12-byte normal, three corners of 12 bytes and 2 attribute bytes; the
    // normal and the attribute are ignored.
    uint8_t facet[50];
    for (int64_t read = 84; result == TStlError::None; read += 50) {
        int32_t n = 0;
        BlockReadQ(f, facet, 50, n);
        if (n != 50) break;
        TTriangleRecord triangle{};
        for (int c = 0; c < 3; ++c) {
            triangle.Corner[c].Op = 12;
            // Corner 1 has X at byte 24, Y at 28 and Z at 32. The bytes are copied since neither
            // the facet buffer nor the packed record guarantees float alignment.
            std::memcpy(&triangle.Corner[c].X, facet + 12 + 12 * c, 4);
            std::memcpy(&triangle.Corner[c].Y, facet + 16 + 12 * c, 4);
            std::memcpy(&triangle.Corner[c].Z, facet + 20 + 12 * c, 4);
        }
        out.Add(triangle);
        progress.Step(int32_t(std::min<int64_t>(read + 50, INT32_MAX)));
        if (progress.Cancelled()) {
            ResultCode = 1;
            break;
        }
    }
    // A short last facet is not a read failure: the model simply ends there.
    if (ResultCode == FeBlockReadWrite) ResultCode = 0;
    CloseFileQ(f);
    return result;
}

} // namespace

bool IsAsciiStl(std::string_view stlFile) {
    TTextFile t;
    Assign(t, stlFile);
    // The probe puts ResultCode back on both ways out, so a failed open here does not look like a
    // failed conversion.
    const int16_t saved = ResultCode;
    if (!ResetTextQ(t)) {
        ResultCode = saved;
        return false;
    }
    Str255 line;
    ReadLineQ(t, line, 255);
    bool ascii = StartsWithWord(SkipBlanks(line.view()), "SOLID");
    // Binary headers may begin with "solid" too, so the second line has to confirm the format.
    if (ascii) {
        ReadLineQ(t, line, 255);
        ascii = StartsWithWord(SkipBlanks(line.view()), "FACET NORMAL");
    }
    Close(t);
    ResultCode = saved;
    return ascii;
}

TStlError ConvertStlToTriangles(std::string_view stlFile, std::string_view triangleFile,
                                TExtentsPair& bounds, int maxDescription, Str255& description) {
    TEscapeProgress esc;
    return ConvertStlToTriangles(stlFile, triangleFile, bounds, maxDescription, description, esc);
}

TStlError ConvertStlToTriangles(std::string_view stlFile, std::string_view triangleFile,
                                TExtentsPair& bounds, int maxDescription, Str255& description,
                                TProgress& progress) {
    ResultCode = 0;
    bounds.Min = TVectorRecord{1, 100000.0f, 100000.0f, 1000000.0f};
    bounds.Max = TVectorRecord{5, -100000.0f, -100000.0f, -1000000.0f};
    description = "";
    TTriangleWriter out(bounds);
    Assign(out.file, triangleFile);
    // With the triangle as the file's record size, Flush passes its count in facets, not bytes.
    RewriteFileQ(out.file, sizeof(TTriangleRecord));
    if (ResultCode != 0) return TStlError::CannotRead;
    progress.Begin(std::max(FileSizeBytesQ(stlFile), 0));
    TStlError error = TStlError::None;
    if (IsAsciiStl(stlFile))
        ReadAsciiStl(stlFile, out, description, progress);
    else
        error = ReadBinaryStl(stlFile, out, description, progress);
    // The records read so far are kept also after a failure or a cancel.
    const int16_t result = ResultCode;
    // The reader's outcome is set aside so that the last flush and the close start from 0; a
    // nonzero outcome is then restored for the caller.
    ResultCode = 0;
    out.Flush();
    CloseFileQ(out.file);
    if (result != 0) ResultCode = result;
    description.SetLength(std::min(description.Length(), std::max(maxDescription, 0)));
    // The order ranks the outcomes: a cancel first, then the binary reader's specific verdict,
    // then a general file error. With 5 facets dropped and none kept the answer is NoFacets, not
    // FacetsDropped.
    if (result == 1) return TStlError::Cancelled;
    if (error != TStlError::None) return error;
    if (result != 0) return TStlError::CannotRead;
    if (out.kept == 0) return TStlError::NoFacets;
    return out.dropped > 0 ? TStlError::FacetsDropped : TStlError::None;
}

} // namespace vumo
