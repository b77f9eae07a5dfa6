/*
 * Draws the width the cutter covers along the paths of a drawing, with the drawn lines on top.
 * Files with tool records are stroked with the tools they name, while other files get the tool of
 * their layer and each path is shown by its start code: as it is, replaced by a feature's milling
 * path, or offset to one side. An active selection is drawn alone; otherwise the layers come first
 * and the text lines after them. The steps pass paths on through shared work files, so the order
 * of writing and drawing matters, and PendingErrorCode tells the outer loops to stop.
 */
#include "construct/CutterTracks.h"

#include "construct/ConstructServices.h"
#include "construct/OpenOffset.h"
#include "kernel/ToolTable.h"
#include "kernel/features/MillFeatureSettings.h"
#include "kernel/fonts/TextLineOutput.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/LayerState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/ContourAreas.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Paths.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/ViewFiles.h"

// The tracks show the paths the conversion into a path file mills for the milling features.
#include "toolpath/features/FeatureMilling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vumo {

namespace {

// Paths longer than this are drawn as they are, never offset.
constexpr size_t kTrackPathLimit = 5000;

Str255 Work(const char* name) {
    return WorkFile(name);
}

// Records the cancel in PendingErrorCode as well, so that the callers further out stop without
// asking the keyboard again.
bool Cancelled() {
    if (!CheckEscCancel()) return false;
    PendingErrorCode = Code(ErrorCode::Cancelled);
    return true;
}

// The inside of the closed paths filled scan line by scan line.
void FillClosed(const std::vector<TVectorRecord>& records, int16_t colour) {
    // A closed area needs a move and at least three lines. The scan lines lie one pixel row apart:
    // at 4 pixels per unit the spacing is 0.25. The scale test also keeps the division from
    // meeting zero.
    if (records.size() < 4 || View.ViewScaleY <= 0) return;
    ScanContours(records, colour, false, 1.0 / View.ViewScaleY);
}

void FillClosedPathsOfFile(std::string_view file, int16_t colour) {
    TRamFile ram;
    RamFileInit(ram);
    bool failed = false;
    CollectClosedPaths(failed, file, ram, -1, -1);
    if (!failed) FillClosed(RamFileRecords(ram), colour);
    RamFileClear(ram);
}

// Both diagonals of the path's box: the offset failed.
void DrawFailedOffset(const std::vector<TVectorRecord>& path) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const TVectorRecord& r : path) {
        // The unary plus passes a float value instead of binding a reference to the record's own
        // field.
        x0 = std::min(x0, +r.X), x1 = std::max(x1, +r.X);
        y0 = std::min(y0, +r.Y), y1 = std::max(y1, +r.Y);
    }
    SetDrawModeColour(13, 12);
    MoveToWorld(x0, y0);
    LineToWorld(x1, y1);
    MoveToWorld(x0, y1);
    LineToWorld(x1, y0);
}

// True only when the path's box lies wholly beyond one side of the view; a box that touches the
// edge is still drawn.
bool OutsideView(const std::vector<TVectorRecord>& path) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const TVectorRecord& r : path) {
        x0 = std::min(x0, +r.X), x1 = std::max(x1, +r.X);
        y0 = std::min(y0, +r.Y), y1 = std::max(y1, +r.Y);
    }
    return x1 < View.ViewOriginX || x0 > View.ViewMaxX || y1 < View.ViewOriginY ||
           y0 > View.ViewMaxY;
}

// The contour offset by the signed distance into "VekAR10.TMP": by the offset engine with the
// closed-contour option, else as an open-path offset. True when an offset path came.
bool OffsetContour(const std::vector<TVectorRecord>& path, float x, int16_t colour,
                   uint8_t millingFlags) {
    const Str255 out = Work(kVekAR10);
    // The two ways count the sign of the distance oppositely, hence x here and -x for the open
    // offset below.
    if (millingFlags & MillingOffsetClosed) {
        float w = 0;
        const bool ok = OffsetPathToWorkFile(path, x, colour, w);
        return ok && VectorFileRecordCount(out.view()) >= 2;
    }
    const Str255 in = Work(kVekAR2);
    SaveRecords(in.view(), path, false);
    // Cleared first, so that the test at the end sees only an error of this offset.
    PendingErrorCode = Code(ErrorCode::None);
    OffsetOpenPaths(in.view(), out.view(), 0, -x);
    return VectorFileRecordCount(out.view()) >= 2 && PendingErrorCode <= 0;
}

