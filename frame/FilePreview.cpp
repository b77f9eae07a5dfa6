/*
 * Draws small previews of vector files, shape macros, drawings and project files. The InCell
 * functions here go through PreviewInCell, whose view port lets the drawing code count from 0, 0;
 * a shape macro is first run into a work file and then shown as a vector file. Vector records pass
 * through TPreviewPen, which scales world points and turns the y axis over. PreviewDrawingFile
 * also uses the program's text renderer, so it borrows the global view, screen and curve settings
 * and must put them back before it returns.
 */
#include "frame/FilePreview.h"
#include "exchange/ShapeMacro.h"

#include "frame/ScreenFrame.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_layout.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

TFilePreviewState FilePreviews;
VUMO_STATE(FilePreviews, Command);

namespace {

constexpr TColourCode kAxisColour = 14, kLineColour = 274, kLabelColour = 13;
constexpr int32_t kDrawingHeaderSize = 379;

// A screen coordinate from a world value, kept inside the 16-bit range the drawing takes.
int16_t Pixel(double v) {
    // The limit acts on each axis separately, so a line to a very distant point may change its
    // slope.
    return std::clamp<int16_t>(RoundClamped<int16_t>(v, -32000), -32000, 32000);
}

// The dotted axes through the world origin where it lies inside the shown area.
void DrawPreviewAxes(int x0, int y0, int w, int h) {
    SetDrawModeColour(13, kAxisColour);
    SetLineStyle(4, 0x3333, 1);
    // x0 and y0 are already screen positions; an axis outside the picture or on its last column or
    // row is left out.
    if (x0 >= 0 && x0 < w - 1) DrawLine(int16_t(x0), 0, int16_t(x0), int16_t(h - 1));
    if (y0 >= 0 && y0 < h - 1) DrawLine(0, int16_t(y0), int16_t(w - 1), int16_t(y0));
    // Back to a solid line, since the records drawn next use whatever style is set.
    SetLineStyle(0, 0xFFFF, 1);
}

// A point of a preview record: lines are drawn, moves only move.
struct TPreviewPen {
    // The world point shown at the lower left corner, the pixels per world unit, and the picture's
    // height for turning y over.
    double originX, originY, scaleX, scaleY;
    int height;
    // World y grows upwards and screen y downwards. With origin 0, scale 2 and height 100 the
    // point 10, 20 lands at 20, 60. The inner clamp keeps huge values manageable before Pixel
    // applies the final limit.
    void Point(float x, float y, bool draws, bool moves) {
        if (!draws && !moves) return;
        const int16_t sx = Pixel((double(x) - originX) * scaleX);
        const int16_t sy =
            Pixel(height - std::nearbyint(std::clamp((double(y) - originY) * scaleY, -1e6, 1e6)));
        if (draws)
            LineToScreen(sx, sy);
        else
            MoveToScreen(sx, sy);
    }
    // 13-byte records: ops 10, 12, 14, 18 draw unless Z marks the start of a fill outline; op 11
    // moves.
    void Record(const TVectorRecord& r) {
        // A drawing record whose Z marks an outline start becomes a move; otherwise a stray line
        // would join the end of one outline to the start of the next.
        const bool line = r.Op == 10 || r.Op == 12 || r.Op == 14 || r.Op == 18;
        // Z is rounded before the comparison, so a marker that is slightly off as a float is still
        // recognised.
        const double z = std::nearbyint(double(r.Z));
        const bool outline = z == -10000.0 || z == -10001.0;
        Point(r.X, r.Y, line && !outline, r.Op == 11 || (line && outline));
    }
    // 9-byte records: ops 10, 12, 18 draw, op 11 moves.
    void Record(const TH2RRecord& r) {
        Point(r.X, r.Y, r.Op == 10 || r.Op == 12 || r.Op == 18, r.Op == 11);
    }
};

std::string NumberText(float v) {
    std::string t(FormatFloat(10, 3, v).view());
    t.erase(0, t.find_first_not_of(' '));
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return t;
}

void DrawSizeLabel(float w, float h, int width) {
    Str255 text = PreviewSizeText(w, h);
    text.SetLength(std::min(text.Length(), 25));
    SetDrawModeColour(13, kLabelColour);
    // Right-aligned at 8 pixels a character: "50mm x 30mm" has 11 characters and starts at 178 - 2
    // - 88 = 88 in a picture 178 wide.
    DrawTextSmall(int16_t(width - 2 - 8 * text.Length()), 1, text);
}

} // namespace

