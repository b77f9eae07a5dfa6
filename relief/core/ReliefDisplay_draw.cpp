// The relief display drawn into the CAD view: the relief files read row by row (one row in
// memory; the whole relief only for shading), the lines handed to the rasteriser as 8-bit rasters
// through the palette, and what is drawn around a relief.
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefLighting.h"

#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/FileWatch.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/RunTime.h"
#include "platform/ViewHooks.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace vumo {

TReliefDisplayState ReliefDisplay;
VUMO_STATE(ReliefDisplay, Program);

namespace {

std::string WorkRelief() {
    return std::string(WorkFile(kWorkReliefFile).view());
}

// A relief file open for reading its rows: the header as read and repaired.
struct TOpenRelief {
    TFile File;
    TReliefHeader Header{};
    int64_t Size = 0;
    bool Open = false;
    bool Repaired = false; // the header's height range was repaired (and the user told)
    ~TOpenRelief() {
        if (Open) Close(File);
        IOResult();
    }
    bool ReadRow(int32_t fileRow, int32_t first, int32_t count, int16_t* out) {
        const int64_t at = 128 + (static_cast<int64_t>(fileRow) * Header.Columns + first) * 2;
        const auto bytes = static_cast<uint32_t>(count) * 2;
        if (at + bytes > Size) return false;
        return ReadBytesAt(File, at, out, bytes);
    }
    TReliefRowFetch Reader() {
        return
            [this](int32_t r, int32_t f, int32_t n, int16_t* out) { return ReadRow(r, f, n, out); };
    }
    // Whole rows, read without moving the file's position: several threads may ask at once.
    TReliefRowsFetch RowsReader() const {
        return [this](int32_t first, int32_t count, int16_t* out) {
            const int64_t columns = Header.Columns;
            const int64_t at = 128 + static_cast<int64_t>(first) * columns * 2;
            const int64_t bytes = static_cast<int64_t>(count) * columns * 2;
            if (first < 0 || count < 0 || at + bytes > Size) return false;
            int err = 0;
            return host::ReadFileAt(File.fd, at, out, static_cast<size_t>(bytes), err) == bytes;
        };
    }
};

void TellRangeRepaired() {
    WriteLogEntry(697, GetText(58, -39).view());
}

// Opens a relief file and reads its header: nothing (no message) when the file is missing, holds
// no more than its header, is of float heights or has no rows or columns. Every display mode takes
// the same files: a relief of a few points (a small point import) is drawn shaded as in grey.
bool OpenReliefFile(std::string_view name, TOpenRelief& r) {
    if (!OpenBytesQuietly(r.File, name, 0)) return false;
    r.Open = true;
    r.Size = FileSize(r.File);
    IOResult();
    return true;
}

bool OpenRelief(std::string_view name, TOpenRelief& r) {
    if (!OpenReliefFile(name, r)) return false;
    if (r.Size <= static_cast<int64_t>(sizeof(TReliefHeader))) return false;
    if (!ReadBytesAt(r.File, 0, &r.Header, sizeof r.Header)) return false;
    if (r.Header.Kind == 10 || r.Header.Format == 10) return false;
    // A highest height below the lowest is drawn over the full range, and the user told.
    r.Repaired = RepairReliefHeaderRange(r.Header);
    if (r.Repaired) TellRangeRepaired();
    return r.Header.Rows > 0 && r.Header.Columns > 0;
}

// Hands a line to the rasteriser as an 8-bit raster of one row.
class TRasterLines {
  public:
    TReliefLineSink Sink() {
        return [this](int32_t x, int32_t y, const uint8_t* pixels, int32_t width) {
            if (width <= 0) return;
            const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
            buffer_.resize(sizeof(TRasterHeader) + stride);
            TRasterHeader h{static_cast<uint16_t>(width), 1};
            std::memcpy(buffer_.data(), &h, sizeof h);
            std::memcpy(buffer_.data() + sizeof h, pixels, static_cast<size_t>(width));
            DrawRaster8(static_cast<int16_t>(x), static_cast<int16_t>(y), buffer_.data());
        };
    }

  private:
    std::vector<uint8_t> buffer_;
};

TReliefCancel EscCancel() {
    return [] { return CheckEscCancel(); };
}

TReliefSettings ReliefSettingsGroup() {
    return ReadGroup<TReliefSettings>();
}

} // namespace

