// The output path file saved as an ".RO1" vector file: the 3D conversion, the layer-marker
// question, the in-place refresh of extents and tool blocks, and the copy to the target with its
// free-space check.
#include "exchange/VectorExport.h"

#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "state/ExportSettings.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vumo {

namespace {

// In bytes, which is 100 kByte. After a disk change the copy goes on only when the drive reports
// more than this.
constexpr int64_t kChangeDiskMinimum = 102400;

// Streams a 13-byte file through step into its ".BAK" name, which then takes the file's place.
// A failed read or write leaves the file as it was and says so (message 8).
bool RewriteThroughBackup(std::string_view file,
                          const std::function<void(TVectorRecord&, TRecordWriter&)>& step) {
    // A file of another type ends here without a message; message 8 is kept for failed reads and
    // writes.
    if (DataFileTypeOfQuiet(file) != FileTypeVector) return false;
    const Str255 bak = BackupFileName(file);
    bool ok = true;
    {
        // Reader and writer live in this inner block so that both are gone before the backup is
        // deleted or renamed below.
        TRecordReader in(file);
        TRecordWriter out(bak.view(), false);
        ok = in.Ok() && out.Ok();
        std::vector<TVectorRecord> buf(kTransferBlock);
        // step alone decides what is written: for each record it gets it may put none, one or
        // several, so the new file can be shorter or longer than the old.
        for (size_t n; ok && (n = in.Next(buf.data(), buf.size())) > 0;)
            for (size_t i = 0; i < n; ++i) step(buf[i], out);
        // Close stands first in the condition so that it runs even after an earlier failure, and
        // its own failure counts too.
        ok = out.Close() && ok;
    }
    if (!ok) {
        DeleteFileIfExists(bak.view());
        ShowErrorByNumber(8);
        return false;
    }
    RenameFileIfExists(bak.view(), file);
    return true;
}

// The drive of a target for the free-space question: 1 for "A:", 2 for "B:", else the current.
int16_t TargetDrive(std::string_view target) {
    const Str255 folder = PathDirectory(target);
    // Characters count from 1 here, so a folder "A:\X" has its letter at 1 and the colon at 2.
    if (folder.len >= 2 && folder[2] == ':') {
        const char d = UpperCaseChar(folder[1]);
        if (d == 'A') return 1;
        if (d == 'B') return 2;
    }
    return 0;
}

// The free bytes of a drive; a drive that cannot be asked sets no limit.
int64_t FreeBytes(int16_t drive) {
    const int64_t free = GetDiskFree(drive);
    // The huge value makes every size comparison pass and lets the copy take whole blocks.
    return free < 0 ? INT64_MAX : free;
}

} // namespace

void RemoveLayerMarkersAsked(std::string_view pathFile) {
    // The whole group is read, changed in one field and written back, so the other output settings
    // in it survive.
    auto g21 = ReadGroup<TOutputSettings>();
    enum Item : int { kRemoveLayerMarkers, kItemCount };
    TDialogItem items[20];
    items[kRemoveLayerMarkers].label = GetText(2025, -39).view();
    items[kRemoveLayerMarkers].kind = 'B';
    items[kRemoveLayerMarkers].value = g21.RemoveLayerMarkers ? 1.0f : 0.0f;
    items[kRemoveLayerMarkers].maximum = 1;
    items[kRemoveLayerMarkers].minimum = 0;
    items[kRemoveLayerMarkers].width = 5;
    ParamDialogHelp(GetText(2026, -39), items, kItemCount, Str255(), 0, 0);
    // Cancel leaves both the stored answer and the file alone. It does not stop an export: the
    // caller gets no result and carries on.
    if (DialogEndCode(items) == EndCancel) return;
    const uint8_t yes = Round16(items[kRemoveLayerMarkers].value) != 0 ? 1 : 0;
    g21.RemoveLayerMarkers = yes;
    // Stored before the file is touched, and for a "no" as well, so the next dialog opens with
    // this answer.
    WriteGroup(g21);
    if (!yes) return;
    RewriteThroughBackup(pathFile, [](TVectorRecord& r, TRecordWriter& out) {
        if (r.Op != OpLayer) out.Put(r);
    });
}

