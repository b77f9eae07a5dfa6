/*
 * Turns vector records into the text of a DXF entities section, as LINE and ARC entities or as
 * polylines. Records must reach the writer in drawing order, between Begin and End, because each
 * starts at the current point the one before left behind. The text gathers in a buffer that a sink
 * empties into a string or a file. Before writing a file, WriteDxf may fit arcs and turns other
 * curves into lines, each step through a work file; the in-memory route takes its records as they
 * are. Decimals and mode are kept in the output settings.
 */
#include "exchange/VumoDXF.h"

#include "exchange/ExchangeServices.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/ErrorCodes.h"
#include "state/ExportSettings.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace vumo {

namespace {

constexpr size_t kBufferSize = 10000;

// One run of the writer.
struct TDxfWriter {
    // Lines and vertices use decimals, arcs use arcDecimals; Configure sets both.
    int decimals = 4, arcDecimals = 4;
    uint8_t mode = DxfLinesAndArcs;
    double scale = 1.0;
    std::function<bool(const char*, size_t)> sink; // false on a short write
    char buffer[kBufferSize] = {};
    size_t fill = 0;
    bool writeError = false;
    // Kept in record units; the scale is applied only when a number is written, so it never builds
    // up from entity to entity.
    double x = 0, y = 0; // the current point
    // Set by Arc and cleared by the next line record, which may only repeat the arc's end.
    bool afterArc = false;
    int32_t layer = 0;
    uint8_t lastOp = 0; // of the polyline mode: 11 after a move, 10 inside a polyline

    void Flush() {
        if (fill == 0) return;
        // A failure is only noted here and the run goes on, so the caller has to look at
        // writeError after End.
        if (!sink(buffer, fill)) writeError = true;
        fill = 0;
    }
    void Text(std::string_view s) {
        if (fill + s.size() > kBufferSize) Flush();
        // Text longer than the whole buffer goes straight to the sink. The flush above has already
        // sent what came before, so the order holds.
        if (s.size() > kBufferSize) {
            if (!sink(s.data(), s.size())) writeError = true;
            return;
        }
        std::memcpy(buffer + fill, s.data(), s.size());
        fill += s.size();
    }
    // A group: the code right-aligned in three characters, the value on the next line.
    void Group(int code, std::string_view value) {
        char head[16];
        // Code 8 becomes two blanks and "8", code 10 one blank and "10".
        std::snprintf(head, sizeof head, "%3d\r\n", code);
        std::string line(head);
        line.append(value);
        line.append("\r\n");
        Text(line);
    }
    std::string Number(double v, int places) const {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", places, v * scale);
        std::string s(text);
        // No negative zero.
        if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
        return s;
    }
    void Value(int code, double v) { Group(code, Number(v, decimals)); }
    void Layer() { Group(8, std::to_string(layer)); }

