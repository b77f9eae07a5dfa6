/*
 * Gathers what is known about the computer and reports it in a popup or in the journal.
 * ReadPerformanceAssessment serves both outputs: it clears the record, picks the newest time
 * stamp, parses the matching XML file and last of all lets the host's facts fill the gaps.
 * AssessmentTime doubles as the sign that scores exist; when it is empty, both outputs replace the
 * scores with a single line. For the popup, PerformanceReportLines settles text and position, so
 * the drawing code only loops over finished lines.
 */
#include "frame/PerformanceIndex.h"

#include "frame/pVumo.h"
#include "platform/CodePage.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HButtons.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/PictureServices.h"
#include "platform/host/Host.h"
#include "state/HScreenLayout.h"
#include "state/WorkFiles.h"

#include <algorithm>

namespace vumo {

namespace {

// Bounds the folder scan; in a folder with more names, the greatest stamp met so far is the
// result.
constexpr int kMaxNamesLooked = 10000;

Str255 AssessmentFolder() {
    return GetWindowsDir() + "\\Performance\\WinSAT\\DataStore\\";
}

// Cuts the text to 255 characters, the most a Str255 holds, so an overlong element is shortened
// here.
Str255 Field(std::string_view value) {
    return Str255(value.substr(0, 255));
}

// Text without a CDATA section gives an empty field, which FillMachineFacts may then fill.
// "<![CDATA[Board 7]]>" gives "Board 7".
Str255 CData(std::string_view value) {
    return Field(TextBetweenTags(value, "CDATA[", "]]"));
}

// The machine's own facts stand in for what no assessment says.
void FillMachineFacts(TPerformanceInfo& info) {
    const host::MachineFacts m = host::QueryMachineFacts();
    // Only an empty field is filled, so a value from the assessment wins over the host's. Host
    // text is UTF-8 and passes through code page 1252 to the DOS character set.
    auto fill = [](Str255& field, const std::string& utf8) {
        if (field.Empty()) field = Field(AnsiToDosText(host::Utf8ToCp1252(utf8)));
    };
    fill(info.Manufacturer, m.manufacturer);
    fill(info.ProductName, m.productName);
    fill(info.SystemVersion, m.systemVersion);
    fill(info.ProcessorName, m.processorName);
    fill(info.GraphicsAdapter, m.graphicsAdapter);
    // The shift by 20 turns bytes into whole megabytes, rounding down: 8589934592 becomes "8192
    // MB". Zero means the host gave no figure, and the field stays empty.
    if (info.TotalMemory.Empty() && m.totalMemory)
        info.TotalMemory = Field(std::to_string(m.totalMemory >> 20) + " MB");
    if (info.AvailableMemory.Empty() && m.availableMemory)
        info.AvailableMemory = Field(std::to_string(m.availableMemory >> 20) + " MB");
}

} // namespace

std::string TextBetweenTags(std::string_view text, std::string_view open, std::string_view close) {
    const size_t start = text.find(open);
    if (start == std::string_view::npos) return {};
    const size_t from = start + open.size();
    const size_t end = text.find(close);
    if (end == std::string_view::npos || end < from) return {};
    return std::string(text.substr(from, end - from));
}

Str255 FindLatestAssessment(const Str255& folder) {
    TSearchRec rec;
    Str255 latest;
    int looked = 0;
    // The mask leaves out hidden files and directories. The loop ends at the first nonzero result
    // or at the limit, and the search is closed after it in either case.
    for (int32_t r = FindFirstChecked((folder + "*.xml").view(),
                                      faAnyFile & ~(faHidden | faDirectory), rec);
         r == 0 && looked < kMaxNamesLooked; r = FindNextChecked(rec), ++looked) {
        // A shorter name cannot hold a whole stamp.
        if (rec.Name.Length() < 23) continue;
        const Str255 stamp(rec.Name.view().substr(0, 23));
        // Comparing as text also compares by time, because the stamp runs from year down to
        // smaller units in fixed widths: "2024-03-17" is greater than "2023-11-30". An empty
        // latest loses to the first stamp found.
        if (latest.view() < stamp.view()) latest = stamp;
    }
    FindCloseChecked(rec);
    return latest;
}

void ParseAssessmentXml(const Str255& file, TPerformanceInfo& info) {
    TFile f;
    AssignFileChecked(f, file.view());
    ResetFileChecked(f, 1, 0);
    // When the file cannot be opened, info stays as the caller passed it, and the hardware fields
    // are left to FillMachineFacts.
    if (IOResult() != 0) return;
    // The first line, narrowed by keeping every second byte (the low byte of each UTF-16 unit).
    std::string text;
    uint8_t pair[2];
    for (;;) {
        uint32_t read = 0;
        BlockReadLongChecked(f, pair, 2, read);
        // Stops on a read error, on a missing or half unit at the end of the file, or at the line
        // feed. The bytes 3C 00 add "<" to the text; a byte order mark would only add one stray
        // character ahead of the first tag, which the searches pass over.
        if (IOResult() != 0 || read < 2 || pair[0] == '\n') break;
        text.push_back(static_cast<char>(pair[0]));
    }
    CloseFileChecked(f);

    std::string_view rest = text;
    // Moves rest forward to the tag and never back, so the sections below must be asked for in
    // file order. A missing section leaves rest where it was. This is what tells apart elements of
    // the same name, such as Version under WinSAT and under System.
    auto section = [&rest](std::string_view tag) {
        const size_t at = rest.find(tag);
        if (at == std::string_view::npos) return false;
        rest = rest.substr(at);
        return true;
    };
    // Takes the element from rest, hence from the section reached last. The opening tag must match
    // exactly, without attributes.
    auto element = [&rest](std::string_view name) {
        return TextBetweenTags(rest, "<" + std::string(name) + ">", "</" + std::string(name) + ">");
    };
    if (section("<WinSAT>")) {
        std::string version = element("Version");
        // Drops the build number: "V6.1 Build-7601" is cut to "V6.1 ".
        if (const size_t build = version.find("Build"); build != std::string::npos)
            version.resize(build);
        info.WinSatVersion = Field(version);
        info.CommandLine = CData(element("CmdLine"));
    }
    if (section("<WinSPR>")) {
        info.SystemScore = Field(element("SystemScore"));
        info.MemoryScore = Field(element("MemoryScore"));
        info.CpuScore = Field(element("CpuScore"));
        info.VideoEncodeScore = Field(element("VideoEncodeScore"));
        info.GraphicsScore = Field(element("GraphicsScore"));
        info.GamingScore = Field(element("GamingScore"));
        info.DiskScore = Field(element("DiskScore"));
    }
    if (section("<System>")) {
        info.Manufacturer = CData(element("Manufacturer"));
        info.ProductName = CData(element("ProductName"));
        info.SystemVersion = CData(element("Version"));
    }
    if (section("<Processor>")) info.ProcessorName = Field(element("ProcessorName"));
    // Both memory sections name their value Size, so the order of these two lines decides which
    // figure lands in which field.
    if (section("<TotalPhysical>")) info.TotalMemory = Field(element("Size"));
    if (section("<AvailablePhysical>")) info.AvailableMemory = Field(element("Size"));
    if (section("<Graphics>")) info.GraphicsAdapter = Field(element("AdapterDescription"));
}

void ReadPerformanceAssessment(TPerformanceInfo& info) {
    // Clears results of an earlier call; from here on an empty field means "not known yet".
    info = TPerformanceInfo{};
    const Str255 folder = AssessmentFolder();
    if (DirectoryExistsChecked(folder.view())) {
        const Str255 stamp = FindLatestAssessment(folder);
        if (!stamp.Empty()) {
            const std::string_view s = stamp.view();
            info.AssessmentTime = Str255(s.substr(8, 2)) + "." + s.substr(5, 2) + "." +
                                  s.substr(0, 4) + " " + s.substr(11, 2) + ":" + s.substr(14, 2) +
                                  "h";
            const Str255 recent = folder + stamp + " Formal.Assessment (Recent).WinSAT.xml";
            const Str255 initial = folder + stamp + " Formal.Assessment (Initial).WinSAT.xml";
            // A recent assessment is preferred to the initial one. If the stamp came from some
            // other XML file and neither name exists, the time is cleared again, so the outputs
            // take the path without scores.
            if (FileExistsChecked(recent.view()))
                ParseAssessmentXml(recent, info);
            else if (FileExistsChecked(initial.view()))
                ParseAssessmentXml(initial, info);
            else
                info.AssessmentTime = Str255();
        }
    }
    // Must come after parsing, since it fills only what is still empty. It also runs when there is
    // no assessment folder at all.
    FillMachineFacts(info);
}

std::vector<TReportLine> PerformanceReportLines(const TPerformanceInfo& info) {
    // Pads a translated label to the given width but keeps at least one space behind it. With
    // width 11, a 9-character label grows to 11 and a 12-character one to 13, so a long
    // translation shifts its value instead of touching it.
    auto label = [](int16_t n, size_t width) {
        std::string text = GetText(n, -39).str();
        text.resize(std::max(width, text.size() + 1), ' ');
        return text;
    };
    std::vector<TReportLine> lines = {
        {40, false, true, 274,
         info.Manufacturer + " " + info.ProductName + " " + info.SystemVersion},
        {56, false, false, 274, Str255(label(4403, 11)) + info.ProcessorName},
        {72, false, false, 274,
         Str255("RAM:       ") + info.AvailableMemory + " / " + info.TotalMemory},
        {88, false, false, 274, Str255(label(4404, 11)) + info.GraphicsAdapter},
    };
    // Without a stored assessment there are no scores to show: one line says so.
    if (info.AssessmentTime.Empty()) {
        lines.push_back({120, false, true, 1, GetText(4405, -39)});
        return lines;
    }
    lines.push_back({120, false, true, 1, GetText(4402, -39) + ": " + info.WinSatVersion});
    // The pointers refer to the caller's info and are used only within this call. The names are
    // padded to 12 characters so that the values line up in a fixed-width font.
    const std::pair<const char*, const Str255*> scores[] = {
        {"System:     ", &info.SystemScore},   {"Memory:     ", &info.MemoryScore},
        {"CPU:        ", &info.CpuScore},      {"Video:      ", &info.VideoEncodeScore},
        {"Graphics:   ", &info.GraphicsScore}, {"Gaming:     ", &info.GamingScore},
        {"Disk:       ", &info.DiskScore}};
    // Seven rows, 16 apart, run from 136 to 232; the closing line at 264 leaves a gap below them.
    // Another score would need these offsets and the popup's height checked.
    int16_t dy = 136;
    for (const auto& [name, value] : scores) {
        lines.push_back({dy, true, false, 1, Str255(name) + *value});
        dy = static_cast<int16_t>(dy + 16);
    }
    lines.push_back({264, false, true, 274, GetText(4406, -39)});
    return lines;
}

void ShowPerformanceIndex() {
    TPerformanceInfo info;
    ReadPerformanceAssessment(info);
    TPopupWindow popup;
    // Centres the popup, then rounds its left edge down to a multiple of 8: with ScreenMaxX 1023,
    // 279 becomes 272.
    popup.x1 = static_cast<int16_t>(((Win.ScreenMaxX - 464) / 2) / 8 * 8);
    popup.x2 = static_cast<int16_t>(popup.x1 + 464);
    popup.y1 = static_cast<int16_t>(ScreenLayout.MenuBarHeight + 16);
    popup.y2 = static_cast<int16_t>(popup.y1 + 287);
    popup.lineCount = 18;
    OpenPopup(popup);
    DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2,
                    GetText(4402, -39) + "  " + info.AssessmentTime);
    // The picture is decoration: if it cannot be extracted, the popup still shows its text. The
    // extracted copy serves this one drawing and is erased straight after it.
    const Str255 picture = Program.WorkFolder + kArchivePictureShown;
    if (ExtractArchivePicture(Program.ProgramFolder + "TLVBild.DAT", "WindowsLeistungsindex.gif",
                              picture) &&
        FileExistsChecked(picture.view())) {
        TButtonRect rect;
        rect.x1 = static_cast<int16_t>(popup.x1 + 3), rect.y1 = static_cast<int16_t>(popup.y1 + 27);
        rect.x2 = static_cast<int16_t>(popup.x1 + 461),
        rect.y2 = static_cast<int16_t>(popup.y1 + 286);
        ShowPictureFile(picture, rect, 0);
        TFile f;
        AssignFileChecked(f, picture.view());
        EraseFileChecked(f);
    }
    WaitMouseRelease();
    // The text is drawn after the picture, which fills the area below the title bar and would
    // otherwise cover it.
    for (const TReportLine& line : PerformanceReportLines(info)) {
        const auto x = static_cast<int16_t>(popup.x1 + (line.indent ? 40 : 16));
        const auto y = static_cast<int16_t>(popup.y1 + line.dy);
        SetDrawModeColour(13, line.colour);
        if (line.small)
            DrawTextSmall(x, y, line.text);
        else
            DrawTextAt(x, y, line.text);
    }
    // The mouse button was already awaited above, so a press still held from choosing the command
    // does not close the popup at once.
    WaitKeyOrClick();
    ClosePopup(popup);
    WaitMouseRelease();
}