uint8_t ReadReliefDisplayMode() {
    return ReliefSettingsGroup().DisplayMode;
}

uint8_t ReadSlopeContrastStep() {
    const TReliefSettings s = ReliefSettingsGroup();
    return s.SlopeContrastStep;
}

void DrawWorkRelief() {
    const std::string work = WorkRelief();
    switch (ReadReliefDisplayMode()) {
    case 0:
    case 1:
        DrawWorkReliefGrey();
        break;
    case 2:
        DrawWorkReliefSlope();
        break;
    case 3:
        DrawShadedReliefFile(work, -1);
        break;
    case 10:
        DrawWorkReliefGreyZero(25);
        break;
    case 11:
        DrawWorkReliefGreyZero(10);
        break;
    case 30:
        DrawShadedReliefFile(work, 25);
        break;
    case 31:
        DrawShadedReliefFile(work, 10);
        break;
    default:
        break;
    }
    DrawReliefOverlays();
}

void DrawWorkReliefGrey() {
    TOpenRelief r;
    if (!OpenRelief(WorkRelief(), r)) return;
    HideMouseCursor();
    TRasterLines lines;
    MakeReliefGreyLines(r.Header, CurrentReliefViewMapping(), -1, r.Reader(), lines.Sink());
}

void DrawWorkReliefGreyRows(const TH2RRecord rect[2]) {
    TOpenRelief r;
    if (!OpenRelief(WorkRelief(), r)) return;
    int16_t x, yLow, yHigh;
    WorldToScreen(rect[0].X, rect[0].Y, x, yLow);
    WorldToScreen(rect[1].X, rect[1].Y, x, yHigh);
    HideMouseCursor();
    TRasterLines lines;
    MakeReliefGreyLinesBetween(r.Header, CurrentReliefViewMapping(), yHigh, yLow, r.Reader(),
                               lines.Sink());
}

void DrawWorkReliefGreyZero(int16_t zeroColour) {
    TOpenRelief r;
    if (!OpenRelief(WorkRelief(), r)) return;
    HideMouseCursor();
    TRasterLines lines;
    MakeReliefGreyLines(r.Header, CurrentReliefViewMapping(), zeroColour, r.Reader(), lines.Sink());
}

void DrawWorkReliefSlope() {
    TOpenRelief r;
    if (!OpenRelief(WorkRelief(), r)) return;
    HideMouseCursor();
    TRasterLines lines;
    MakeReliefSlopeLines(r.Header, CurrentReliefViewMapping(), ReadSlopeContrastStep(), r.Reader(),
                         lines.Sink(), EscCancel());
}

void DrawReliefHeightThreshold(float height) {
    TOpenRelief r;
    if (!OpenRelief(WorkRelief(), r)) return;
    const double z0 = Params.ReliefInvert ? r.Header.ZOffset : 0.0;
    const int32_t level = RoundedWithin((height - z0) / r.Header.ZStep, 65535);
    HideMouseCursor();
    TRasterLines lines;
    MakeReliefThresholdLines(r.Header, CurrentReliefViewMapping(), level, r.Reader(), lines.Sink(),
                             EscCancel());
    DrawReliefOverlays();
}

void DrawReliefFileContrast(std::string_view fileName) {
    TOpenRelief r;
    if (!OpenRelief(fileName, r)) return;
    const float contrast = static_cast<float>(std::abs(Params.BackPictureMode)) / 10.0f;
    HideMouseCursor();
    TRasterLines lines;
    MakeReliefContrastLines(r.Header, CurrentReliefViewMapping(), contrast, r.Reader(),
                            lines.Sink(), EscCancel());
}

bool BackgroundShadingOn() {
    return ReadReliefDisplayMode() == 3 && (Params.ViewOptionFlags & 0x02);
}

void DrawBackgroundRelief(std::string_view fileName) {
    if (BackgroundShadingOn())
        DrawShadedReliefFile(fileName, -1);
    else
        DrawReliefFileContrast(fileName);
}

