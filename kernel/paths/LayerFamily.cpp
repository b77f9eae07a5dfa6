/*
 * Gathers the numbered files of one family into a single target and draws their records on the
 * view as they pass. MergeLayerFamily opens or creates the target, walks the numbers in the order
 * FamilyOrder gives and hands the files that pass its checks to CopyFamilyFile. That helper
 * appends at the target's current end, so the order of copying is the order of the blocks in the
 * target. One read buffer is allocated up front and shared by the copies.
 */
#include "kernel/paths/LayerFamily.h"

#include "kernel/EngineFiles.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int kFamilyFiles = 16;

Str255 FamilyFileName(int kind, int n) {
    return kind == FamilyWLayer ? WLayerFileName(n) : PLayerFileName(n);
}

// The order of the files: ascending or descending, file 10 last when asked.
std::vector<int> FamilyOrder(uint16_t flags) {
    std::vector<int> order;
    for (int k = 0; k < kFamilyFiles; ++k) {
        const int n = flags & FamilyAscending ? k : kFamilyFiles - 1 - k;
        // File 10 is held back here and added after the loop: with FamilyTenLast an ascending
        // order runs 0 to 9, 11 to 15, 10 and a descending one 15 to 11, 9 to 0, 10.
        if (n == 10 && (flags & FamilyTenLast)) continue;
        order.push_back(n);
    }
    if (flags & FamilyTenLast) order.push_back(10);
    return order;
}

bool IsDrawnOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D || op == OpDisplayMove;
}

// Copies one family file behind the target's last record and re-patches its tool block there.
// True when the progress text was shown.
bool CopyFamilyFile(TGuardedFile<TVectorRecord>& target, std::string_view name, int n,
                    std::vector<TVectorRecord>& buffer) {
    TGuardedFile<TVectorRecord> in(1);
    if (!in.Open(name, 0)) return false;
    const int32_t count = in.Size();
    const int32_t start = target.Size();
    target.Seek(start);
    // The bounds start inside out, so that the first drawn point within 10000 either way replaces
    // all four.
    float x0 = 10000, y0 = 10000, x1 = -10000, y1 = -10000;
    TColourCode colour = static_cast<TColourCode>(LayerColour(static_cast<int16_t>(n)));
    SetDrawModeColour(13, colour);
    bool shown = false;
    int32_t written = 0;
    TVectorRecord lastRecord{};
    while (written < count) {
        const int32_t got =
            in.Read(buffer.data(), std::min<int32_t>(kTransferBlock, count - written));
        if (got <= 0) break;
        for (int32_t k = 0; k < got; ++k) {
            const TVectorRecord& r = buffer[static_cast<size_t>(k)];
            if (r.Op == OpTool2) SetDrawModeColour(13, ToolRecordColourCode(r));
            if (!IsDrawnOp(r.Op)) continue;
            DrawVectorRecord(r);
            const float x = r.X, y = r.Y;
            x0 = std::min(x0, x), y0 = std::min(y0, y);
            x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        if (!target.Write(buffer.data(), got)) break;
        lastRecord = buffer[static_cast<size_t>(got) - 1];
        written += got;
        if (written > 4999) {
            ShowStatusMessage(0, Str255(std::to_string(written) + " written pos"), 261, 12);
            shown = true;
        }
    }
    in.Close();
    // A closing record copied from the source is overwritten by the trailer instead of standing
    // before it. With start 100 and 20 records written, end is 119 when the last one is OpToolEnd
    // and 120 otherwise; the length stored in the head counts the trailer and is 20 or 21.
    int32_t end = start + written;
    if (written > 0 && lastRecord.Op == OpToolEnd) --end;
    // The block's bounds and length for its new place (records 1, 2 and 4 of the block).
    TVectorRecord head[4];
    if (target.ReadAt(start, head, 4)) {
        head[0].X = x0, head[0].Y = y0;
        SetRecordZInt(head[0], end - start + 1);
        head[1].X = x1, head[1].Y = y1, head[1].Z = x0;
        head[3].Y = y0;
        target.Seek(start);
        target.Write(head, 4);
    }
    // Patching the head left the write position near the block's start, so it has to be set again
    // before the trailer is written.
    target.Seek(end);
    const TVectorRecord trailer{OpToolEnd, 0, 0, 0};
    target.Write(&trailer, 1);
    return shown;
}

} // namespace

ErrorCode MergeLayerFamily(std::string_view target, uint16_t flags) {
    std::vector<TVectorRecord> buffer(kTransferBlock);
    TGuardedFile<TVectorRecord> out(1);
    if (flags & FamilyAppend ? !out.Open(target) : !out.Create(target)) return ErrorCode::None;
    ErrorCode result = ErrorCode::None;
    if (!(flags & FamilyKeepView)) DrawViewBackground();
    DrawCommandBar();
    const int kind = flags & FamilyKindMask;
    bool pause = false;
    if (kind == FamilyWLayer || kind == FamilyPLayer) {
        for (int n : FamilyOrder(flags)) {
            const Str255 name = FamilyFileName(kind, n);
            if (!FileExistsWild(name.view()) || VectorFileRecordCount(name.view()) <= 12) continue;
            // Whole mebibytes, rounded down, plus a reserve of 500: a file of 3.5 MiB gives 503. A
            // refusal skips this file only, and the code of the last refusal is returned.
            const int64_t mib = FileSizeBytes(name.view()) / (1024 * 1024);
            const int32_t space = CheckDiskSpace(mib + 500);
            if (space != 0) {
                result = static_cast<ErrorCode>(space);
                continue;
            }
            // The copy must stand first, because || stops at the first true operand: the other way
            // round, one long file would keep all later ones from being copied.
            pause = CopyFamilyFile(out, name.view(), n, buffer) || pause;
        }
    }
    out.Close();
    if (pause) {
        Delay(500);
        RedrawGraphicsToolbar();
    }
    return result;
}

} // namespace vumo
