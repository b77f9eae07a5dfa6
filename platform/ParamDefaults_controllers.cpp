// Parameter group 14: NC program output settings with the table of controller dialects.
#include "platform/ParamDefaults.h"
#include "platform/ParamDefaults_build.h"
#include "state/ProgramState.h"

#include <string>
#include <vector>

namespace vumo {

// The names as the table stores them, bytes of the Windows code page (K\xD6RNER is KÖRNER); the
// hex escapes are split off so that a following letter is not taken as a hex digit.
// clang-format off
const char* const kControllerNames[kControllerCount] = {
    "DIN / ISO", "HEIDENHAIN DIN/ISO", "K\xD6" "RNER", "EBERLE", "BOSTOMATIC",
    "Kuhlmann FDIN", "DECKEL Dialog11", "ANDRONIC", "HEIDENHAIN Cont12", "isel-Zwischenformat",
    "DIGMA-PC", "MAHO-PHILIPS 432", "ALLEN BRADLEY", "MOVTEC", "HECKERT",
    "BENCHMAN 4000", "M\xE9" "canum\xE9" "ric", "WABECO", "Proteo FAGOR 8050M", "DIGMA PC HSM4",
    "Rozazuann (ME)", "VENTURE", "HEIDENHAIN Dialog", "Walter-Seibu", "FANUC O-MD",
    "MultiCam", "MaxNC", "ROTEX / Mitsubishi", "Mazak Bearbeitungsz.", "K\xD6" "BLER CNC bis 1990",
    "FIDIA no TOOL", "Cobalm IDEA Plus", "Mazak Drehm.Mark 1-3", "FIDIA", "Siemens 8M",
    "Siemens 8M Unterprog.", "Siemens 840D-LANG", "BES-Grav", "FANUC O-MA Drahterod.", "Rozazuann MAchsen(ME)",
    "R\xF6" "ders RMS6 Gravur", "AutoGrav", "FANUC / HITACHI SEIKI", "FADAL VMC4020HT", "KUKA Roboter",
    "FlexiCAM", "MICROGRAV V4", "HEIDENH.DIALOG TNC407", "KOSY - MAX Computer", "BOSCH CC220",
    "CHARLYROBOT GPilote", "Siemens 810", "SELCA ISPER", "MAHO MH600", "HEID.Dial. HermleC800",
    "Rozazuann-NCMind", "isel-Knotenpkt.MM2000", "MACH 2/3/4 Mitsubishi", "WinPC-NC / PC-NC", "Rozazuann PASO",
    "Mazak M2 UP", "Kitamura Mycenter-5x", "FAGOR LNC500 Ch.Liang", "Andronic/8V Mikromat", "Siemens 840D-Unterpr.",
    "MACH 8 - Mitsubishi", "Rozazuann FLEXICAM C.", "Philips 3000", "Heidenh.Dial. iTNC530", "Heidenh.Dial. TNC426",
    "Heidenh.Dial. TNC150", "Heidenh.Dial. TNC155", "Siemens 840D-Standard", "Heid.Dia.T426 Auto.WW", "Spinner PD Umfang840D",
    "Spinner PD Stirn 840D", "BEAMICON", "ANDRONIC KM2060", "K\xD6" "RNER (Bohrzyklen)", "S&H CNC",
    "Xenetech Grav", "Multicam G41/42", "Step Four", "Portatec-S840D", "OKUMA OSP-U100M",
    "ME HAAS", "Mach3", "DECKEL FP3NC", "Portatec Rozazuann EC", "Mazak Mazatrol U-Prog",
    "FANUC Ser.31i Mod.A5", "Rozazu.PASO ECCPU 502", "PNC1 / Sicom 3000", "HEIDENHAIN TNC320 o.Z", "PowerCut",
    "VicCam", "AXYZ", "Maho MH600-432", "DECKEL Dialog4 (86)", "Heidenh.iTNC530-DMU50",
    "WinPC-NC Drehmaschine", "Rozazu.ExC66 Nutzentr", "SpinnerPD UmfFanuc18i", "SpinnerPD StiFanuc18i", "Cosign",
    "Heidenh.Dial.TNC426_1", "isel-Zwi-Spec.COOLANT", "WinPC-NC Spec.Snnnn=Z", "Rozazu. MAchsen(Paso)", "Rozazu. 3Achsen(Paso)",
    "cncGraF Standard", "Mach3 Spec.Snnnn=Z", "cncGraF / EAS Spez.", "Cyborg", "Heidenh.Dialog TNC415",
    "KinetiC-NC", "Haas VF-2YT", "KinetiC-NC Spec.Snnnn", "BZT Ethernet Box", "FANUC ARIX",
    "ANDRONIC KM3060", "KinetiC-NC Dosieren", "KinetiC-NC Plasma", "WEIHONG NK105", "Hurco-Fanuc",
};
// clang-format on

TControllerEntry ControllerEntryName(int16_t n) {
    TControllerEntry e;
    // An index outside the table gives the entry just as default construction left it, without the
    // blank padding that valid entries carry.
    if (n < 0 || n >= kControllerCount) return e;
    std::string name(kControllerNames[n]);
    // The resize both pads and cuts, so the text is exactly 21 bytes whatever the name's length:
    // "EBERLE" gains 15 blanks, and a longer name would lose its tail.
    name.resize(21, ' ');
    e = name;
    return e;
}

namespace {

// One set of option bytes together with the record numbers that receive it. The ranges of
// different rows don't overlap, so the order of the rows has no effect; keep that true when adding
// one.
struct TOptionRow {
    uint8_t bytes[4];
    std::vector<std::pair<int, int>> records; // ranges, both ends included
};

// Records whose option bytes 0-3 differ from the common 3, 1, 2, 0.
const std::vector<TOptionRow> kOptionRows = {
    {{1, 1, 2, 0},
     {{1, 1},
      {6, 7},
      {10, 13},
      {15, 16},
      {18, 38},
      {41, 43},
      {45, 47},
      {53, 55},
      {57, 59},
      {61, 77},
      {81, 86},
      {88, 97},
      {99, 105},
      {107, 107},
      {110, 124}}},
    {{2, 1, 2, 0}, {{5, 5}}},
    {{3, 3, 2, 0}, {{8, 8}}},
    {{1, 4, 3, 1}, {{39, 39}, {108, 108}}},
    {{1, 4, 3, 0}, {{109, 109}}},
    {{3, 1, 4, 0}, {{60, 60}}},
};

// The drive of a folder ("D:\" of "D:\Vumo\"); a folder without a drive letter lies in the
// one file system whose root is "\".
std::string DriveOf(std::string_view folder) {
    // Three characters keep the backslash after the colon; a bare "D:" comes back as it is, since
    // substr stops at the end of the text.
    if (folder.size() >= 2 && folder[1] == ':') return std::string(folder.substr(0, 3));
    // An empty or one-character folder also ends up here.
    return "\\";
}

} // namespace

// Builds group 14 in a zeroed buffer and writes it in one go at the end, so each offset not set
// here is stored as 0 and earlier contents of the group are replaced. Program.ProgramFolder and
// Program.WorkFolder must be filled in before the call, because the default paths come from them.
void SetNcOutputDefaults() {
    TGroupBuilder g(14);
    // The fields are packed without alignment: the single byte at 36 puts the 16-bit values at odd
    // offsets 37, 39 and 41, and the next 32-bit value at 43.
    g.F32(20, 10.0f).F32(24, 10.0f).F32(28, 1.0f).I32(32, 0).Byte(36, 1).I16(37, 0).I16(39, 10).I16(
        41, 4);
    g.I32(43, 999999).Byte(47, 0).Byte(48, 0);
    // Text slots are 256 bytes, a length byte plus up to 255 characters, so this one ends where
    // the next begins, at 560. Longer paths are cut.
    g.Text(304, (Program.ProgramFolder + "Default.TAP").view());
    g.Text(560, "C:\\Programme\\EdiTasc\\EtOpen.EXE");
    const std::string drive = DriveOf(Program.WorkFolder.view());
    // Five slots follow each other in steps of 256 up to 2096; the sixth starts at 2110 because
    // the small settings at 2096 to 2109 lie between.
    for (size_t offset : {816, 1072, 1328, 1584, 1840, 2110}) g.Text(offset, drive);
    g.I16(2096, 16).I16(2098, 0).I16(2100, 1).Byte(2102, 1).Byte(2103, 2).I16(2104, 0).I16(2106, 1);
    g.Byte(2108, 1).Byte(2109, 1);
    // The capacities match the layout: 1 + 3 bytes from 2366 lead to 2370, and 1 + 16 bytes from
    // there to 2387.
    g.Text(2366, "TXT", 3).Text(2370, "G90 G40 G17", 16).Text(2387, "%", 16);
    for (int16_t n = 0; n < kControllerCount; ++n) {
        TControllerEntry e = ControllerEntryName(n);
        // Entries lie 22 bytes apart, so entry 2 starts 44 bytes into the table; a larger
        // TControllerEntry would run into its neighbour.
        g.Raw(kControllerNamesOffset + 22 * static_cast<size_t>(n), &e, sizeof e);
    }
    g.Byte(5154, 0);
    TControllerOptions common{3, 1, 2, 0, 1, 1.0f, 1.0f, 1.0f, 0.0f, 0, 0, 1, 2};
    // Each record first gets the common values. They are copied at a stride of 25 bytes, which
    // TControllerOptions must not exceed.
    for (int n = 0; n < kControllerOptionRecords; ++n)
        g.Raw(kControllerOptionsOffset + 25 * static_cast<size_t>(n), &common, sizeof common);
    // This has to come after the common fill, which would otherwise wipe it out. Only the first 4
    // bytes of a record change: record 5 becomes 2, 1, 2, 0 and keeps the common values from byte
    // 4 on, while record 0, in no range, stays at 3, 1, 2, 0.
    for (const auto& row : kOptionRows)
        for (auto [first, last] : row.records)
            for (int n = first; n <= last; ++n)
                g.Raw(kControllerOptionsOffset + 25 * static_cast<size_t>(n), row.bytes, 4);
    g.I32(8326, 0).Byte(8330, 0);
    g.Store();
}

} // namespace vumo
