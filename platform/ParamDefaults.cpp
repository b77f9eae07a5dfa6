// The factory settings: every parameter group built from its default fields. Each group is
// built in a zeroed buffer of its exact size, so no byte of an earlier image survives.
#include "platform/ParamDefaults.h"
#include "platform/ParamDefaults_build.h"
#include "state/DrawingAids.h"
#include "state/ExportSettings.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {
// clang-format off

const float kHalfPi = static_cast<float>(std::numbers::pi / 2);

// Copies the point byte for byte, so the group holds exactly the memory layout of TAreaPoint.
// DefaultToolPaths relies on its size: the offsets 12, 21 and 30 place three points 9 bytes apart.
void PutAreaPoint(TGroupBuilder& g, size_t offset, const TAreaPoint& p) { g.Raw(offset, &p, sizeof p); }

void DefaultGeneral() {
    // The braces set each field to zero first, so a field that is not named below has 0 as its
    // factory value.
    TGeneralSettings g{};
    g.WideLineWidth = 1.0f;
    g.WideLineCount = 3;
    g.LineEndClearance = 0.5f;
    g.PointSpacing = 1.0f;
    g.StampShape = 2;
    g.StampWidth = g.StampHeight = 0.1f;
    g.ArcTolerance = 0.01f;
    g.DinIsoImportOptions = 5;
    g.Reserved56 = 2;
    g.DepthStep = 1.0f;
    g.PassRule = 2;
    g.EntryAngle = 30.0f;
    g.ApproachArcAngle = 90.0f;
    g.ApproachRadiusFactor = g.Reserved79 = 2.0f;
    g.Reserved87 = 1;
    g.ReliefReductionChoice = 3;
    g.TangentialAngle = 1.0f;
    g.ReliefZOffset = 0.1f;
    g.ReliefPathTolerance = 0.001f;
    g.PathByPath = 'N';
    g.Reserved104 = 'J';
    g.ScreenCoordLimit = 16000;
    g.MaxPolylinePoints = 8000;
    g.DrawingFlags = 8;
    // Two bits are set here, 12 = 8 + 4, while DrawingFlags above has the single bit 8. Adding a
    // flag means adding its bit value, not replacing the number.
    g.MillingFlags = 12;
    g.StartAndHelpOptions = 2;
    g.HelpPopups = 1;
    g.LayerToolsWithDrawings = 1;
    g.StrokeWidth = 0.01f;
    g.StrokeRounded = 1;
    g.CornerRadius = 0.5f;
    g.CornerKind = 1;
    g.HoldingTabWidth = 1.0f;
    g.HoldingTabHeight = 0.2f;
    g.ApproachMode = g.ApproachSide = 1;
    g.MirrorReference = 2;
    g.CornerDistanceX = g.CornerDistanceY = 10.0f;
    g.EpsPaintStyle = g.EpsCurveMode = 2;
    g.Reserved161 = 4;
    WriteGroup(g);
}

void DefaultOutput() {
    // The offsets are byte positions in the stored group and are not aligned: a character sits at
    // 5, a float at 10. They fix the stored format, so moving one field would also misplace it for
    // settings saved earlier.
    TGroupBuilder g(2);
    g.Byte(0, 2).I32(1, 9600).Char(5, 'N').Byte(6, 2).Byte(7, 8).Byte(8, 2).F32(10, 0.025f).F32(14, 38.1f);
    g.Byte(22, 32).Text(23, "PLT", 15).Char(39, 'J').Char(40, 'J').Char(41, 'J').Char(42, 'N');
    g.I16(45, 11).I16(47, 11).Byte(49, 1).Char(50, 'J').Char(51, 'N').I16(52, -999);
    g.Text(54, "Roland EGX-350", 127).I16(182, 1).I16(192, 1);
    // Sixteen equal records of 39 bytes, from 194 to 779. The last one ends at 779 + 39 = 818,
    // before the next value at 827. Bytes that are not named, such as r + 17 to r + 20, stay zero.
    for (size_t r = 194; r <= 779; r += 39) {
        g.F32(r, 1.0f).F32(r + 4, 1.0f).I16(r + 8, 1).I16(r + 10, 1).F32(r + 12, 15.0f).Byte(r + 16, 1);
        g.I16(r + 21, 3000).F32(r + 23, 50.0f).I16(r + 27, 100).I16(r + 29, 5000).F32(r + 31, 0.5f);
        g.Byte(r + 35, 1).Byte(r + 36, 1);
    }
    g.F32(827, 15.0f).F32(840, 15.0f).Char(844, 'N').Char(845, 'N');
    g.Store();
}