bool LoadReliefGridFile(std::string_view fileName, TReliefGrid& grid) {
    TOpenRelief r;
    grid.Rows.clear();
    if (!OpenRelief(fileName, r)) return false;
    grid.Header = r.Header;
    const size_t columns = r.Header.Columns;
    grid.Rows.reserve(r.Header.Rows);
    for (int32_t i = 0; i < r.Header.Rows; ++i) {
        std::vector<int16_t> row(columns);
        // A row past the end of the file ends the relief there.
        if (!r.ReadRow(i, 0, static_cast<int32_t>(columns), row.data())) break;
        grid.Rows.push_back(std::move(row));
    }
    grid.Header.Rows = static_cast<uint16_t>(grid.Rows.size());
    return !grid.Rows.empty();
}

void DrawShadedGrid(const TReliefGrid& grid, int16_t zeroColour) {
    HideMouseCursor();
    TRasterLines lines;
    MakeShadedGridLines(grid, CurrentReliefViewMapping(), zeroColour, lines.Sink());
}

namespace {

// The shaded reliefs drawn last (the working relief and the background relief may take turns),
// kept while nothing touches their files: a redraw then only lights the points it shows that no
// draw showed before, instead of reading the relief again.
struct TKeptShading {
    TFileWatch Watch;
    bool Repaired = false;
    TLitRelief Lit;
};
std::array<std::unique_ptr<TKeptShading>, 2> keptShadings; // the one drawn last first
VUMO_STATE(keptShadings, Program);

// The file's real path (the program's names use backslashes), made absolute.
std::string AbsoluteName(std::string_view fileName) {
    const std::string real = host::RealPath(fileName);
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(real, ec);
    return ec ? real : path.lexically_normal().string();
}

// The kept shading of the file while it holds. One that no longer holds is handed out in stale:
// a relief written again at the same size takes its buffers over.
TKeptShading* KeptShading(const std::string& name, bool keepZero,
                          std::unique_ptr<TKeptShading>& stale) {
    for (auto& kept : keptShadings) {
        if (!kept || kept->Watch.FileName() != name) continue;
        if (kept->Lit.KeepZero != keepZero || !kept->Watch.Unchanged()) {
            stale = std::move(kept);
            return nullptr;
        }
        std::swap(kept, keptShadings[0]);
        return keptShadings[0].get();
    }
    return nullptr;
}

void KeepShading(std::unique_ptr<TKeptShading> kept) {
    for (auto& k : keptShadings)
        if (k && k->Watch.FileName() == kept->Watch.FileName()) k.reset();
    keptShadings[1] = std::move(keptShadings[0]);
    keptShadings[0] = std::move(kept);
}

void DrawLitRelief(TLitRelief& lit, const TReliefRowsFetch& read, int16_t zeroColour) {
    HideMouseCursor();
    TRasterLines lines;
    MakeLitReliefLines(lit, read, CurrentReliefViewMapping(), zeroColour, lines.Sink());
}

} // namespace

