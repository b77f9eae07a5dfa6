/*
 * Measures, tests, copies, shifts, distributes and repairs files of 13-byte vector records. Many
 * of the functions run the same loop: ReadDataRecords fills the one shared buffer behind Buf()
 * with up to kTransferBlock records, the block is worked through, and a short block ends the file.
 * That buffer must be allocated before such a loop, and nothing called inside it may read through
 * the buffer while records are still needed. The extents functions build on WidenByExtentsRule.
 * The repair functions use a buffer of their own and write changed blocks back in place.
 */
#include "vectordata/Extents.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// ReadDataRecords fills this buffer and WriteDataRecords takes its records from it. The next read
// overwrites it, so a record needed for longer has to be copied out.
TVectorRecord* Buf() {
    return DataFiles.VecRecordBuffer;
}

// Records are packed: their fields are read and written by value, never bound to references.
template <class Box> void WidenXY(Box& box, float x, float y) {
    // Min and Max are tested separately so that the first point can set both sides of a box that
    // starts inside out. A coordinate that is no number fails each comparison and leaves the box
    // alone.
    if (x < box.Min.X) box.Min.X = x;
    if (x > box.Max.X) box.Max.X = x;
    if (y < box.Min.Y) box.Min.Y = y;
    if (y > box.Max.Y) box.Max.Y = y;
}
// Takes its arguments by value, where std::min would bind references to packed fields.
float Lesser(float a, float b) {
    return b < a ? b : a;
}
float Greater(float a, float b) {
    return b > a ? b : a;
}

// Reads an open 13-byte handle from its position in blocks of 5000 and hands every record on.
template <class Each> void ScanBlocks(uint16_t h, Each each) {
    uint16_t got = 0;
    // A file of 12000 records is read as 5000, 5000 and 2000. One of exactly 10000 needs a third
    // read, which returns 0 and ends the loop.
    do {
        ReadDataRecords(h, kTransferBlock, got);
        for (int i = 0; i < got; ++i) each(Buf()[i]);
    } while (got == kTransferBlock);
}

TExtentsPairH2R To2D(const TExtentsPair& p) {
    return TExtentsPairH2R{VectorToH2RRecord(p.Min), VectorToH2RRecord(p.Max)};
}

} // namespace

// Decides which records count for the extents and in which axes. Flat lines and moves widen X and
// Y only: their Z may hold a mark such as the -10000 of JoinOrSplitPathsAtMarks, which would ruin
// Min.Z. A stored extents pair, points and other ops fall through to default and change nothing.
void WidenByExtentsRule(TExtentsPair& pair, const TVectorRecord& r) {
    switch (r.Op) {
    case OpLine:
    case OpMove:
    case OpSmooth:
    case OpSmoothPoint:
        WidenXY(pair, r.X, r.Y);
        break;
    case OpLine3D:
        WidenXY(pair, r.X, r.Y);
        if (r.Z < pair.Min.Z) pair.Min.Z = r.Z;
        if (r.Z > pair.Max.Z) pair.Max.Z = r.Z;
        break;
    // This op carries its depth in Y, as ShiftPathDepth also reads it. It can raise Max.Z but
    // leaves Min.Z as it is.
    case OpTool7:
        if (r.Y > pair.Max.Z) pair.Max.Z = r.Y;
        break;
    default:
        break;
    }
}

// Counts points, which WidenByExtentsRule leaves out, and skips the smooth records that rule takes
// in, so the two scans can give different boxes for one file. When the file does not open or holds
// none of these ops, the box stays as InitExtentsPairH2R set it.
void ScanFileExtents2D(std::string_view name, TExtentsPairH2R& box) {
    InitExtentsPairH2R(box);
    uint16_t h = 0;
    OpenDataFile(name, FileTypeVector, h, 0);
    if (h == 0) return;
    ScanBlocks(h, [&](const TVectorRecord& r) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpPoint)
            WidenXY(box, r.X, r.Y);
    });
    CloseDataFile(h);
}