Str255 PreviewSizeText(float w, float h) {
    return Str255(NumberText(w) + "mm x " + NumberText(h) + "mm");
}

// Compares whole extensions including the dot, without regard to case; the lengths must agree, so
// ".TIF" does not match ".TIFF". An empty argument matches a name that has no extension.
bool HasOneOfExtensions(std::string_view fileName, std::string_view ext1, std::string_view ext2,
                        std::string_view ext3) {
    const Str255 ext = PathPart(fileName, 'E');
    auto same = [&](std::string_view given) {
        if (given.size() != size_t(ext.Length())) return false;
        for (size_t i = 0; i < given.size(); ++i)
            if (UpperCaseChar(given[i]) != UpperCaseChar(ext.view()[i])) return false;
        return true;
    };
    return same(ext1) || same(ext2) || same(ext3);
}

void ShowNoteInStatusBar(const Str255& text) {
    // The bar is redrawn first, so that a longer earlier note does not show behind the new one.
    DrawCommandBar();
    ShowStatusMessage(1, text, 261, 1);
}

// Draws from 0, 0 and takes only the size from rect, so the caller sets the view port. The extents
// are read before the records because they fix the scale. A negative background selects colour 15.
void PreviewVectorFile(const Str255& fileName, const TButtonRect& rect, int16_t background,
                       bool label) {
    if (!FileExistsChecked(fileName.view())) return;
    const TDataFileType type = DataFileTypeOf(fileName.view());
    if (type == FileTypeNone) return;
    // From here on every way out has to release the record buffer again with false, including the
    // one for a file that does not open.
    AllocRecordBuffer(type, true);
    TExtentsPair extents{};
    GetVectorFileExtents(fileName.view(), extents);
    uint16_t handle = 0;
    OpenDataFile(fileName.view(), type, handle, 0);
    if (handle == 0) {
        AllocRecordBuffer(type, false);
        return;
    }
    const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
    const float w = extents.Max.X - extents.Min.X, h = extents.Max.Y - extents.Min.Y;
    // Extents without width or height would lead to a division by zero, so such a file, for
    // example a single horizontal line, leaves the cell untouched, background included.
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
        FillRectangleRgb(0, 0, int16_t(width), int16_t(height),
                         ColourCodeToRgb(background < 0 ? 15 : background));
        // The smaller of the two scales keeps the proportions. For 100 x 50 in 178 x 122 pixels
        // they are 1.75 and 2.44, so 1.75 is used and the drawing sits at the lower left.
        const double s = std::min(double(width - 3) / w, double(height) / h);
        DrawPreviewAxes(Pixel(-double(extents.Min.X) * s),
                        height - Pixel(-double(extents.Min.Y) * s), width, height);
        SetDrawModeColour(13, kLineColour);
        // Gives the pen a defined start in case the first record draws instead of moving.
        MoveToScreen(0, 0);
        TPreviewPen pen{extents.Min.X, extents.Min.Y, s, s, height};
        for (;;) {
            uint16_t got = 0;
            ReadDataRecords(handle, kTransferBlock, got);
            for (uint16_t k = 0; k < got; ++k) {
                if (type == FileTypePoint)
                    pen.Record(DataFiles.PointRecordBuffer[k]);
                else
                    pen.Record(DataFiles.VecRecordBuffer[k]);
            }
            // A block that is not full is the last one. Escape ends only the reading; label,
            // closing and release still follow.
            if (got != kTransferBlock || CheckEscCancelKeepView()) break;
        }
        if (label) DrawSizeLabel(w, h, width);
    }
    CloseDataFile(handle);
    AllocRecordBuffer(type, false);
}

void PreviewInCell(const TButtonRect& rect, const std::function<void(const TButtonRect&)>& draw) {
    // Lets waiting messages through before each cell, as a page of previews can take a while.
    PumpMessages();
    // The view port lies one pixel inside the cell on every side and so spares its frame. The
    // rectangle handed to draw is smaller by the same 2 pixels: a cell 180 wide gives 178.
    SetViewPort(int16_t(rect.x1 + 1), int16_t(rect.y1 + 1), int16_t(rect.x2 - 1),
                int16_t(rect.y2 - 1));
    TButtonRect inner = rect;
    inner.x2 = int16_t(inner.x2 - 2), inner.y2 = int16_t(inner.y2 - 2);
    draw(inner);
    ResetViewPort();
}

