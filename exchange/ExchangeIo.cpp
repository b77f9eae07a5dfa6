/*
 * Carries vector records between files and the exchange formats, in both directions. An export
 * passes a callback to the block loop and gets the records one by one, and may run the arc pass
 * first and stream the file that it names. An import gathers all its records, hands them over in
 * one call that sorts them by file, draws and appends them, and then ends with the refresh of
 * counts and view.
 */
#include "exchange/ExchangeIo.h"

#include "kernel/paths/PathRebuild.h"
#include "platform/DisplaySchemes.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace vumo {

// False also covers a file that could not be opened and an end through stop, so a caller must
// learn of a failed write from its own output.
bool StreamVectorFile(std::string_view file, const std::function<void(const TVectorRecord&)>& take,
                      const std::function<bool()>& stop) {
    TRecordReader in(file);
    if (!in.Ok()) return false;
    // A record takes 13 bytes, so 26000 bytes count as 2000 records. The lower bound of 1 keeps
    // the percentage from dividing by zero.
    const int64_t total = std::max<int64_t>(FileSizeBytes(file) / 13, 1);
    StartProgress(100);
    std::vector<TVectorRecord> block(kTransferBlock);
    int64_t done = 0;
    bool cancelled = false;
    for (size_t got; (got = in.Next(block.data(), block.size())) > 0;) {
        for (size_t i = 0; i < got; ++i) take(block[i]);
        done += static_cast<int64_t>(got);
        UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done * 100 / total, 100)));
        if (stop()) break;
        if (CheckEscCancel()) {
            cancelled = true;
            break;
        }
        // A block that is not full was the last one.
        if (got < block.size()) break;
    }
    return cancelled;
}

void DrawExportedRecord(const TVectorRecord& r) {
    if (r.Op == OpLine || r.Op == OpLine3D)
        LineToWorldMarked(r.X, r.Y);
    else if (r.Op == OpMove)
        MoveToWorld(r.X, r.Y);
}

// Ten characters (blank-padded) and a character of code 0, ten characters (blank-padded) and a
// character of code 0.
TVectorRecord NameRecord(uint8_t op, std::string_view chars) {
    uint8_t bytes[13];
    // Byte 0 is the op, byte 1 the length 11, bytes 2 to 11 the text and byte 12 the closing 0.
    // The text lies where other records keep coordinates, so X, Y and Z of a name record are no
    // numbers.
    bytes[0] = op;
    bytes[1] = 11;
    for (size_t i = 0; i < 10; ++i)
        bytes[2 + i] = i < chars.size() ? static_cast<uint8_t>(chars[i]) : ' ';
    bytes[12] = 0;
    TVectorRecord r;
    std::memcpy(&r, bytes, 13);
    return r;
}

bool AppendImportedRecords(std::string_view target, const std::vector<TVectorRecord>& records) {
    const int16_t highest = std::max<int16_t>(LayerFiles.HighestLayer, 0);
    // The runs of each file in order; a file is opened once.
    std::map<int, std::vector<TVectorRecord>> byLayer; // -1: the target
    int layer = -1;
    int16_t colour = CurrentLayerColour();
    SetDrawModeColour(13, colour);
    for (const TVectorRecord& r : records) {
        if (r.Op == OpLayer) {
            // The value is bounded while still a float, because casting one outside the range of
            // int is undefined. With highest layer 15, marker 40 gives 15, marker -5 gives 0, and
            // so does one that is not finite.
            const float x = std::isfinite(r.X) ? r.X : 0.0f;
            layer = std::clamp(static_cast<int>(std::clamp(x, -1.0f, 1000.0f)), 0,
                               static_cast<int>(highest));
            colour = LayerColour(static_cast<int16_t>(layer));
            continue;
        }
        byLayer[layer].push_back(r);
        VecDrawRecord(r, colour);
    }
    bool whole = true;
    for (auto& [n, recs] : byLayer) {
        const Str255 file = n < 0 ? Str255(target) : LayerFileName(n);
        CreateFileIfMissing(file.view());
        // A short write does not stop the remaining files; the message comes once, after the loop.
        if (!SaveRecords(file.view(), recs, true)) whole = false;
    }
    if (!whole) ShowErrorByNumber(8);
    return whole;
}

Str255 PathFileWithArcs(std::string_view pathFile, bool fullCircles) {
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    // Written as a negation so that a tolerance that is not a number also leaves the path file as
    // it is.
    if (!(g.ArcTolerance > 0)) return Str255(pathFile);
    const Str255 rebuilt = WorkFile(kVekAR2);
    TScreenProgress rebuildProgress;
    PutPendingError(CleanAndRebuildPathCorners(pathFile, rebuilt.view(), RebuildArcRecords,
                                               6.2831855f, g.ArcTolerance, 10000.0f,
                                               rebuildProgress));
    if (fullCircles) RecogniseFullCircles(rebuilt.view(), g.ArcTolerance);
    return rebuilt;
}

void FinishImport() {
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

} // namespace vumo
