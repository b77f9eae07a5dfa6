// Dialect pre-steps of the NC writer: the quarter turn of dialect 46, the part markers and part
// shift of dialect 55, the second-head offsets of dialects 25 and 113 and the turret question of
// dialect 32.
#include "ncout/DINISO.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <vector>

namespace vumo {

// Changes vector records and one setting on the way to NC output. Two small functions correct a
// single record in place from values in the writer state, while two others rewrite a whole record
// file. The quarter turn writes its result to another work file and points s.InputName at it, so
// code that reads the input must take the name after the turn; the part markers go back under the
// same file name. The turret question runs apart from the records and stores an answer only when
// the dialog confirms it.
void ApplyHeadOffset(const NcWriterState& s, TVectorRecord& record) {
    if (s.RequestedTool <= 1000) return;
    const uint16_t n = static_cast<uint16_t>(s.RequestedTool - 1000);
    static const float kOffsets[9][2] = {{0, 0},    {0, 32},   {0, 64},   {0, 96},   {0, 128},
                                         {32, 128}, {64, 128}, {96, 128}, {128, 128}};
    // The lowest set bit of n picks the offset and the loop stops there. Tool 1004 gives n = 4, so
    // bit 2 adds X 0 and Y 64. When none of the nine low bits is set, the record stays as it is.
    for (int bit = 0; bit < 9; ++bit)
        if (n & (1u << bit)) {
            record.X += kOffsets[bit][0];
            record.Y += kOffsets[bit][1];
            return;
        }
}

void ShiftPartY(const NcWriterState& s, TVectorRecord& record) {
    record.Y -= s.PartShiftY;
}

// Copies the input with its points turned from (x, y) to (-y, x), so (3, 1) becomes (-1, 3). If
// either file fails to open, s.InputName keeps its old name and the unturned input stays in use.
void TurnInputQuarter(NcWriterState& s) {
    const Str255 target = Program.WorkFolder + kVekAR3;
    TFile in, out;
    AssignFileChecked(in, s.InputName.view());
    ResetFileChecked(in, 13, 0);
    if (in.state == FileState::Closed) return;
    AssignFileChecked(out, target.view());
    RewriteFileChecked(out, 13);
    if (out.state == FileState::Closed) {
        CloseFileChecked(in);
        return;
    }
    std::vector<TVectorRecord> block(kTransferBlock);
    bool first = true;
    uint16_t n = 0;
    do {
        n = 0;
        BlockReadChecked(in, block.data(), static_cast<uint16_t>(block.size()), n);
        if (first && NcUi.PreviewMove) {
            // The view is fitted to the turned extents of the file's extents records.
            float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
            for (uint16_t i = 0; i < std::min<uint16_t>(n, 2); ++i) {
                if (block[i].Op == OpExtentsMin) xmin = block[i].X, ymin = block[i].Y;
                if (block[i].Op == OpExtentsMax) xmax = block[i].X, ymax = block[i].Y;
            }
            // Turned X runs from -ymax to -ymin and turned Y from xmin to xmax, hence the swapped
            // limits: y from 2 to 10 becomes X from -10 to -2.
            SetWorldWindow(TAreaRect{{1, -ymax, xmin}, {5, -ymin, xmax}});
        }
        first = false;
        for (uint16_t i = 0; i < n; ++i) {
            TVectorRecord& r = block[i];
            // Arc centres turn with the points, or the arcs would no longer meet their ends.
            if (r.Op == OpLine || r.Op == OpLine3D || r.Op == OpMove || r.Op == OpPoint ||
                r.Op == 19) {
                const float x = r.X;
                r.X = -r.Y;
                r.Y = x;
                if (r.Op == 19) {
                } else if (r.Op == OpLine || r.Op == OpLine3D) {
                    if (NcUi.PreviewLine) NcUi.PreviewLine(r.X, r.Y);
                } else if (NcUi.PreviewMove) {
                    NcUi.PreviewMove(r.X, r.Y);
                }
            }
        }
        uint16_t written = 0;
        if (n > 0) BlockWriteChecked(out, block.data(), n, written);
    } while (n == block.size());
    CloseFileChecked(in);
    CloseFileChecked(out);
    s.InputName = target;
}

// Cuts the records into ranges: a move or point starts one and lines extend it. Move, line, line
// and then a record of another kind come out as the angle record, 134, the three records, 130 and
// the other record by itself.
void InsertPartMarkers(std::string_view file, float factor) {
    TRecordArray a;
    LoadRecordArray(file, a);
    if (a.Count == 0) {
        FreeRecordArray(a);
        return;
    }
    std::vector<TVectorRecord> out;
    out.reserve(static_cast<size_t>(a.Count) + 16);
    auto writeRange = [&](int32_t first, int32_t last) {
        if (last <= first) return; // a range of one record writes nothing
        float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
        for (int32_t i = first; i <= last; ++i) {
            const TVectorRecord& r = a.Items[i];
            if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpPoint) {
                // The unary plus hands std::min and std::max a temporary value, as they take
                // references and would otherwise bind to the record's field itself.
                xmin = std::min(xmin, +r.X), xmax = std::max(xmax, +r.X);
                ymin = std::min(ymin, +r.Y), ymax = std::max(ymax, +r.Y);
            }
        }
        const float xm = (xmin + xmax) / 2, ym = (ymin + ymax) / 2;
        out.push_back(TVectorRecord{OpAnglePosition, ym * factor, ym, 0});
        out.push_back(TVectorRecord{134, xm, ym, 0});
        for (int32_t i = first; i <= last; ++i) out.push_back(a.Items[i]);
        out.push_back(TVectorRecord{130, 0, 0, 0});
    };
    int32_t start = 0;
    bool startCopied = false; // the range begins with a record already copied by itself
    for (int32_t i = 0; i < a.Count; ++i) {
        const uint8_t op = a.Items[i].Op;
        if (op == OpLine || op == OpLine3D) continue;
        writeRange(start + (startCopied ? 1 : 0), i - 1);
        start = i;
        startCopied = !(op == OpMove || op == OpPoint);
        if (startCopied) out.push_back(a.Items[i]);
    }
    writeRange(start + (startCopied ? 1 : 0), a.Count - 1);
    FreeRecordArray(a);
    SavePathRecords(file, out);
}