// What all paths of one file have in common; filled once by DrawContourTracks and only read after
// that.
struct TContourTrack {
    TToolRecord Tool{};
    int16_t Colour = 0;
    uint8_t Flags = 0;
    float Radius = 0;
    TMillFeatureSettings Features{};
};

void StrokeFile(const TContourTrack& t, std::string_view file) {
    DrawFileWithPenWidth(file, t.Colour, t.Radius);
}

// One collected path: its track, by its start code.
void FinishTrackPath(const TContourTrack& t, std::vector<TVectorRecord>& path) {
    if (path.size() < 2) return;
    float code = path.front().Z;
    // Code 0 sends an overlong path to the plain branch, where it is stroked without feature
    // milling or offset.
    if (path.size() > kTrackPathLimit) code = 0;
    if (OutsideView(path)) return;
    const Str255 work = Work(kVekAR2);
    const bool closed = DistanceXY(path.front(), path.back()) < 0.001;
    const bool fill = t.Flags & MillingShowClosedFilled;
    // An open path has no inside or outside, so even with a clearing code it is treated here.
    if ((code != kClearInsideZ && code != kClearOutsideZ) || !closed) {
        std::vector<TVectorRecord> stroke = path;
        if (code <= -1000.0f && path.size() <= kTrackPathLimit) {
            // A feature's milling path takes the place of the path.
            TFeatureMilling m;
            m.Tool = t.Tool;
            m.Radius = t.Radius;
            m.Features = t.Features;
            m.Colour = -1;
            // An SMX under 0.1 is not used as a step; FEt takes its place.
            m.Step = m.Tool.SMX < 0.1f ? m.Tool.FEt : m.Tool.SMX;
            // Less than two radii, so that neighbouring hatch strokes overlap: a radius of 2 gives
            // 3.6 against a stroke 4 wide.
            m.HatchSpacing = 1.8f * t.Radius;
            // Emptied so that the original path is not stroked when the milling path fails; the
            // crossed diagonals stand for it then.
            stroke.clear();
            if (!MillFeaturePath(m, path, stroke) && PendingErrorCode != Code(ErrorCode::Cancelled))
                DrawFailedOffset(path);
        }
        // The fill covers the path as drawn, even where the stroke is a feature's milling path.
        if (fill && closed) FillClosed(path, t.Colour);
        SaveRecords(work.view(), stroke, false);
        if (!stroke.empty()) StrokeFile(t, work.view());
        return;
    }
    if (code == kClearInsideZ) {
        SetFillStyle(8, t.Colour);
        DrawFillOutline(path.data(), static_cast<int>(path.size()));
    }
    if (t.Radius <= 0.01f) return;
    // Cut out inside: the track runs inside the contour; cut out outside: around it. The left
    // of a counter-clockwise contour is its inside.
    const bool ccw = IsPathCounterClockwise(path.data(), static_cast<int32_t>(path.size()));
    const bool inward = code == kClearInsideZ;
    // A negative distance goes to the left. With a radius of 3, clearing inside gives -3 for a
    // counter-clockwise contour and 3 for a clockwise one; clearing outside gives the reverse.
    const float d = (inward == ccw) ? -t.Radius : t.Radius;
    if (!OffsetContour(path, d, -1, t.Flags)) {
        if (PendingErrorCode != Code(ErrorCode::Cancelled)) DrawFailedOffset(path);
        // One contour that cannot be offset must not end the drawing: a code left above 0 would
        // stop the loop over the layers in DrawCutterTracks.
        if (PendingErrorCode > 1) PendingErrorCode = Code(ErrorCode::None);
        return;
    }
    const Str255 offset = Work(kVekAR10);
    // For an offset contour both fill and stroke come from the offset path, not from the contour
    // itself.
    if (fill) FillClosedPathsOfFile(offset.view(), t.Colour);
    StrokeFile(t, offset.view());
}

} // namespace

float TrackRadius(const TToolRecord& tool, uint8_t millingFlags) {
    // Radius 0 means no track at all: DrawContourTracks then draws just the lines of the file.
    if (tool.WSt == 0) return 0;
    if (!(millingFlags & MillingTrackAtDepth)) return tool.FrS;
    TToolRecord t = tool;
    return ToolWidthAtDepth(t);
}

