// Vector files into the layer files: layer markers route the records that follow, tool blocks
// pass through, arcs become lines, and the records are drawn while they load.
#include "drawing/VectorFiles.h"

#include "kernel/ToolBlocks.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace vumo {

namespace {

constexpr int kLayerBufferRecords = 2000;
constexpr float kExtentsStart = 10000.0f;

bool IsRo1Name(std::string_view name) {
    Str255 ext = PathPart(name, 'E');
    return ext == ".RO1";
}

// A tool name half (ops 152, 153): a short string of capacity 11 in X, Y and Z. The name ends at
// its first NUL character; a length byte beyond the capacity is held to it.
void CutToolNameAtNul(TVectorRecord& r) {
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, 12);
    if (bytes[0] > 11) bytes[0] = 11;
    for (int i = 1; i <= bytes[0]; ++i)
        if (bytes[i] == 0) {
            bytes[0] = static_cast<uint8_t>(i - 1);
            break;
        }
    std::memcpy(&r.X, bytes, 12);
}

// The layer of a marker: the rounded X; anything outside 0 .. 49 (not a number too) is 49.
int16_t ImportMarkerLayer(float x) {
    if (!(x > -1.0f && x < 50.0f)) return 49;
    const int32_t n = RoundClamped<int32_t>(x);
    return static_cast<int16_t>(n < 0 || n > 49 ? 49 : n);
}

struct TImportRun {
    uint8_t flags = 0;
    bool arcsKept = false; // the arc mode of group 3 is 1: arcs stay arc records
    int16_t layer = 0;
    std::unique_ptr<TRecordWriter> out;
    std::vector<TVectorRecord> buffer;
    TVectorRecord previous{}; // the last record stored: the start point of an arc
    uint8_t previousInputOp = 0;
    TVectorRecord extMin{OpExtentsMin, kExtentsStart, kExtentsStart, 0};
    TVectorRecord extMax{OpExtentsMax, -kExtentsStart, -kExtentsStart, 0};
    bool extentsSet = false; // a point has widened the extents or the file gave them
    bool pathOpen = false, firstPending = true, geometrySeen = false, layersAddedShown = false;
    bool zeroZFeed = false, startPattern = false, writeFailed = false;

    void OpenLayer(int16_t n) {
        layer = n;
        out = std::make_unique<TRecordWriter>(LayerFileName(n).view(), true);
        if (!out->Ok()) writeFailed = true;
        SetDrawModeColour(13, LayerColour(n));
    }
    void FlushBuffer() {
        if (buffer.empty()) return;
        if (out && out->Ok()) {
            out->Put(buffer.data(), buffer.size());
            out->Flush();
        }
        if (!out || !out->Ok()) writeFailed = true;
        buffer.clear();
    }
    void CloseLayer() {
        FlushBuffer();
        if (out && !out->Close()) writeFailed = true;
        out.reset();
    }
    void Store(const TVectorRecord& r) {
        if (static_cast<int>(buffer.size()) >= kLayerBufferRecords) FlushBuffer();
        buffer.push_back(r);
        previous = r;
    }
    // Only finite coordinates widen the extents: a damaged record must not make the work area
    // unusable.
    void Extend(float x, float y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        // Packed fields: compared by value.
        if (x < extMin.X) extMin.X = x;
        if (y < extMin.Y) extMin.Y = y;
        if (x > extMax.X) extMax.X = x;
        if (y > extMax.Y) extMax.Y = y;
        extentsSet = true;
    }
    void Line(float x, float y) {
        if (flags & ImportDraw) LineToWorld(x, y);
    }
    void Move(float x, float y) {
        if (flags & ImportDraw) MoveToWorld(x, y);
    }
    void Step(TVectorRecord r);
    void Arc(const TVectorRecord& r);
    void DrawArc(const TVectorRecord& r);
};

void TImportRun::DrawArc(const TVectorRecord& r) {
    if (!(flags & ImportDraw)) return;
    TVectorRecord pts[kMaxCurvePoints];
    int16_t count = 0;
    ArcToLines(pts, count, previous.X, previous.Y, 0.0f, r.X, r.X, r.Y, r.Z);
    for (int16_t i = 0; i < count; ++i) LineToWorld(pts[i].X, pts[i].Y);
}

void TImportRun::Arc(const TVectorRecord& r) {
    TVectorRecord pts[kMaxCurvePoints];
    int16_t count = 0;
    // Points of a 3D path keep its depth; a plain path's Z may carry a mark that must not spread.
    const bool threeD = previous.Op == OpLine3D;
    ArcToLines(pts, count, previous.X, previous.Y, threeD ? previous.Z : 0.0f, r.X, r.X, r.Y, r.Z);
    for (int16_t i = 0; i < count; ++i) {
        TVectorRecord p = pts[i];
        if (previous.Op == OpLine3D) p.Op = OpLine3D;
        Store(p);
        Line(p.X, p.Y);
        Extend(p.X, p.Y);
    }
}

