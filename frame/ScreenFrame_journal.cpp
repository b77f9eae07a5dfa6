// The journal's start entry: the journal cut to its last 1,000 lines, then the start block.
#include "cam/CorrectionSettings.h"
#include "frame/PerformanceIndex.h"
#include "frame/ScreenFrame.h"
#include "frame/StartOptions.h"
#include "frame/pVumo.h"
#include "ncout/NcServices.h"
#include "platform/H3SYS.h"
#include "platform/HFields.h"
#include "state/GeneralSettings.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "text/TextServices.h"
#include "toolpath/ToolpathServices.h"

#include <cstdio>

namespace vumo {

namespace {

// The same number serves as StartJournal's limit and as the length of the tail that TrimJournal
// keeps, so a trim leaves exactly this many lines.
constexpr int32_t kJournalKeepLines = 1000;

std::string Cut80(std::string s) {
    if (s.size() > 80) s.resize(80);
    return s;
}

// Counts the lines of the journal (a last line without its line end counts too).
int32_t CountJournalLines(const Str255& name) {
    TTextFile t;
    // A journal that cannot be opened counts as 0 lines, which keeps StartJournal from trimming
    // it.
    AssignFileChecked(t, name.view());
    if (!ResetTextChecked(t)) return 0;
    int32_t n = 0;
    while (!Eof(t)) {
        std::string line;
        ReadLnLongChecked(t, line);
        ++n;
    }
    CloseFileChecked(t);
    return n;
}

// Keeps the last 1,000 lines: the journal becomes "MENUREC.BAK", its tail the new journal.
void TrimJournal(const Str255& name, int32_t count) {
    const Str255 backup = Program.WorkFolder + "MENUREC.BAK";
    // The move comes first because the tail is written under the journal's own name. A pending
    // error ends the trim before that name is opened for writing.
    MoveFileReplacing(name.view(), backup.view());
    if (PendingErrorCode != 0) return;
    TTextFile in, out;
    AssignFileChecked(in, backup.view());
    AssignFileChecked(out, name.view());
    if (!ResetTextChecked(in)) return;
    RewriteTextChecked(out);
    for (int32_t i = 0; i < count && !Eof(in); ++i) {
        std::string line;
        ReadLnLongChecked(in, line);
        if (i >= count - kJournalKeepLines) WriteLn(out, line);
    }
    CloseFileChecked(in);
    CloseFileChecked(out);
    TFile b;
    // The backup is erased only after both files are closed, as it holds the sole full copy until
    // then.
    AssignFileChecked(b, backup.view());
    EraseFileChecked(b);
}

} // namespace

void JournalMachineParameters() {
    auto g3 = ReadGroup<TScreenSettings>();
    auto g0 = ReadGroup<TGeneralSettings>();
    std::string a = "EPar KA=" + std::to_string(g3.ArcResolution) +
                    " SA=" + std::to_string(g3.CurveQuality) +
                    " EX=" + FormatFixed(g3.GridStepX, 3) + " EY=" + FormatFixed(g3.GridStepY, 3) +
                    " CK=" + FormatFixed(g3.ToolRadius, 3);
    // A long entry is cut, not wrapped, so the values at its end are lost first.
    WriteLogEntry(9800, Cut80(a));
    std::string b = "EPar FR=" + FormatFixed(g3.PickRadius, 3) +
                    " FL=" + std::to_string(g3.ReferenceLayer) +
                    " KT=" + FormatFixed(g0.ArcTolerance, 3);
    WriteLogEntry(9801, Cut80(b));
}

void JournalMillingFlags() {
    auto g0 = ReadGroup<TGeneralSettings>();
    const uint8_t b113 = g0.DrawingFlags, b114 = g0.MillingFlags;
    // Moves bit n to the lowest place and gives "0" or "1". For v = 12, bits 2 and 3 give "1" and
    // bit 4 gives "0".
    auto bit = [](uint8_t v, int n) { return std::to_string((v >> n) & 1); };
    WriteLogEntry(9802, "FPar LF=" + bit(b113, 3) + " FS=" + bit(b114, 2) + " FK=" + bit(b114, 3) +
                            " KF=" + bit(b114, 4));
}

void StartJournal() {
    const Str255 name = Program.WorkFolder + "MENUREC.TXT";
    if (!FileExistsChecked(name.view())) {
        TFile f;
        AssignFileChecked(f, name.view());
        RewriteFileChecked(f, 1);
        CloseFileChecked(f);
    }
    const int32_t lines = CountJournalLines(name);
    // Trimming before the first entry is written keeps the whole new start block.
    if (lines > kJournalKeepLines) TrimJournal(name, lines);

    WriteLogEntry(0, "----------");
    WriteLogEntryWithTime(("Start " + GetVersionLine() + ": ").view());
    WriteLogEntry(0, ("AktVerz=" + Program.WorkFolder).view());
    JournalMachineParameters();
    JournalMillingFlags();
    LogCorrectionSettings();
    LogTextSettings();
    JournalPerformanceIndex();
    WriteLogEntry(0, ("Comp: " + GetWindowsComputerName() + ";  User: " + GetWindowsUserName() +
                      ";  Mail: " + GetDefaultMailProgram() + ";")
                         .view());
}

} // namespace vumo