void DrawContourTracks(std::string_view file, const TToolRecord& tool, int16_t colour,
                       uint8_t millingFlags) {
    TContourTrack t;
    t.Tool = tool;
    t.Colour = colour;
    t.Flags = millingFlags;
    t.Radius = TrackRadius(tool, millingFlags);
    ReadParamGroup(kMillFeatureGroup, t.Features);
    // Up to 0.0011 the cutter counts as having no width, so closed paths may be filled but nothing
    // is stroked or offset.
    if (t.Radius > 0 && t.Radius <= 0.0011f) {
        if (millingFlags & MillingShowClosedFilled) FillClosedPathsOfFile(file, colour);
    } else if (t.Radius > 0.0011f) {
        uint16_t h = 0;
        OpenDataFile(file, 1, h, 0);
        if (h == 0) return;
        auto curves = std::make_unique<TCurveLineStream>();
        std::vector<TVectorRecord> path, block(1000);
        int32_t left = DataFileSize(h);
        // A path is known to be complete only when the next move arrives, so each move finishes
        // the path before it.
        const auto take = [&](const TVectorRecord& r) {
            if (r.Op == OpMove) {
                FinishTrackPath(t, path);
                path.assign(1, r);
            } else if (r.Op == OpLine || r.Op == OpLine3D) {
                // Lines without a move before them get a start at their own first point, with Z 0
                // and so without a start code.
                if (path.empty()) path.push_back(MakeRecord(OpMove, r.X, r.Y, 0));
                path.push_back(r);
            }
        };
        bool cancelled = false;
        while (left > 0 && !cancelled) {
            if (Cancelled()) {
                cancelled = true;
                break;
            }
            uint16_t got = 0;
            ReadDataRecordsTo(h, block.data(), static_cast<uint16_t>(std::min<int32_t>(left, 1000)),
                              got);
            // A read that brings nothing would leave the count unchanged and the loop endless.
            if (got == 0) break;
            left -= got;
            for (uint16_t i = 0; i < got && PendingErrorCode != Code(ErrorCode::Cancelled); ++i) {
                // Curves (arcs, smooth runs, ellipses) are cut as the lines that draw them.
                const int n = curves->Take(block[i]);
                for (int k = 0; k < n; ++k) take(curves->Points()[k]);
                take(block[i]);
            }
            if (PendingErrorCode == Code(ErrorCode::Cancelled)) cancelled = true;
        }
        // Comes before the returns below, so the file is closed after a cancel too.
        CloseDataFile(h);
        if (cancelled) return;
        // No move follows the last path, so it is finished here.
        FinishTrackPath(t, path);
        if (PendingErrorCode == Code(ErrorCode::Cancelled)) return;
    }
    // Last, so that the lines stay visible on top of the tracks.
    DrawVectorFile(Str255(file), 13, colour, DrawMarkLineStarts);
}

void DrawToolPathTracks(std::string_view file, const TToolRecord& layerTool, int16_t colour,
                        uint8_t millingFlags, bool layerColour) {
    std::vector<TVectorRecord> recs;
    if (!LoadRecords(file, recs)) return;
    TToolRecord tool = layerTool;
    int16_t current = colour;
    const uint8_t flags = (millingFlags & MillingTrackAtDepth) ? 0 : 1;
    const Str255 work = Work(kVekAR10);
    std::vector<TVectorRecord> path;
    // Draws the path with the tool and colour in force at this moment. Tool records do not finish
    // a path by themselves, so one still being collected takes the tool that stands when it ends.
    // Without a tool it is dropped undrawn.
    const auto finish = [&] {
        if (path.empty()) return;
        SaveRecords(work.view(), path, false);
        if (tool.WSt != 0) DrawFileWithToolShape(work.view(), flags, current, tool);
        path.clear();
    };
    for (size_t i = 0; i < recs.size(); ++i) {
        // Asks for Esc at the first record and then every 5000 records.
        if (i % 5000 == 0 && Cancelled()) return;
        const TVectorRecord& r = recs[i];
        switch (r.Op) {
        case OpMove:
        case OpToolEnd:
            finish();
            if (r.Op == OpMove) path.push_back(r);
            break;
        case OpPoint:
            // A point ends the running path and starts one of its own; it is drawn as a single
            // record when no line follows.
            finish();
            path.push_back(MakeRecord(OpMove, r.X, r.Y, r.Z));
            break;
        case OpLine:
        case OpLine3D:
            path.push_back(r);
            break;
        case OpTool1:
            // The first record of a tool block resets the tool, so that no value of the previous
            // tool, or of the layer's, remains in it.
            InitToolRecord(tool, 0);
            ApplyToolBlockRecord(r, tool);
            break;
        default:
            if (r.Op > OpTool1 && r.Op <= OpTool8) {
                ApplyToolBlockRecord(r, tool);
                // Far is read once the second record of the block has been applied. The colour
                // then holds for the paths that follow and, at the end, for the lines of the whole
                // file.
                if (r.Op == OpTool2 && !layerColour) current = tool.Far;
            }
            break;
        }
    }
    finish();
    DrawVectorFile(Str255(file), 13, current, DrawMarkLineStarts);
}

