/*
 * Carries 3DFACE entities from DXF text into a relief grid and smooths such a grid.
 * ReadDxf3DFaceText collects the faces and their extents, and WriteFaceFile stores each as five
 * records, a closed outline that starts with Op 11. RasterizeFaceFile relies on that grouping when
 * it reads the records back and hands each outline to RasterizeFace, which fills the grid row by
 * row through one shared cursor. MedianFilterReliefGrid works on the finished grid alone.
 */
#include "relief/core/MeshFaces.h"

#include "platform/FileUtils.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace vumo {

namespace {

// Values of packed records are compared as copies, never bound to references.
inline float Lower(float a, float b) {
    // A NaN in b fails the comparison and leaves a, so a running minimum kept in a is not spoiled;
    // Higher works the same way.
    return b < a ? b : a;
}
inline float Higher(float a, float b) {
    return b > a ? b : a;
}

// The next line of the text without its line end; false at the end of the text.
bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    const size_t end = text.find('\n', pos);
    line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

std::string_view Trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int> GroupCode(std::string_view line) {
    line = Trimmed(line);
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first. The
    // whole line must be used up: "10a" is no code.
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    int code = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), code);
    if (ec != std::errc() || end != line.data() + line.size()) return std::nullopt;
    return code;
}

// A coordinate value: a decimal number, exponent included; anything else is no number.
std::optional<float> Coordinate(std::string_view line) {
    line = Trimmed(line);
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    // The limit lies below the largest float, so the narrowing to float below cannot overflow.
    if (ec != std::errc() || end != line.data() + line.size() || !std::isfinite(v) ||
        std::fabs(v) > 3.0e38)
        return std::nullopt;
    return float(v);
}

// Only a is trimmed and raised to upper case, so b must be given in upper case.
bool SameWord(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// The corners one 3DFACE entity gave: each entity starts with none.
struct TFaceEntity {
    float v[4][3] = {};
    bool given[4][3] = {};
    bool broken = false;

    void Take(int code, std::string_view value) {
        // The tens choose the axis and the units the corner: code 31 gives axis 2 and corner 1,
        // the Z of the second corner. Codes such as 8 or 62 give axis -1 or 5 and are passed over.
        const int axis = code / 10 - 1, corner = code % 10;
        if (axis < 0 || axis > 2 || corner > 3) return;
        const std::optional<float> f = Coordinate(value);
        if (!f) {
            // A corner of the triangle part that cannot be read spoils the face; a fourth
            // corner that cannot be read is taken as not given.
            if (corner < 3) broken = true;
            return;
        }
        v[corner][axis] = *f;
        given[corner][axis] = true;
    }

    // X and Y are required for the first three corners, while a missing Z counts as 0. Without a
    // full fourth corner the third is repeated, so a triangle A B C becomes A B C C and keeps the
    // four-corner form.
    bool Face(TMeshFace& face) const {
        if (broken) return false;
        for (int c = 0; c < 3; ++c)
            if (!given[c][0] || !given[c][1]) return false;
        const bool fourth = given[3][0] && given[3][1];
        for (int c = 0; c < 4; ++c) {
            const int from = c == 3 && !fourth ? 2 : c;
            face.Corner[c] = TVectorRecord{uint8_t(c == 0 ? 11 : 12), v[from][0], v[from][1],
                                           given[from][2] ? v[from][2] : 0.0f};
        }
        return true;
    }
};

void Widen(TExtentsPair& e, const TVectorRecord& c) {
    e.Min.X = Lower(e.Min.X, c.X), e.Max.X = Higher(e.Max.X, c.X);
    e.Min.Y = Lower(e.Min.Y, c.Y), e.Max.Y = Higher(e.Max.Y, c.Y);
    e.Min.Z = Lower(e.Min.Z, c.Z), e.Max.Z = Higher(e.Max.Z, c.Z);
}

} // namespace

