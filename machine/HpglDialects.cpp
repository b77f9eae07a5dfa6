// The HP-GL machine dialects as data: what each controller is sent for a start, a feed, a move
// and an end, in the controller's own words. The writer (HpglWriter.cpp) fills in the values.
#include "machine/HpglWriter.h"

#include "platform/HMessages.h"

namespace vumo {

namespace {

using P = THpglPassOver;
using F = THpglFollow;
using E = THpglEndStart;

// clang-format off
constexpr THpglDialect kDialects[] = {
    {.code = -1, .name = "HPGL (2D)", .menuEntry = 1, .iconKey = "FILTERHP", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = "IN;PA;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "PD{x}{s}{y};", .move = "PU{x}{s}{y};", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpXY, .followWhenPassed = false, .follow = F::XY,
     .speed = "VS{v};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "SP0;", .nameMessage = 0},
    {.code = 2, .name = "PERITEC (2,5D)", .menuEntry = 2, .iconKey = "ExportFr", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = "IN;PU;MC1;", .headerLastTool = 0, .headerMoveOp = true,
     .cut = "PD; PR {dx}{s}{dy};", .move = "PU; PR {dx}{s}{dy};", .other = "{dx}{s}{dy};",
     .cutSame = "PR {dx}{s}{dy};", .moveSame = "PR {dx}{s}{dy};", .otherSame = "PR {dx}{s}{dy};",
     .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpNoSteps, .followWhenPassed = false, .follow = F::StepsXY,
     .speed = "", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "MC0", .nameMessage = 0},
    {.code = 0, .name = "PERITEC (3D)", .menuEntry = 3, .iconKey = "ExportFr", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = ";IN;MC1;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "MR{dx}{s}{dy}{s}{dz};", .move = "MR{dx}{s}{dy}{s}{dz};", .other = "MR{dx}{s}{dy}{s}{dz};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::Never, .followWhenPassed = false, .follow = F::Steps,
     .speed = "", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "MC0", .nameMessage = 0},
    {.code = 1, .name = "SEI ", .menuEntry = 4, .iconKey = "FilterSEI", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = "PA;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "Z{x}{s}{y}{s}{-z};", .move = "PU{x}{s}{y};", .other = "Z{x}{s}{y}{s}{-z};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::Never, .followWhenPassed = false, .follow = F::XYZCutsOnly,
     .speed = "VS{v100};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "SP;", .nameMessage = 2352},
    {.code = 3, .name = "SEI ", .menuEntry = 5, .iconKey = "FilterSEI", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = "PA;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "Z{x}{s}{y}{s}{-z};", .move = "PU{x}{s}{y};", .other = "Z{x}{s}{y}{s}{-z};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::Never, .followWhenPassed = false, .follow = F::XYZCutsOnly,
     .speed = "VS{v100};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "SP;", .nameMessage = 2353},
    {.code = 4, .name = "PORTATEC", .menuEntry = 6, .iconKey = "FILTERPORTATEC", .is3D = false,
     .before = BeforeStepTest | BeforeOptions | BeforeArcPaths | BeforeMoveOpZero, .oneLine = false,
     .header = "IN5000;KO2;{ns}@E;I3;SM0010;SS{flags};", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "PD;PA{x}{s}{y}{s}{z};", .move = "PU;PA{x}{s}{y}{s}{z};", .other = "{x}{s}{y}{s}{z};",
     .cutSame = "PA{x}{s}{y}{s}{z};", .moveSame = "PA{x}{s}{y}{s}{z};", .otherSame = "PA{x}{s}{y}{s}{z};",
     .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpWithin001, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "VS{mms};", .arcs = true,
     .endStart = E::None, .endFeed = 0, .end = "E3;EJ{px}{s}{py};", .nameMessage = 0},
    {.code = 11, .name = "TEETZ Mimaki", .menuEntry = 7, .iconKey = "FilterTeetz", .is3D = true,
     .before = BeforeNone, .oneLine = false,
     .header = "IN;\nPU;\n!MC1;\n!PZ0,100;\n!VZ5;", .headerLastTool = 0, .headerMoveOp = true,
     .cut = "ZM{x}{s}{y}{s}{z};", .move = "PU;PA{x}{s}{y};", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "",
     .cutAfterMove = "PD;\nZM{x}{s}{y}{s}{z};", .moveAfterMove = "PA{x}{s}{y};",
     .moveFeed = 0, .passOver = P::MoveSameOpExactXY, .followWhenPassed = true, .follow = F::XYZ,
     .speed = "VS{mms}", .arcs = false,
     .endStart = E::PenZUp, .endFeed = 0, .end = "SP;", .nameMessage = 0},
    {.code = 5, .name = "TEETZ 3D", .menuEntry = 8, .iconKey = "FilterTeetz", .is3D = true,
     .before = BeforeNone, .oneLine = true,
     .header = ":P{off},{fet},{plunge100},0,{xy100},", .headerLastTool = 0, .headerMoveOp = true,
     .cut = "V{dx},{dy},{dz},", .move = "W0,\nR{x},{y},", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpCutXYZMoveXY, .followWhenPassed = true, .follow = F::XYZ,
     .speed = "P{off},{fet},{mms100},0,{mms100},", .arcs = false,
     .endStart = E::None, .endFeed = 0,
     .end = "\x03" "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,"
            "S10000,10000,;;;;;;;;;;;;;", .nameMessage = 0},
    {.code = 15, .name = "Z\xFCnd 2D", .menuEntry = 9, .iconKey = "FilterZuend", .is3D = false,
     .before = BeforeOptions, .oneLine = false,
     .header = "DS1;\nPA;PU;\nPB2,{b42};\nPB4,{b40};\nAS{as10},{as1};", .headerLastTool = 0,
     .headerMoveOp = false,
     .cut = "PA{x}{s}{y};", .move = "PU{x}{s}{y};", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "",
     .cutAfterMove = "PD{x}{s}{y};", .moveAfterMove = "PA{x}{s}{y};",
     .moveFeed = 0, .passOver = P::SameOpXY, .followWhenPassed = true, .follow = F::XY,
     .speed = "VS{vw};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "ZT0;\nPB2,0;PB4,0;\nSD0;", .nameMessage = 0},
    {.code = 6, .name = "Z\xFCnd M-Line 3D", .menuEntry = 10, .iconKey = "FilterZuend", .is3D = true,
     .before = BeforeOptions, .oneLine = false,
     .header = "PA;SP1;ZT1;VF16.6;", .headerLastTool = 1, .headerMoveOp = false,
     .cut = "MW{x}{s}{y}{s}{z};", .move = "MF{x}{s}{y}{s}{z};", .other = "MW{x}{s}{y}{s}{z};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::Never, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "VW{vw};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "ZT0;", .nameMessage = 0},
    {.code = 7, .name = "Mimaki 3D", .menuEntry = 11, .iconKey = "FilterMimaki", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = "DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "ZM{x}{s}{y}{s}{z};", .move = "ZM{x}{s}{y}{s}{z};", .other = "ZM{x}{s}{y}{s}{z};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::Never, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "VS{mms3};\n!VZ{mms3};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "!MC0;", .nameMessage = 0},
    {.code = 9, .name = "MultiCam", .menuEntry = 12, .iconKey = "MULTICAM", .is3D = true,
     .before = BeforeOptions | BeforeArcPaths, .oneLine = false,
     .header = ";IN;ZZ1;PA;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "PD{x}{s}{y}{s}{z};", .move = "PU{x}{s}{y}{s}{z};", .other = "{x}{s}{y}{s}{z};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpExact, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "SF{mms};", .arcs = true,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "SP0;", .nameMessage = 0},
    {.code = 12, .name = "Gravograph 2D", .menuEntry = 13, .iconKey = "GravographIco", .is3D = false,
     .before = BeforeNone, .oneLine = false,
     .header = "IN;PA;\n!MC1;\n!DR 0;\nPU 0,0;\nVS0;", .headerLastTool = 0, .headerMoveOp = false,
     .cut = "PD{x}{s}{y};", .move = "PU{x}{s}{y};", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpXY, .followWhenPassed = false, .follow = F::XY,
     .speed = "VS{mms};", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "SP0;", .nameMessage = 0},
    {.code = 13, .name = "Gravograph 3D", .menuEntry = 14, .iconKey = "GravographIco", .is3D = true,
     .before = BeforeNone, .oneLine = false,
     .header = "^DF", .headerLastTool = -1, .headerMoveOp = false,
     .cut = "Z {x}{s}{y}{s}{-z}", .move = "PU {x}{s}{y}", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 2.3f, .passOver = P::SameOpXYZ, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "V {mms}", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "! 0\nH", .nameMessage = 0},
    {.code = 14, .name = "VISION", .menuEntry = 15, .iconKey = "_VISION", .is3D = true,
     .before = BeforeArcPaths, .oneLine = false,
     .header = "IN;\nZD0;\nPA;", .headerLastTool = -1, .headerMoveOp = false,
     .cut = "PZ{x}{s}{y}{s}{z}", .move = "PU{x}{s}{y}", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 5.0f, .passOver = P::SameOpCutXYZMoveXY, .followWhenPassed = false,
     .follow = F::XYZCutsOnly,
     .speed = "VS{vision}\nVZ{vision}", .arcs = true,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "XP;", .nameMessage = 0},
    {.code = 10, .name = "vhf CNC 950", .menuEntry = 16, .iconKey = "LOGO_VHF", .is3D = true,
     .before = BeforeOptions, .oneLine = false,
     .header = "", .headerLastTool = -1, .headerMoveOp = false,
     .cut = "PA{x}{s}{-y}{s}{z};", .move = "GA{x}{s}{-y}{s}{z};", .other = "GA{x}{s}{-y}{s}{z};",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::ExactAnyOp, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "VS{mms1000};", .arcs = false,
     .endStart = E::Vhf, .endFeed = 0, .end = "", .nameMessage = 0},
    {.code = 16, .name = "Roland 2D", .menuEntry = 17, .iconKey = "_ROLANDDG", .is3D = true,
     .before = BeforeNone, .oneLine = false,
     .header = "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;\n!RC20000;!MC1;\n!PZ0,4250;",
     .headerLastTool = 1, .headerMoveOp = false,
     .cut = "^PD{x}{s}{y};", .move = "^PU{x}{s}{y};", .other = "",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 0, .passOver = P::SameOpXY, .followWhenPassed = false, .follow = F::XY,
     .speed = "^VS{mms}\n!VZ{mms}", .arcs = false,
     .endStart = E::LiftAndPark, .endFeed = 0, .end = "^PU;!MC0;\n!PZ0,4250;^PU;", .nameMessage = 0},
    {.code = 8, .name = "Roland 3D", .menuEntry = 18, .iconKey = "_ROLANDDG", .is3D = true,
     .before = BeforeNone, .oneLine = false,
     .header = "!MC 1\n!RC 20000", .headerLastTool = 1, .headerMoveOp = false,
     .cut = "Z {x}{s}{y}{s}{-z}", .move = "Z {x}{s}{y}{s}{-z}", .other = "Z {x}{s}{y}{s}{-z}",
     .cutSame = "", .moveSame = "", .otherSame = "", .cutAfterMove = "", .moveAfterMove = "",
     .moveFeed = 6.0f, .passOver = P::Never, .followWhenPassed = false, .follow = F::XYZ,
     .speed = "V {mms}\nF {mms}", .arcs = false,
     .endStart = E::None, .endFeed = 6.0f,
     .end = "Z {cx}{s}{cy}{s}{lift}\n!MC 0\nZ {px}{s}{py}{s}{lift}\n!ZM 0\n!ZM 0", .nameMessage = 0},
};
// clang-format on

} // namespace

// The rows stand in menu order, entries 1 to 18, while the codes are scattered: entry 1 has code
// -1 and entry 18 has code 8. FindHpglDialect therefore goes by the code and not by the index. The
// codes must stay unique, since the lookup stops at the first match, and -1 is a real dialect, so
// it cannot serve as a mark for "none". BeforeArcPaths stands in just the rows that set arcs; a
// new row that takes arc commands needs both.
std::span<const THpglDialect> HpglDialects() {
    // The span points into a constant table with static lifetime, so it stays valid for the whole
    // run. In the texts, THpglWriter::Fill replaces each name in braces, and a line feed splits a
    // text into output lines. With a step of 0.025 mm and a comma as separator, "PD{x}{s}{y};" at
    // x 10 and y 5 becomes "PD400,200;". Rows with oneLine get no line ends from Write. The
    // literal after "\x03" is split because the "D1" behind it would otherwise be read as more
    // digits of the escape.
    return kDialects;
}

// Gives the row of a code as a pointer into the table, so THpglWriter can keep it without a copy.
// An unknown code gives null, which a caller has to test before it reads a field: the writer then
// sends no header, move, tool change or end, and HpglDialectName answers with a fixed word.
const THpglDialect* FindHpglDialect(int16_t code) {
    // The move texts of a row work together in THpglWriter::Move: cut serves lines, move serves
    // travel and other serves the rest. An empty one of these means that nothing is sent and the
    // writer's position stays as it was. The Same and AfterMove texts are exceptions for a
    // repeated operation and for what follows a travel; left empty, they fall back to the plain
    // text. Code 2 starts a cut with "PD; PR 40,0;" and goes on with "PR 40,0;" as long as cuts
    // follow each other.
    for (const THpglDialect& d : kDialects)
        if (d.code == code) return &d;
    // There is no default row: a code outside the table must not quietly send another controller's
    // commands.
    return nullptr;
}

// Builds the display name as a new string from the row's name and, where the row asks for it, a
// message text. The result belongs to the caller and is not tied to the table.
std::string HpglDialectName(int16_t dialect) {
    const THpglDialect* d = FindHpglDialect(dialect);
    // The codes run from -1 to 16 without a gap, so -1 still finds a row, while -2 or 17 ends
    // here.
    if (!d) return "unbekannt";
    // Codes 1 and 3 have the same name in the table, and messages 2352 and 2353 tell them apart.
    // The blank at the end of that name separates the two parts, so it has to stay. A message
    // number of 0 means that nothing is added.
    if (d->nameMessage) return std::string(d->name) + GetText(d->nameMessage, -20).str();
    // The name goes out in the bytes of the table. The \xFC in two of the names is one byte of a
    // single-byte character set and not valid UTF-8, so code that expects UTF-8 has to convert it
    // first.
    return d->name;
}

} // namespace vumo
