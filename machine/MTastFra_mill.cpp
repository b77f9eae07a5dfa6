// Probe-and-mill: the job's tool blocks each probed (by their probe line or on a grid), their
// paths lowered onto the surface into the projection, and the projection milled; the projection
// is kept in "MaschPro.TMP" so that milling can be repeated and saved as a drawing.
#include "machine/ClampingDevices.h"
#include "machine/LANGMCG.h"
#include "machine/MTastFra.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/MachineRun.h"
#include "machine/RunJob.h"
#include "machine/RunPanels.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/SharedDialogs.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vumo {

namespace {

// Readers cut the file at this fixed size, so MakeProjectionHeader brings its text to exactly 104
// bytes; any other length would shift the records behind it.
constexpr size_t kHeaderSize = 104; // the header text; records start at record 8

} // namespace

// Splits the job into tool blocks and probe lines by the number in the Z of each OpTool8 record.
// Up to 8999 it is a block: 312 gives block code 3, and the remainder 12 is written back, so the
// caller's records change. From 9000 on it is a probe line: 9003 gives line code 3, 9999 the
// shared code 999.
TProbeBlockTable ScanProbeBlocks(std::vector<TVectorRecord>& records) {
    TProbeBlockTable t;
    int32_t blockStart = 0;
    int32_t lastCode = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        const int32_t index = static_cast<int32_t>(i);
        // The extents record comes before the block's OpTool8, so its index is remembered until
        // the number is read.
        if (r.Op == OpExtentsMin) blockStart = index;
        if (r.Op == OpTool8) {
            const int32_t c = static_cast<int32_t>(std::lround(r.Z));
            lastCode = c;
            if (c > 8999) {
                // The range starts empty; End is set when the line's OpToolEnd arrives, and
                // without one the line keeps no records.
                const int32_t size = static_cast<int32_t>(t.LineRecords.size());
                t.Lines.push_back({static_cast<int16_t>(c - 9000), size, size});
            } else {
                // Last begins at the OpTool8 record and moves on to each later OpToolEnd, so
                // records after the final one stay outside the block.
                t.Blocks.push_back({static_cast<int16_t>(c / 100), blockStart, index});
                r.Z = static_cast<float>(c % 100);
            }
        }
        if (lastCode > 8999) {
            if (r.Op == OpToolEnd && !t.Lines.empty())
                t.Lines.back().End = static_cast<int32_t>(t.LineRecords.size());
            // The lines share one record store, so the capacity applies to all of them together.
            // Overflow is just flagged here; ProjectJobOnSurface reports it and stops.
            if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
                if (t.LineRecords.size() >= static_cast<size_t>(kProbePointCapacity))
                    t.LineOverflow = true;
                else
                    t.LineRecords.push_back(r);
            }
        } else if (r.Op == OpToolEnd && !t.Blocks.empty()) {
            t.Blocks.back().Last = index;
        }
    }
    return t;
}

// The code of a probe line that serves every block without a line of its own.
constexpr int16_t kSharedProbeLine = 999;

// A line with the block's own code wins over the shared one; -1 tells ProjectAllBlocks to probe a
// grid instead. Block codes end at 89 (8999 / 100), so they cannot collide with 999.
int FindProbeLine(const TProbeBlockTable& table, int16_t code) {
    for (size_t i = 0; i < table.Lines.size(); ++i)
        if (table.Lines[i].Code == code) return static_cast<int>(i);
    int shared = -1;
    for (size_t i = 0; i < table.Lines.size(); ++i)
        if (table.Lines[i].Code == kSharedProbeLine) shared = static_cast<int>(i);
    return shared;
}

// The offset follows a '*' in a field of eight characters, for example "*  -0.250";
// ProjectionHeaderOffset relies on both the mark and the width.
std::string MakeProjectionHeader(float plungeOffset, const Str255& dateTime) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "%8.3f", static_cast<double>(plungeOffset));
    std::string h = "LANG MCG tasten & fr\xE4sen\r\nProjektion erstellt " +
                    std::string(dateTime.view()) + "\r\n*" + offset;
    h.resize(kHeaderSize, ' ');
    return h;
}

// Makes one status line of the header: padding and line feeds go, a carriage return becomes " / "
// and the '*' becomes a label. With an offset of 0.5 the line ends in " / EintOffs=   0.500".
std::string FormatProjectionHeader(std::string_view header) {
    std::string text(header.substr(0, std::min(header.size(), kHeaderSize)));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    std::string out;
    for (const char c : text) {
        if (c == '\n') continue;
        if (c == '\r')
            out += " / ";
        else if (c == '*')
            out += "EintOffs=";
        else
            out += c;
    }
    return out;
}