void DrawShadedReliefFile(std::string_view fileName, int16_t zeroColour) {
    const bool keepZero = zeroColour > 0;
    const std::string name = AbsoluteName(fileName);
    std::unique_ptr<TKeptShading> stale;
    if (TKeptShading* kept = KeptShading(name, keepZero, stale)) {
        if (kept->Repaired) TellRangeRepaired();
        // The heights are read again only where the view shows a point not lit yet.
        TOpenRelief r;
        if (OpenReliefFile(fileName, r)) r.Header = kept->Lit.Header;
        DrawLitRelief(kept->Lit, r.RowsReader(), zeroColour);
        if (kept->Lit.Unreadable) keptShadings[0].reset();
        return;
    }
    // A relief not drawn before pushes out the one drawn before last: it takes over that one's
    // buffers, as fresh memory costs a page fault per page first touched.
    if (!stale) stale = std::move(keptShadings[1]);
    // Watched from before it is read, so that a change while it is read is not missed.
    auto kept = std::make_unique<TKeptShading>();
    const bool watched = kept->Watch.Start(name);
    TLitRelief& lit = kept->Lit;
    if (stale) {
        lit.ShadeBlocks.swap(stale->Lit.ShadeBlocks);
        lit.ShadeRowAt.swap(stale->Lit.ShadeRowAt);
        lit.ReadRoom.swap(stale->Lit.ReadRoom);
        stale.reset();
    }
    TOpenRelief r;
    if (!OpenRelief(fileName, r)) return;
    kept->Repaired = r.Repaired;
    // The rows the file holds whole: a row past its end ends the relief there, as
    // LoadReliefGridFile reads it.
    const int64_t rows =
        std::min<int64_t>(r.Header.Rows, (r.Size - 128) / (int64_t{r.Header.Columns} * 2));
    if (rows <= 0) return;
    r.Header.Rows = static_cast<uint16_t>(rows);
    lit.Header = r.Header;
    const TReliefRowsFetch read = r.RowsReader();
    // The heights are read a few rows at a time, and the points this view shows lit as they pass.
    const TReliefViewMapping view = CurrentReliefViewMapping();
    const TShadeResult result =
        BeginLitRelief(lit, read, kReliefLight, keepZero, EscCancel(), 0, &view);
    if (result == TShadeResult::TooLarge) {
        const Str255 text(GetText(4105, -39).view());
        const Str255 more(GetText(4106, -39).view());
        ShowInfo(Str255((std::string(text.view()) + "\r" + std::string(more.view()))));
        TReliefSettings s = ReliefSettingsGroup();
        s.DisplayMode = 1;
        WriteGroup(s);
        WriteLogEntry(1105, std::string(text.view()) + " " + std::string(more.view()));
        return;
    }
    if (result == TShadeResult::NotShaded) {
        // One row or one column has no neighbour to light it by: it shows in grey.
        HideMouseCursor();
        TRasterLines lines;
        MakeReliefGreyLines(lit.Header, view, -1, r.Reader(), lines.Sink());
        return;
    }
    if (result == TShadeResult::Unreadable) return; // the file changed while it was read
    if (result == TShadeResult::Cancelled) PendingErrorCode = Code(ErrorCode::Cancelled);
    DrawLitRelief(lit, read, zeroColour);
    if (result == TShadeResult::Shaded && watched && !lit.Unreadable) KeepShading(std::move(kept));
}

void DrawGridPreview(const TReliefGrid& grid, const TAreaRecord& rect) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows.empty() || h.Columns == 0) return;
    const int32_t width = std::min<int32_t>(h.Columns - 1, rect.right - rect.left);
    if (width < 0) return;
    const TGreyTable grey = MakeGreyTable(h.MaxHeight, h.MinHeight);
    std::vector<uint8_t> line(static_cast<size_t>(width) + 1);
    TRasterLines lines;
    const TReliefLineSink sink = lines.Sink();
    for (int32_t i = 0;
         rect.top + i + 2 < rect.bottom && i < static_cast<int32_t>(grid.Rows.size()); ++i) {
        const auto& row = grid.Rows[static_cast<size_t>(i)];
        for (int32_t j = 0; j <= width; ++j)
            line[static_cast<size_t>(j)] =
                GreyOfHeight(grey, row[static_cast<size_t>(j)], h.MinHeight);
        sink(rect.left, rect.top + i + 1, line.data(), width + 1);
    }
}

void BeginImportPreview(const TReliefHeader& h, TRowPreview& preview) {
    const int32_t grid[4] = {0, 0, h.Columns, h.Rows};
    FitViewToGridRect(grid, false);
    DrawViewBackground();
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    preview = BeginRowPreview(h, a.right - a.left, Win.ScreenMaxY);
}

void DrawImportPreviewRow(TRowPreview& preview, int32_t row, const int16_t* heights,
                          int32_t count) {
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    // Lines that would fall below the graphic area are left out.
    if (a.top + 1 + preview.Lines >= a.bottom) return;
    std::vector<uint8_t> line;
    if (!RowPreviewLine(preview, row, heights, count, line)) return;
    TRasterLines lines;
    lines.Sink()(a.left + 1, a.top + preview.Lines, line.data(), preview.Span);
}

void DrawReliefShadow() {
    TOpenRelief r;
    if (!OpenRelief(WorkRelief(), r)) return;
    const TReliefHeader& h = r.Header;
    if (h.Rows < 2 || h.Columns < 2) return;
    TExtentsPair e{};
    GetReliefHeaderExtents(h, e, false);
    int32_t left, bottom, right, top;
    WorldToScreen32(e.Min.X, e.Min.Y, left, bottom);
    WorldToScreen32(e.Max.X, e.Max.Y, right, top);
    if (left <= -32767 || bottom <= -32767 || right <= -32767 || top <= -32767) return;
    const int32_t gl = View.ViewPort[0], gt = View.ViewPort[1], gr = View.ViewPort[2],
                  gb = View.ViewPort[3];
    auto strip = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        x1 = std::max(x1, gl), y1 = std::max(y1, gt);
        x2 = std::min(x2, gr), y2 = std::min(y2, gb);
        if (x2 > x1 && y2 > y1)
            FillRectangleRgb(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                             static_cast<int16_t>(x2), static_cast<int16_t>(y2),
                             RgbColour(80, 80, 150));
    };
    HideMouseCursor();
    strip(right - 1, top + 3, right + 3, bottom + 4);
    strip(left + 3, bottom - 1, right, bottom + 4);
}