void DefaultDisplay() {
    TScreenSettings g{};
    g.ArcResolution = 26;
    g.CurveQuality = 10;
    g.BackPictureMode = 5;
    g.SoundMode = 2;
    // Only the upper right corner is set; the lower left stays at 0, 0 from the braces. This is
    // the same 100 by 100 area that SetDefaultParams puts into Params.WorkArea. Change both
    // together, because groups 5 and 24 take their geometry from Params.WorkArea and not from this
    // record.
    g.WorkArea.upperRight.X = 100.0f;
    g.WorkArea.upperRight.Y = 100.0f;
    g.WorkAreaGuides = TAreaRect{{7, 10.0f, 11.0f}, {0, 10.0f, 9.0f}};
    g.DisplayScheme = 1006;
    g.DefaultColours = 2;
    g.ReferenceLayer = -1;
    g.LayerCount = 32;
    g.CrossHair = 1;
    g.SidePanelLayout = 2;
    // These fields hold the letter 'J' or 'N', not a truth value. Both letters are non-zero, so
    // code must compare with the letter; a plain test would take 'N' for set.
    g.PrintFitToPage = 'J';
    g.PrintDrawMode = g.PrintFrame = g.PrintCaption = 'N';
    g.PrintColours = 'J';
    g.PrintLineWidth = 1;
    g.PictureWidth = 1024;
    g.PictureHeight = 768;
    g.JpegQuality = 50;
    g.StripCheck3DRecords = g.StripCheckToolRecords = g.SelectionGripsOn = 1;
    g.Rulers = g.LayerLegend = g.NoSaveQuestionAtExit = 1;
    g.ReliefVectorLayer = 15;
    g.Reserved90 = 1;
    g.Reserved91 = 'L';
    g.Reserved92 = g.Reserved96 = 10.0f;
    g.HoverHelpDelay = 10;
    g.FillMode = 1;
    g.AnsiTextConversion = 1;
    g.Reserved105 = 2;
    g.KeepArcs = 1;
    g.SimResolution = g.SimStampStep = g.Reserved120 = 2;
    g.ColourScheme = 9;
    WriteGroup(g);
}

void DefaultScale() {
    TGroupBuilder g(4);
    g.F32(0, 15.0f).Byte(4, 'A').Byte(5, 'A').Byte(6, 'A').Byte(7, 'M').Byte(8, 'z').F32(17, 100.0f);
    g.Byte(25, 'O').F32(26, 50.0f).F32(30, 180.0f).Byte(38, 'A').F32(39, 10.0f).F32(43, 8.0f);
    g.Byte(51, 1).Char(52, 'J').F32(53, 5.0f).F32(57, 5.0f).Byte(65, 1).Char(66, 'N').F32(67, 1.0f);
    g.F32(71, 3.5f).Byte(79, 1).Char(80, 'N').F32(85, 3.5f).Byte(93, 1).Char(94, 'N').F32(99, 3.5f);
    g.Byte(107, 1).Char(108, 'N').F32(109, 10.0f).Char(113, 'N').Byte(114, 'H').I32(115, 1).I32(119, 1);
    // The last argument of Text is the capacity, and a length byte precedes the characters. The
    // name at 134 therefore occupies 1 + 12 = 13 bytes, and the next float starts at 147. The name
    // has exactly 12 characters, so a longer default does not fit here.
    g.F32(130, 4.999f).Text(134, "G1500010.HZE", 12).F32(147, 10.999f).Text(151, "G1500010.HZE", 12);
    g.Text(164, "G1500010.HZE", 20).F32(185, 3.25f).F32(189, 2.0f).F32(193, 86.8f);
    g.Store();
}

void DefaultToolPaths() {
    // The work area must already be set when this runs, which is why SetDefaultParams fills it
    // before it builds the first group.
    const TAreaRect& area = Params.WorkArea;
    const float xmin = area.lowerLeft.X, ymin = area.lowerLeft.Y;
    const float xmax = area.upperRight.X, ymax = area.upperRight.Y;
    // With the default area from 0 to 100 the centre is 50, 50, and the value stored at offset 70
    // is min(50, 50) = 50.
    const float cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    TGroupBuilder g(5);
    // The rectangle goes in as raw bytes. It takes 18 bytes, two points of 9, and so reaches from
    // 26 up to the next field at 44.
    g.F32(0, 0.5f).F32(8, 2.0f).F32(17, 0.1f).F32(21, 0.1f).Byte(25, 'W').Raw(26, &area, sizeof area);
    g.Byte(44, 'H').F32(45, 0.5f).F32(49, 1.0f).F32(53, 5.0f).Char(57, 'N');
    g.F32(58, cx).F32(62, cy).F32(70, std::min(cx, cy));
    g.F32(74, 1.0f).F32(82, 1.0f).Char(86, 'N').F32(87, 30.0f).F32(91, 30.0f).F32(95, 30.0f);
    g.F32(99, -30.0f).F32(103, 9999.0f).I16(115, 1).Byte(117, 1).Byte(118, 1).Byte(119, 2).Byte(120, 1);
    g.F32(121, 10000.0f).I16(125, 1).I16(127, 1).I16(129, 2);
    // 52 records of 48 bytes: 133 + 52 x 48 = 2629, the offset of the next value. Each record gets
    // three corners of the work area in the order upper left, upper right, lower left; for the
    // default area these are (0, 100), (100, 100) and (0, 0).
    for (size_t r = 133; r <= 2581; r += 48) {
        PutAreaPoint(g, r + 12, TAreaPoint{0, xmin, ymax});
        PutAreaPoint(g, r + 21, TAreaPoint{0, xmax, ymax});
        PutAreaPoint(g, r + 30, TAreaPoint{0, xmin, ymin});
    }
    g.F32(2629, 0.5f).F32(2633, 0.25f).F32(2637, 0.5f).Byte(2641, 1).Byte(2642, 1).F32(2643, 50.0f);
    g.F32(2647, 50.0f).F32(2651, 25.0f).F32(2655, 25.0f);
    for (size_t o = 2659; o <= 2671; o += 4) g.F32(o, 50.0f);
    g.F32(2675, 25.0f).F32(2679, 50.0f).F32(2683, 50.0f).F32(2687, 50.0f).F32(2691, 25.0f);
    g.F32(2695, 16.666667f).F32(2699, 50.0f).F32(2703, 33.333333f);
    g.Byte(2707, 1).Byte(2709, 1).F32(2711, 50.0f).F32(2715, 50.0f).F32(2724, 1.0f).F32(2728, 5.0f);
    // (5 - 1) x tan 30 degrees and 2 x sqrt(5^2 - (5 - 2)^2), as the dialog derives them.
    g.F32(2732, 30.0f).F32(2736, 2.3094011f).F32(2740, 10.0f);
    // The third value depends on the first two and is not computed here, so change them together.
    // With 3 in place of 2 it would be 2 x sqrt(25 - 4), about 9.165.
    g.F32(2744, 5.0f).F32(2748, 2.0f).F32(2752, 8.0f);
    g.F32(2768, 0.1f).Char(2772, 'J').F32(2774, 0.5f);
    // Angles in radians, a quarter turn each way. They are stored as floats, so kHalfPi is rounded
    // once from the double constant and the negative values match it exactly.
    g.F32(2779, kHalfPi).F32(2783, -kHalfPi).F32(2787, kHalfPi).F32(2791, -kHalfPi);
    g.F32(2803, 1.0f).I16(2807, 1).I16(2809, 1).F32(2815, 100.0f).F32(2819, 1.0f);
    g.F32(2823, kHalfPi).F32(2827, -kHalfPi).F32(2831, kHalfPi).F32(2835, -kHalfPi).I16(2843, 1);
    g.Store();
}