    void Line(double x2, double y2) {
        Group(0, "LINE");
        Layer();
        Value(10, x);
        Value(20, y);
        Value(11, x2);
        Value(21, y2);
        x = x2, y = y2;
    }
    // The current point is the start of the arc, not its centre; start and sweep are in radians,
    // and a negative sweep runs clockwise.
    void Arc(double radius, double start, double sweep) {
        if (radius < 0) { // a negative radius lies on the other side of the centre
            radius = -radius;
            start += kPi;
        }
        // From point (10,0) with radius 10, start 0 and a quarter turn, the centre is (0,0), the
        // angles are 0 and 90, and the current point ends at (0,10).
        const double cx = x - radius * std::cos(start), cy = y - radius * std::sin(start);
        double a = start * 180.0 / kPi, b = (start + sweep) * 180.0 / kPi;
        // DXF draws an arc counter-clockwise from its first angle to its second, so a clockwise
        // one from 90 to 0 is written as 0 to 90.
        if (a > b) std::swap(a, b);
        if (std::fabs(sweep) >= kTwoPi - 1e-6) {
            // A whole circle: from its start round once.
            a = std::fmod(a, 360.0);
            if (a < 0) a += 360.0;
            b = a + 360.0;
        } else if (a >= 360.0 || b > 360.0) {
            // Both angles move together, so the sweep stays the same: 350 to 370 becomes -10 to
            // 10.
            a -= 360.0, b -= 360.0;
        }
        Group(0, "ARC");
        Layer();
        Group(10, Number(cx, arcDecimals));
        Group(20, Number(cy, arcDecimals));
        Group(30, "0.0");
        Group(40, Number(radius, arcDecimals));
        Group(50, Number(a, arcDecimals));
        Group(51, Number(b, arcDecimals));
        // Uses the signed start and sweep rather than a and b, which may have been swapped, so the
        // point is the end in drawing direction.
        x = cx + radius * std::cos(start + sweep);
        y = cy + radius * std::sin(start + sweep);
        afterArc = true;
    }
    void Vertex(double vx, double vy, const std::string& z) {
        Group(0, "VERTEX");
        Layer();
        Value(10, vx);
        Value(20, vy);
        Group(30, z);
    }
    void SeqEnd() {
        Group(0, "SEQEND");
        Layer();
    }
    // A point of a polyline; a polyline opens at the current point first.
    void PolylinePoint(double px, double py, double z) {
        // Any value but 10 means that no polyline is open.
        if (lastOp != 10) {
            Group(0, "POLYLINE");
            Layer();
            // Announces that vertices follow, which a SEQEND must close.
            Group(66, "1");
            Group(10, "0.0");
            Group(20, "0.0");
            Group(30, "0.0");
            // The point reached by the last move becomes the first vertex, so even a single line
            // gives two.
            Vertex(x, y, "0.0");
        }
        Vertex(px, py, Number(z, decimals));
        lastOp = 10;
        x = px, y = py;
    }

    void Take(const TVectorRecord& r) {
        // One value that is not finite drops the whole record, since it would spoil the current
        // point for those that follow.
        if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) return;
        if (r.Op == OpLayer || r.Op == OpTool8) {
            // The number lies in X for OpLayer and in Z for OpTool8. The layer-1 mode ignores
            // both, so the layer set by Configure stays.
            if (mode != DxfLinesAndArcsOnLayer1)
                layer = static_cast<int32_t>(std::lround(r.Op == OpLayer ? r.X : r.Z));
            return;
        }
        if (mode == DxfPolylines) {
            TakePolyline(r);
            return;
        }
        switch (r.Op) {
        case OpMove:
            x = r.X, y = r.Y;
            break;
        case OpLine:
        case OpLine3D:
            if (afterArc) {
                afterArc = false;
                // A line to within 0.001 of the arc's end in both X and Y is left out, for example
                // to (0.0004,10) after an arc ending at (0,10). Only the first line after an arc
                // is tested.
                if (std::fabs(r.X - x) <= 0.001 && std::fabs(r.Y - y) <= 0.001) break;
            }
            Line(r.X, r.Y);
            break;
        case OpArc:
            Arc(r.X, r.Y, r.Z);
            break;
        default:
            break;
        }
    }
    void TakePolyline(const TVectorRecord& r) {
        switch (r.Op) {
        case OpMove:
            // The open polyline has to be closed before the current point moves; the next line
            // then opens a new one.
            if (lastOp == 10) SeqEnd();
            x = r.X, y = r.Y;
            lastOp = 11;
            break;
        case OpLine:
        case OpLine3D:
            PolylinePoint(r.X, r.Y, r.Op == OpLine3D ? r.Z : 0.0);
            break;
        case OpArc: {
            // A polyline has no arcs here: the arc's points as vertices.
            TVectorRecord points[kMaxCurvePoints];
            int16_t n = 0;
            ArcToLines(points, n, static_cast<float>(x), static_cast<float>(y), 0.0f, r.X, r.X, r.Y,
                       r.Z);
            // Each point goes through PolylinePoint, so an arc right after a move opens the
            // polyline itself and one after a line continues it.
            for (int16_t i = 0; i < n; ++i) PolylinePoint(points[i].X, points[i].Y, 0.0);
            break;
        }
        default:
            break;
        }
    }
    void Begin() {
        Group(0, "SECTION");
        Group(2, "ENTITIES");
    }
    void End() {
        // A polyline is otherwise closed only by a move, so the last one may still be open.
        if (mode == DxfPolylines && lastOp == 10) SeqEnd();
        Group(0, "ENDSEC");
        Group(0, "EOF");
        // Sends the rest of the buffer; without it the end of the text would be lost.
        Flush();
    }
};