void MarkGridPointXor(const TReliefHeader& h, int32_t column, int32_t row, int16_t left, int16_t up,
                      int16_t right, int16_t down) {
    int32_t x, y;
    GridPointToScreen(h, column, row, x, y);
    const int32_t x1 = x - left, y1 = y - up, x2 = x + right, y2 = y + down;
    if (x1 < View.ViewPort[0] || y1 < View.ViewPort[1] || x2 > View.ViewPort[2] ||
        y2 > View.ViewPort[3])
        return;
    SetDrawModeColour(7, Gfx.XorColor);
    DrawFrame(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
              static_cast<int16_t>(y2));
    ResetDrawMode();
}

void MarkGridPointFilled(const TReliefHeader& h, int32_t column, int32_t row, int16_t left,
                         int16_t up, int16_t right, int16_t down, int16_t colour) {
    int32_t x, y;
    GridPointToScreen(h, column, row, x, y);
    ResetDrawMode();
    SetColour(colour);
    SetFillStyle(1, colour);
    DrawRectangle(static_cast<int16_t>(std::clamp(x - left, -32768, 32767)),
                  static_cast<int16_t>(std::clamp(y - up, -32768, 32767)),
                  static_cast<int16_t>(std::clamp(x + right, -32768, 32767)),
                  static_cast<int16_t>(std::clamp(y + down, -32768, 32767)));
}

void ReliefIndexWindow(std::string_view fileName, const TH2RRecord rect[2],
                       TReliefIndexWindow& window) {
    TReliefHeader h{};
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    window = TReliefIndexWindow{};
    TOpenRelief r;
    if (!OpenRelief(fileName, r)) return;
    window = ReliefIndexWindowOf(r.Header, rect[0], rect[1]);
}

void WorkReliefIndexWindow(const TH2RRecord rect[2], TReliefIndexWindow& window) {
    ReliefIndexWindow(WorkRelief(), rect, window);
}

void DrawReliefOverlays() {
    View.FillMode = 0;
    auto show = [](const Str255& name, TColourCode colour) {
        if (FileSizeBytes(name.view()) > static_cast<int32_t>(sizeof(TVectorRecord)))
            DrawVectorFile(name, 13, colour, 0);
    };
    if (ReliefDisplay.ReliefVecShown) show(LayerFileName(Params.ReliefVectorLayer), 13);
    if (ReliefDisplay.ReliefVec2Shown) show(WorkFile(kVekArZw), 11);
}

void DrawSelectionOutline() {
    std::string bytes;
    if (!LoadBytes(WorkFile(kVekAR1).view(), bytes)) return;
    const size_t n = bytes.size() / sizeof(TVectorRecord);
    HideMouseCursor();
    SetDrawMode(13);
    SetPenRgb(RgbColour(255, 0, 0));
    for (size_t i = 0; i < n; ++i) {
        TVectorRecord rec;
        std::memcpy(&rec, bytes.data() + i * sizeof rec, sizeof rec);
        if ((rec.Op == 10 || rec.Op == 12) && rec.Z >= -999)
            LineToWorld(rec.X, rec.Y);
        else if (rec.Op == 11 || rec.Op == 10 || rec.Op == 12)
            MoveToWorld(rec.X, rec.Y);
    }
    ResetDrawMode();
}

void DrawSelection() {
    View.FillMode = 0;
    DrawVectorFile(WorkFile(kVekAR1), 13, 13, 8);
}

void InstallReliefViewDrawing() {
    ViewHooks.Relief.DrawWorkRelief = DrawWorkRelief;
    ViewHooks.Relief.DrawBackgroundRelief = DrawBackgroundRelief;
}

} // namespace vumo
