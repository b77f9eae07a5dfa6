/*
 * Keeps a working relief on disk as a header followed by int16 rows, top row first, and turns it
 * into grids and grey pictures. A blank relief is sized from the view's scale, and the working
 * file and its backup trade places by renaming. Relief grids keep the file's row order, while
 * generator grids have the bottom row first, so code moving between the two must flip the rows.
 * Lit rendering reads the backup and overwrites the working file, so a backup has to exist before
 * it runs.
 */
#include "relief/core/ReliefGenerator.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace vumo {

namespace {

std::string RealWorkPath(const char* name) {
    return host::RealPath((Program.WorkFolder + name).view());
}

} // namespace

std::string WorkReliefPath() {
    return RealWorkPath(kWorkReliefFile);
}
std::string WorkReliefBackupPath() {
    return RealWorkPath(kWorkReliefBackupFile);
}

bool CreateViewRelief(const TExtentsPair& box, float factor) {
    const float w = box.Max.X - box.Min.X, h = box.Max.Y - box.Min.Y;
    // The negated comparisons also turn away NaN extents, which a plain w < 0.1f would let
    // through.
    if (!(w >= 0.1f) || !(h >= 0.1f)) return false;
    // The axis with the larger world size per pixel sets the pitch, which then serves both X and
    // Y.
    const float pixel = std::max(1.0f / View.ViewScaleX, 1.0f / View.ViewScaleY);
    float pitch = pixel * (factor > 0 ? factor : 1.0f);
    if (!(pitch > 0)) return false;
    // Whole steps over the box: the pitch is shortened so that the columns end on its edge.
    const double columns = std::ceil(w / pitch) + 1, rows = std::ceil(h / pitch) + 1;
    if (columns > 65534 || rows > 65534) return false;
    // With w = 100 and a pitch of 0.3 there are 334 steps, so 335 columns, and the pitch shrinks
    // to about 0.2994. The rows are counted again with that shorter pitch and may come out one
    // higher, hence the second limit check; the top row can lie past the box by less than one
    // pitch.
    pitch = w / static_cast<float>(columns - 1);
    const int32_t nr = static_cast<int32_t>(std::ceil(h / pitch)) + 1;
    if (nr > 65534) return false;
    const float depth = std::max(+box.Max.Z, 0.0f);
    // A depth of 15 mm gives a step of 0.0005 mm and so 30000 steps, which stays below the int16
    // limit of 32767. Depths up to 0.03 mm take the fixed step, at most about 30 steps.
    const float zStep = depth > 0.03f ? depth / 30000.0f : 0.001f;
    TReliefHeader header;
    BuildReliefHeader(header, static_cast<uint16_t>(nr), static_cast<uint16_t>(columns), 0,
                      static_cast<int16_t>(std::lround(depth / zStep)), pitch, pitch, zStep,
                      box.Min.X, box.Min.Y, 0, "DEFREL");
    // Opening truncates an existing working relief, so the size checks have to come before this.
    std::ofstream f(WorkReliefPath(), std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(&header), sizeof header);
    const std::vector<int16_t> row(header.Columns, 0);
    for (int32_t i = 0; i < nr && f; ++i)
        f.write(reinterpret_cast<const char*>(row.data()),
                static_cast<std::streamsize>(row.size() * 2));
    return static_cast<bool>(f);
}

// False also for a header with no rows or no columns; the caller's header may already be
// overwritten then.
bool ReadWorkReliefHeader(TReliefHeader& header) {
    std::ifstream f(WorkReliefPath(), std::ios::binary);
    return f.read(reinterpret_cast<char*>(&header), sizeof header) && header.Rows > 0 &&
           header.Columns > 0;
}

void WriteReliefHeaderInPlace(std::string_view fileName, const TReliefHeader& header) {
    // Opening for both reading and writing keeps the rows behind the header and does not create a
    // missing file. The row and column counts must still match those rows, since nothing else is
    // rewritten.
    std::fstream f(host::RealPath(fileName), std::ios::binary | std::ios::in | std::ios::out);
    if (!f) return;
    f.write(reinterpret_cast<const char*>(&header), sizeof header);
}