// Reads the assessment afresh, independent of the popup. Two hardware entries are written in
// either case, followed by one entry saying there is no index or by two with version and scores;
// the video encoding and gaming scores are left out.
void JournalPerformanceIndex() {
    TPerformanceInfo info;
    ReadPerformanceAssessment(info);
    WriteLogEntry(1090,
                  (info.Manufacturer + " " + info.ProductName + " " + info.SystemVersion).view());
    WriteLogEntry(1090, (info.ProcessorName + "  RAM: " + info.AvailableMemory + " / " +
                         info.TotalMemory + "  " + LanguageWord(kWordGraphics) + " " +
                         info.GraphicsAdapter)
                            .view());
    if (info.AssessmentTime.Empty()) {
        WriteLogEntry(1090, LanguageWord(kWordNoPerformanceIndex).view());
        return;
    }
    WriteLogEntry(1090, (LanguageWord(kWordPerformanceIndex) + " " + info.WinSatVersion).view());
    WriteLogEntry(1090, ("System: " + info.SystemScore + "  Memory: " + info.MemoryScore +
                         "  CPU: " + info.CpuScore + "  " + LanguageWord(kWordGraphics) + " " +
                         info.GraphicsScore + "  Disk: " + info.DiskScore)
                            .view());
}

} // namespace vumo
