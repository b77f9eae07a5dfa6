/*
 * Writes a tool's values as a block of records around a path and finds such blocks again in files.
 * Bounds and length are unknown while the head is written, so the work has two stages:
 * WriteToolBlock or AppendToolBlock puts down twelve records and reports where they start, and
 * after the path PatchToolBlock or PatchToolBlockAtEnd corrects the first four and adds the
 * trailer. The caller must carry the same block and start position from one stage to the other.
 * Reading goes the opposite way, through ApplyToolBlockRecord for the tool values.
 */
#include "kernel/ToolBlocks.h"

#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecUtils_io.h"

#include "vectordata/RamFile.h"

#include <cstring>
#include <vector>

namespace vumo {

namespace {
// A short string of capacity 11 in the 12 data bytes of a name record: length 11, the 11th
// character overwritten with 0, so that it carries ten characters.
TVectorRecord NameRecord(uint8_t op, std::string_view text) {
    uint8_t bytes[13];
    bytes[0] = op;
    bytes[1] = 11;
    for (size_t i = 0; i < 11; ++i)
        bytes[2 + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    bytes[12] = 0;
    TVectorRecord r;
    std::memcpy(&r, bytes, 13);
    return r;
}
} // namespace

void FillToolBlock(uint16_t entry, const TToolRecord& tool, TToolBlock& block, float kind) {
    const std::string name = tool.Name.str();
    // The name is split over two records of ten characters each: of a 23-character name,
    // characters 0 to 9 go into the first, 10 to 19 into the second, and the last three are not
    // stored. The size test matters because substr throws when its start lies past the end.
    const std::string first = name + std::string(11, ' ');
    const std::string second =
        (name.size() > 10 ? name.substr(10, 11) : std::string()) + std::string(11, ' ');
    TVectorRecord* b = block.Rec;
    b[0] = MakeRecord(OpExtentsMin, 0, 0);
    // Z holds an integer here instead of a float, as it does for the entry number and the colour
    // below; it has to be read back with RecordZInt.
    SetRecordZInt(b[0], 1);
    b[1] = MakeRecord(OpExtentsMax, 0, 0, 0);
    b[2] = MakeRecord(OpToolHeader, 1.0f, 0, 0);
    b[3] = MakeRecord(OpToolNumber, 1.0f, 0);
    SetRecordZInt(b[3], static_cast<int32_t>(entry));
    b[4] = MakeRecord(OpTool1, tool.SnR, tool.FrS, tool.FWi);
    b[5] = MakeRecord(OpTool2, tool.FrK, 0);
    SetRecordZInt(b[5], static_cast<int32_t>(ToolColourToRgb(tool.Far)));
    b[6] = NameRecord(OpToolName1, first);
    b[7] = NameRecord(OpToolName2, second);
    b[8] = MakeRecord(OpTool5, 0, 0, 0);
    // ApplyToolBlockRecord reads Y back as StepKind, so a tool that went through a block returns
    // with StepKind 0.
    b[9] = MakeRecord(OpTool6, kind, 0, tool.EVZ);
    b[10] = MakeRecord(OpTool7, tool.VXY, tool.FEt, tool.Off);
    b[11] = MakeRecord(OpTool8, tool.Spd, tool.StZ, static_cast<float>(tool.WSt));
    b[12] = MakeRecord(OpToolEnd, 0, 0, 0);
}

void WriteToolBlock(uint16_t entry, uint16_t handle, const TToolRecord& tool, float kind,
                    TToolBlock& block, int32_t& startPos, int32_t& startPos2) {
    // Taken before the write, which moves the position past the head.
    startPos = DataFilePos(handle);
    startPos2 = startPos;
    FillToolBlock(entry, tool, block, kind);
    uint16_t put = 0;
    WriteDataRecordsFrom(handle, block.Rec, kToolBlockHead, put);
}

void PatchToolBlockHead(TVectorRecord* b, const TExtentsPairH2R& extents, int32_t count) {
    b[0].X = extents.Min.X;
    b[0].Y = extents.Min.Y;
    SetRecordZInt(b[0], count);
    b[1].X = extents.Max.X;
    b[1].Y = extents.Max.Y;
    // The lower bounds are stored a second time, X here and Y in the fourth record, whose Z keeps
    // the entry number.
    b[1].Z = extents.Min.X;
    b[3].Y = extents.Min.Y;
}

void PatchToolBlock(uint16_t handle, const TExtentsPairH2R& extents, TToolBlock& block,
                    int32_t startPos, int32_t endPos) {
    TVectorRecord* b = block.Rec;
    // endPos is the index right behind the path, where the trailer goes. With a start of 100 and
    // 30 path records it is 142, and the count is 43: twelve head records, the path and the
    // trailer.
    PatchToolBlockHead(b, extents, endPos - startPos + 1);
    uint16_t put = 0;
    SeekDataFile(handle, startPos);
    WriteDataRecordsFrom(handle, b, 4, put);
    SeekDataFile(handle, endPos);
    WriteDataRecordsFrom(handle, &b[12], 1, put);
}

void WriteToolBlockFile(const TToolRecord& tool, int32_t slot, std::string_view fileName) {
    TToolBlock block;
    FillToolBlock(static_cast<uint16_t>(slot), tool, block, PathKindRelief);
    TFile f;
    vecio::QuietIo::Assign(f, fileName);
    RewriteFileQ(f, 13);
    if (!fileio::IsOpen(f)) return;
    int32_t put = 0;
    BlockWriteQ(f, block.Rec, kToolBlockHead, put);
    CloseFileQ(f);
}

void AppendToolBlock(std::string_view file, uint16_t entry, const TToolRecord& tool, float kind,
                     TToolBlock& block, int32_t& startPos) {
    // A handle still 0 after opening means failure; startPos then keeps the value the caller gave
    // it.
    uint16_t h = 0;
    OpenDataFile(file, 1, h, 2);
    if (h == 0) return;
    SeekDataFileEnd(h);
    int32_t start2 = 0;
    WriteToolBlock(entry, h, tool, kind, block, startPos, start2);
    CloseDataFile(h);
}

void PatchToolBlockAtEnd(std::string_view file, const TExtentsPairH2R& extents, TToolBlock& block,
                         int32_t startPos) {
    uint16_t h = 0;
    OpenDataFile(file, 1, h, 2);
    if (h == 0) return;
    // The file's size serves as the end of the path, so call this once the path is complete and
    // before anything else is appended.
    PatchToolBlock(h, extents, block, startPos, DataFileSize(h));
    CloseDataFile(h);
}

namespace {
// Records read at a time while the blocks are collected.
constexpr uint16_t kCollectChunk = 5000;
} // namespace

void CollectToolBlocks(uint16_t handle, TCollectedBlocks& b) {
    b.Positions.assign(kMaxCollectedBlocks + 1, 0);
    // A reused collection is not initialised again: entries from Count on may hold tools of an
    // earlier run, so Count decides which ones are valid.
    if (b.Tools.size() < static_cast<size_t>(kMaxCollectedBlocks + 1)) {
        b.Tools.resize(kMaxCollectedBlocks + 1);
        for (size_t k = 0; k < b.Tools.size(); ++k)
            InitToolRecord(b.Tools[k], LayerColour(static_cast<int16_t>(k)));
    }
    b.Count = 0;
    std::vector<TVectorRecord> chunk(kCollectChunk);
    SeekDataFile(handle, 0);
    int32_t index = 0;
    uint16_t got = 0;
    // A full chunk means more may follow; a file of exactly 5000 records ends with a second read
    // of none. index runs on across chunks, so positions count from the start of the file.
    do {
        ReadDataRecordsTo(handle, chunk.data(), kCollectChunk, got);
        for (uint16_t i = 0; i < got; ++i, ++index) {
            const TVectorRecord& r = chunk[i];
            if (r.Op < OpTool1 || r.Op > OpTool8) continue;
            TToolRecord& tool = b.Tools[static_cast<size_t>(b.Count)];
            if (r.Op == OpTool1) b.Positions[static_cast<size_t>(b.Count)] = index;
            ApplyToolBlockRecord(r, tool);
            // The block counts as complete at its OpTool8 record. One that lacks it is overwritten
            // by the next, and at 199 the count stops, which keeps the index within the 200
            // entries.
            if (r.Op == OpTool8 && b.Count < kMaxCollectedBlocks) ++b.Count;
        }
    } while (got == kCollectChunk);
    // Blocks carry their names padded with blanks: the editor gets them without.
    for (TToolRecord& t : b.Tools) {
        // Trimming has to wait until both name records are joined: "Ball nose 3" is split after
        // its second blank, and trimming the first half early would give "Ball nose3".
        std::string name = t.Name.str();
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        t.Name = name;
    }
}

// out needs room for n records, and n must fit the 16-bit count of the read. Entries past the
// returned number stay untouched.
int32_t ReadFirstRecords(std::string_view name, TDataFileType type, TVectorRecord* out, int32_t n) {
    TFile f;
    const uint32_t size = RecordSizeOfType(type);
    if (size != 13 && size != 9) return 0;
    if (!FileExistsChecked(name)) return 0;
    AssignFileChecked(f, name);
    ResetFileChecked(f, size, 0);
    if (f.fd < 0) return 0;
    std::vector<uint8_t> buf(size * static_cast<size_t>(n));
    uint16_t got = 0;
    BlockReadChecked(f, buf.data(), static_cast<uint16_t>(n), got);
    CloseFileChecked(f);
    for (int32_t i = 0; i < got; ++i) {
        if (size == 13) {
            std::memcpy(&out[i], buf.data() + 13 * i, 13);
        } else {
            TH2RRecord p;
            std::memcpy(&p, buf.data() + 9 * i, 9);
            H2RToVectorRecord(out[i], p);
        }
    }
    return got;
}

bool HasNcBlockHeader(std::string_view name) {
    TDataFileType type = DataFileTypeOfQuiet(name);
    if (type != FileTypePoint) type = FileTypeVector; // read as 13-byte records unless 9-byte
    TVectorRecord r[12];
    const int32_t n = ReadFirstRecords(name, type, r, 12);
    if (n <= 0) return false;
    static constexpr uint8_t kPattern[7] = {1, 5, 6, 7, 150, 151, 152};
    const int s = r[0].Op == OpAnglePosition ? 1 : 0;
    // The last start tried is 4, or 5 with a leading angle record; its seven ops then end at
    // record 12, which is why twelve records are enough.
    for (int k = 0; k <= 4; ++k) {
        if (k + s + 7 > n) break;
        bool all = true;
        for (int j = 0; j < 7 && all; ++j) all = r[k + s + j].Op == kPattern[j];
        if (all) return true;
    }
    return false;
}

} // namespace vumo