// Gives a zeroed pair for a file that does not open or is empty, the stored pair when the file
// begins with one and force is false, and otherwise the result of a full scan. A scan that meets
// no geometry leaves the values of InitExtentsPair, not zeros.
void ComputeFileExtents(std::string_view name, bool force, TExtentsPair& pair) {
    std::memset(&pair, 0, sizeof pair);
    uint16_t h = 0;
    OpenDataFile(name, FileTypeVector, h, 0);
    if (h == 0) return;
    uint16_t got = 0;
    ReadDataRecords(h, 2, got);
    if (got == 0) {
        CloseDataFile(h);
        return;
    }
    const bool hasPair = got == 2 && Buf()[0].Op == OpExtentsMin && Buf()[1].Op == OpExtentsMax;
    if (hasPair && !force) {
        pair.Min = Buf()[0];
        pair.Max = Buf()[1];
    } else {
        InitExtentsPair(pair);
        // The check above has already read two records. Without a stored pair they are ordinary
        // data, so the scan goes back to 0; otherwise they would be missing from the extents.
        SeekDataFile(h, hasPair ? 2 : 0);
        ScanBlocks(h, [&](const TVectorRecord& r) { WidenByExtentsRule(pair, r); });
    }
    CloseDataFile(h);
}

// Allocates the shared buffer around ComputeFileExtents, which reads through it but does not
// allocate it.
void GetFileExtents3D(std::string_view name, bool force, TExtentsPair& pair) {
    AllocRecordBuffer(FileTypeVector, true);
    ComputeFileExtents(name, force, pair);
    AllocRecordBuffer(FileTypeVector, false);
}

void GetFileExtents2D(std::string_view name, bool force, TExtentsPairH2R& box) {
    TExtentsPair p;
    GetFileExtents3D(name, force, p);
    box = To2D(p);
}

// Leaves out the buffer allocation that GetFileExtents3D does, so the shared buffer must already
// be in place.
void GetFileExtents2DQuiet(std::string_view name, bool force, TExtentsPairH2R& box) {
    TExtentsPair p;
    ComputeFileExtents(name, force, p);
    box = To2D(p);
}

void ScanFileExtents3D(std::string_view name, TExtentsPair& pair) {
    InitExtentsPair(pair);
    uint16_t h = 0;
    OpenDataFile(name, FileTypeVector, h, 0);
    if (h == 0) return;
    ScanBlocks(h, [&](const TVectorRecord& r) { WidenByExtentsRule(pair, r); });
    CloseDataFile(h);
}

void RecordsExtents3D(std::span<const TVectorRecord> records, TExtentsPair& pair) {
    InitExtentsPair(pair);
    for (const TVectorRecord& r : records) WidenByExtentsRule(pair, r);
}

void RecordArrayExtents3D(const TRecordArray& a, TExtentsPair& pair) {
    // A negative count is raised to 0 first, since the cast to size_t would turn -1 into an
    // enormous length.
    RecordsExtents3D({a.Items, static_cast<size_t>(std::max<int32_t>(a.Count, 0))}, pair);
}

void RecordArrayExtents2D(const TRecordArray& a, TExtentsPairH2R& box) {
    TExtentsPair p;
    RecordArrayExtents3D(a, p);
    box = To2D(p);
}

// The op of result.Max is read before anything is written and is kept, so the caller must have set
// it; the op of Min comes from a. result may be the same object as a or b, because writing Min
// does not touch the Max values read afterwards.
void UnionBoxes2D(const TExtentsPairH2R& a, const TExtentsPairH2R& b, TExtentsPairH2R& result) {
    const uint8_t secondOp = result.Max.Op;
    result.Min = TH2RRecord{a.Min.Op, Lesser(a.Min.X, b.Min.X), Lesser(a.Min.Y, b.Min.Y)};
    result.Max = TH2RRecord{secondOp, Greater(a.Max.X, b.Max.X), Greater(a.Max.Y, b.Max.Y)};
}