void MoveWorkReliefToBackup() {
    const Str255 work = Program.WorkFolder + kWorkReliefFile;
    // Without a working relief the undo copy is the only relief left: it stays.
    if (FileSizeBytes(work.view()) <= static_cast<int32_t>(sizeof(TReliefHeader))) return;
    const Str255 backup = Program.WorkFolder + kWorkReliefBackupFile;
    // The old backup goes first so that its name is free for the rename.
    DeleteFileIfExists(backup.view());
    RenameFileIfExists(work.view(), backup.view());
}

void RestoreWorkReliefBackup() {
    const Str255 backup = Program.WorkFolder + kWorkReliefBackupFile;
    // Checked before the working relief is deleted, so a backup without rows cannot cost the
    // current one. The backup is moved, not copied, and its name is free afterwards.
    if (FileSizeBytes(backup.view()) <= static_cast<int32_t>(sizeof(TReliefHeader))) return;
    const Str255 work = Program.WorkFolder + kWorkReliefFile;
    DeleteFileIfExists(work.view());
    RenameFileIfExists(backup.view(), work.view());
}

bool BeginReliefGenerator(TReliefHeader& header, TGeneratorGrid& grid) {
    if (!ReadWorkReliefHeader(header)) return false;
    grid.Header = header;
    grid.Rows = header.Rows;
    grid.Columns = header.Columns;
    // The cast widens the product before it is formed: 40000 x 60000 points would overflow
    // int32_t.
    grid.Cells.assign(static_cast<size_t>(grid.Rows) * grid.Columns, kEmptyReliefHeight);
    return true;
}

bool ReadReliefFile(std::string_view fileName, TReliefGrid& relief) {
    std::ifstream f(host::RealPath(fileName), std::ios::binary);
    if (!f.read(reinterpret_cast<char*>(&relief.Header), sizeof relief.Header)) return false;
    // Sized from the header before any row is read; when the file ends early the relief keeps the
    // rows read so far and the result is false.
    relief.Rows.assign(relief.Header.Rows, std::vector<int16_t>(relief.Header.Columns));
    for (auto& row : relief.Rows)
        if (!f.read(reinterpret_cast<char*>(row.data()),
                    static_cast<std::streamsize>(row.size() * 2)))
            return false;
    return true;
}

bool LoadReliefGridReversed(std::string_view fileName, TGeneratorGrid& grid) {
    // Reading into a local relief leaves the caller's grid untouched on failure. Of 4 rows, file
    // row 3 becomes grid row 0.
    TReliefGrid relief;
    if (!ReadReliefFile(fileName, relief)) return false;
    grid.Header = relief.Header;
    grid.Rows = int32_t(relief.Rows.size());
    grid.Columns = int32_t(relief.Header.Columns);
    grid.Cells.resize(size_t(grid.Rows) * size_t(grid.Columns));
    for (int32_t r = 0; r < grid.Rows; ++r)
        std::copy(relief.Rows[size_t(grid.Rows - 1 - r)].begin(),
                  relief.Rows[size_t(grid.Rows - 1 - r)].end(), grid.Row(r));
    return true;
}

void DrawReliefGreyInBox(const TReliefGrid& relief, float x1, float y1, float x2, float y2) {
    // Starting at 0 keeps height 0 inside the range. Heights from -200 to -50 give lo = -200 and
    // hi = 0, so -50 is drawn as grey 191, not white.
    int16_t lo = 0, hi = 0;
    for (const auto& row : relief.Rows)
        for (int16_t v : row)
            if (v > kEmptyReliefHeight) lo = std::min(lo, v), hi = std::max(hi, v);
    if (relief.Header.MinHeight < lo) lo = relief.Header.MinHeight;
    DrawReliefGreyInBox(relief, x1, y1, x2, y2, lo, hi);
}