void Configure(TDxfWriter& w, int decimals, uint8_t mode, float scale, int16_t layer) {
    w.decimals = std::clamp(decimals, 0, 12);
    // Arcs get at least four places: 3 decimals give 3 for lines and 4 for arcs, 6 give 6 for
    // both.
    w.arcDecimals = w.decimals > 4 ? w.decimals : 4;
    w.mode = mode;
    w.scale = scale;
    w.layer = mode == DxfLinesAndArcsOnLayer1 ? 1 : layer;
}

bool HasOtherCurves(std::string_view file) {
    TRecordReader in(file);
    std::vector<TVectorRecord> block(kTransferBlock);
    for (size_t got; (got = in.Next(block.data(), block.size())) > 0;)
        for (size_t i = 0; i < got; ++i) {
            // Stops at the first hit. The range test relies on the operation numbers from
            // OpBezier1 to OpSmoothPoint all being curves.
            const uint8_t op = block[i].Op;
            if ((op >= OpBezier1 && op <= OpSmoothPoint) || op == OpEllipse ||
                op == OpEllipticArc || op == OpSplinePoint || op == OpSplineEnd)
                return true;
        }
    return false;
}

} // namespace

TDxfExportOptions ReadDxfExportOptions() {
    const auto g = ReadGroup<TOutputSettings>();
    TDxfExportOptions o;
    // Stored values out of range are tolerated: decimals are brought into 3 to 8, and an unknown
    // mode becomes lines and arcs.
    o.Decimals = std::clamp<uint8_t>(g.DxfDecimals, 3, 8);
    const uint8_t mode = g.DxfMode;
    o.Mode = mode >= DxfLinesAndArcs && mode <= DxfLinesAndArcsOnLayer1
                 ? mode
                 : static_cast<uint8_t>(DxfLinesAndArcs);
    return o;
}

void WriteDxfExportOptions(const TDxfExportOptions& o) {
    // Read first so that the other settings of the group are written back unchanged.
    auto g = ReadGroup<TOutputSettings>();
    g.DxfDecimals = o.Decimals;
    g.DxfMode = o.Mode;
    WriteGroup(g);
}

std::string DxfTextOfRecords(const void* records, size_t count, int decimals, uint8_t mode,
                             int16_t layer, float scale) {
    std::string text;
    TDxfWriter w;
    Configure(w, decimals, mode, scale, layer);
    w.sink = [&text](const char* data, size_t n) {
        text.append(data, n);
        return true;
    };
    w.Begin();
    const auto* bytes = static_cast<const uint8_t*>(records);
    for (size_t i = 0; i < count; ++i) {
        TVectorRecord r;
        // The caller passes packed 13-byte records of no declared type or alignment, so each is
        // copied out before use; the memory must hold count times 13 bytes.
        std::memcpy(&r, bytes + 13 * i, 13);
        w.Take(r);
    }
    w.End();
    return text;
}