void UnionBoxes3D(const TExtentsPair& a, const TExtentsPair& b, TExtentsPair& result) {
    const uint8_t secondOp = result.Max.Op;
    result.Min = TVectorRecord{a.Min.Op, Lesser(a.Min.X, b.Min.X), Lesser(a.Min.Y, b.Min.Y),
                               Lesser(a.Min.Z, b.Min.Z)};
    result.Max = TVectorRecord{secondOp, Greater(a.Max.X, b.Max.X), Greater(a.Max.Y, b.Max.Y),
                               Greater(a.Max.Z, b.Max.Z)};
}

// ---- Path tests
// -----------------------------------------------------------------------------------

bool AllPathsConvex(std::string_view name) {
    uint16_t h = 0;
    OpenDataFile(name, FileTypeVector, h, 0);
    if (h == 0) return false;
    // w holds the last points of the current path and wn says how many of them are valid. start
    // and second are kept apart because the corner at the start can only be judged once the path
    // ends.
    TVectorRecord w[3] = {}, start{}, second{};
    int wn = 0;
    // 0 means no corner seen yet, 1 clockwise corners only, 2 only corners of the other kind, 3
    // both. It runs over the whole file, so two convex paths of opposite direction also give 3.
    int sense = 0;
    auto classify = [&](const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
        const int cls = IsTurnClockwise(a.X, a.Y, b.X, b.Y, c.X, c.Y) ? 1 : 2;
        if (sense == 0)
            sense = cls;
        else if (sense != cls)
            sense = 3;
    };
    // Judges the corner at the start point of a closed path. For the square (0,0), (10,0),
    // (10,10), (0,10), (0,0) the loop covers the corners at the second, third and fourth points,
    // and this call adds (0,10), (0,0), (10,0). An open path has no such corner.
    auto closePath = [&] {
        if (wn == 3 && sense != 3 && SamePointXYAlt(w[2], start)) classify(w[1], w[2], second);
        wn = 0;
    };
    uint16_t got = 0;
    do {
        ReadDataRecords(h, kTransferBlock, got);
        for (int i = 0; i < got && sense != 3; ++i) {
            const TVectorRecord& r = Buf()[i];
            if (r.Op == OpMove) {
                closePath();
                if (sense != 3) {
                    start = r;
                    w[0] = r;
                    wn = 1;
                }
            } else if ((r.Op == OpLine || r.Op == OpLine3D) && wn > 0) {
                if (wn == 1) {
                    w[1] = r;
                    second = r;
                    wn = 2;
                } else {
                    // With a full window the oldest point drops out, so that each further line
                    // adds exactly one corner.
                    if (wn == 3) {
                        w[0] = w[1];
                        w[1] = w[2];
                    }
                    w[2] = r;
                    wn = 3;
                    classify(w[0], w[1], w[2]);
                }
            }
        }
    } while (got == kTransferBlock && sense != 3);
    // No move follows the last path, so its closing corner is judged here.
    closePath();
    CloseDataFile(h);
    // A file without a single corner leaves sense at 0 and gives false.
    return sense == 1 || sense == 2;
}

// Compares the first and last records of the file as they stand, whatever their ops. The answer
// therefore describes a path only when the file holds that one path and no header records. A file
// that does not open or has fewer than two records counts as not closed, and brings message 672
// when warn is set.
bool IsVectorFileClosed(std::string_view name, bool warn) {
    bool closed = false;
    uint16_t h = 0;
    OpenDataFile(name, FileTypeVector, h, 0);
    if (h != 0) {
        const int32_t n = DataFileSize(h);
        if (n >= 2) {
            TVectorRecord first{}, last{};
            uint16_t got1 = 0, got2 = 0;
            ReadDataRecordsTo(h, &first, 1, got1);
            SeekDataFile(h, n - 1);
            ReadDataRecordsTo(h, &last, 1, got2);
            closed = got1 == 1 && got2 == 1 && SamePointXYAlt(first, last);
        }
        CloseDataFile(h);
    }
    if (!closed && warn) ShowErrorByNumber(672);
    return closed;
}