void ConvertPathFileTo3D(std::string_view pathFile, bool plunge, float distance) {
    const uint8_t kind = FileContentKinds(pathFile);
    // A file of this kind is not converted at all; the layer-marker question takes the place of
    // the conversion.
    if (kind == 0) {
        RemoveLayerMarkersAsked(pathFile);
        return;
    }
    if (kind == 2) return; // tool records only: nothing to convert
    float clearance = 0;
    // Has to run before the rewrite starts, since the clearance height depends on the whole file
    // and the first move already needs it.
    GetLowestDepth(pathFile, clearance, distance);
    // Holds the X and Y of the last path record and the Op of the last record handled, which may
    // be a tool record.
    TVectorRecord previous{};
    // Negative means that no tool depth has been met yet; until then plain lines stay plain lines.
    float depth = -1.0f;
    bool firstPath = true;
    RewriteThroughBackup(pathFile, [&](TVectorRecord& r, TRecordWriter& out) {
        // Writes the last position once more with another operation and height, which gives a
        // purely vertical step. It leaves previous itself unchanged.
        auto again = [&](uint8_t op, float z) {
            TVectorRecord p = previous;
            p.Op = op;
            p.Z = z;
            out.Put(p);
        };
        switch (r.Op) {
        case OpLine:
            if (depth >= 0.0f) {
                // The first line after a plain move needs its start point at depth too. With depth
                // 2, a move to (10,5) and a line to (20,5) come out as the move, a 3D line to
                // (10,5,2) and a 3D line to (20,5,2). The next line finds previous.Op at OpLine3D
                // and adds nothing.
                if (previous.Op == OpMove) again(OpLine3D, depth);
                r.Op = OpLine3D;
                r.Z = depth;
            }
            out.Put(r);
            previous = r;
            break;
        case OpMove:
            if (plunge) {
                // Up at the end of the path before, then over to the next start at clearance.
                if (!firstPath) again(OpArc, clearance);
                firstPath = false;
                r.Op = OpArc;
                r.Z = clearance;
            }
            out.Put(r);
            previous = r;
            break;
        case OpLine3D:
            out.Put(r);
            previous = r;
            break;
        case OpPoint:
            // A point draws nothing in the result: it becomes a positioning record, at clearance
            // height with plunge and at zero without.
            if (plunge)
                r.Op = OpArc, r.Z = clearance;
            else
                r.Op = OpMove, r.Z = 0.0f;
            out.Put(r);
            previous = r;
            break;
        // Both kinds are dropped, and previous is not touched, so a record left out between two
        // others does not break the tests on previous.Op.
        case OpLayer:
        case OpCarried158:
            break;
        case OpTool2:
            r.Y = 0.0f; // the CAM store link means nothing outside this drawing
            out.Put(r);
            // Only the Op is taken over: a tool record's X and Y are no path position, and again
            // must still find the last real one.
            previous.Op = r.Op;
            break;
        case OpTool7:
            // The record counts only when the last record handled was OpTool6; elsewhere it is
            // left out and the depth stays as it was. Its Y becomes the depth of the lines that
            // follow.
            if (previous.Op != OpTool6) break;
            depth = r.Y;
            out.Put(r);
            previous.Op = r.Op;
            break;
        default:
            out.Put(r);
            previous.Op = r.Op;
            break;
        }
    });
}

void RefreshPathFileHeader(std::string_view pathFile, bool clearZFeed) {
    uint16_t h = 0;
    if (!FileExistsChecked(pathFile) || DataFileTypeOfQuiet(pathFile) != FileTypeVector) return;
    OpenDataFile(pathFile, 1, h, 2);
    if (h == 0) return;
    const TAreaRect& area = View.WorkArea;
    std::vector<TVectorRecord> buf(kTransferBlock);
    // at is the record index of the block in hand; first is that of the latest OpExtentsMin, or -1
    // before there is one.
    int32_t at = 0, first = -1;
    TVectorRecord firstRec{};
    for (;;) {
        SeekDataFile(h, at);
        uint16_t got = 0, put = 0;
        ReadDataRecordsTo(h, buf.data(), kTransferBlock, got);
        if (got == 0) break;
        for (int32_t i = 0; i < got; ++i) {
            TVectorRecord& r = buf[static_cast<size_t>(i)];
            switch (r.Op) {
            case OpExtentsMin:
                r.X = area.lowerLeft.X, r.Y = area.lowerLeft.Y;
                first = at + i;
                // Copied after the new corner is set, so writing this copy back later keeps the
                // refreshed extents.
                firstRec = r;
                break;
            case OpExtentsMax:
                r.X = area.upperRight.X, r.Y = area.upperRight.Y;
                break;
            case OpToolEnd:
                // An end record with no extents record before it has no block to count.
                if (first < 0) break;
                // The count includes both ends: a block starting at record 0 and ending at record
                // 11 gets 12.
                SetRecordZInt(firstRec, at + i - first + 1);
                // When the block's first record is still in the buffer it must be changed there,
                // because writing the buffer back would overwrite a change made in the file.
                // Otherwise it lies in an earlier part, already written, and is changed on disk.
                if (first >= at) {
                    buf[static_cast<size_t>(first - at)] = firstRec;
                } else {
                    SeekDataFile(h, first);
                    WriteDataRecordsFrom(h, &firstRec, 1, put);
                }
                break;
            case OpTool2:
                r.Y = 0.0f;
                break;
            case OpTool6:
                r.X = 0.0f, r.Y = 0.0f;
                if (clearZFeed) r.Z = 0.0f;
                break;
            default:
                break;
            }
        }
        // Reading, and perhaps the single write above, moved the file position, so it is set back
        // to the start of this block.
        SeekDataFile(h, at);
        WriteDataRecordsFrom(h, buf.data(), got, put);
        // The refresh works in place without a backup, so blocks written before a failure keep
        // their new values.
        if (put < got) {
            ShowErrorByNumber(8);
            break;
        }
        at += got;
        if (got < kTransferBlock) break;
    }
    CloseDataFile(h);
}