void ReadDxf3DFaceText(std::string_view text, TDxfFaceScan& scan, TProgress& progress) {
    scan.Faces.clear();
    // X and Y start the wrong way round so that the first corner sets them; they stay so when no
    // face is found. Z starts at 0 on both sides, so the Z range always includes 0.
    scan.Extents.Min = TVectorRecord{1, 100000.0f, 100000.0f, 0.0f};
    scan.Extents.Max = TVectorRecord{5, -100000.0f, -100000.0f, 0.0f};
    scan.Cancelled = false;
    progress.Begin(int32_t(std::min<size_t>(text.size(), INT32_MAX)));
    size_t pos = 0;
    bool inEntities = false;
    std::optional<TFaceEntity> face;
    // Ends the open entity, if there is one, and keeps it only when it makes a usable face. The
    // reset is needed in both cases, or later codes would go into an old face.
    const auto finish = [&] {
        TMeshFace f;
        if (face && face->Face(f)) {
            for (const TVectorRecord& c : f.Corner) Widen(scan.Extents, c);
            scan.Faces.push_back(f);
        }
        face.reset();
    };
    std::string_view codeLine, value;
    for (uint32_t pairs = 1; NextLine(text, pos, codeLine); ++pairs) {
        // Only a blank line in the place of a code is skipped. A blank value is read as a value,
        // which keeps codes and values in step.
        if (Trimmed(codeLine).empty()) continue; // blank lines between pairs
        if (!NextLine(text, pos, value)) break;  // a code without its value ends the file
        if ((pairs & 4095) == 0) {
            progress.Step(int32_t(std::min<size_t>(pos, INT32_MAX)));
            if (progress.Cancelled()) {
                scan.Cancelled = true;
                break;
            }
        }
        const std::optional<int> code = GroupCode(codeLine);
        if (!code) continue;
        if (*code == 999) {
            scan.LastComment = std::string(Trimmed(value));
            continue;
        }
        if (*code != 0) {
            // Codes outside an open 3DFACE have no taker and are dropped.
            if (face) face->Take(*code, value);
            continue;
        }
        // Code 0 starts the next item and so is the only sign that the face before it is complete.
        finish();
        if (SameWord(value, "SECTION")) {
            std::string_view nameCode, name;
            // The name follows as a pair of its own with code 2, read here at once. Faces count
            // only in ENTITIES, so those in other sections are ignored.
            if (NextLine(text, pos, nameCode) && NextLine(text, pos, name))
                inEntities = GroupCode(nameCode) == 2 && SameWord(name, "ENTITIES");
        } else if (SameWord(value, "ENDSEC")) {
            inEntities = false;
        } else if (SameWord(value, "EOF")) {
            break;
        } else if (inEntities && SameWord(value, "3DFACE")) {
            face.emplace();
        }
    }
    // The last face may have no code 0 after it. After a cancel the open face is dropped, as some
    // of its corners may be unread.
    if (!scan.Cancelled) finish();
    progress.Step(int32_t(std::min<size_t>(pos, INT32_MAX)));
}

bool WriteFaceFile(std::string_view faceFile, const std::vector<TMeshFace>& faces) {
    std::vector<TVectorRecord> records;
    records.reserve(faces.size() * 5);
    for (const TMeshFace& f : faces) {
        records.insert(records.end(), std::begin(f.Corner), std::end(f.Corner));
        // The outline walk in IntersectFaceWithRow joins only neighbouring records, so the edge
        // from the last corner back to the first exists only through this fifth record.
        TVectorRecord close = f.Corner[0];
        close.Op = 12;
        records.push_back(close);
    }
    return SaveRecords(faceFile, records, false);
}

TMeshFileError ImportDxf3DFaceRelief(std::string_view dxfFile, std::string_view faceFile,
                                     TExtentsPair& extents, TProgress& progress,
                                     std::string* comment) {
    // A missing or nearly empty file ends here with None: the face file is not written and extents
    // keeps the caller's values, which the caller must therefore set beforehand.
    if (FileSizeBytes(dxfFile) < 2) return TMeshFileError::None;
    std::string text;
    if (!LoadBytes(dxfFile, text)) return TMeshFileError::CannotOpen;
    TDxfFaceScan scan;
    ReadDxf3DFaceText(text, scan, progress);
    if (comment) *comment = scan.LastComment;
    if (scan.Cancelled) return TMeshFileError::Cancelled;
    extents = scan.Extents;
    return WriteFaceFile(faceFile, scan.Faces) ? TMeshFileError::None : TMeshFileError::CannotWrite;
}