void DuplicateVectorFile(std::string_view source, std::string_view destination) {
    if (fileio::SameExistingFile(source, destination)) return; // creating it would empty the source
    uint16_t in = 0, out = 0;
    OpenDataFile(source, FileTypeVector, in, 0);
    if (in == 0) return;
    // The file type plus one opens the destination as a new, empty file. AppendPathFileToLayers
    // passes the plain type, which keeps the existing records.
    OpenDataFile(destination, FileTypeVector + 1, out, 2);
    if (out != 0) {
        AllocRecordBuffer(FileTypeVector, true);
        uint16_t got = 0, put = 0;
        // Each block stays in the shared buffer between the read and the write. The loop ends at a
        // short block or, after the message, at a short write.
        do {
            ReadDataRecords(in, kTransferBlock, got);
            put = 0;
            WriteDataRecords(out, got, put);
            if (put < got) ShowErrorByNumber(8);
        } while (got == kTransferBlock && put == got);
        AllocRecordBuffer(FileTypeVector, false);
        CloseDataFile(out);
    }
    CloseDataFile(in);
}

// Copies the records first to last, both included, between two open handles: 3 to 7 gives five
// records. They land at the destination's current position, and the shared buffer must be
// allocated. A nonzero newOp replaces the op of the first copied record, and a range that runs
// past the end stops there.
void CopyRecordRange(uint16_t source, uint16_t destination, int32_t first, int32_t last,
                     uint8_t newOp) {
    if (first < 0 || last < first) return;
    SeekDataFile(source, first);
    int32_t left = last - first + 1;
    bool firstBlock = true;
    while (left > 0) {
        uint16_t got = 0, put = 0;
        ReadDataRecords(source, static_cast<uint16_t>(std::min<int32_t>(left, kTransferBlock)),
                        got);
        if (got == 0) break;
        // The change is made in the buffer, so the source file keeps its op. Only the first block
        // may be changed; otherwise record 5001 of a long range would get the new op too.
        if (firstBlock && newOp != 0) Buf()[0].Op = newOp;
        firstBlock = false;
        WriteDataRecords(destination, got, put);
        if (put < got) {
            ShowErrorByNumber(8);
            break;
        }
        left -= got;
    }
}

// ---- Depth shift
// ------------------------------------------------------------------------------------

