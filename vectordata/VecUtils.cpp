/*
 * Counts, measures, copies, moves and rotates files of drawing records, and manages heap arrays of
 * such records. Vector and point files share the same routines: measuring and copying widen point
 * records to TVectorRecord, while the in-place edits work on the file's own record type. Blocks of
 * at most kTransferBlock records pass through the shared buffers in DataFiles, so two of these
 * operations must not be interleaved. A copy or rewrite calls AllocRecordBuffer with true before
 * the first block and with false at the end. Transform and rotation alter the file itself, so a
 * write that fails midway leaves earlier blocks changed.
 */
#include "vectordata/VecUtils.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils_io.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace vumo {

using fileio::CheckedIo;

// ---- Record files ---------------------------------------------------------------------------

int32_t VectorFileRecordCount(std::string_view name) {
    // The handle stays 0 when the open fails, so a file that cannot be opened counts as empty.
    uint16_t h = 0;
    OpenDataFile(name, DataFileTypeOf(name), h, 0);
    if (h == 0) return 0;
    const int32_t n = DataFileSize(h);
    CloseDataFile(h);
    return n;
}

// ---- Extents ----------------------------------------------------------------------------------

void GetVectorFileExtents(std::string_view name, TExtentsPair& pair) {
    // Reset before anything can fail: a wrong file type or a failed open returns this initial
    // pair.
    InitExtentsPair(pair);
    const TDataFileType type = DataFileTypeOf(name);
    if (type != FileTypeVector && type != FileTypePoint) return;
    uint16_t h = 0;
    OpenDataFile(name, type, h, 0);
    if (h == 0) return;
    const bool wide = type == FileTypeVector;
    TVectorRecord* vec = DataFiles.VecRecordBuffer;
    TH2RRecord* pts = DataFiles.PointRecordBuffer;
    // Reads from whichever shared buffer the file type fills, so a result is valid only for the
    // block read last.
    auto record = [&](int i) {
        TVectorRecord r;
        if (wide)
            r = vec[i];
        else
            H2RToVectorRecord(r, pts[i]);
        return r;
    };

    uint16_t got = 0;
    ReadDataRecords(h, 2, got);
    if (got < 2) {
        pair.Min = TVectorRecord{OpExtentsMin, 0, 0, 0};
        pair.Max = TVectorRecord{OpExtentsMax, 0, 0, 0};
        CloseDataFile(h);
        return;
    }
    bool stored = false;
    // A stored header pair saves the full scan, but only if both sides exceed 0.1. A box of 50 by
    // 0.05 fails the Y test and the records are measured instead.
    if (record(0).Op == OpExtentsMin) {
        TExtentsPair p{record(0), record(1)};
        if (p.Max.X - p.Min.X > 0.1f && p.Max.Y - p.Min.Y > 0.1f) {
            pair = p;
            stored = true;
        }
    }
    if (!stored) {
        // Two records were already consumed by the header test; without the rewind they would be
        // missing from the scan.
        SeekDataFile(h, 0);
        InitExtentsPair(pair);
        float zmin = 10000.0f, zmax = -10000.0f;
        bool any = false;
        // A block shorter than kTransferBlock marks the end. A file of exactly two full blocks
        // takes a third read, which returns 0 records and ends the loop.
        do {
            ReadDataRecords(h, kTransferBlock, got);
            for (int i = 0; i < got; ++i) {
                const TVectorRecord r = record(i);
                const bool counts =
                    wide ? (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D ||
                            r.Op == OpSmoothPoint)
                         : (r.Op == OpLine || r.Op == OpMove || r.Op == OpSmoothPoint);
                if (!counts) continue;
                any = true;
                if (r.X < pair.Min.X) pair.Min.X = r.X;
                if (r.X > pair.Max.X) pair.Max.X = r.X;
                if (r.Y < pair.Min.Y) pair.Min.Y = r.Y;
                if (r.Y > pair.Max.Y) pair.Max.Y = r.Y;
                if (wide) {
                    if (r.Z < zmin) zmin = r.Z;
                    if (r.Z > zmax) zmax = r.Z;
                }
            }
        } while (got == kTransferBlock);
        // Heights are set only from a vector file with at least one counted record; otherwise Z
        // keeps its initial value and the search limits never leak out.
        if (any && wide) {
            pair.Min.Z = zmin;
            pair.Max.Z = zmax;
        }
    }
    // Stamped for a stored pair too, because only the first record's Op was tested above.
    pair.Min.Op = OpExtentsMin;
    pair.Max.Op = OpExtentsMax;
    CloseDataFile(h);
}