void PreviewVectorFileInCell(const Str255& fileName, const TButtonRect& rect) {
    PreviewInCell(rect,
                  [&](const TButtonRect& inner) { PreviewVectorFile(fileName, inner, 15, true); });
}

namespace {
// Every macro preview uses the same work file, so the result is valid only until the next call.
// Emptying the file first means a macro that writes nothing does not show the shapes of the one
// before. Unrecognised text is not reported.
Str255 RunMacroForPreview(const Str255& fileName) {
    const Str255 out = WorkFile(kVekAR2);
    CreateEmptyFile(out.view());
    std::string unrecognised;
    RunShapeMacro(fileName.view(), out.view(), 255, unrecognised, false);
    return out;
}
} // namespace

void PreviewShapeMacroInCell(const Str255& fileName, const TButtonRect& rect) {
    PreviewVectorFileInCell(RunMacroForPreview(fileName), rect);
}

// Sets no view port itself, so the caller must have done so; the size shrinks by 2 pixels as in
// PreviewInCell.
void PreviewShapeMacroFile(const Str255& fileName, const TButtonRect& rect) {
    if (!FileExistsChecked(fileName.view())) return;
    const Str255 out = RunMacroForPreview(fileName);
    if (!FileExistsChecked(out.view())) return;
    TButtonRect inner = rect;
    inner.x2 = static_cast<int16_t>(inner.x2 - 2);
    inner.y2 = static_cast<int16_t>(inner.y2 - 2);
    PreviewVectorFile(out, inner, 261, false);
}

// Leaves the new origin and scale in View as its result; only the view port and the pixel aspect
// are put back. Callers that need the old view must save it themselves.
void FitViewToExtents(const TAreaRect& extents) {
    // The view's fitting works on its view port and pixel aspect: both stand in for the graphic
    // area with square pixels while it runs.
    int16_t port[4];
    std::copy(std::begin(View.ViewPort), std::end(View.ViewPort), port);
    const float aspect = View.PixelAspect;
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    View.ViewPort[0] = area.left, View.ViewPort[1] = area.top;
    View.ViewPort[2] = area.right, View.ViewPort[3] = area.bottom;
    View.PixelAspect = 1.0f;
    FitWorldWindow(extents);
    std::copy(port, port + 4, View.ViewPort);
    View.PixelAspect = aspect;
}