void ShiftPathDepth(std::string_view name, float depth, float shift) {
    if (!FileExistsWild(name)) return; // no file: nothing to shift, and no stale backup is taken
    // The original moves to the backup name and is rewritten from there under its own name. The
    // backup is deleted only after every write came through complete.
    const Str255 backup = BackupFileName(name);
    RenameFileIfExists(name, backup.view());
    uint16_t in = 0, out = 0;
    OpenDataFile(backup.view(), FileTypeVector, in, 0);
    if (in == 0) return;
    OpenDataFile(name, FileTypeVector + 1, out, 2);
    if (out == 0) {
        CloseDataFile(in);
        RenameFileIfExists(backup.view(), name); // the data stays under its own name
        return;
    }
    std::vector<TVectorRecord> block;
    block.reserve(1000);
    bool whole = true;
    // put stays 0 when the output write fails, which marks the result as not whole. An empty block
    // compares 0 with 0 and passes.
    auto flush = [&] {
        uint16_t put = 0;
        if (!block.empty())
            WriteDataRecordsFrom(out, block.data(), static_cast<uint16_t>(block.size()), put);
        if (put < block.size()) whole = false;
        block.clear();
    };
    auto put = [&](const TVectorRecord& r) {
        block.push_back(r);
        if (block.size() >= 1000) flush();
    };
    bool afterMove = true, haveMove = false;
    TVectorRecord move{};
    uint16_t got = 0;
    do {
        ReadDataRecords(in, kTransferBlock, got);
        for (int i = 0; i < got && whole; ++i) {
            TVectorRecord r = Buf()[i];
            switch (r.Op) {
            case OpMove:
                // Moves are not shifted; they are only held at or below zero.
                if (r.Z > 0.0f) r.Z = 0.0f;
                move = r;
                haveMove = true;
                put(r);
                afterMove = true;
                break;
            case OpLine:
                // A line right after a move first plunges at the move's point; a line without
                // any move before it has no point to plunge at.
                if (afterMove && haveMove)
                    put(TVectorRecord{OpLine3D, move.X, move.Y, depth - shift});
                // A flat line becomes a 3D line at depth - shift. With depth -5 and shift -2, a
                // move to (10,20) and a line to (30,20) give 3D lines to (10,20,-3) and
                // (30,20,-3). Further lines of the path add no plunge, because afterMove is then
                // false.
                r.Op = OpLine3D;
                r.Z = depth - shift;
                put(r);
                afterMove = false;
                break;
            case OpLine3D:
                r.Z = r.Z - shift;
                put(r);
                afterMove = false;
                break;
            case OpTool7:
                // Sets the depth for the lines that follow, before the shift, because each line
                // subtracts the shift itself. With Y -8 and shift -2 the record is written as -6
                // and the lines also land at -6; keeping the shifted value would put them at -4.
                depth = r.Y;
                r.Y = r.Y - shift;
                put(r);
                break;
            default:
                put(r);
                break;
            }
        }
    } while (got == kTransferBlock && whole);
    flush();
    CloseDataFile(out);
    CloseDataFile(in);
    if (whole) {
        DeleteFileIfExists(backup.view());
    } else {
        ShowErrorByNumber(8);
        RenameFileIfExists(backup.view(), name); // a short write keeps the file as it was
    }
}

void AskShiftPathDepth(std::string_view name, float depth, float shift) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.3fmm", static_cast<double>(shift));
    const Str255 question =
        GetText(1673, -39) + "\r\n" + std::string_view(amount) + "\r\n" + GetText(1674, -39);
    if (AskYesNo(question)) ShiftPathDepth(name, depth, shift);
}

// Measures from the records themselves (force is true), not from a stored pair. The lowest Z is
// passed on as the shift, so a 3D line at -2.5 moves to -2.5 - (-2.5) = 0. A deviation of up to
// 0.01 is accepted without a question.
void CheckPathZeroLevel(std::string_view name, float depth) {
    TExtentsPair p;
    GetFileExtents3D(name, true, p);
    const float zmin = p.Min.Z;
    if (std::fabs(zmin) > 0.01f) AskShiftPathDepth(name, depth, zmin);
}

// ---- Distribution over the layers
// ----------------------------------------------------------------

namespace {
constexpr int kToolTableEntries = kToolCount;
constexpr int16_t kLayerSlots = 51; // layer numbers 0 .. 50

// The short string of capacity 11 in the 12 bytes behind the op byte of a tool name record.
std::string NameHalfOf(const TVectorRecord& r) {
    // Byte 0 is the op and byte 1 the length. Limiting the length to 11 keeps the text within the
    // 13 bytes, since it starts at byte 2.
    uint8_t bytes[13];
    std::memcpy(bytes, &r, 13);
    return std::string(reinterpret_cast<const char*>(bytes + 2), std::min<uint8_t>(bytes[1], 11));
}
} // namespace