// ---- Copy ---------------------------------------------------------------------------------------

bool CopyFilterRecord(TVectorRecord& rec, TDataFileType targetType, uint8_t flags) {
    // Returns whether the record is to be written, and may rewrite it on the way. For a point
    // target an OpTool8 record becomes a layer record carrying the old Z as its first value, while
    // other header and tool records are dropped whatever the flags say.
    const uint8_t op = rec.Op;
    if (op == OpEmpty) return false;
    if (targetType == FileTypePoint) {
        if (op == OpTool8) {
            rec = TVectorRecord{OpLayer, rec.Z, 0.0f, 0.0f};
        } else if (IsHeaderOrToolOp(op)) {
            return false;
        }
    } else if ((flags & CopySkipTools) && IsHeaderOrToolOp(op)) {
        return false;
    }
    // Tests rec.Op, not the saved op, so a layer record just made from OpTool8 is dropped by
    // CopySkipLayers as well.
    return !((flags & CopySkipLayers) && rec.Op == OpLayer);
}

void CopyVectorFileEx(std::string_view source, std::string_view target, uint8_t flags,
                      int16_t colour) {
    if (flags & CopyDraw) HideMouseCursor();
    const TDataFileType st = DataFileTypeOf(source);
    if (st == FileTypeNone) return;
    const TDataFileType tt = DataFileTypeOf(target);
    if (tt == FileTypeNone) return;
    // Only record files are copied record by record.
    if ((st != FileTypeVector && st != FileTypePoint) ||
        (tt != FileTypeVector && tt != FileTypePoint))
        return;
    // Creating the target would empty a source that is the same file.
    if ((flags & CopyCreate) && fileio::SameExistingFile(source, target)) return;
    // The source is opened first, so one that cannot be opened never causes the target to be
    // created or emptied.
    uint16_t hs = 0, ht = 0;
    OpenDataFile(source, st, hs, 0);
    if (hs == 0) return;
    const int32_t n = DataFileSize(hs); // only these: a file appended to itself grows while read
    AllocRecordBuffer(st, true);
    // With equal types a single buffer serves both reading and writing, so it is allocated and
    // released once.
    if (tt != st) AllocRecordBuffer(tt, true);
    // The CopyCreate bit is added to the type to form the open mode. Without it the target keeps
    // its records and writing starts at its end.
    OpenDataFile(target, static_cast<TDataFileMode>((flags & CopyCreate) + tt), ht, 2);
    if (ht != 0 && n > 0) {
        if (!(flags & CopyCreate)) SeekDataFileEnd(ht);
        TVectorRecord* vec = DataFiles.VecRecordBuffer;
        TH2RRecord* pts = DataFiles.PointRecordBuffer;
        uint16_t got = 0, put = 0;
        int32_t left = n;
        do {
            // The request is capped by what was there at the start: with 10 records left, just 10
            // are asked for, even if the file has grown meanwhile.
            const auto want = static_cast<uint16_t>(std::min<int32_t>(left, kTransferBlock));
            if (st == FileTypeVector)
                ReadDataRecordsTo(hs, vec, want, got);
            else
                ReadDataRecordsTo(hs, pts, want, got);
            // Counts records read, not kept, so filtering cannot lengthen the copy.
            left -= got;
            if (flags & CopyDraw) {
                SetDrawModeColour(13, colour);
                SetFillStyle(8, colour);
            }
            uint16_t kept = 0;
            for (int i = 0; i < got; ++i) {
                TVectorRecord r;
                if (st == FileTypeVector)
                    r = vec[i];
                else
                    H2RToVectorRecord(r, pts[i]);
                // Drawn before the filter, so records left out of the target still appear in the
                // view.
                if (flags & CopyDraw) VecDrawRecord(r, colour);
                if (!CopyFilterRecord(r, tt, flags)) continue;
                // Kept records go to the front of the target type's buffer; in a buffer that
                // is also being read, the write index never overtakes the read index.
                if (tt == FileTypeVector)
                    vec[kept++] = r;
                else
                    pts[kept++] = VectorToH2RRecord(r);
            }
            put = 0;
            if (tt == FileTypeVector)
                WriteDataRecordsFrom(ht, vec, kept, put);
            else
                WriteDataRecordsFrom(ht, pts, kept, put);
            // A short write ends the copy with message 8; records written up to then stay in the
            // target.
            if (put < kept) {
                ShowErrorByNumber(8);
                break;
            }
        } while (got == kTransferBlock && left > 0);
    }
    if (ht != 0) CloseDataFile(ht);
    AllocRecordBuffer(st, false);
    if (tt != st) AllocRecordBuffer(tt, false);
    CloseDataFile(hs);
    if (flags & CopyDraw) VecFlushFill();
}