void DefaultSimpleGroups() {
    TGroupBuilder(6).F32(0, 1.0f).F32(4, 1.0f).F32(8, 1.0f).Store();

    // This group has its own initialiser, so its defaults are kept there and not as offsets here;
    // only the group number 7 is given at the write.
    TCorrectionSettings correction;
    InitCorrectionSettings(correction);
    WriteParamGroup(7, correction);

    TGroupBuilder(8).I32(0, 1).I32(4, 1).I32(8, 300).Byte(12, 1).Char(14, 'N').I32(15, 100).I32(19, 6)
        .I32(23, 6).I32(27, 6).Store();
}

// The current folder with its trailing backslash.
Str255 CurrentFolder() { return ExpandPath(""); }

void DefaultFolderTexts() {
    // The folder is read once, so the seven groups get the same path even if the current folder
    // changes later. The result depends on the current folder at the time of the call.
    const Str255 folder = CurrentFolder();
    for (int16_t n : {9, 10, 11, 12, 13, 26, 20}) TGroupBuilder(n).Text(0, folder.view()).Store();
    // A builder that is stored without any value writes a group of zero bytes. This is needed to
    // remove a text left from earlier settings.
    for (int16_t n : {39, 49, 50, 51, 61, 67}) TGroupBuilder(n).Store();
}

void DefaultToolTable() {
    const auto tools = std::make_unique<TToolTable>();
    // Runs over the whole table, unlike ResetLayerTools, which stops at kLayerCount. The entry
    // number is handed on because the colour of a blank tool is derived from it.
    for (size_t n = 0; n < std::size(tools->Tools); ++n)
        BlankToolEntry(static_cast<int16_t>(n), tools->Tools[n]);
    WriteGroup(*tools);
}

void DefaultGuideLines() {
    // Both groups share one record type, so the group number has to be passed along; the type
    // alone would not tell them apart.
    ResetGuideLines(TGuideLines::kGroup);
    ResetGuideLines(TGuideLines::kSecondGroup);
}

void DefaultGroups16To19() {
    TGroupBuilder(16).F32(12, 10.0f).F32(16, 10.0f).F32(24, 1.0f).F32(28, 1.0f).F32(32, 3.0f).F32(36, 10.0f).Store();

    TGroupBuilder g17(17);
    // This loop and the next interlock in slots of 3 bytes: a byte at 18, a 16-bit number at 19
    // and 20, the next byte at 21. There are ten bytes but nine numbers, because the last byte at
    // 45 is directly followed by the letter at 46.
    for (size_t o = 18; o <= 45; o += 3) g17.Byte(o, 51);
    for (size_t o = 19; o <= 43; o += 3) g17.I16(o, -1);
    g17.Byte(46, 'Z').Byte(47, 'S').Byte(48, 'E').Store();

    // The values form sets 54 bytes apart, starting at 2, 56, 110 and 164. Each set begins with a
    // byte that is followed by floats; the byte at 0 stands before them.
    TGroupBuilder(18).Byte(0, 1).Byte(2, 2).F32(3, 1.0f).F32(7, 0.75f).F32(11, -0.25f).Byte(56, 2)
        .F32(57, 2.0f).F32(61, 1.4f).F32(65, -0.6f).Byte(110, 4).F32(111, 1.0f).F32(115, 0.5f)
        .F32(119, -0.25f).F32(127, -0.25f).Byte(164, 4).F32(165, 2.1f).F32(169, 1.0f).F32(173, -0.5f)
        .F32(177, 0.1f).F32(181, -0.5f).Store();

    TGroupBuilder(19).Fill(0, 51, 1).Store();
}