// Sends the lines and moves of a path file to the layer files and draws them on the way. It starts
// with the active layer, and each layer record switches the target without being stored itself.
// Pairs of tool name records can rename the tool whose number equals the current layer; other ops
// are dropped.
void AppendPathFileToLayers(std::string_view name) {
    // Held on the heap: the table is 28000 bytes.
    const auto table = std::make_unique<TToolTable>(ReadGroup<TToolTable>());
    TToolRecord* const tools = table->Tools;
    uint16_t in = 0;
    OpenDataFile(name, FileTypeVector, in, 0);
    if (in == 0) return;
    // Each layer collects its records and is appended to in blocks: a file whose layers change
    // at every path opens each layer file once a block, not once a path.
    std::vector<std::vector<TVectorRecord>> pending(kLayerSlots);
    bool whole = true;
    auto flush = [&](int16_t n) {
        std::vector<TVectorRecord>& block = pending[static_cast<size_t>(n)];
        // A layer that received nothing is left alone, so no empty file is created for it.
        if (block.empty()) return;
        const Str255 file = LayerFileName(n);
        CreateFileIfMissing(file.view());
        uint16_t out = 0, put = 0;
        OpenDataFile(file.view(), FileTypeVector, out, 2);
        if (out != 0) {
            SeekDataFileEnd(out);
            WriteDataRecordsFrom(out, block.data(), static_cast<uint16_t>(block.size()), put);
            CloseDataFile(out);
        }
        // put is still 0 when the file could not be opened, so that failure also ends the
        // distribution.
        if (put < block.size()) whole = false;
        block.clear();
    };
    int16_t layer = 0;
    int16_t colour = 0;
    auto useLayer = [&](int16_t n) {
        layer = n;
        colour = LayerColour(n);
        SetDrawModeColour(13, colour);
    };
    // The layer number indexes pending, so it is brought into 0 .. 50 before first use.
    useLayer(std::clamp<int16_t>(LayerFiles.ActiveLayer, 0, kLayerSlots - 1));
    bool asked = false, takeNames = false;
    std::string names;
    uint16_t got = 0;
    do {
        ReadDataRecords(in, kTransferBlock, got);
        for (int i = 0; i < got && whole; ++i) {
            const TVectorRecord r = Buf()[i];
            switch (r.Op) {
            case OpLine:
            case OpMove:
            case OpLine3D: {
                auto& block = pending[static_cast<size_t>(layer)];
                block.push_back(r);
                VecDrawRecord(r, colour);
                // Flushing at kTransferBlock also keeps the block size within the uint16_t that
                // flush casts it to.
                if (block.size() >= kTransferBlock) flush(layer);
                break;
            }
            case OpLayer: {
                const int16_t n = LayerOfMarker(r.X);
                // A marker outside 0 .. 50 is ignored, and the records after it stay on the
                // current layer.
                if (n != layer && n >= 0 && n < kLayerSlots) useLayer(n);
                break;
            }
            case OpToolName1:
                // The question comes once, at the first name record, and its answer holds for the
                // whole file.
                if (!asked) {
                    asked = true;
                    takeNames = AskYesNo(GetText(1637, -39) + "\r\n" + GetText(44, -39));
                }
                if (takeNames) names = NameHalfOf(r);
                break;
            case OpToolName2:
                if (takeNames && !names.empty()) {
                    // The first half gives up its last character before the second is appended, so
                    // two halves of 11 characters make at most 21. The test for an empty name
                    // guards this pop_back and also skips a second half that has no first.
                    names.pop_back();
                    names += NameHalfOf(r);
                    if (!names.empty() && names.back() == '\0') names.pop_back();
                    if (layer >= 0 && layer < kToolTableEntries)
                        tools[static_cast<size_t>(layer)].Name =
                            std::string_view(names).substr(0, 40);
                    names.clear();
                }
                break;
            default:
                break;
            }
        }
    } while (got == kTransferBlock && whole);
    // Writes out what is left in each layer's block, since the loop flushes only full ones.
    for (int16_t n = 0; n < kLayerSlots; ++n) flush(n);
    CloseDataFile(in);
    if (!whole) ShowErrorByNumber(8);
    // The whole group goes back as read at the start plus the new names, so a change made to it
    // elsewhere during the loop would be lost.
    WriteGroup(*table);
}