void CopyVectorFileToDisk(std::string_view source, std::string_view target) {
    const int16_t drive = TargetDrive(target);
    CreateEmptyFile(target);
    int64_t free = FreeBytes(drive);
    const int32_t count = VectorFileRecordCount(source);
    // Widened before multiplying, so a large record count cannot overflow 32 bits.
    const int64_t size = int64_t(count) * 13;
    // Only drives A: and B: are asked about beforehand; on others the loop below deals with a full
    // drive.
    if (size > free && (drive == 1 || drive == 2)) {
        bool go = false;
        AskYesNo2Lines(GetText(718, -39),
                       GetText(717, -39) + " " + std::to_string(size / 1024) + " kByte", go);
        if (!go) return;
    }
    TRecordReader in(source);
    auto out = std::make_unique<TRecordWriter>(target, false);
    if (!in.Ok() || !out->Ok()) return;
    StartProgress(count);
    std::vector<TVectorRecord> buf(kTransferBlock);
    int32_t done = 0;
    bool stop = false;
    for (size_t n; !stop && (n = in.Next(buf.data(), buf.size())) > 0;) {
        size_t at = 0;
        while (at < n) {
            // Only whole records are written: 1000 free bytes take 76 records, 988 bytes, and the
            // other 12 stay unused.
            const int64_t fit = free / 13;
            const size_t take =
                static_cast<size_t>(std::min<int64_t>(fit, static_cast<int64_t>(n - at)));
            out->Put(buf.data() + at, take);
            // Flushed at once, so that a failed write shows in Ok before the next piece.
            out->Flush();
            free -= int64_t(take) * 13;
            at += take;
            if (!out->Ok()) {
                ShowErrorByNumber(8);
                stop = true;
                break;
            }
            if (at == n) break;
            // The drive is full: the user makes room (another disk) and the copy goes on there.
            out->Close();
            bool go = false;
            // Asks again until the drive has enough room or the user gives up.
            do {
                AskYesNo2Lines(GetText(15, -39), GetText(719, -39), go);
                free = FreeBytes(drive);
            } while (go && free <= kChangeDiskMinimum);
            if (!go) {
                stop = true;
                break;
            }
            out = std::make_unique<TRecordWriter>(target, true);
            if (!out->Ok()) {
                stop = true;
                break;
            }
        }
        done += static_cast<int32_t>(n);
        StepProgress(done);
    }
    // Also reached after a declined disk change, when the writer has been closed already, so Close
    // must accept a second call.
    out->Close();
    ClearProgressBar();
}

void SaveVectorFile(std::string_view pathFile) {
    if (VectorFileRecordCount(pathFile) < 2) return;
    Str255 folder;
    ReadParamGroup(kExportFolderGroup, &folder, sizeof folder);
    Str255 target;
    FrameServices.ChooseFile(folder, ".RO1", 0, 1, target);
    if (target.Empty()) return;
    folder = PathDirectory(target.view());
    // The folder is remembered even if the 3D dialog is cancelled afterwards.
    WriteParamGroup(kExportFolderGroup, &folder, sizeof folder);
    auto g71 = ReadGroup<T3DOutputSettings>();
    if (g71.On == 1) {
        enum Item : int { kPlungeMoves, kPlungeDistance, kItemCount };
        TDialogItem items[20];
        items[kPlungeMoves].label = GetText(3301, -39).view();
        items[kPlungeMoves].kind = 'B';
        items[kPlungeMoves].value = g71.PlungeMoves ? 1.0f : 0.0f;
        items[kPlungeMoves].maximum = 1, items[kPlungeMoves].minimum = 0,
        items[kPlungeMoves].width = 5, items[kPlungeMoves].decimals = 0;
        items[kPlungeDistance].label = GetText(3302, -39).view();
        items[kPlungeDistance].kind = 'S';
        items[kPlungeDistance].value = g71.PlungeDistance;
        items[kPlungeDistance].maximum = 100, items[kPlungeDistance].minimum = 0,
        items[kPlungeDistance].width = 8, items[kPlungeDistance].decimals = 3;
        ShowParamDialog(GetText(3303, -39), items, kItemCount);
        // Cancel ends the export before the path file has been changed.
        if (DialogEndCode(items) == EndCancel) return;
        g71.PlungeMoves = items[kPlungeMoves].value == 1.0f ? 1 : 0;
        g71.PlungeDistance = items[kPlungeDistance].value;
        WriteGroup(g71);
        ConvertPathFileTo3D(pathFile, g71.PlungeMoves == 1, items[kPlungeDistance].value);
    }
    // Must follow the conversion, which adds and drops records, because the block counts are taken
    // here. Both steps change the path file itself, and the copy then takes it as it stands.
    RefreshPathFileHeader(pathFile, true);
    CopyVectorFileToDisk(pathFile, target.view());
}

} // namespace vumo