bool WriteDxf(std::string_view file, std::string_view output, int decimals, uint8_t mode,
              float scale) {
    if (output.empty()) return false;
    // Clears an error left over from earlier work, so that one found afterwards belongs to this
    // run.
    PendingErrorCode = Code(ErrorCode::None);
    Str255 source(file);
    // Polyline output skips the arc fitting, since it would only break the arcs into vertices
    // again. A tolerance of zero switches the fitting off.
    if (mode == DxfLinesAndArcs || mode == DxfLinesAndArcsOnLayer1) {
        const float tolerance = ReadGroup<TGeneralSettings>().ArcTolerance;
        if (tolerance > 0) {
            const Str255 fitted = WorkFile(kVekAR2);
            TScreenProgress rebuildProgress;
            PutPendingError(CleanAndRebuildPathCorners(file, fitted.view(), RebuildArcRecords,
                                                       static_cast<float>(kTwoPi), tolerance,
                                                       10000.0f, rebuildProgress));
            // From here on the fitted work file is read; the caller's file stays as it is.
            source = fitted;
        }
    }
    // Curves other than arcs are written as their lines.
    if (HasOtherCurves(source.view())) {
        const Str255 flat = WorkFile(kVekAR5);
        FlattenCurves(source.view(), flat.view(), CurrentLayerColour(), 0);
        source = flat;
    }
    TFile out;
    if (!GuardedCall([&] {
            AssignFileChecked(out, output);
            RewriteWholeChecked(out, 1);
        }) ||
        out.fd < 0)
        return false;
    TDxfWriter w;
    Configure(w, decimals, mode, scale, LayerFiles.ActiveLayer);
    w.sink = [&out](const char* data, size_t n) {
        uint32_t put = 0;
        BlockWriteLongChecked(out, data, static_cast<uint32_t>(n), put);
        // A short write, as on a full disk, makes the sink report failure.
        return put == n;
    };
    w.Begin();
    {
        TRecordReader in(source.view());
        // At least 1, so that the percentage below never divides by zero.
        const int64_t total = std::max<int64_t>(FileSizeBytes(source.view()) / 13, 1);
        StartProgress(100);
        std::vector<TVectorRecord> block(kTransferBlock);
        int64_t done = 0;
        for (size_t got; in.Ok() && (got = in.Next(block.data(), block.size())) > 0;) {
            for (size_t i = 0; i < got; ++i) w.Take(block[i]);
            done += static_cast<int64_t>(got);
            UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done * 100 / total, 100)));
            // Esc is asked only after a full block. The loop then ends early but End still runs,
            // so the output is a complete DXF text of the records taken so far.
            if (got == block.size() && CheckEscCancel()) break;
        }
    }
    w.End();
    // The close comes first in the condition so that it happens even after a failed write; either
    // failure gives the message and false.
    if (!CloseWholeChecked(out, !w.writeError) || w.writeError) {
        ShowErrorByNumber(8);
        return false;
    }
    return true;
}

bool AskDxfExportOptions(TDxfExportOptions& options) {
    enum Item : int { kDecimals, kMode, kItemCount };
    // Sized by the result item's index, far enough for DialogEndCode to read the result from the
    // same array.
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kDecimals], GetText(1890, -39), 'I', options.Decimals, 3, 8, 2, 0);
    // The list has two entries, so every mode except polylines shows as the first.
    SetDialogItem(items[kMode], GetText(1891, -39), 'A', options.Mode == DxfPolylines ? 2.0f : 1.0f,
                  1, 2, 8, 0);
    items[kMode].list = std::make_unique<TDropDownList>();
    items[kMode].list->entries[0] = "LINE/CIR";
    items[kMode].list->entries[1] = "POLYLINE";
    ParamDialogHelp(GetText(1892, -39), items, kItemCount, Str255(), 0, 0);
    if (DialogEndCode(items) == EndCancel) return false;
    options.Decimals =
        static_cast<uint8_t>(std::clamp(std::lround(items[kDecimals].value), 3L, 8L));
    options.Mode = std::lround(items[kMode].value) == 2 ? DxfPolylines : DxfLinesAndArcs;
    WriteDxfExportOptions(options);
    return true;
}

void ExportDxf(std::string_view file) {
    const Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, ".DXF", 0, 1);
    if (name.Empty()) return;
    TDxfExportOptions options = ReadDxfExportOptions();
    // Cancelling the name or the options ends the export with nothing written; accepted options
    // are already stored by then.
    if (!AskDxfExportOptions(options)) return;
    WriteDxf(file, name.view(), options.Decimals, options.Mode, 1.0f);
}

bool ExportDxfFile(std::string_view file, std::string_view output) {
    // Asks nothing: the stored options apply, and the caller learns from the result whether the
    // file was written.
    const TDxfExportOptions options = ReadDxfExportOptions();
    return WriteDxf(file, output, options.Decimals, options.Mode, 1.0f);
}

} // namespace vumo