// ---- Repair
// ---------------------------------------------------------------------------------------

namespace {

// Each check returns the value to keep and counts a repair in n.
float Plain(float v, int& n, float to = 0.0f) {
    // Values up to 100000 either way pass unchanged. 250000, an infinity or no number becomes the
    // replacement value.
    if (std::isfinite(v) && std::fabs(v) <= 100000.0f) return v;
    ++n;
    return to;
}
float Large(float v, int& n) {
    if (std::isfinite(v) && std::fabs(v) <= 999999.0f) return v;
    ++n;
    return 0.0f;
}
// Reduced by whole turns; a value that is no number at all becomes 0.
float Turns(float v, double turn, int& n) {
    if (std::isfinite(v) && std::fabs(v) <= turn) return v;
    ++n;
    // Truncation keeps the sign: with a turn of 360, 810 becomes 90 and -400 becomes -40. A value
    // of exactly one turn passes the test above and stays.
    return std::isfinite(v) ? static_cast<float>(v - std::trunc(v / turn) * turn) : 0.0f;
}
// A value out of range becomes 0, not the nearer limit, so lo .. hi must include 0; otherwise the
// repaired value would be counted again on the next run.
float Within(float v, float lo, float hi, int& n) {
    if (v >= lo && v <= hi) return v; // also false for no number
    ++n;
    return 0.0f;
}
} // namespace

// Checks the fields that the record's op gives a meaning to and returns how many were changed.
// Records of other ops pass untouched.
int32_t RepairVectorRecord(TVectorRecord& r) {
    int n = 0;
    switch (r.Op) {
    case OpExtentsMin:
    case OpToolNumber:
        r.X = Plain(r.X, n);
        r.Y = Plain(r.Y, n);
        // Z of these two ops holds an integer in the bytes of the float, so a float test would
        // misjudge it. Only a negative number is reset.
        if (RecordZInt(r) < 0) {
            SetRecordZInt(r, 0);
            ++n;
        }
        break;
    case OpExtentsMax:
    case OpLine:
    case OpMove:
    case OpLine3D:
    case OpBezier1:
    case OpBezier2:
    case OpBezierEnd:
    case OpSmooth:
    case OpSmoothPoint:
    case OpSplinePoint:
    case OpSplineEnd:
    case OpPoint:
    case OpCarried129:
    case OpTool1:
    case OpTool5:
    case OpTool6:
    case OpTool7:
    case OpCarried158:
        r.X = Plain(r.X, n);
        r.Y = Plain(r.Y, n);
        r.Z = Plain(r.Z, n);
        break;
    case OpToolHeader:
        // The X of a tool header falls back to 1 instead of 0.
        r.X = Plain(r.X, n, 1.0f);
        r.Y = Plain(r.Y, n);
        r.Z = Plain(r.Z, n);
        break;
    case OpArc:
        r.X = Plain(r.X, n);
        // The angles of an arc are in radians, hence kTwoPi, while OpAnglePosition below is
        // reduced by 360 degrees.
        r.Y = Turns(r.Y, kTwoPi, n);
        r.Z = Turns(r.Z, kTwoPi, n);
        break;
    case OpLayer:
        r.X = Within(r.X, -1.0f, 50.0f, n);
        break;
    case OpAnglePosition:
        r.X = Turns(r.X, 360.0, n);
        r.Y = Plain(r.Y, n);
        r.Z = Plain(r.Z, n);
        break;
    case OpSetting:
        r.X = Within(r.X, 0.0f, 3.0f, n);
        r.Y = Within(r.Y, 0.0f, 100.0f, n);
        r.Z = Plain(r.Z, n);
        break;
    case OpTool2:
        r.X = Plain(r.X, n);
        r.Y = Plain(r.Y, n);
        break;
    case OpTool8:
        r.X = Within(r.X, 0.0f, 100000.0f, n);
        r.Y = Large(r.Y, n);
        r.Z = Within(r.Z, 0.0f, 9999.0f, n);
        break;
    default:
        break;
    }
    return n;
}