void DefaultExchange() {
    TGroupBuilder g(21);
    g.Text(0, "TXT", 3).I16(4, -1).Char(6, 'J').Byte(7, 'L').F32(8, 300.0f).F32(12, 300.0f);
    g.F32(16, 10.0f).F32(20, 10.0f).Byte(24, 1).Byte(281, 4).Byte(282, 1).Byte(284, 1);
    const int16_t commands[7] = {3006, 3008, 3026, 3107, 3106, 3193, 3006};
    // Seven 16-bit numbers from 285 on end at 298, just before the text at 299. An eighth command
    // would overwrite the length byte of that text.
    for (size_t i = 0; i < 7; ++i) g.I16(285 + 2 * i, commands[i]);
    // No separator is added after WorkFolder, so it must already end in a backslash, and it must
    // be set before the defaults are built.
    g.Text(299, (Program.WorkFolder + "PROJECT" + "\\").view()).Fill(555, 5, 1);
    g.Store();
}

void DefaultMachine() {
    TGroupBuilder g(22);
    g.Byte(0, 2).Char(1, 'J').I16(3, 500).F32(5, 1.0f).Text(11, "AUSGABE.TXT").I16(267, 1);
    g.F32(271, 10.0f).F32(275, 6.0f).I16(279, 6).I16(281, 6400).F32(283, 60000.0f).F32(287, 5000.0f);
    g.Char(291, 'N').Char(292, 'N').Char(293, 'J').F32(294, 1.0f).Char(298, 'N').F32(299, 0.005f);
    g.F32(303, 480.0f).F32(307, 300.0f).F32(311, 60.0f).F32(315, 360.0f);
    for (size_t o = 319; o <= 331; o += 4) g.F32(o, 0.01f);
    g.Char(335, 'J').Char(344, 'J').F32(361, 1.0f).Char(365, 'X').Char(366, 'Y').Char(367, 'Z').Char(368, 'A');
    g.Byte(369, 1).I32(370, 9600).Byte(374, 'E').Byte(375, 1).Byte(376, 7).Byte(377, 1);
    g.Text(379, "111111111111111", 15).Byte(395, 3).Char(396, 'J').F32(397, 50.0f).F32(401, 0.1f);
    g.F32(405, 1.0f).Char(409, 'N').F32(422, 2.0f).Char(426, 'N');
    for (size_t o = 427; o <= 433; o += 2) g.I16(o, 1);
    // 99 records of 24 bytes, in which only the last four bytes get a value: 439 + 99 x 24 = 2815,
    // where the next field starts.
    for (size_t r = 439; r <= 2791; r += 24) g.F32(r + 20, 1.0f);
    g.Byte(2815, 'K').Byte(2816, 'R').F32(2833, 1.0f).F32(2849, 90.0f).Byte(2853, 1);
    // Twenty records of 52 bytes, ending at 2854 + 20 x 52 = 3894, the offset of the next field.
    for (size_t r = 2854; r <= 3842; r += 52) g.F32(r + 8, 1.5f).Char(r + 12, 'N').Char(r + 13, 'N');
    g.Char(3894, 'N').I16(3903, 1).I16(3905, 1).Char(3910, 'N').Char(3913, 'J').Char(3914, 'N');
    g.Char(3915, 'J').F32(3916, 20.0f).F32(3920, 40.0f).Byte(3924, 1).Char(3925, 'N').Char(3926, 'N');
    g.Char(3927, 'J').F32(3928, 1.0f).Char(3932, 'N').Char(3933, 'J').Char(3934, 'N').Char(3935, 'N');
    g.F32(3936, 0.5f).Char(3940, 'N').Char(3941, 'N').F32(3942, 1000.0f).F32(4010, 30.0f);
    g.F32(4026, 150.0f).F32(4042, -90.0f).F32(4058, 100.0f).Char(4074, 'J');
    g.Store();
}