void DrawReliefGreyInBox(const TReliefGrid& relief, float x1, float y1, float x2, float y2,
                         int32_t lo, int32_t hi) {
    const TReliefHeader& h = relief.Header;
    if (h.Rows == 0 || h.Columns == 0 || relief.Rows.size() != h.Rows) return;
    // A flat relief gets a span of 1 to avoid dividing by zero; its points are then clamped to lo
    // and come out black.
    const float span = hi > lo ? static_cast<float>(hi - lo) : 1.0f;
    const float top = h.OriginY + (h.Rows - 1) * h.PitchY;
    const float right = h.OriginX + (h.Columns - 1) * h.PitchX;
    // Limiting the box to the relief first lets callers pass huge bounds to mean the whole of it.
    x1 = std::max(x1, +h.OriginX), y1 = std::max(y1, +h.OriginY);
    x2 = std::min(x2, right), y2 = std::min(y2, top);
    if (x1 > x2 || y1 > y2) return;
    int32_t sx1, sy1, sx2, sy2;
    // Screen rows count downward, so the box's upper edge y2 gives the first screen row.
    WorldToScreen32(x1, y2, sx1, sy1);
    WorldToScreen32(x2, y1, sx2, sy2);
    sx1 = std::max<int32_t>(sx1, View.ViewPort[0]), sx2 = std::min<int32_t>(sx2, View.ViewPort[2]);
    sy1 = std::max<int32_t>(sy1, View.ViewPort[1]), sy2 = std::min<int32_t>(sy2, View.ViewPort[3]);
    if (sx1 > sx2 || sy1 > sy2) return;
    const int width = sx2 - sx1 + 1;
    // One raster line, a header and 4 bytes per pixel, is reused for each screen row; its header
    // stays and the pixels are overwritten.
    std::vector<uint8_t> raster(sizeof(TRasterHeader) + static_cast<size_t>(width) * 4);
    const TRasterHeader rh{static_cast<uint16_t>(width), 1};
    std::memcpy(raster.data(), &rh, sizeof rh);
    // Screen coordinates: the whole screen as the view port, the view's edges clip by hand.
    ResetViewPort();
    // The source column for a pixel is the same on each screen row, so it is worked out once. The
    // nearest point is taken: 2.3 mm from the origin at a pitch of 0.5 is 4.6, so column 5.
    std::vector<int32_t> columnOf(width);
    for (int x = 0; x < width; ++x) {
        const float wx = (sx1 + x - View.ViewPort[0]) / View.ViewScaleX + View.ViewOriginX;
        columnOf[x] = std::clamp(static_cast<int32_t>(std::lround((wx - h.OriginX) / h.PitchX)), 0,
                                 h.Columns - 1);
    }
    for (int32_t sy = sy1; sy <= sy2; ++sy) {
        const float wy = (View.ViewPort[3] - sy) / View.ViewScaleY + View.ViewOriginY;
        const int32_t fromBottom = std::clamp(
            static_cast<int32_t>(std::lround((wy - h.OriginY) / h.PitchY)), 0, h.Rows - 1);
        // World Y rises from the bottom while the rows are stored top first, so with 100 rows
        // fromBottom 0 reads row 99.
        const auto& row = relief.Rows[h.Rows - 1 - fromBottom];
        auto* px = raster.data() + sizeof rh;
        for (int x = 0; x < width; ++x) {
            const int32_t v = std::clamp<int32_t>(row[columnOf[x]], lo, std::max(lo, hi));
            // For lo = 0 and hi = 30000, a height of 15000 gives 127.5, rounded to 128, and the
            // multiplication repeats it in three bytes as 0x808080.
            const uint32_t g = static_cast<uint32_t>(std::lround((v - lo) / span * 255.0f));
            const uint32_t rgb = g * 0x010101u;
            std::memcpy(px + x * 4, &rgb, 4);
        }
        DrawRaster32(static_cast<int16_t>(sx1), static_cast<int16_t>(sy), raster.data());
    }
    ResetViewPort();
}