// Repairs the file in place, block by block, and returns the number of changed fields in count, or
// -1 when the user cancels. A file that cannot be opened gives 0.
void RepairVectorFile(std::string_view name, int32_t& count) {
    count = 0;
    TFile f;
    const int32_t pending = PendingErrorCode;
    // The code is cleared so that a failure of this open can be told from an older one. The older
    // code comes back only once the file is open; a failed open leaves its own code set.
    PendingErrorCode = Code(ErrorCode::None);
    AssignFileChecked(f, name);
    if (PendingErrorCode == 0) ResetFileChecked(f, 13, 2);
    if (PendingErrorCode != 0 || f.fd < 0) return;
    PendingErrorCode = pending;
    std::vector<TVectorRecord> buf(kTransferBlock);
    int32_t pos = 0;
    uint16_t got = 0;
    do {
        SeekChecked(f, pos);
        BlockReadChecked(f, buf.data(), kTransferBlock, got);
        int32_t repaired = 0;
        for (int i = 0; i < got; ++i) repaired += RepairVectorRecord(buf[i]);
        if (repaired > 0) {
            uint16_t put = 0;
            // Reading moved the file position past the block, so it has to go back before the
            // repaired records are written over it. Unchanged blocks are not written.
            SeekChecked(f, pos);
            BlockWriteChecked(f, buf.data(), got, put);
            count += repaired;
        }
        pos += got;
        if (VecCheckEscCancel()) {
            // Blocks already written stay repaired; only the count is given up.
            count = -1;
            break;
        }
    } while (got == kTransferBlock);
    CloseFileChecked(f);
}

// Adds up the repairs of the existing layer files from 0 to HighestLayer. Unlike in
// RepairVectorFile, count never becomes -1 here, so a cancelled run looks like a shorter one.
void RepairLayerFiles(int32_t& count) {
    count = 0;
    for (int n = 0; n <= LayerFiles.HighestLayer; ++n) {
        const Str255 name = LayerFileName(n);
        if (!FileExistsWild(name.view())) continue;
        int32_t c = 0;
        RepairVectorFile(name.view(), c);
        if (c < 0) return; // cancelled: the files before it count
        count += c;
    }
}

// Multiplies X, Y and Z of each record whatever its op, so it suits files whose fields are all
// lengths. Angles, layer numbers or integers kept in Z would be scaled as well.
void ScaleVectorFileQ(std::string_view name, float factor) {
    TRecordArray a;
    LoadRecordArrayQ(name, a);
    if (a.Count == 0) return;
    for (int32_t i = 0; i < a.Count; ++i) {
        TVectorRecord& r = a.Items[i];
        r.X *= factor;
        r.Y *= factor;
        r.Z *= factor;
    }
    int32_t written = 0;
    SaveRecordArrayQ(name, a, written);
    FreeRecordArrayQ(a);
}

// ---- Working relief
// ---------------------------------------------------------------------------------

void WorkReliefFileName(Str255& name) {
    name = Program.WorkFolder + std::string_view(kWorkReliefFile);
}
void WorkReliefBackupName(Str255& name) {
    name = Program.WorkFolder + std::string_view(kWorkReliefBackupFile);
}

void BackupWorkRelief() {
    Str255 work, backup;
    WorkReliefFileName(work);
    WorkReliefBackupName(backup);
    // The relief is moved, not copied, which leaves the working name free for a new file.
    RenameFileIfExists(work.view(), backup.view());
}

bool WorkReliefExists() {
    Str255 work;
    WorkReliefFileName(work);
    // A file of 128 bytes or less counts as no relief.
    return FileSizeBytes(work.view()) > 128;
}

} // namespace vumo