// Reads the header, fits the view to its rectangle, draws the text lines and then the vectors, all
// from 0, 0 in the caller's view port. Once the global settings are changed there is no early
// return: a new one would leave the program with the preview's view and screen size.
void PreviewDrawingFile(const Str255& fileName, const TButtonRect& rect, int16_t background,
                        bool label) {
    // Cleared so that an error left by an earlier file does not end this preview at the test
    // below.
    PendingErrorCode = Code(ErrorCode::None);
    if (!FileExistsChecked(fileName.view())) return;
    const int32_t fileSize = FileSizeBytes(fileName.view());
    if (fileSize < kDrawingHeaderSize) return;
    TFile f;
    AssignFileChecked(f, fileName.view());
    ResetFileChecked(f, 1, 0);
    if (PendingErrorCode != 0) return;

    // What the preview changes of the view and the screen, to be put back at the end.
    int16_t port[4];
    std::copy(std::begin(View.ViewPort), std::end(View.ViewPort), port);
    const float originX = View.ViewOriginX, originY = View.ViewOriginY, maxX = View.ViewMaxX,
                maxY = View.ViewMaxY, scaleX = View.ViewScaleX, scaleY = View.ViewScaleY,
                paramScale = Params.ViewScaleX, aspect = View.PixelAspect;
    const int16_t screenMaxX = Win.ScreenMaxX, screenMaxY = Win.ScreenMaxY,
                  menuBar = ScreenLayout.MenuBarHeight, arcResolution = Geo.ArcResolution;
    const uint8_t curveQuality = Geo.CurveQuality, redrawMode = ScreenFrame.RedrawMode;
    const TAreaRecord area = ScreenLayout.GraphicArea;

    std::array<uint8_t, kDrawingHeaderSize> bytes{};
    uint16_t got = 0;
    BlockReadChecked(f, bytes.data(), kDrawingHeaderSize, got);
    TTextHeader header;
    // Copied bytewise, because the byte array need not be aligned for the header's fields.
    std::memcpy(&header, bytes.data(), sizeof header);
    ScreenFrame.RedrawMode = 0;

    const int width = rect.x2 - rect.x1, height = rect.y2 - rect.y1;
    // The preview plays the whole screen: the graphic area, the screen size and the menu bar are
    // set to its size before the fit, which works from the graphic area.
    ScreenLayout.GraphicArea.left = ScreenLayout.GraphicArea.top = 0;
    ScreenLayout.GraphicArea.right = int16_t(width);
    ScreenLayout.GraphicArea.bottom = int16_t(height);
    Win.ScreenMaxX = int16_t(width);
    Win.ScreenMaxY = int16_t(height);
    ScreenLayout.MenuBarHeight = 0;
    TAreaRect plate;
    // The rectangle is taken from the same leading bytes as the header.
    std::memcpy(&plate, bytes.data(), sizeof plate);
    FitViewToExtents(plate);
    // The text renderer maps through the view: the view port is the preview's rectangle.
    View.ViewPort[0] = View.ViewPort[1] = 0;
    // Set after FitViewToExtents, which has put the old view port back on its return.
    View.ViewPort[2] = int16_t(width), View.ViewPort[3] = int16_t(height);
    View.PixelAspect = 1.0f;
    FillRectangleRgb(0, 0, int16_t(width), int16_t(height),
                     ColourCodeToRgb(background < 0 ? 15 : background));
    // Lower curve settings for the small picture; both are restored at the end.
    Geo.ArcResolution = 3;
    Geo.CurveQuality = 3;
    DrawPreviewAxes(Pixel(-double(View.ViewOriginX) * View.ViewScaleX),
                    height - Pixel(-double(View.ViewOriginY) * View.ViewScaleY), width, height);

    // For a version outside 4 to 10 the end of the vectors is not taken from the header but set to
    // the file's size.
    if (header.Version < 4 || header.Version > 10) {
        header.SectionB = fileSize;
        header.SpaceFactor = 1.0f;
    }

    // The text lines follow the header; a count that the file cannot hold ends at its end.
    const int lines = header.LineCount;
    bool drawText = true;
    for (int i = 0; i < lines; ++i) {
        TTextLine line;
        uint16_t n = 0;
        BlockReadChecked(f, &line, uint16_t(kTextLineParamSize), n);
        if (n != kTextLineParamSize) break;
        // A single invalid line stands for a drawing without text. With several lines this test
        // does not apply.
        if (i == 0 && lines == 1 && TextLineInvalid(line)) drawText = false;
        // The record has already been read, so skipping a line leaves the file at the next one.
        if (!drawText || !LineTextPresent(line.Text)) continue;
        // The file's bytes are not trusted: a font name no longer than its field, and numbers
        // that can be drawn.
        line.FontName.SetLength(line.FontName.len);
        bool finite = true;
        for (float v : {line.X, line.Y, line.Height, line.WidthFactor, line.Length, line.Slant,
                        line.Spacing, line.ArcRadius, line.Angle, line.LinePitch})
            finite = finite && std::isfinite(v);
        if (!finite) continue;
        // A line whose font file is not there is left out, and the others are still drawn.
        if (!FileExistsChecked(MakeFontFileName(line.FontName.view()).view())) continue;
        TTextFrame frame;
        ClearTextLineExtra(frame);
        ComputeTextLineFrame(header, line, frame, 13, 3, true);
        // Text lower than 6 pixels is left out: at a scale of 0.5, a height of 12 is just drawn
        // and one of 10 is not.
        if (double(line.Height) * View.ViewScaleX < 6.0 || TextFrameOutsideView(frame)) continue;
        SetDrawModeColour(13, kLineColour);
        RenderTextLine(header, line, frame, int16_t(0));
    }

    // The vectors of section A; files of other versions to their end.
    const int32_t sectionA = header.SectionA, sectionB = header.SectionB;
    // Both section offsets come from the file and are limited to its size. If the end does not lie
    // beyond the start, no vectors are drawn.
    const int32_t from = std::clamp<int32_t>(sectionA, 0, fileSize);
    const int32_t to = std::min<int32_t>(sectionB, fileSize);
    SeekChecked(f, from);
    SetDrawModeColour(13, kLineColour);
    if (PendingErrorCode == 0 && to > from) {
        constexpr uint16_t kBlockRecords = kTransferBlock;
        std::vector<TVectorRecord> block(kBlockRecords);
        TPreviewPen pen{View.ViewOriginX, View.ViewOriginY, View.ViewScaleX, View.ViewScaleY,
                        height};
        int32_t left = to - from;
        while (left > 0) {
            const auto want = uint16_t(std::min<int32_t>(left, int32_t(kBlockRecords) * 13));
            uint16_t n = 0;
            BlockReadChecked(f, block.data(), want, n);
            left -= want;
            // Whole records only: 30 bytes give 2 records, and the remaining 4 bytes are ignored.
            const int records = n / 13;
            for (int k = 0; k < records; ++k) pen.Record(block[size_t(k)]);
            // Stops at the last, partly filled block and at a read that returned less than was
            // asked for.
            if (records < kBlockRecords || n != want) break;
        }
    }
    if (label)
        DrawSizeLabel(plate.upperRight.X - plate.lowerLeft.X,
                      plate.upperRight.Y - plate.lowerLeft.Y, width);

    // Everything saved above goes back here, and the file is closed last. A setting newly changed
    // in this function needs its partner in both places.
    std::copy(port, port + 4, View.ViewPort);
    View.ViewOriginX = originX, View.ViewOriginY = originY, View.ViewMaxX = maxX,
    View.ViewMaxY = maxY;
    View.ViewScaleX = scaleX, View.ViewScaleY = scaleY, View.PixelAspect = aspect;
    Params.ViewScaleX = paramScale;
    Win.ScreenMaxX = screenMaxX, Win.ScreenMaxY = screenMaxY;
    ScreenLayout.MenuBarHeight = menuBar;
    Geo.ArcResolution = arcResolution, Geo.CurveQuality = curveQuality;
    ScreenLayout.GraphicArea = area;
    ScreenFrame.RedrawMode = redrawMode;
    CloseFileChecked(f);
}