void TImportRun::Step(TVectorRecord r) {
    if (firstPending &&
        ((r.Op >= OpLine && r.Op <= OpBezier1) || r.Op == OpSmooth || r.Op == OpSmoothPoint)) {
        DrawCommandBar();
        ShowStatusMessage(1, GetText(200, -39), 261, 274);
        geometrySeen = true;
        firstPending = false;
        SetDrawModeColour(13, LayerColour(layer));
    }
    switch (r.Op) {
    case OpExtentsMin:
    case OpExtentsMax:
        Store(r);
        Extend(r.X, r.Y);
        break;
    case OpToolHeader:
    case OpToolNumber:
    case OpTool1:
    case OpTool2:
    case OpTool5:
    case OpTool7:
    case OpTool8:
    case OpCarried158:
        Store(r);
        break;
    case OpToolEnd:
        if (previousInputOp != OpToolEnd) Store(r);
        break;
    case OpBezier1:
        r.Op = OpLine;
        [[fallthrough]];
    case OpLine:
    case OpLine3D:
    case OpSmooth:
    case OpSmoothPoint:
        Store(r);
        Line(r.X, r.Y);
        Extend(r.X, r.Y);
        break;
    case OpMove:
        Store(r);
        pathOpen = true;
        Move(r.X, r.Y);
        break;
    case OpArc:
        if (pathOpen && !arcsKept) {
            Arc(r);
        } else if (pathOpen) {
            // Kept as an arc: made a point it would stand at its radius and angle, and the arc
            // would be lost.
            DrawArc(r);
            Store(r);
        } else {
            r.Op = OpPoint;
            Store(r);
            Move(r.X, r.Y);
        }
        break;
    case OpToolName1:
    case OpToolName2:
        CutToolNameAtNul(r);
        Store(r);
        break;
    case OpTool6:
        if (r.Z == 0.0f) {
            r.Z = 0.5f;
            zeroZFeed = true;
        }
        Store(r);
        break;
    case OpLayer: {
        firstPending = false;
        const int16_t n = ImportMarkerLayer(r.X);
        if (n > LayerFiles.HighestLayer) {
            EnsureLayerCount(static_cast<int16_t>(n + 1));
            if (!layersAddedShown) {
                layersAddedShown = true;
                ShowInfo(GetText(1513, -39) + "\r\n" + GetText(1514, -39));
            }
        }
        if (n != layer) {
            CloseLayer();
            OpenLayer(n);
        }
        break;
    }
    default:
        break;
    }
    previousInputOp = r.Op;
}

} // namespace

Str255 RepairRo1ToolBlocks(std::string_view name) {
    Str255 result(name);
    if (!IsRo1Name(name)) return result;
    TVectorRecord head[2];
    if (ReadFirstRecords(name, FileTypeVector, head, 2) < 2 || head[0].Op != OpExtentsMin ||
        head[1].Op != OpExtentsMax)
        return result;
    TRecordArray a;
    LoadRecordArray(name, a);
    bool needed = false;
    for (int32_t i = 1; i < a.Count && !needed; ++i)
        needed = a.Items[i].Op == OpTool1 && a.Items[i - 1].Op != OpToolNumber;
    if (!needed) {
        FreeRecordArray(a);
        return result;
    }
    // Each tool change that starts with its tool records gets an end record and the head of the
    // block before it.
    std::vector<TVectorRecord> v;
    v.reserve(static_cast<size_t>(a.Count) + 64);
    TVectorRecord last1{}, last5{}, last6{}, last7{}; // 13 zero bytes until one is seen
    for (int32_t i = 0; i < a.Count; ++i) {
        const TVectorRecord& r = a.Items[i];
        if (r.Op == OpTool1 && i > 0 && a.Items[i - 1].Op != OpToolNumber) {
            v.push_back(MakeRecord(OpToolEnd, 0, 0, 0));
            v.insert(v.end(), {last1, last5, last6, last7});
        }
        v.push_back(r);
        if (r.Op == OpExtentsMin)
            last1 = r;
        else if (r.Op == OpExtentsMax)
            last5 = r;
        else if (r.Op == OpToolHeader)
            last6 = r;
        else if (r.Op == OpToolNumber)
            last7 = r;
    }
    FreeRecordArray(a);
    // The record count of each block goes into its first record.
    size_t first = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].Op == OpExtentsMin)
            first = i;
        else if (v[i].Op == OpToolEnd) {
            SetRecordZInt(v[first], static_cast<int32_t>(i - first + 1));
            first = 0;
        }
    }
    const Str255 repaired = WorkFile(kVekAR4);
    if (!SaveRecords(repaired.view(), v, false)) return result;
    return repaired;
}