// ---- The face rasteriser ----------------------------------------------------------------------

namespace {

// The crossings of the scan line with the outline's edges; a line through a corner or with an
// odd count is moved down by nudge, 11 scans at most, then there are none.
void IntersectFaceWithRow(const TVectorRecord* r, int32_t n, double y, double nudge,
                          std::vector<std::pair<double, double>>& crossings) {
    // Each crossing is a pair of X and Z, interpolated along the edge. An edge from (0, 0) to (10,
    // 10) rising from Z 0 to 5 is met at y = 4 with t = 0.4, giving X 4 and Z 2.
    for (int tries = 0; tries <= 10; ++tries, y -= nudge) {
        crossings.clear();
        bool touch = false;
        // A corner lying exactly on the line makes the count unreliable: at a peak the edge
        // arriving has t = 1 and is left out, the edge leaving has t = 0 and counts, which gives
        // one crossing instead of none or two.
        for (int32_t j = 0; j < n; ++j)
            if (double(r[j].Y) == y) touch = true;
        if (!touch) {
            for (int32_t j = 1; j < n; ++j) {
                const double dy = double(r[j].Y) - r[j - 1].Y;
                if (dy == 0) continue;
                const double t = (y - r[j - 1].Y) / dy;
                if (t >= 0 && t < 1)
                    crossings.emplace_back(r[j - 1].X + t * (double(r[j].X) - r[j - 1].X),
                                           r[j - 1].Z + t * (double(r[j].Z) - r[j - 1].Z));
            }
            // Crossings are used in pairs as the start and end of a span, so an odd count, as an
            // outline cut short can give, is of no use.
            if (crossings.size() % 2 == 0) return;
        }
    }
    crossings.clear();
}

} // namespace

void RasterizeFace(TGridRowCursor& cursor, const TVectorRecord* records, int32_t count,
                   bool topRow) {
    if (count < 2) return;
    const TReliefHeader& h = cursor.Grid->Header;
    TExtentsPairH2R box;
    InitExtentsPairH2R(box);
    for (int32_t j = 0; j < count; ++j) {
        // Only the Y range is gathered, as the X limits of each span come from the crossings.
        box.Min.Y = Lower(box.Min.Y, records[j].Y);
        box.Max.Y = Higher(box.Max.Y, records[j].Y);
    }
    float first = 0, last = 0;
    GetRowScanRangeF(first, last, h, box, 0.1f);
    if (std::isnan(double(first) - last)) return;
    // Ten nudges of a twentieth move the scan down by half a row pitch at most.
    const double nudge = double(h.PitchY) / 20;
    // Both ends count: from 3.0 down to 1.0 at a pitch of 0.5 there are 5 lines. The clamp keeps a
    // face far larger than the grid from causing endless scans.
    const int64_t lines = std::clamp<int64_t>(
        int64_t(std::floor((double(first) - last) / h.PitchY)) + 1, 0, int64_t(h.Rows) + 2);
    std::vector<std::pair<double, double>> x;
    for (int64_t k = 0; k < lines; ++k) {
        // Multiplied out from the first line rather than stepped down, so rounding errors do not
        // add up over many rows.
        const float y = float(double(first) - double(k) * h.PitchY);
        if (y < last) break;
        IntersectFaceWithRow(records, count, topRow ? RowScanBelowTop(h, y, box.Max.Y) : y, nudge,
                             x);
        if (x.size() < 2) continue;
        // The grid row is chosen by the unchanged y, even when the crossings were taken at a Y
        // adjusted for the top row or nudged.
        SelectReliefRowByY(cursor, y);
        // Sorting by X puts the crossings into left-to-right pairs, each with its own Z. Five
        // records have four edges, so there are at most four crossings and two spans; the second
        // span arises when the outline is notched or crosses itself.
        std::sort(x.begin(), x.end());
        FillRowSpanMax(cursor, float(x[0].first), float(x[1].first), float(x[0].second),
                       float(x[1].second));
        if (x.size() >= 4)
            FillRowSpanMax(cursor, float(x[2].first), float(x[3].first), float(x[2].second),
                           float(x[3].second));
    }
}