// ---- Transform and rotate in place ---------------------------------------------------------

namespace {

// Opens a record file for rewriting in place; 0 when it is not a record file or cannot be opened.
uint16_t OpenForRewrite(std::string_view name, TDataFileType& type) {
    type = DataFileTypeOf(name);
    if (type != FileTypeVector && type != FileTypePoint) return 0;
    uint16_t h = 0;
    OpenDataFile(name, type, h, 2);
    return h;
}

// OpPoint is moved in vector files only, and the extents pair only when the caller asks for it.
bool TransformedOp(uint8_t op, bool wide, bool withExtents) {
    if (op == OpLine || op == OpMove || op == OpLine3D) return true;
    if (op == OpPoint) return wide;
    if (op == OpExtentsMin || op == OpExtentsMax) return withExtents;
    return false;
}

// Works on a record's X and Y (records are packed: fields go in and out by value).
template <class Rec>
void TransformXY(Rec& r, const TH2RRecord& c, const TH2RRecord& v, uint8_t mode) {
    float x = r.X, y = r.Y;
    switch (mode) {
    case TransformMove:
        x = x + v.X;
        y = y + v.Y;
        break;
    case TransformMirrorX:
        // The value is twice the axis position: with v.X = 100 the axis lies at 50, and x = 30
        // becomes 70.
        x = v.X - x;
        break;
    case TransformMirrorY:
        y = v.Y - y;
        break;
    case TransformScale:
        // Scales the distance from the centre: centre 10, x 30 and factor 1.5 give 10 + 20 * 1.5 =
        // 40. The double arithmetic delays rounding until the final cast.
        x = static_cast<float>(c.X + (static_cast<double>(x) - c.X) * v.X);
        y = static_cast<float>(c.Y + (static_cast<double>(y) - c.Y) * v.Y);
        break;
    default:
        break;
    }
    r.X = x;
    r.Y = y;
}

// Reads the file block by block, lets edit change each block and writes it back at its place.
// True when every block was written whole.
template <class Edit> bool RewriteInPlace(uint16_t h, TDataFileType type, Edit edit) {
    // The caller must have allocated the buffer for this type, since its address is taken once
    // here. The edit works on that same buffer through DataFiles and must keep the number of
    // records.
    int32_t readPos = 0, writePos = 0;
    uint16_t got = 0, put = 0;
    void* buf = type == FileTypeVector ? static_cast<void*>(DataFiles.VecRecordBuffer)
                                       : static_cast<void*>(DataFiles.PointRecordBuffer);
    do {
        SeekDataFile(h, readPos);
        ReadDataRecordsTo(h, buf, kTransferBlock, got);
        readPos += got;
        edit(got);
        // Reading moved the file position past the block, so it has to go back before the write.
        // Both positions agree at the start of each round, because the loop goes on only after a
        // whole write.
        SeekDataFile(h, writePos);
        put = 0;
        WriteDataRecordsFrom(h, buf, got, put);
        writePos += put;
    } while (got == kTransferBlock && put == got);
    // An empty file gives 0 == 0 and counts as success.
    return put == got;
}

} // namespace