void ImportVectorFile(std::string_view fileName, uint8_t flags) {
    const Str255 name = RepairRo1ToolBlocks(fileName);
    TImportRun run;
    run.flags = flags;
    run.arcsKept = ReadGroup<TScreenSettings>().KeepArcs == 1;
    HideMouseCursor();
    // The file is known to be readable before the drawing in work is given up for it.
    const TDataFileType type = DataFileTypeOf(name.view());
    // Only the two record formats are vector data; other known types are not read as records.
    if (type != FileTypeVector && type != FileTypePoint) return;
    uint16_t handle = 0;
    OpenDataFile(name.view(), type == FileTypeVector ? 1 : 3, handle, 0);
    if (handle == 0) return;
    if (flags & ImportNewDrawing) ResetDrawingData(0xFFFF);
    run.layer = (flags & ImportNewDrawing) ? 0 : LayerFiles.ActiveLayer;
    const bool toolBlockStart = HasNcBlockHeader(name.view());
    if (toolBlockStart) {
        DrawCommandBar();
        ShowStatusMessage(0, GetText(1081, -39), 261, 274);
    }
    AllocRecordBuffer(type, true);
    run.OpenLayer(run.layer);

    // The first record to load.
    TVectorRecord head[5];
    int32_t start = 0;
    if (toolBlockStart) {
        const int32_t n = ReadFirstRecords(name.view(), type, head, 5);
        auto ops = [&](std::initializer_list<uint8_t> want) {
            int i = 0;
            for (uint8_t op : want)
                if (i >= n || head[i++].Op != op) return false;
            return true;
        };
        if (ops({1, 5, 6, 7, 1})) {
            start = 4;
            run.startPattern = true;
        } else if (ops({1, 5, 128, 1, 5})) {
            start = 2;
        }
    } else {
        const int32_t n = ReadFirstRecords(name.view(), type, head, 3);
        if (n >= 2 && head[0].Op == OpExtentsMin && head[1].Op == OpExtentsMax) {
            if (std::isfinite(head[0].X) && std::isfinite(head[0].Y) && std::isfinite(head[1].X) &&
                std::isfinite(head[1].Y)) {
                run.extMin.X = head[0].X, run.extMin.Y = head[0].Y;
                run.extMax.X = head[1].X, run.extMax.Y = head[1].Y;
                run.extentsSet = true;
            }
            start = (type == FileTypeVector && n >= 3 && head[2].Op == OpToolHeader) ? 0 : 2;
        }
    }
    SeekDataFile(handle, start);

    const size_t size = RecordSizeOfType(type);
    std::vector<uint8_t> chunk(size * kTransferBlock);
    for (;;) {
        uint16_t got = 0;
        ReadDataRecordsTo(handle, chunk.data(), kTransferBlock, got);
        for (uint16_t i = 0; i < got; ++i) {
            TVectorRecord r;
            if (size == 13) {
                std::memcpy(&r, chunk.data() + 13 * i, 13);
            } else {
                TH2RRecord p;
                std::memcpy(&p, chunk.data() + 9 * i, 9);
                H2RToVectorRecord(r, p);
            }
            run.Step(r);
        }
        if (got < kTransferBlock || run.writeFailed) break;
        if (CheckEscCancel()) break;
    }
    run.CloseLayer();
    AllocRecordBuffer(type, false);
    CloseDataFile(handle);

    if (run.writeFailed) {
        ShowErrorByNumber(8);
    } else {
        if (run.zeroZFeed)
            ShowInfo(run.startPattern ? GetText(3278, -39) + "\r\n" + GetText(3279, -39)
                                      : GetText(3279, -39));
        // A file without a single point leaves the work area as it was.
        if ((flags & ImportNewDrawing) && run.extentsSet) {
            View.WorkArea = TAreaRect{{0, run.extMin.X, run.extMin.Y},
                                      {OpExtentsMax, run.extMax.X, run.extMax.Y}};
            SaveViewSettings();
        }
    }
    RestoreCommandBar();
    if (!(flags & ImportNoToolNotice) && toolBlockStart && run.geometrySeen) {
        ShowStatusMessage(0, GetText(1081, -39), 261, 274);
        ShowStatusMessage(1, GetText(200, -39), 261, 274);
        WaitKeyClickOrTime(4000);
    }
}

} // namespace vumo