TMeshRasterError RasterizeFaceFile(std::string_view faceFile, TGeneratorGrid& grid,
                                   TProgress& progress, bool topRow) {
    TRecordReader reader(faceFile);
    if (!reader.Ok()) return TMeshRasterError::CannotOpen;
    progress.Begin(int32_t(std::min<int64_t>(reader.Count(), INT32_MAX)));
    // The file is read a block at a time, however large: a face that runs over the end of a
    // block is finished from the next one.
    constexpr size_t kBlock = 5 * 4096;
    std::vector<TVectorRecord> block(kBlock);
    TVectorRecord face[5];
    int32_t have = 0; // records of the face begun
    int64_t done = 0;
    TGridRowCursor cursor{&grid};
    for (uint32_t faces = 1;;) {
        const size_t got = reader.Next(block.data(), kBlock);
        for (size_t k = 0; k < got; ++k) {
            // Records before a face's move are skipped.
            if (have == 0 && block[k].Op != 11) continue;
            // Once a face has begun, the next four records are taken whatever their Op is.
            face[have++] = block[k];
            if (have < 5) continue;
            RasterizeFace(cursor, face, 5, topRow);
            have = 0;
            // Asked once in 1024 faces. What was filled before a cancel stays in the grid.
            if ((faces++ & 1023) == 0 && progress.Cancelled()) return TMeshRasterError::Cancelled;
        }
        done += int64_t(got);
        progress.Step(int32_t(std::min<int64_t>(done, INT32_MAX)));
        if (got == 0) break;
    }
    // A last face cut short still fills what it has.
    if (have >= 2) RasterizeFace(cursor, face, have, topRow);
    return TMeshRasterError::None;
}

// ---- Median smoothing -------------------------------------------------------------------------

namespace {

// The middle one of three without sorting: for 9, 2, 5 it is the larger of min(9, 2) = 2 and
// min(9, 5) = 5, which is 5.
int16_t Median(int16_t a, int16_t b, int16_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The horizontal median of the row's inner points, over the row as it was.
void MedianAlongRow(const int16_t* source, int16_t* target, int32_t columns) {
    for (int32_t i = 1; i + 1 < columns; ++i)
        target[i] = Median(source[i - 1], source[i], source[i + 1]);
}

} // namespace

// Inner points get the median of the point above, the row's own horizontal median and the point
// below. The first and last rows are smoothed along the row only, and the first and last columns
// keep their heights. A grid of fewer than 3 columns is left unchanged.
void MedianFilterReliefGrid(TGeneratorGrid& grid) {
    const int32_t rows = grid.Rows, columns = grid.Columns;
    if (columns < 3 || rows < 1) return;
    std::vector<int16_t> copy(static_cast<size_t>(columns));
    const auto rowOnly = [&](int32_t r) {
        std::copy_n(grid.Row(r), columns, copy.begin());
        MedianAlongRow(copy.data(), grid.Row(r), columns);
    };
    rowOnly(0);
    if (rows == 1) return;
    // Each inner row meets the row above as already smoothed and the row below as it was.
    for (int32_t r = 1; r + 1 < rows; ++r) {
        int16_t* row = grid.Row(r);
        const int16_t* above = grid.Row(r - 1);
        const int16_t* below = grid.Row(r + 1);
        // The row is overwritten from left to right, so the copy keeps the old left neighbour for
        // the next point.
        std::copy_n(row, columns, copy.begin());
        for (int32_t i = 1; i + 1 < columns; ++i) {
            const int16_t hm = Median(copy[size_t(i - 1)], copy[size_t(i)], copy[size_t(i + 1)]);
            // With 4 above, 9 as the horizontal median and 5 below, the point becomes 5. As the
            // row above is already smoothed, the result depends on working from top to bottom, and
            // the rows cannot be handled in another order or in parallel.
            row[i] = Median(above[i], hm, below[i]);
        }
    }
    // Comes after the loop because the last inner row needs this row unsmoothed as its neighbour
    // below.
    rowOnly(rows - 1);
}

} // namespace vumo