// The numbers in the name are a range with gaps: DefaultFolderTexts writes group 26 and
// DefaultGroups40To48 writes group 28.
void DefaultGroups23To36() {
    TGroupBuilder(23).F32(0, 50000.0f).F32(4, 0.001f).F32(8, 4.0f).F32(12, 0.05f).Byte(16, 1).F32(17, 50.0f)
        .F32(21, 0.1f).Byte(25, 1).Char(26, 'J').Char(27, 'J').Store();

    // The hatch area follows the work area: left, top, right, bottom.
    const TAreaRect& area = Params.WorkArea;
    // For the default area this stores 0, 100, 100, 0. The order differs from TAreaRect, which
    // begins with the lower left corner, so the rectangle cannot be copied raw as in group 5.
    TGroupBuilder(24).F32(0, area.lowerLeft.X).F32(4, area.upperRight.Y).F32(8, area.upperRight.X)
        .F32(12, area.lowerLeft.Y).F32(16, 1.0f).F32(20, 0.5f).Byte(28, 1).Char(32, 'J').Byte(33, 4).Store();

    TGroupBuilder g25(25);
    for (size_t r = 0; r <= 58; r += 29) {
        g25.I16(r, -1).Byte(r + 2, 2).Byte(r + 3, 'R').Byte(r + 4, 'A').I16(r + 5, 50).I16(r + 9, 1);
        g25.Char(r + 11, 'J').Char(r + 12, 'N').Char(r + 13, 'J').F32(r + 18, 5.0f).Char(r + 22, 'N');
        // Three records of 29 bytes start at 0, 29 and 58. They are equal except for the byte at r
        // + 27, which is 1 only in the middle one.
        g25.F32(r + 23, 0.5f).Byte(r + 27, r == 29 ? 1 : 0).Byte(r + 28, 1);
    }
    g25.Store();

    TGroupBuilder(27).F32(0, 0.05f).F32(4, 45.0f).F32(8, 32.0f).I16(12, 1).F32(18, 0.5f).F32(22, 0.1f)
        .F32(284, 1.0f).F32(288, 1.0f).Char(292, 'N').Char(293, 'N').I16(294, 1).I16(296, 1006)
        .F32(302, 0.3f).F32(317, 150.0f).F32(321, 2.0f).F32(325, 10.0f).F32(329, 80.0f).I16(343, 5)
        .F32(345, 45.0f).F32(351, 1.0f).F32(355, 0.01f).F32(359, 1.0f).F32(365, 2.0f).Store();

    TGroupBuilder(29).Char(0, 'J').Char(1, 'J').F32(2, 100.0f).F32(6, 100.0f).Char(10, 'J').F32(11, 100.0f)
        .F32(15, 100.0f).Store();
    TGroupBuilder(30).I16(2, 1).I16(4, 2).F32(10, 0.5f).F32(14, 0.1f).F32(18, 0.5f).Store();
    TGroupBuilder(31).I16(0, 4).F32(2, 360.0f).Char(6, 'N').Store();

    TGroupBuilder g32(32);
    for (size_t o = 6; o <= 14; o += 2) g32.I16(o, 1);
    g32.F32(20, 20.0f).F32(24, 20.0f).I16(28, 16).Char(30, 'N').F32(31, 50.0f).Byte(39, 1).Byte(40, 1);
    g32.Byte(41, 1).I16(42, 1).Char(48, 'J').I16(66, 1).F32(68, 0.05f).Byte(72, 1).F32(73, 1.0f);
    g32.F32(77, 1.0f).I32(81, 10).F32(85, 0.2f).F32(89, -1.0f).F32(97, 100.0f).Char(101, 'N');
    g32.F32(102, 8.0f).F32(106, 1.0f).Char(110, 'N').I16(111, 1).F32(113, 5.0f).Char(117, 'N').Char(118, 'N');
    g32.Store();

    TGroupBuilder(33).F32(0, 25.0f).F32(4, 20.0f).F32(9, 10.0f).F32(13, 11.0f).F32(18, 10.0f).F32(22, 9.0f)
        .I16(26, 20).I16(36, 3).F32(48, 100.0f).Text(52, "G1500010.HZE", 12).Byte(65, 'K').F32(66, 4.0f)
        .Byte(70, 'V').F32(71, 1.0f).F32(83, 2.5f).Byte(87, 154).Byte(96, 'P').F32(97, 15.0f)
        .Byte(204, 179).Byte(205, 126).Store();

    const Str255 notepad = GetWindowsDir() + "\\" + "NOTEPAD.EXE";
    TGroupBuilder g34(34);
    // The path is entered only if the program exists there. The group is stored in either case, so
    // without it the text is empty and no older path remains.
    if (FileExistsChecked(notepad.view())) g34.Text(0, notepad.view());
    g34.Store();

    TGroupBuilder(35).F32(0, 0.5f).F32(4, 5.0f).F32(8, 90.0f).F32(12, 3.2f).F32(16, 0.5f).F32(24, 100.0f)
        .F32(32, 20.0f).Byte(36, 1).I16(37, 1).F32(39, 100.0f).I16(43, 1).F32(47, 90.0f).F32(51, 3.0f)
        .F32(55, 0.2f).F32(59, 1.0f).F32(63, 1.0f).F32(67, 10.0f).F32(71, 1.5f).F32(75, 50.0f)
        .F32(79, 20.0f).Char(83, 'J').Char(84, 'J').Char(85, 'N').I16(86, 1).Store();

    TGroupBuilder(36).F32(0, 0.15f).F32(4, 0.1f).Byte(8, 1).Byte(9, 'D').Store();
}

void DefaultGroups40To48() {
    TGroupBuilder(40).Store();
    TGroupBuilder(41).Store();

    static constexpr float kSteps[29] = {10.0f, 0.5f,  1.0f,  2.0f,  5.0f,  10.0f, 20.0f, 50.0f,  100.0f, 200.0f,
                                         500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 5.0f, 10.0f, 20.0f, 30.0f,
                                         40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 95.0f, 100.0f, 100.0f, 100.0f};
    TGroupBuilder g42(42);
    // Written as consecutive floats, 29 x 4 = 116 bytes. The position in kSteps decides which
    // setting a value belongs to, so the repeated numbers in the list must not be removed.
    for (size_t i = 0; i < 29; ++i) g42.F32(4 * i, kSteps[i]);
    g42.Store();

    TGroupBuilder g43(43);
    // Three arrays of 11 lie behind each other, not 11 records: 16-bit numbers from 0 to 21, bytes
    // from 22 to 32, floats from 33 to 76. A change of the count moves the start of the second and
    // third array, so 22 and 33 would have to change with it.
    for (size_t i = 0; i < 11; ++i) g43.I16(2 * i, 1).Byte(22 + i, 'L').F32(33 + 4 * i, 45.0f);
    g43.Store();

    TGroupBuilder(45).F32(10, 10.0f).F32(14, 3.0f).F32(18, 1.0f).F32(22, 0.1f).F32(34, 2.0f).F32(38, 0.1f)
        .F32(46, 1.0f).F32(50, 1.0f).F32(54, 1.2f).F32(62, 10.0f).F32(66, 8.0f).F32(70, 1.0f).Byte(331, 1)
        .F32(332, 1.0f).F32(340, 2.0f).F32(344, 90.0f).F32(352, 0.5f).F32(360, 1.5f).F32(364, -90.0f)
        .F32(372, 1.0f).F32(380, 2.0f).F32(388, 90.0f).F32(396, 90.0f).F32(400, 1.0f).F32(416, 90.0f).Store();

    TGroupBuilder(46).Store();

    TGroupBuilder(28).Text(0, "#Rad003.000").Byte(256, 5).Byte(257, 1).Byte(258, 3).F32(259, 0.2f)
        .F32(263, 10.0f).F32(271, 0.1f).F32(275, 0.0390625f).F32(279, 1.0f).F32(283, 1.0f).Store();

    TGroupBuilder g47(47);
    g47.Byte(0, 1).Byte(1, 1);
    for (size_t o = 3; o <= 10; ++o) g47.Byte(o, 1);
    g47.Store();

    TGroupBuilder(48).F32(0, 2.0f).F32(4, 1.0f).I16(8, 1).I16(10, 2).I16(12, 1).I16(14, 1).F32(16, 0.1f).Store();
}