void TransformVectorFile(std::string_view name, const TH2RRecord& centre, const TH2RRecord& values,
                         uint8_t mode) {
    TDataFileType type = 0;
    const uint16_t h = OpenForRewrite(name, type);
    if (h == 0) return;
    AllocRecordBuffer(type, true);
    const bool wide = type == FileTypeVector;
    // Mirroring would turn the pair's order round: with v.X = 100, a box from 10 to 30 would
    // become 90 to 70, with Min above Max.
    const bool withExtents = mode == TransformMove || mode == TransformScale;
    const bool whole = RewriteInPlace(h, type, [&](uint16_t n) {
        for (int i = 0; i < n; ++i) {
            if (wide) {
                TVectorRecord& r = DataFiles.VecRecordBuffer[i];
                if (TransformedOp(r.Op, true, withExtents)) TransformXY(r, centre, values, mode);
            } else {
                TH2RRecord& r = DataFiles.PointRecordBuffer[i];
                if (TransformedOp(r.Op, false, withExtents)) TransformXY(r, centre, values, mode);
            }
        }
    });
    CloseDataFile(h);
    AllocRecordBuffer(type, false);
    if (!whole) ShowErrorByNumber(8);
}

namespace {
// Turns a point about c by way of its distance and direction. The angle is in radians, and a
// positive one turns +X towards +Y: (1, 0) about the origin by pi/2 lands on (0, 1).
template <class Rec> void RotateXY(Rec& rec, const TH2RRecord& c, float angle) {
    const float dx = rec.X - c.X;
    const float dy = rec.Y - c.Y;
    const float r =
        static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    double a;
    if (dx != 0.0f) {
        a = std::atan(static_cast<double>(dy) / dx);
        // atan covers only the right half plane. For dx = -1, dy = 1 it gives -0.785, and adding
        // pi yields the true direction 2.356, or 135 degrees.
        if (dx < 0.0f) a += M_PI;
    } else {
        // Avoids dividing by zero when the point is straight above or below the centre. For the
        // centre itself r is 0, so the direction chosen has no effect.
        a = dy > 0.0f ? 1.5707964 : -1.5707964;
    }
    const float a2 = static_cast<float>(a + angle);
    rec.X = static_cast<float>(c.X + r * std::cos(static_cast<double>(a2)));
    rec.Y = static_cast<float>(c.Y + r * std::sin(static_cast<double>(a2)));
}

void Widen(TExtentsPair& p, float x, float y) {
    // Independent tests, not else-if, because the first point may have to set both Min and Max.
    if (x < p.Min.X) p.Min.X = x;
    if (x > p.Max.X) p.Max.X = x;
    if (y < p.Min.Y) p.Min.Y = y;
    if (y > p.Max.Y) p.Max.Y = y;
}
} // namespace

