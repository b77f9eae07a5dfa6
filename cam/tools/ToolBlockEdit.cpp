/*
 * Lets the tools stored in the blocks of a path file be edited together and puts the changes back
 * where they were read. EditLayerToolCommand goes this way when the active layer's file holds tool
 * records and otherwise opens the table editor for the layer. EditToolBlocksOfFile collects tools
 * and file positions as two parallel arrays, runs the editor on the tools and, on OK, hands each
 * pair to RewriteToolBlock. That method reads eight records, replaces their tool values and writes
 * them at the same position.
 */
#include "cam/tools/ToolBlockEdit.h"

#include "cam/tools/ToolEditor.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// Characters from..from+9 of the name as a short string in the record's data bytes 1-11; the
// twelfth data byte keeps what it held.
void PutNamePart(TVectorRecord& r, const std::string& name, size_t from) {
    uint8_t bytes[13];
    std::memcpy(bytes, &r, 13);
    // A name of 14 characters gives 10 from position 0 and 4 from position 10. A start behind the
    // name gives an empty part instead of an exception from substr.
    const std::string part = from < name.size() ? name.substr(from, 10) : std::string();
    bytes[1] = static_cast<uint8_t>(part.size());
    for (size_t i = 0; i < 10; ++i)
        bytes[2 + i] = i < part.size() ? static_cast<uint8_t>(part[i]) : 0;
    std::memcpy(&r, bytes, 13);
}

} // namespace

uint32_t ToolColourToRgbWhite(int16_t code) {
    return code == 15 ? 0xFFFFFFu : ToolColourToRgb(code);
}

void RewriteToolBlock(uint16_t handle, int32_t position, const TToolRecord& t) {
    TVectorRecord r[8];
    uint16_t got = 0;
    SeekDataFile(handle, position);
    ReadDataRecordsTo(handle, r, 8, got);
    // With fewer than eight records read, the method leaves before anything is written.
    if (got < 8) return;
    const std::string name = t.Name.str();
    for (TVectorRecord& rec : r) {
        switch (rec.Op) {
        case OpTool1:
        case OpTool5:
            rec.X = t.SnR, rec.Y = t.FrS, rec.Z = t.FWi;
            break;
        case OpTool2:
            rec.X = t.FrK, rec.Y = 0; // the operation it came from no longer describes it
            SetRecordZInt(rec, static_cast<int32_t>(ToolColourToRgbWhite(t.Far)));
            break;
        case OpToolName1:
            PutNamePart(rec, name, 0);
            break;
        case OpToolName2:
            PutNamePart(rec, name, 10);
            break;
        case OpTool6:
            rec.Z = t.EVZ;
            break;
        case OpTool7:
            rec.X = t.VXY, rec.Y = t.FEt, rec.Z = t.Off;
            break;
        case OpTool8:
            rec.X = t.Spd, rec.Y = t.StZ, rec.Z = static_cast<float>(t.WSt);
            break;
        default:
            break;
        }
    }
    uint16_t put = 0;
    // Reading has moved the file position on, so it is set back before the same records are
    // written.
    SeekDataFile(handle, position);
    WriteDataRecordsFrom(handle, r, 8, put);
}

void EditToolBlocksOfFile(const Str255& file) {
    TCollectedBlocks b;
    uint16_t h = 0;
    OpenDataFile(file.view(), 1, h, 2);
    if (h == 0) return;
    ShowBarInfoText(GetText(554, -39));
    CollectToolBlocks(h, b);
    DrawCommandBar();
    if (b.Count == 0) {
        ShowErrorByNumber(42);
    } else {
        int16_t index = 0;
        // The editor changes b.Tools directly; on cancel the array is simply dropped and the file
        // keeps its records.
        if (EditToolArray(GetText(1509, -39), b.Tools.data(), index,
                          static_cast<int16_t>(b.Count - 1), 0))
            for (int32_t k = 0; k < b.Count; ++k)
                RewriteToolBlock(h, b.Positions[static_cast<size_t>(k)],
                                 b.Tools[static_cast<size_t>(k)]);
    }
    CloseDataFile(h);
}

void EditLayerToolCommand() {
    const Str255 file = CurrentLayerFileName();
    if (FileHasToolRecords(file.view()))
        EditToolBlocksOfFile(file);
    else
        SelectTool(LayerFiles.ActiveLayer, 2);
}

} // namespace vumo