void DefaultGroups52To69() {
    TGroupBuilder(52).Byte(516, 4).Store();
    TGroupBuilder(53).Byte(260, 4).Store();
    TGroupBuilder(54).F32(0, 1.0f).Byte(9, 4).Store();
    TGroupBuilder(55).I16(0, 2).I16(2, 1).F32(4, 0.01f).Store();
    TGroupBuilder(56).Store();
    TGroupBuilder(57).Byte(0, 1).F32(9, 50.0f).F32(13, 10.0f).F32(21, 100.0f).Byte(25, 1).F32(26, 90.0f)
        .F32(30, 30.0f).F32(34, 105.0f).F32(38, 75.0f).Store();
    TGroupBuilder(58).F32(0, 50.0f).F32(4, 10.0f).Byte(8, 1).Byte(9, 1).Byte(10, 3).Byte(11, 3).F32(12, 1.0f)
        .I16(16, 1000).I16(18, 1).I16(85, -1).I16(101, 1).Byte(115, 1).Byte(116, 1).Byte(117, 1).I16(118, 9)
        .Byte(120, 1).Store();
    TGroupBuilder(59).F32(0, 50.0f).F32(4, 30.0f).F32(8, 5.0f).Byte(12, 5).Store();
    TGroupBuilder(60).Char(0, 'N').F32(1, 0.05f).Byte(5, 1).Char(6, 'N').Byte(7, 3).F32(8, 30.0f)
        .F32(12, 0.01f).I16(18, 1).Store();
    TGroupBuilder(62).F32(0, 1.0f).F32(4, 1.0f).Byte(12, 2).Byte(13, 1).Byte(14, 4).Store();
    TGroupBuilder(63).F32(4, 1.0f).F32(8, 1.0f).Byte(12, 4).Byte(13, 2).Byte(14, 1).Store();
    TGroupBuilder(64).Store();

    TGroupBuilder g65(65);
    // Ten records of 47 bytes. The text starts at r + 6 and takes a length byte and 40 characters,
    // which fills the record exactly to its end. "leer" is German for empty.
    for (size_t r = 0; r <= 423; r += 47) g65.Text(r + 6, "leer", 40);
    g65.Store();

    TGroupBuilder(66).F32(0, 1.0f).F32(4, 1.0f).F32(8, 1.0f).F32(12, 1.0f).Byte(24, 4).Byte(25, 1).Store();

    TGroupBuilder g68(68);
    g68.F32(0, 100.0f).F32(4, 100.0f).F32(8, 10.0f).F32(12, 11.0f).F32(16, 10.0f).F32(20, 9.0f);
    g68.Text(24, "G1500010.HZE").I32(65, 4).F32(69, 45.0f).Byte(73, 'Z').I32(82, 3).I32(86, 5);
    g68.F32(106, 100.0f).F32(110, 100.0f);
    for (size_t o = 114; o <= 134; o += 4) g68.F32(o, 5.0f);
    g68.I16(140, 8).I32(142, 1).I16(154, 1).I16(156, 1).I16(158, 1).I16(160, 1);
    g68.Store();

    SetOutputRouteDefault();
}