void RotateVectorFile(std::string_view name, const TH2RRecord& centre, float angle) {
    TDataFileType type = 0;
    const uint16_t h = OpenForRewrite(name, type);
    if (h == 0) return;
    AllocRecordBuffer(type, true);
    const bool wide = type == FileTypeVector;
    uint16_t got = 0;
    // Looks at the header before the rewrite. No rewind is needed afterwards, as RewriteInPlace
    // seeks to its own start position.
    ReadDataRecords(h, 2, got);
    uint8_t op0 = 0, op1 = 0;
    if (got == 2) {
        op0 = wide ? DataFiles.VecRecordBuffer[0].Op : DataFiles.PointRecordBuffer[0].Op;
        op1 = wide ? DataFiles.VecRecordBuffer[1].Op : DataFiles.PointRecordBuffer[1].Op;
    }
    const bool hasPair = got == 2 && op0 == OpExtentsMin && op1 == OpExtentsMax;
    // The new box is gathered from rotated points, since turning the stored corners would not give
    // it: (0, 0) and (10, 10) turned by 45 degrees about the origin both land on X = 0, a box
    // without width.
    TExtentsPair box;
    InitExtentsPair(box);
    RewriteInPlace(h, type, [&](uint16_t n) {
        for (int i = 0; i < n; ++i) {
            if (wide) {
                TVectorRecord& r = DataFiles.VecRecordBuffer[i];
                if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpPoint) {
                    RotateXY(r, centre, angle);
                    Widen(box, r.X, r.Y);
                }
            } else {
                TH2RRecord& r = DataFiles.PointRecordBuffer[i];
                if (r.Op == OpLine || r.Op == OpMove) {
                    RotateXY(r, centre, angle);
                    Widen(box, r.X, r.Y);
                }
            }
        }
    });
    // Replaces the two header records in their own slots, so the record count does not change. A
    // file without a pair does not gain one.
    if (hasPair) {
        SeekDataFile(h, 0);
        uint16_t put = 0;
        if (wide) {
            TVectorRecord pair[2] = {box.Min, box.Max};
            // Rotation collects no heights, so the stored pair gets Z = 0.
            pair[0].Z = pair[1].Z = 0.0f;
            WriteDataRecordsFrom(h, pair, 2, put);
        } else {
            TH2RRecord pair[2] = {VectorToH2RRecord(box.Min), VectorToH2RRecord(box.Max)};
            WriteDataRecordsFrom(h, pair, 2, put);
        }
    }
    CloseDataFile(h);
    AllocRecordBuffer(type, false);
}

// ---- TRecordArray
// ---------------------------------------------------------------------------------

int32_t AllocRecordArray(TRecordArray& a) {
    // Count is the requested size on entry. Old items are discarded, not carried over, and Items
    // must be null or come from new[].
    const int32_t n = a.Count > 0 ? a.Count : 0;
    delete[] a.Items;
    a.Items = n > 0 ? new (std::nothrow) TVectorRecord[n] : nullptr;
    if (n > 0 && a.Items == nullptr) { // no memory: an empty array, which callers see as Count 0
        a.Count = a.Capacity = 0;
        return 0;
    }
    a.Capacity = n;
    return a.Count;
}

int32_t AllocRecordArrayOfCount(TRecordArray& a, int32_t n) {
    a.Count = n;
    return AllocRecordArray(a);
}

void FreeRecordArray(TRecordArray& a) {
    // Clearing the pointer and both sizes lets the array be freed again or reallocated, since
    // delete[] on null does nothing.
    delete[] a.Items;
    a.Items = nullptr;
    a.Count = 0;
    a.Capacity = 0;
}

void LoadRecordArray(std::string_view name, TRecordArray& a) {
    // This and the three functions below only bind the vecio templates to CheckedIo, so callers
    // need not choose an I/O family themselves.
    vecio::LoadRecordArrayT<CheckedIo>(name, a);
}

void LoadRecordVector(std::string_view name, std::vector<TVectorRecord>& records) {
    vecio::LoadRecordVectorT<CheckedIo>(name, records);
}

void SaveRecordArray(std::string_view name, const TRecordArray& a, int32_t& written) {
    vecio::SaveRecordArrayT<CheckedIo>(name, a, written);
}

void AppendRecordArray(std::string_view name, const TRecordArray& a, int32_t& written) {
    vecio::AppendRecordArrayT<CheckedIo>(name, a, written);
}

} // namespace vumo