// Tests the size before PreviewInCell, so a file too short for the header does not touch the view
// port.
void PreviewDrawingFileInCell(const Str255& fileName, const TButtonRect& rect) {
    PendingErrorCode = Code(ErrorCode::None);
    if (FileSizeBytes(fileName.view()) < kDrawingHeaderSize) return;
    PreviewInCell(rect,
                  [&](const TButtonRect& inner) { PreviewDrawingFile(fileName, inner, 15, true); });
}

// Unlike the other previews this one sets no view port and draws at the cell's screen position.
// Only files whose first byte is 2 show text; others leave the cell empty.
void PreviewProjectFile(const Str255& fileName, const TButtonRect& rect) {
    if (!FileExistsChecked(fileName.view())) return;
    const uint8_t redrawMode = ScreenFrame.RedrawMode;
    ScreenFrame.RedrawMode = 0;
    TFile f;
    AssignFileChecked(f, fileName.view());
    ResetFileChecked(f, 1, 0);
    uint8_t kind[2] = {};
    uint16_t got = 0;
    if (PendingErrorCode == 0) BlockReadChecked(f, kind, 2, got);
    if (got == 2 && kind[0] == 2) {
        // The 78 bytes are read only to move on: with the two before them, the info text starts at
        // byte 80.
        uint8_t headerLine[78], info[200] = {};
        BlockReadChecked(f, headerLine, sizeof headerLine, got);
        BlockReadChecked(f, info, sizeof info, got);
        // Lines end at CR; LF and zero bytes are passed over; four lines at most.
        std::array<std::string, 4> lines;
        size_t current = 0;
        std::string text;
        for (uint8_t c : info) {
            if (current >= lines.size()) break;
            if (c == '\n' || c == 0) continue;
            if (c == '\r') {
                lines[current++] = text.substr(0, 50);
                text.clear();
            } else {
                text += char(c);
            }
        }
        // Keeps the text after the last CR, so "A", CR, LF, "B" gives two lines even without a
        // closing CR.
        if (current < lines.size()) lines[current] = text.substr(0, 50);
        // A rough limit of 6 pixels a character, 29 for a cell 180 wide; the loop below then trims
        // to the real width, leaving 4 pixels at each side.
        const int m = (rect.x2 - rect.x1) / 6 - 1;
        int y = rect.y1 + 4;
        SetDrawModeColour(13, kLineColour);
        for (const std::string& line : lines) {
            Str255 shown(line.substr(0, size_t(std::max(m, 0))));
            while (!shown.Empty() && TextWidth(shown) > rect.x2 - rect.x1 - 8)
                shown.SetLength(shown.Length() - 1);
            if (!shown.Empty()) DrawTextRaw(int16_t(rect.x1 + 4), int16_t(y), shown);
            // Advances for empty lines too, so a blank line in the info text stays visible as a
            // gap.
            y += 14;
        }
    }
    CloseFileChecked(f);
    ScreenFrame.RedrawMode = redrawMode;
}

} // namespace vumo