void DefaultGroups70To83() {
    TToolRecord tool;
    // The record is later copied into the group byte by byte, so bytes that InitToolRecord or the
    // assignments below do not set must not hold random stack contents.
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    InitToolRecord(tool, LayerColour(0));
    tool.FEt = 0.1f;
    tool.Off = 0.5f;
    tool.FrS = 0.05f;
    tool.FWi = 20.0f;
    tool.VXY = 1.0f;
    tool.EVZ = 0.5f;
    tool.Spd = 30000.0f;
    tool.WSt = 1;
    TGroupBuilder(70).I16(0, 16).F32(6, 20.0f).I16(10, 45).F32(12, 10.0f).I16(16, 2).Char(18, 'N')
        .Char(19, 'N').Raw(20, &tool, sizeof tool).Store();

    WriteGroup(T3DOutputSettings{0, 1.0f, 1});
    TGroupBuilder(72).Store();
    TGroupBuilder(73).Text(0, (CurrentFolder() + "\\HSchild\\").view()).Store();

    // Pairs of byte offset and value for group 74; offsets that are not listed stay zero. Two
    // offsets must be at least 4 apart, the size of a float, or the later value would damage the
    // earlier one.
    static constexpr std::pair<uint16_t, float> kDisplay[] = {
        {16, 100.0f},  {33, 127.0f},  {50, 127.0f},  {54, -127.0f}, {58, -127.0f}, {75, 127.0f},
        {79, -127.0f}, {83, 127.0f},  {104, 127.0f}, {125, 127.0f}, {129, 127.0f}, {133, -127.0f},
        {150, 127.0f}, {154, 40.0f},  {158, -127.0f}, {166, 40.0f}, {175, 127.0f}, {179, 112.0f},
        {183, -127.0f}, {187, -20.0f}, {200, 127.0f}, {204, 112.0f}, {208, -10.0f}, {212, -30.0f},
        {225, 127.0f}, {229, 90.0f},  {233, 50.0f},  {237, -40.0f}, {241, 20.0f},  {250, 127.0f},
        {254, 50.0f},  {258, 60.0f},  {262, -40.0f}, {266, 20.0f},  {275, 127.0f}, {279, 40.0f},
        {283, -30.0f}, {287, -20.0f}, {291, -100.0f}, {300, -127.0f}, {304, 127.0f}, {308, 127.0f},
        {312, -10.0f}, {325, -120.0f}, {329, 69.0f}, {333, 71.0f},  {337, -30.0f},
    };
    TGroupBuilder g74(74);
    for (auto [offset, value] : kDisplay) g74.F32(offset, value);
    g74.Store();

    TGroupBuilder g75(75);
    g75.Text(512, (Program.WorkFolder + "Plot\\Vumo.plt").view());
    g75.F32(1280, 90.4f).F32(1284, 72.4f).F32(1288, 20.0f).F32(1292, 0.8f).I16(1296, 2).F32(1298, 1.25f);
    g75.F32(1302, 1.25f).F32(1306, 1.25f).I16(1310, -1).F32(1312, 16.0f).F32(1316, 20.0f);
    g75.F32(1328, 22.6f).F32(1332, 39.0f).F32(1336, 53.5f).F32(1340, 72.5f).F32(1344, 83.0f).F32(1348, 90.4f);
    g75.F32(1352, 22.6f).F32(1356, 25.0f).F32(1360, 28.5f).F32(1364, 38.5f).F32(1368, 54.0f).F32(1372, 72.4f);
    // Six 16-bit numbers from 1376 to 1387, directly followed by the float at 1388.
    for (size_t o = 1376; o <= 1386; o += 2) g75.I16(o, 1);
    g75.F32(1388, 0.05f).F32(1392, 0.015f).F32(1491, 0.5f).F32(1495, 2.0f).I16(1500, 2).F32(1504, 0.1f);
    g75.F32(1508, 0.2f).F32(1512, 0.15f).F32(1516, 140.0f).I16(1520, 2).F32(1524, 20.0f).F32(1528, 0.5f);
    g75.F32(1532, 45.0f).I16(1540, 3).I16(1542, 60).I16(1544, 1).F32(1546, 30.0f).F32(1550, 99.0f);
    g75.F32(1556, 15.0f).F32(1560, 40.0f).I16(1564, 2).I16(1570, 1).I16(1572, 2).F32(1574, 18.0f);
    g75.F32(1586, 20.0f).I16(1590, 6).I16(1592, 2).I16(1594, 2).F32(1596, 18.0f).F32(1604, 15.0f);
    g75.F32(1608, 15.0f).F32(1612, 0.1f).I32(1620, 8).F32(1624, 3.0f).F32(1632, 0.2f).I16(1636, 1);
    g75.Store();

    TGroupBuilder(76).I32(0, 16911).I16(4, 2).I16(6, 1).I16(8, 1).I32(10, 10000).F32(14, 30.0f).Store();
    TGroupBuilder(77).Text(0, CurrentFolder().view()).Byte(321, 50).I16(322, 2010).I16(324, 1).I16(326, 2)
        .I16(328, 1).Text(330, "leer").Store();
    TGroupBuilder(78).I16(2, 1).I16(4, 1).F32(6, 1.0f).Store();

    TGroupBuilder g79(79);
    g79.Char(2, 'J').Char(3, 'N').I16(4, 16).F32(6, 25.0f).I16(10, 2).F32(16, 45.0f).Char(20, 'J').I16(21, 1);
    g79.F32(31, 8.0f).Byte(35, 1).F32(36, 2.0f).F32(40, 1.0f).I16(44, 1).F32(48, 1.0f).I16(52, 1);
    g79.F32(54, 1.0f).F32(58, 1.0f).F32(62, 1.0f).I16(66, 6);
    // Seventeen floats from 68 on, ending where the next value starts at 136.
    for (size_t o = 68; o <= 132; o += 4) g79.F32(o, 1.9f);
    g79.F32(136, 3.0f).I16(140, 1).F32(142, 10.0f).F32(146, 10.0f);
    g79.Store();

    ResetLayerCorrectionSettings();

    TGroupBuilder(81).Store();
    TGroupBuilder(82).I32(4, 16).F32(8, 1.0f).F32(12, 3.0f).I32(16, 5).I32(20, 2).I32(24, 2).I32(28, 1)
        .I32(32, 1).Store();
    // The 16 stored at offset 16 and the 16 that selects the file name belong together; change
    // both or the number and the name would disagree.
    TGroupBuilder(83).F32(0, 95.0f).F32(4, 45.0f).F32(8, 60.0f).F32(12, 150.0f).I16(16, 16)
        .Text(18, DrawingLayerFileName(16)).Store();
}
// clang-format on

} // namespace