// Reads back the number written by MakeProjectionHeader. No '*', an empty field or text that is no
// finite number gives 0, which means no offset.
float ProjectionHeaderOffset(std::string_view header) {
    const size_t star = header.find('*');
    // LoadLastProjection passes the whole file, and record bytes can contain a '*' too, so one
    // found at or past byte 104 does not count.
    if (star == std::string_view::npos || star >= kHeaderSize) return 0;
    std::string number(header.substr(star + 1, 8));
    while (!number.empty() && number.front() == ' ') number.erase(0, 1);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    if (number.empty()) return 0;
    char* end = nullptr;
    const float v = std::strtof(number.c_str(), &end);
    // strtof stops at the first character it cannot use; the end check rejects a field such as
    // "1.5x" instead of taking 1.5.
    return end && *end == '\0' && std::isfinite(v) ? v : 0;
}

namespace {

// State shared by the menu's commands during one call of ProbeAndMill. S and Job refer to the
// caller's objects, so a change to the path or the clamping device outlives the menu unless it is
// put back.
struct TProbeAndMill {
    TMachineSettings& S;
    TMachineJob& Job;
    // Added to the clamping device's Z for the length of a run, and kept in the header of the
    // saved projection.
    float PlungeOffset = 0;
    // The clamping device's Z without the offset; it is restored after a run, so offsets do not
    // add up from run to run.
    float BaseZ = 0;
    bool ProbeRun = false;
    // The job's own path file. While Job.PathFile equals it, no projection is in use.
    Str255 SavedPath;
};

bool ProjectionExists() {
    return FileExistsChecked(kSavedProjectionFile);
}

std::string ReadProjectionHeader() {
    std::string bytes;
    if (!LoadBytes(kSavedProjectionFile, bytes)) return {};
    return bytes.substr(0, std::min(bytes.size(), kHeaderSize));
}

// Makes the last saved projection ready for milling without new probing: the offset is taken from
// the header, and the records, without the header, go to a file that becomes the job's path.
void LoadLastProjection(TProbeAndMill& m) {
    if (!ProjectionExists()) {
        m.SavedPath = m.Job.PathFile;
        return;
    }
    std::string bytes;
    LoadBytes(kSavedProjectionFile, bytes);
    ShowStatusMessage(1, Str255(FormatProjectionHeader(bytes)), 261, 0);
    m.PlungeOffset = ProjectionHeaderOffset(bytes);
    m.SavedPath = m.Job.PathFile;
    m.Job.PathFile = BackupFileName(m.Job.PathFile.view());
    const std::string records =
        bytes.size() > kHeaderSize ? bytes.substr(kHeaderSize) : std::string();
    SaveBytes(m.Job.PathFile.view(), records.data(), records.size());
}

// Parameter group 16 must hold the probe length; the probe becomes tool 99 in the spindle.
bool RequireProbeLength(TMachineSettings& s) {
    const TProbeGridSettings g = ReadProbeGridSettings();
    if (g.ProbeLength == 0) {
        ShowError(GetText(5532, -40));
        return false;
    }
    // Tools are numbered from 1, so tool 99 sits at index 98.
    s.Tools[98].Length = g.ProbeLength;
    s.ReferenceTool = 99; // the selected tool
    // MapToMachine subtracts the length of the tool in the spindle, which from here on is the
    // probe length.
    s.ToolInSpindle = 99;
    return true;
}

void ProbeClampingSetup(TProbeAndMill& m) {
    if (!RequireProbeLength(m.S)) return;
    const uint8_t method = m.S.ToolLengthMethod;
    // Method 3 applies to the dialog alone; the user's own setting is put back right after it.
    m.S.ToolLengthMethod = 3;
    RunClampingDeviceDialog(m.S, m.Job);
    m.S.ToolLengthMethod = method;
    // The device or its Z may have changed in the dialog, so the base for later offsets is read
    // again.
    m.BaseZ = CurrentClampingDevice(m.S).Z;
    CloseMachineStatusPanel(m.S);
}

void ProjectAllBlocks(TProbeAndMill& m, const Str255& source, const TProbeBlockTable& table) {
    // Writing no records empties the file. The blocks append to it and would otherwise follow an
    // earlier projection.
    SaveRecords(kProjectionFile, std::vector<TVectorRecord>{}, false);
    MachineError = 0;
    TMachineSettings& s = m.S;
    if (s.MachineType == MachineLangMcg) {
        StartProbeJob(s);
        if (MachineError == 0) LangMcgPause(s, false);
        if (MachineError != 0) {
            // The machine is closed again; the error is left for the menu to report.
            const uint16_t failed = MachineError;
            EndMachineJob(s);
            MachineError = failed;
            return;
        }
    }
    ShowInfo(Str255("Bitte Taster einsetzen\r") + GetText(823, -40));
    // Holds a block's error until EndProbeJob has run, so that ending the job cannot hide it.
    uint16_t remembered = 0;
    for (const TProbeBlockEntry& block : table.Blocks) {
        const int line = FindProbeLine(table, block.Code);
        if (line < 0) {
            ProjectBlockByGrid(s, source, Str255(kProjectionFile), block.First, block.Last);
            if (MachineError != 0) remembered = MachineError;
        } else {
            const TProbeLineEntry& l = table.Lines[static_cast<size_t>(line)];
            const std::vector<TVectorRecord> probeLine(table.LineRecords.begin() + l.First,
                                                       table.LineRecords.begin() + l.End);
            ProjectBlockByProfile(s, source, Str255(kProjectionFile), block.First, block.Last,
                                  probeLine);
            if (MachineError != 0) remembered = MachineError;
        }
        // After a machine error or a cancel no further block is probed.
        if (remembered != 0 || PendingErrorCode > 0) break;
    }
    if (s.MachineType == MachineLangMcg) EndProbeJob(s);
    MachineError = remembered;
}

void ProjectJobOnSurface(TProbeAndMill& m) {
    RedrawFileInRect(m.Job.PathFile, View.WorkArea, 1);
    std::vector<TVectorRecord> records;
    LoadRecords(m.Job.PathFile.view(), records);
    TProbeBlockTable table = ScanProbeBlocks(records);
    const Str255 copy = BackupFileName(m.Job.PathFile.view());
    // The scan has changed the tool numbers in the records, so they are saved as a copy and the
    // blocks are read from there. The block indices still fit, because no record was added or
    // removed.
    SaveRecords(copy.view(), records, false);
    m.Job.PathFile = copy;
    if (table.Blocks.empty() || table.LineOverflow) {
        ShowError(table.LineOverflow ? GetText(5506, -40) : Str255("Datenfehler!"));
        PendingErrorCode = Code(ErrorCode::Cancelled);
        MachineError = 1;
        return;
    }
    PendingErrorCode = Code(ErrorCode::None);
    ProjectAllBlocks(m, copy, table);
    m.Job.PathFile = Str255(kProjectionFile);
}

// The offset works through the clamping device: with BaseZ 12 and an offset of -0.2 the job runs
// at Z 11.8, and afterwards the device holds 12 again.
void RunWithPlungeOffset(TProbeAndMill& m, int16_t kind) {
    TClampingDevice& device = CurrentClampingDevice(m.S);
    device.Z = m.BaseZ + m.PlungeOffset;
    RunMachineJob(m.S, m.Job, kind);
    CurrentClampingDevice(m.S).Z = m.BaseZ;
}

void ProbeAndRunJob(TProbeAndMill& m, int16_t kind) {
    if (!RequireProbeLength(m.S)) return;
    // Probing restarts from the job's own file. An earlier projection already follows the surface
    // and would be lowered twice.
    m.Job.PathFile = m.SavedPath;
    ProjectJobOnSurface(m);
    if (MachineError != 0 || PendingErrorCode > 0) return;
    TClampingDevice& device = CurrentClampingDevice(m.S);
    device.Z = m.BaseZ + m.PlungeOffset;
    AnalyseMachineJob(m.Job, false, JobSafeHeightOffset(m.S));
    RunMachineJob(m.S, m.Job, kind);
    CurrentClampingDevice(m.S).Z = m.BaseZ;
}

void RepeatProjectedJob(TProbeAndMill& m, int16_t kind) {
    if (m.Job.PathFile == m.SavedPath) {
        ShowError(Str255("Bitte zuerst Oberfl\xE4"
                         "che digitalisieren!"));
        return;
    }
    // Probing leaves tool 99, the probe, entered as the tool in the spindle, so a change is
    // offered before milling.
    if (AskYesNo(Str255("Werkzeug einwechseln und vermessen?")))
        ChangeToolCommand(m.Job, m.S, false, false);
    RunWithPlungeOffset(m, kind);
}

void SaveProjection(TProbeAndMill& m) {
    // A copy loaded by LoadLastProjection has another path than kProjectionFile and is therefore
    // not saved again.
    if (!m.ProbeRun || m.Job.PathFile == m.SavedPath || m.Job.PathFile != Str255(kProjectionFile))
        return;
    const std::string header = MakeProjectionHeader(m.PlungeOffset, DateTimeText());
    std::string records;
    LoadBytes(m.Job.PathFile.view(), records);
    const std::string bytes = header + records;
    SaveBytes(kSavedProjectionFile, bytes.data(), bytes.size());
}

// Renews the header, its date included, and keeps the records: the offset is not part of the
// projected depths.
void UpdateProjectionOffset(const TProbeAndMill& m) {
    if (!ProjectionExists()) return;
    std::string bytes;
    if (!LoadBytes(kSavedProjectionFile, bytes)) return;
    const std::string header = MakeProjectionHeader(m.PlungeOffset, DateTimeText());
    if (bytes.size() < kHeaderSize) bytes.resize(kHeaderSize, ' ');
    bytes.replace(0, kHeaderSize, header);
    SaveBytes(kSavedProjectionFile, bytes.data(), bytes.size());
}

bool ConfirmProjection() {
    if (!ProjectionExists()) {
        ShowError(Str255("Keine Projektionsdaten vorhanden!"));
        return false;
    }
    std::string text = ReadProjectionHeader();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The replacement holds no '*', so searching on from the same place comes to an end.
    for (size_t at = text.find('*'); at != std::string::npos; at = text.find('*', at))
        text.replace(at, 1, "EintOffs=");
    bool yes = false;
    AskYesNo2Lines(Str255(text), GetText(15, -40), yes);
    return yes;
}

// WriteDrawingFile is given plain records, so the header is cut off into a temporary file, which
// is deleted afterwards.
void SaveProjectionAsDrawing(const std::string& text) {
    ShowStatusMessage(1, Str255("Projektion ") + GetText(606, -40), 261, 0);
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    Str255 path;
    FrameServices.ChooseFile(folder, Str255(".SLD"), 0, 1, path);
    if (path.Empty()) return;
    const std::string chosen(path.view());
    const size_t slash = chosen.find_last_of("/\\");
    if (slash != std::string::npos) {
        const Str255 newFolder(chosen.substr(0, slash + 1));
        WriteParamGroup(11, &newFolder, sizeof newFolder);
    }
    std::string bytes;
    LoadBytes(kSavedProjectionFile, bytes);
    const std::string records = bytes.size() > kHeaderSize ? bytes.substr(kHeaderSize) : "";
    const std::string temporary = "MaschPro.SLA";
    SaveBytes(temporary, records.data(), records.size());
    (void)text;
    SharedDialogs.WriteDrawingFile(temporary, chosen, 1);
    DeleteFileIfExists(temporary);
}

void EditPlungeOffset(TProbeAndMill& m) {
    enum Item : int { kPlungeOffset, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kPlungeOffset], GetText(5531, -39), 'S', m.PlungeOffset, -10, 10, 8, 3);
    ShowParamDialog(GetText(5523, -30), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    const float value = items[kPlungeOffset].value;
    // An unchanged value returns early, so the saved header keeps its date.
    if (value == m.PlungeOffset) return;
    m.PlungeOffset = value;
    UpdateProjectionOffset(m);
}

} // namespace