void DrawCutterTracks() {
    HideMouseCursor();
    // An error left from earlier would keep the loop over the layers from starting.
    PendingErrorCode = Code(ErrorCode::None);
    const auto tools = std::make_unique<TToolTable>(ReadGroup<TToolTable>());
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    const uint8_t options = g.MillingFlags;
    const bool layerColour = g.DrawingFlags & DrawingToolPathsInLayerColour;
    const auto drawFile = [&](std::string_view file, int16_t layer, int16_t colour) {
        // Tools are indexed by layer, and layers beyond the end of the table share its last tool.
        const TToolRecord& tool = tools->Tools[std::clamp<int16_t>(layer, 0, kToolCount - 1)];
        if (FileHasToolRecords(file))
            DrawToolPathTracks(file, tool, colour, options, layerColour);
        else
            DrawContourTracks(file, tool, colour, options);
    };
    const Str255 selection = SelectionFileName();
    // A marked selection takes the place of the whole picture: even when the relief flag of its
    // layer is off, no layers or text lines are drawn.
    if (Drawing.MarkActive && VectorFileRecordCount(selection.view()) > 0) {
        const int16_t layer = LayerFiles.ActiveLayer;
        if (LayerReliefFlag(layer)) drawFile(selection.view(), layer, 12);
        return;
    }
    // An error or a cancel in one layer ends the loop and, by the test after it, leaves out the
    // text lines too.
    for (int16_t n = 0; n <= LayerFiles.HighestLayer && PendingErrorCode <= 0; ++n) {
        if (!LayerReliefFlag(n) || LayerRecordCountOf(n) <= 0) continue;
        drawFile(LayerFileName(n).view(), n, LayerColour(n));
    }
    // The text lines with the tool of their layer, when the store holds any.
    if (PendingErrorCode > 0 || FileSizeBytes(TextLineFileName().view()) <= kTextHeaderSize - 1)
        return;
    // The contour tracks use this same work file for their strokes, so the rendered text must not
    // be passed to DrawContourTracks, which would overwrite it while reading. It is filled and
    // stroked directly here.
    const Str255 rendered = Work(kVekAR2);
    ForEachTextLine([&](const TTextLine& line) {
        const auto layer = static_cast<int16_t>(line.Layer);
        // Returning true goes on to the next text line, so empty, flagged-off or unrenderable
        // lines are just skipped.
        if (line.Text.len == 0 || !LayerReliefFlag(layer)) return true;
        if (!RenderTextLineIntoFile(line, rendered.view())) return true;
        const int16_t colour = LayerColour(layer);
        DrawVectorFile(rendered, 13, colour, 0);
        const TToolRecord& tool = tools->Tools[std::clamp<int16_t>(layer, 0, kToolCount - 1)];
        const float r = TrackRadius(tool, options);
        if (r > 0) {
            if (options & MillingShowClosedFilled) FillClosedPathsOfFile(rendered.view(), colour);
            DrawFileWithPenWidth(rendered.view(), colour, r);
            // The tip's own width over the cut, where it differs by a pixel or more.
            const float tip = tool.FrS;
            // At 10 pixels per unit, a tip of 0.2 under a track of 0.5 is 2 pixels against 5 and
            // gets drawn; under a track of 0.24 the difference rounds to 0 and it is left out.
            // Unless the track is taken at depth, both are FrS and no second stroke appears.
            if (tip * View.ViewScaleX > 1 && std::lround((r - tip) * View.ViewScaleX) != 0)
                DrawFileWithPenWidth(rendered.view(), colour == 14 ? 13 : 14, tip);
        }
        return PendingErrorCode <= 0 && !Cancelled();
    });
}

} // namespace vumo