void DrawWorkReliefGreyRgb() {
    TReliefGrid relief;
    if (!ReadReliefFile((Program.WorkFolder + kWorkReliefFile).view(), relief)) return;
    DrawReliefGreyInBox(relief, -1e9f, -1e9f, 1e9f, 1e9f);
}

void DrawWorkReliefGreyBox(const TExtentsPair& box) {
    TReliefGrid relief;
    if (!ReadReliefFile((Program.WorkFolder + kWorkReliefFile).view(), relief)) return;
    // The grey range is taken from the whole relief, not the box, so a redrawn part matches the
    // greys of a full drawing.
    DrawReliefGreyInBox(relief, box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
}

// Light from the point (-5000, 5000, 10000) mm, in coordinates of the relief.
void ShadeRelief(TReliefGrid& relief, int32_t& largest) {
    const TReliefHeader& h = relief.Header;
    const int32_t rows = h.Rows, cols = h.Columns;
    largest = 0;
    if (rows < 2 || cols < 2) return;
    std::vector<std::vector<int16_t>> shade(rows, std::vector<int16_t>(cols, 0));
    const double top = h.OriginY + rows * h.PitchY;
    // Y is measured downward from the top here, in step with the row index, which is why the
    // light's Y is subtracted from top.
    const double lx = -5000.0 - h.OriginX, ly = top - 5000.0, lz = 10000.0 - h.ZOffset;
    for (int32_t i = 0; i + 1 < rows; ++i) {
        for (int32_t j = 0; j + 1 < cols; ++j) {
            const double z = relief.Rows[i][j] * h.ZStep;
            const double nx = z - relief.Rows[i][j + 1] * h.ZStep;
            const double ny = z - relief.Rows[i + 1][j] * h.ZStep;
            const double nz = h.PitchX + h.PitchY;
            double n2 = nx * nx + ny * ny + nz * nz;
            // Keeps the divisor at 0.01 or more where flat ground meets a very fine pitch.
            if (n2 < 0.0001) n2 = 0.0001;
            const double nl = std::sqrt(n2);
            const double px = j * h.PitchX, py = i * h.PitchY;
            const double ax = lx - px, ay = ly - py, az = lz - z;
            const double al = std::sqrt(ax * ax + ay * ay + az * az);
            const double dx = nx / nl - ax / al, dy = ny / nl - ay / al, dz = nz / nl - az / al;
            // The length of the difference between the two unit vectors measures the angle between
            // surface normal and light: 0 when they agree, 1 at 60 degrees, sqrt 2 at 90. The
            // shades are then 22627, 6627 and 0, with 0 for anything turned further away, so the
            // result fits int16_t.
            const double s = std::max(0.0, std::sqrt(2.0) - std::sqrt(dx * dx + dy * dy + dz * dz));
            shade[i][j] = static_cast<int16_t>(std::lround(s * 16000));
            largest = std::max<int32_t>(largest, shade[i][j]);
        }
        // The slopes need a right and a lower neighbour, so the last column and the last row
        // repeat the shades beside them.
        shade[i][cols - 1] = shade[i][cols - 2];
    }
    shade[rows - 1] = shade[rows - 2];
    // The header still describes the heights; the caller has to set its range to suit the shades.
    relief.Rows = std::move(shade);
}

} // namespace vumo

namespace vumo {

void RenderReliefLit() {
    TReliefGrid relief;
    // Taking the heights from the backup lets the rendering be repeated without shading an already
    // shaded relief.
    if (!ReadReliefFile((Program.WorkFolder + kWorkReliefBackupFile).view(), relief)) return;
    int32_t largest = 0;
    ShadeRelief(relief, largest);
    relief.Header.MinHeight = 0;
    relief.Header.MaxHeight = static_cast<int16_t>(std::min<int32_t>(largest, 32767));
    WriteReliefGrid(relief, (Program.WorkFolder + kWorkReliefFile).view(), false);
    // Passing the range directly makes the brightest shade white and skips the scan over the rows.
    DrawReliefGreyInBox(relief, -1e9f, -1e9f, 1e9f, 1e9f, 0, largest);
}

} // namespace vumo