void ProbeAndMill(TMachineSettings& s, TMachineJob& job) {
    if (s.MachineType != MachineLangMcg) {
        ShowError(Str255("Ausgabe nur mit LANG-MCG m\xF6glich!"));
        return;
    }
    TProbeAndMill m{s, job, 0, 0, false, Str255()};
    m.BaseZ = CurrentClampingDevice(s).Z;
    LoadLastProjection(m);
    for (int current = 1;;) {
        const int entry =
            ProbeMenuChoice(5520,
                            {{5521, "Parameter"},
                             {5522, "Spannmittel"},
                             {5523, "WerkzFEt"},
                             {5524, "EXPORTFR"},
                             {5525, "AnwendungsDaten"},
                             {5526, "ProjNormZoom"},
                             {5527, "SPEICHE"}},
                            current, "_TASTENFRAES.BMP", 140, 100, {5528, 5529, 5530});
        if (entry <= 0) break;
        current = entry;
        switch (entry) {
        case 1:
            EditProbeSettings();
            break;
        case 2:
            ProbeClampingSetup(m);
            break;
        case 3:
            EditPlungeOffset(m);
            break;
        case 4:
        case 6:
            // The old offset belonged to the earlier projection; a fresh one starts at 0.
            m.PlungeOffset = 0;
            // Both entries probe the surface anew; they differ in whether the result is milled or
            // drawn.
            ProbeAndRunJob(m, entry == 4 ? RunWholeJob : DrawWholeJob);
            m.ProbeRun = true;
            SaveProjection(m);
            break;
        case 5:
            if (ConfirmProjection()) RepeatProjectedJob(m, RunWholeJob);
            break;
        case 7:
            if (ConfirmProjection())
                SaveProjectionAsDrawing(FormatProjectionHeader(ReadProjectionHeader()));
            break;
        default:
            break;
        }
        ReportMachineError();
    }
    // The caller gets its job back with its own path file, whichever projection was in use.
    job.PathFile = m.SavedPath;
    MachineError = 0;
    DrawCommandBar();
}

} // namespace vumo