void ResetIntersectionMarks() {
    WriteGroup(TIntersectionMarks{});
}

// ClearGuideLines works on a zeroed record, so whatever it leaves untouched is written as 0. The
// caller chooses the group, which lets one function serve both sets of guide lines and reset one
// without the other.
void ResetGuideLines(int16_t group) {
    TGuideLines g{};
    ClearGuideLines(g);
    WriteParamGroup(group, g);
}

void ResetLayerTools() {
    const auto tools = std::make_unique<TToolTable>();
    // The stored table is read first because the whole group is written back. Only the first
    // kLayerCount entries are blanked; without this read the entries after them would be lost as
    // zeros.
    ReadParamGroup(TToolTable::kGroup, *tools);
    for (int16_t n = 0; n < kLayerCount; ++n) BlankToolEntry(n, tools->Tools[n]);
    WriteGroup(*tools);
}

void ResetLayerCorrectionSettings() {
    TGroupBuilder g80(80);
    // 51 identical records of 75 bytes, 3825 in all. The last float at r + 71 ends with the
    // record, so a new field needs a longer record and a new step.
    for (size_t r = 0; r <= 3750; r += 75) {
        g80.I16(r, -1).I16(r + 2, -1).I16(r + 8, 1).I16(r + 10, 2).I16(r + 12, 1).F32(r + 14,
                                                                                      20.0f);
        g80.I16(r + 18, 1)
            .F32(r + 20, 20.0f)
            .F32(r + 24, 20.0f)
            .Char(r + 28, 'N')
            .F32(r + 33, 1.0f);
        g80.F32(r + 37, 30.0f).Char(r + 41, 'N').I16(r + 42, 2).I16(r + 44, 1).F32(r + 46, 100.0f);
        g80.Char(r + 50, 'N').I16(r + 51, 1).F32(r + 53, 5.0f).Char(r + 57, 'N').Char(r + 58, 'N');
        g80.F32(r + 59, 95.0f).F32(r + 63, 60.0f).F32(r + 67, 50.0f).F32(r + 71, 150.0f);
    }
    g80.Store();
}

void InitTextFontRecord(uint8_t record[160]) {
    // Bytes 57 .. 157 and 159 belong to the caller.
    std::memset(record, 0, 57);
    // A short string set by hand: the length 12 at byte 8, then the characters in bytes 9 to 20. A
    // name of another length would need a new length byte and must still end before the letter at
    // 21.
    record[8] = 12;
    std::memcpy(record + 9, "G1500010.HZE", 12);
    // The floats lie at offsets such as 22 and 53 that are not multiples of 4. Copying the bytes
    // avoids writing through a misaligned float pointer.
    auto putF = [&](size_t o, float v) { std::memcpy(record + o, &v, 4); };
    record[21] = 'K';
    putF(22, 10.0f);
    record[26] = 'V';
    putF(27, 1.0f);
    putF(31, 1.0f);
    putF(39, 2.5f);
    record[43] = 'Z';
    record[52] = 'P';
    putF(53, 15.0f);
    // This byte lies outside the range cleared at the start, so it has to be set separately.
    record[158] = 0;
}

void ResetTextFontSettings() {
    // The braces are needed: InitTextFontRecord leaves bytes 57 to 157 and 159 alone, and without
    // them undefined stack bytes would be written into group 38.
    uint8_t record[160] = {};
    InitTextFontRecord(record);
    record[57] = 0;
    WriteParamGroup(38, record, sizeof record);
}

void SetDefaultParams() {
    // An existing image is kept and overwritten group by group, so a repeated call does not
    // invalidate pointers to it. On the first call it must be created before the header is cleared
    // below.
    if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
    // Set before any group is built, because DefaultToolPaths and DefaultGroups23To36 read the
    // area from Params. Moving this line behind them would derive their geometry from the previous
    // work area.
    Params.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
    Params.WorkAreaGuides = TAreaRect{};
    std::memset(Params.Image->bytes, 0, kParamHeaderSize);

    DefaultGeneral();
    DefaultOutput();
    DefaultDisplay();
    DefaultScale();
    DefaultToolPaths();
    DefaultSimpleGroups();
    DefaultFolderTexts();
    SetNcOutputDefaults();
    DefaultToolTable();
    DefaultGroups16To19();
    DefaultGuideLines();
    ResetTextFontSettings();
    DefaultExchange();
    DefaultMachine();
    DefaultGroups23To36();
    ResetIntersectionMarks();
    DefaultGroups40To48();
    DefaultGroups52To69();
    DefaultGroups70To83();
}

void SetMachineSettingsDefaults() {
    // Rewrites group 22 alone, so the machine settings can be reset while the other groups keep
    // the user's values.
    DefaultMachine();
}

void BlankToolEntry(int16_t n, TToolRecord& tool) {
    // Zeroing first makes the result independent of the entry's old contents, including bytes that
    // InitToolRecord does not write. The cast to void* tells the compiler that overwriting the raw
    // bytes of a class object is intended.
    std::memset(static_cast<void*>(&tool), 0, sizeof(TToolRecord));
    InitToolRecord(tool, LayerColour(n));
}

} // namespace vumo