// The turret question of the window: message 542 as the title, the turret kind and the
// yes/no box of message 3022.
bool DefaultTurretDialog(uint8_t& turretType) {
    enum Item : int { kTurretType, kOffsetIsToolNumber, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    items[kTurretType].label = GetText(3021, -39);
    items[kTurretType].kind = 'A';
    items[kTurretType].list = std::make_unique<TDropDownList>();
    items[kTurretType].list->entries[0] = "Integr.4";
    items[kTurretType].list->entries[1] = "Integr.6";
    items[kTurretType].list->entries[2] = "Revolver";
    // Turns the stored type into a list entry counted from 1: 16 gives 1, 17 gives 2 and 2 gives
    // 3, the reverse of the choice after the dialog. A stored 21 shows entry 2 with the box set
    // and comes back as 17 + 4.
    items[kTurretType].value = static_cast<float>((turretType & 3) + 1);
    items[kTurretType].width = 10;
    items[kOffsetIsToolNumber].label = GetText(3022, -39);
    items[kOffsetIsToolNumber].kind = 'B';
    items[kOffsetIsToolNumber].value = (turretType & 12) != 0 ? 1.0f : 0.0f;
    uint8_t endCode = 0;
    ParamDialog(GetText(542, -40), items, kItemCount, 0, 1, endCode);
    if (endCode == EndCancel) return false;
    const int entry = static_cast<int>(items[kTurretType].value);
    turretType = static_cast<uint8_t>((entry == 2   ? 17
                                       : entry == 3 ? 2
                                                    : 16) +
                                      (items[kOffsetIsToolNumber].value != 0 ? 4 : 0));
    return true;
}

// The type comes from the low byte of the stored setting first, so it is valid even without a
// dialog or after a cancel. The settings are written out only after a confirmed answer.
void TurretSetupDialog(NcWriterState& s) {
    s.TurretType = static_cast<uint8_t>(s.Group14.TurretSetting & 0xFF);
    uint8_t type = s.TurretType;
    if (!NcUi.TurretDialog || !NcUi.TurretDialog(type)) return;
    s.TurretType = type;
    s.Group14.TurretSetting = type;
    WriteNcOutputSettings(s.Group14);
}

} // namespace vumo
