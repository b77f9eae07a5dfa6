/*
 * Keeps the relief objects of the relief object layer in order: it lists them with icons and a
 * short summary, moves them within the layer, finds the path nearest to a click and gives an
 * object new contours. The layer is a flat run of vector records in which a path start's Z carries
 * the object's number, so an object may own several paths, and paths without a number lie between
 * them. List indices count objects by first appearance, while positions count records; the
 * functions here convert between the two. Both commands first let the user point at a path, then
 * pass its record position on. The list editor works through the layer file, so each move is
 * written before the list is drawn again.
 */
#include "relief/generators/ReliefObjectList.h"

#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/MenuData.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Sculpt.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// A layer file of this size or smaller counts as holding no objects, and picking stops with an
// error message before any input is asked for.
constexpr int32_t kEmptyLayerBytes = 25;
constexpr int32_t kSummaryLength = 50;
constexpr uint32_t kListColour = RgbColour(240, 255, 240);

// ---- Summaries -------------------------------------------------------------------------------

// A number of a summary: one blank, up to 3 decimals, " 0" for anything that small.
std::string Num(double x) {
    // The size test uses the absolute value, so -0.0004 also becomes " 0", and infinities and NaN
    // never reach the formatting. Callers that put their own " " between two numbers therefore
    // show two blanks.
    if (!std::isfinite(x) || std::fabs(x) < 0.001) return " 0";
    return " " + FormatFloat(0, 3, static_cast<float>(x)).str();
}

// A file name without folder and extension.
std::string BareName(std::string_view path) {
    // A colon also ends the folder part, so "C:wave.prf" gives "wave". Only the last dot cuts, so
    // "a.b.prf" gives "a.b", and a name whose only dot comes first is kept whole because of dot >
    // 0.
    const size_t slash = path.find_last_of("\\/:");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

std::string Menu(int16_t command) {
    return FindMenuText(command).str();
}

const char* CurveIcon(int kind) {
    switch (kind) {
    case 0:
        return "RelLLin";
    case 1:
        return "RelLParab";
    case 2:
        return "RelLCUBIC";
    default:
        return "";
    }
}

// Shapes count from 1, so shape 1 reads kNames[0] and shape 6 reads kNames[5]. A new name needs
// the upper bound raised with it, otherwise it shows as "andere".
const char* PointShapeName(int shape) {
    static const char* const kNames[] = {"Kugelpunkt", "Surfpunkt", "Kegel",
                                         "Stern8",     "Stern3",    "Stern5"};
    return shape >= 1 && shape <= 6 ? kNames[shape - 1] : "andere";
}

// Icon points at string literals and owns nothing; a key built at run time would dangle here. The
// two strings own their text, because their sources are parsed records that end with DescribeLine.
struct TDescription {
    const char* Icon;
    std::string Second;
    std::string Summary;
};

// The kind's icon, second icon and summary from its parameter line.
TDescription DescribeLine(int16_t code, std::string_view line) {
    switch (code) {
    case -995: {
        const TFeatureSCHRAEG p = ParseFeatureSCHRAEG(line, 'a');
        // The fourth point counts as set as soon as one coordinate is not exactly 0: (0, 0, 5)
        // gives "4P", while (0, 0, 0) gives "3P".
        const bool four = p.P4.X != 0 || p.P4.Y != 0 || p.P4.Z != 0;
        return {"PSchraege", "", std::string(four ? "4P" : "3P") + " " + Menu(1721)};
    }
    case -994:
        return {"PStuetzpkt", "", BareName(ParseFeatureSPIEGF(line).Profile.view())};
    case -993: {
        const TFeatureRANDFL p = ParseFeatureRANDFL(line);
        return {"RelRand", "", Num(p.PlaneHeight) + " " + BareName(p.Profile.view())};
    }
    case -992:
        return {"RelStrecke", "", BareName(ParseFeatureSTRECK(line).Profile.view())};
    case -991:
        return {"RelLinAusgl", CurveIcon(ParseFeatureLINIEA(line).CurveKind), Menu(1725)};
    case -990:
        return {"ReliefImport", "", BareName(ParseFeatureRELIEF(line).FileName.view())};
    case -989:
        // The depth is shown with its sign turned, so a stored 2 appears as -2.
        return {"PEllipse", "", Num(-ParseFeatureELLIPS(line).Depth) + " " + Menu(1727)};
    case -988: {
        const TFeatureVERLAU p = ParseFeatureVERLAU(line);
        return {"VerlBezStrecke", "", Num(p.ReferenceHeight) + " " + Num(p.ContourHeight)};
    }
    case -987:
        return {"RelKontZyl", "", BareName(ParseFeatureKOZYLI(line).Profile.view())};
    case -986:
        return {"RelLinienVerl", "", BareName(ParseFeatureLINVER(line).Profile1.view())};
    case -985: {
        const TFeatureSURFA2 p = ParseFeatureSURFA2(line);
        const char* second = p.Shape == 0 || p.Shape == 2 ? "RelLParab"
                             : p.Shape == 5               ? "RelLCUBIC"
                                                          : "";
        return {"RelSpiegSchn", second, Num(p.MirrorRadius) + " " + Num(p.MirrorSurface)};
    }
    case -984: {
        const TFeatureGITTER p = ParseFeatureGITTER(line);
        return {"RelGitter", "", BareName(p.Profile.view()) + " " + Num(p.Value1)};
    }
    case -983:
        return {"Eingabe", "", BareName(ParseFeatureLINGRA(line).Profile.view())};
    case -982: {
        const TFeatureSURFA3 p = ParseFeatureSURFA3(line);
        return {"SelSurfScheitK", "", Num(p.MirrorRadius) + " " + Num(p.MirrorSurface)};
    }
    case -981: {
        const TFeatureRMAUER p = ParseFeatureRMAUER(line);
        return {"RelMauerWerk", "", Num(p.Value1) + " " + Num(p.Value2)};
    }
    case -980: {
        const TFeatureSURFAS p = ParseFeatureSURFAS(line);
        return {"SurfSpline", "", Num(p.NetColumns) + "x" + Num(p.NetRows)};
    }
    case -979: {
        const TFeatureSAND__ p = ParseFeatureSAND__(line);
        return {"RelSand", "", Num(p.ScatterHeight) + " " + Num(p.ScatterDensity)};
    }
    case -978:
        return {"ZeBohrung", "", PointShapeName(ParseFeatureORNPKT(line).Shape)};
    case -977:
        return {"FuellenJA", "", BareName(ParseFeatureSTREKA(line).Profile.view())};
    case -976: {
        const TFeatureRSSKAL p = ParseFeatureRSSKAL(line);
        return {"BAHNGLAE", "", Num(p.Level) + " " + Num(p.SmoothRadius) + " " + Menu(1773)};
    }
    case -975:
        return {"RelKont", "", BareName(ParseFeatureKONTUR(line).Profile.view())};
    case -974:
        return {"RelLayerEinf", "",
                "#" + std::to_string(ParseFeatureEINFUEG(line, Params.ReliefVectorLayer).Layer)};
    case -973:
        return {"Effekt3D", "", Num(ParseFeatureFLAE3D(line).ZScale) + " " + Menu(1805)};
    case -972:
        return {"PPolyRad", "", Menu(1807)};
    case -971: {
        const TFeatureSURFAR p = ParseFeatureSURFAR(line);
        return {"RichtFlaech", "", BareName(p.Profile.view()) + " " + Num(p.Direction)};
    }
    case -970:
        return {"RelPolyAusgl", CurveIcon(ParseFeaturePOLYLA(line).Byte1), Menu(1809)};
    case -969:
        return {"RelKordel", "", BareName(ParseFeatureKORDEL(line).Profile.view())};
    case -968:
        return {"_BallFlaeche1", "", Num(ParseFeatureBALLFL(line).Height) + " " + Menu(1811)};
    case -967:
        return {"_RELLIN3D", "", Num(ParseFeatureLINE3D(line).StartHeight) + " " + Menu(1812)};
    case -966: {
        const TFeatureRKETTE p = ParseFeatureRKETTE(line);
        return {"_RELKETTE", "", Num(p.Radius) + " " + Num(p.Stretch) + " " + Num(p.Strength)};
    }
    case -965:
        // This kind and several after it show the stored name as it stands, with any folder or
        // extension in it, instead of passing it through BareName.
        return {"_RELMUSTERFL", "", ParseFeatureMUSTFL(line).FileName.str()};
    case -964:
        return {"_RELWEAVE", "", ParseFeatureRWEAVE(line).Profile.str()};
    case -963:
        return {"AbrSpirale", "", ParseFeatureRSCHNE(line).Profile.str()};
    case -962: {
        const TFeatureHAMMER p = ParseFeatureHAMMER(line);
        return {"_RELHAMMER", "", Num(p.RadiusX) + " " + Num(p.RadiusY)};
    }
    case -961:
        return {"_RWEAVES1", "", ParseFeatureRWEAS1(line).Profile.str()};
    case -960: {
        const TFeatureMUSTLI p = ParseFeatureMUSTLI(line);
        return {"_RMUSTERLINE", "", Num(p.Int1) + " " + p.FileName.str()};
    }
    case -959: {
        const TFeatureLEITKU p = ParseFeatureLEITKU(line);
        return {"_LEITKURVE", "", Num(p.ScaleZ) + " " + p.FileName.str()};
    }
    case -958: {
        const TFeatureSCULPT p = ParseFeatureSCULPT(line);
        // The name is added only for method 1; for the others the text is the method's name
        // followed by a blank.
        return {"_SCULPING", "",
                SculptMethodName(p.Int1) + " " + (p.Int1 == 1 ? p.Name.str() : "")};
    }
    case -957:
        return {"RelKordel", "", "Band " + std::to_string(ParseFeatureDREHBA(line).Int1)};
    default:
        // An unknown code gives empty keys and no summary, so the row still appears in the list
        // with its number.
        return {"", "", ""};
    }
}

// ---- The layer as units: each object whole at its first run, each plain path by itself ------

struct TUnit {
    int32_t Number = 0; // 0: a plain path
    std::vector<TVectorRecord> Records;
};

// A run reaches from one OpMove up to the next, and its number is read from its first record. A
// later run of a known object is appended to that object's unit, so runs 5, 7, plain, 5 become
// three units: 5 with both runs, 7, and the plain path. Splitting and joining alone can thus
// change the record order, which is why the move functions return early when nothing is to move.
std::vector<TUnit> SplitUnits(const std::vector<TVectorRecord>& layer) {
    std::vector<TUnit> units;
    // Maps an object's number to its unit's index. The indices stay valid because units are only
    // appended during the split.
    std::map<int32_t, size_t> first;
    for (size_t i = 0; i < layer.size();) {
        size_t end = i + 1;
        while (end < layer.size() && layer[end].Op != OpMove) ++end;
        const int32_t n = ReliefObjectNumber(layer[i]);
        const auto found = n > 0 ? first.find(n) : first.end();
        if (found != first.end()) {
            units[found->second].Records.insert(units[found->second].Records.end(),
                                                layer.begin() + static_cast<ptrdiff_t>(i),
                                                layer.begin() + static_cast<ptrdiff_t>(end));
        } else {
            if (n > 0) first[n] = units.size();
            units.push_back({n,
                             {layer.begin() + static_cast<ptrdiff_t>(i),
                              layer.begin() + static_cast<ptrdiff_t>(end)}});
        }
        i = end;
    }
    return units;
}

std::vector<TVectorRecord> JoinUnits(const std::vector<TUnit>& units) {
    std::vector<TVectorRecord> out;
    for (const TUnit& u : units) out.insert(out.end(), u.Records.begin(), u.Records.end());
    return out;
}

// The unit indices of the objects, in list order.
std::vector<size_t> ObjectUnits(const std::vector<TUnit>& units) {
    std::vector<size_t> objects;
    for (size_t u = 0; u < units.size(); ++u)
        if (units[u].Number > 0) objects.push_back(u);
    return objects;
}

bool LoadLayer(std::vector<TVectorRecord>& records) {
    // Cleared first, because the list editor loads into the same vector on every pass and must not
    // keep records of the previous one.
    records.clear();
    return LoadRecords(ReliefObjectLayerFile().view(), records);
}

void RedrawReliefView() {
    RedrawFile(Str255(), kReliefView);
}

// Every object's list number at its first path start.
void DrawObjectNumbers() {
    std::vector<TVectorRecord> layer;
    if (!LoadLayer(layer)) return;
    const auto objects = ListReliefObjects(layer);
    HideMouseCursor();
    SetColour(12);
    for (size_t i = 0; i < objects.size(); ++i) {
        const TVectorRecord& r = layer[static_cast<size_t>(objects[i].Position)];
        int16_t x = 0, y = 0;
        WorldToScreen(r.X, r.Y, x, y);
        DrawTextSmall(x, y, Str255(std::to_string(i + 1)));
    }
}

// A popup at the right screen edge, from 17 pixels below the side panel's top to the bottom
// given, with the list's title.
void OpenListPopup(TPopupWindow& popup, int16_t bottom) {
    popup = TPopupWindow{};
    popup.x1 = Wrap16(Win.ScreenMaxX - 192);
    popup.x2 = Win.ScreenMaxX;
    popup.y1 = Wrap16(FrameAreas.SidePanelArea.top + 17);
    popup.y2 = Wrap16(FrameAreas.SidePanelArea.top + bottom);
    // One line per 16 pixels of height, rounded up by the + 1: with bottom 384 the popup is 367
    // pixels high, and 367 / 16 + 1 gives 23 lines.
    popup.lineCount = Wrap16((popup.y2 - popup.y1) / 16 + 1);
    OpenPopup(popup);
    DrawPopupFrame(popup, GetText(2327, -39));
}

} // namespace

// ---- Rows --------------------------------------------------------------------------------------

void DrawObjectFirstPath(int32_t position, int16_t colour) {
    // Positions outside the layer draw nothing, so a caller may pass the record count that
    // FillObjectListRows reports when no object is in the middle row.
    std::vector<TVectorRecord> layer;
    if (!LoadLayer(layer) || position < 0 || position >= static_cast<int32_t>(layer.size())) return;
    HideMouseCursor();
    for (size_t i = static_cast<size_t>(position); i < layer.size(); ++i) {
        // The record at position is itself the path's OpMove, so it must not end the loop; the
        // next OpMove does.
        if (i > static_cast<size_t>(position) && layer[i].Op == OpMove) break;
        VecDrawRecord(layer[i], colour);
    }
    VecFlushFill();
}

Str255 ReliefLogicIconKey(uint8_t logic) {
    // The high bit is tested before the value, so an inactive object shows this icon whatever its
    // logic is: 0x84 gives "_RELINACTIV", not the icon of 4.
    if (logic & 0x80) return Str255("_RELINACTIV");
    switch (logic) {
    case 0:
        return Str255("RelCopy");
    case 1:
        return Str255("RelOR");
    case 2:
        return Str255("RelAND");
    case 4:
        return Str255("RelADD");
    case 5:
        return Str255("RelSUB");
    case 6:
        return Str255("SpiegelnZ");
    case 7:
        return Str255("SkalierungZ");
    case 8:
        return Str255("_RelMinusOR");
    case 20:
        return Str255("_RelANDClr");
    default:
        // A logic without an icon gives an empty key, for which the list row leaves out the icon
        // and its space.
        return Str255();
    }
}

// The number is decoded from the path start's Z, and the object's line and kind code are then
// looked up by it. A Z without a positive number gives an empty row text.
TObjectRowText DescribeReliefObject(float z) {
    TObjectRowText row;
    const int32_t n = DecodeFeatureId(z);
    if (n <= 0) return row;
    Str255 line;
    ReadFeatureSection(n, line);
    const int16_t code = GetFeatureCode(n);
    const TDescription d = DescribeLine(code, line.view());
    row.KindIcon = Str255(d.Icon);
    row.SecondIcon = Str255(d.Second);
    const int16_t logic = ReliefLineLogic(line.view());
    // A negative logic means that the line has none to show. It must be caught before the cast,
    // which would turn -1 into 255 and so into the inactive icon.
    if (logic >= 0) row.LogicIcon = ReliefLogicIconKey(static_cast<uint8_t>(logic));
    row.Summary = Str255(std::string_view(d.Summary).substr(0, kSummaryLength));
    return row;
}

// Only the first record with a given number is listed, with its position in the layer, so an
// object of three runs appears once. An entry's place in the result is the list index used
// throughout; it follows first appearance, as SplitUnits does, and the move functions rely on that
// agreement.
std::vector<TListedObject> ListReliefObjects(const std::vector<TVectorRecord>& layer) {
    std::vector<TListedObject> objects;
    std::unordered_set<int32_t> seen;
    for (size_t i = 0; i < layer.size(); ++i) {
        const int32_t n = ReliefObjectNumber(layer[i]);
        if (n != 0 && seen.insert(n).second) objects.push_back({n, static_cast<int32_t>(i)});
    }
    return objects;
}

// Despite the name this counts distinct objects, not path starts: runs 5, 7, 5 give 2.
int32_t CountObjectStarts(std::string_view layer) {
    std::vector<TVectorRecord> records;
    LoadRecords(layer, records);
    return static_cast<int32_t>(ListReliefObjects(records).size());
}

int32_t ObjectIndexAtPosition(std::string_view layer, int32_t position) {
    std::vector<TVectorRecord> records;
    LoadRecords(layer, records);
    const auto objects = ListReliefObjects(records);
    // A later run of an object stands for the object.
    const int32_t n = position >= 0 && position < static_cast<int32_t>(records.size())
                          ? ReliefObjectNumber(records[static_cast<size_t>(position)])
                          : 0;
    for (size_t i = 0; n != 0 && i < objects.size(); ++i)
        if (objects[i].Number == n) return static_cast<int32_t>(i);
    // For a position on a plain path this gives the first object after it: with objects at 0, 10
    // and 25, position 12 gives index 2. A position behind the last object's start gives 3, one
    // past the end, so callers must accept an index equal to the object count.
    return static_cast<int32_t>(
        std::count_if(objects.begin(), objects.end(),
                      [&](const TListedObject& o) { return o.Position < position; }));
}

// The rows are a window on the list with the object at index in row kObjectListMiddle. Rows that
// fall before the first or after the last object stay marked as not present.
TObjectRows FillObjectListRows(std::string_view layer, int32_t index) {
    TObjectRows rows;
    std::vector<TVectorRecord> records;
    LoadRecords(layer, records);
    const auto objects = ListReliefObjects(records);
    // Stands for "no object in the middle" until the middle row is filled; as the record count, it
    // is no valid position.
    rows.Position = static_cast<int32_t>(records.size());
    for (int row = 0; row < kObjectListRows; ++row) {
        // Computed in 64 bits, so that no index can overflow before the range test.
        const int64_t i = int64_t{index} + row - kObjectListMiddle;
        if (i < 0 || i >= static_cast<int64_t>(objects.size())) continue;
        const TListedObject& o = objects[static_cast<size_t>(i)];
        rows.Rows[static_cast<size_t>(row)] = records[static_cast<size_t>(o.Position)];
        rows.Present[static_cast<size_t>(row)] = true;
        if (row == kObjectListMiddle) rows.Position = o.Position;
    }
    return rows;
}

void DrawObjectListRows(int32_t index, const TObjectRows& rows, const TButtonRect& rect) {
    HideMouseCursor();
    FillRectangleRgb(rect.x1, rect.y1, rect.x2, rect.y2, kListColour);
    // The white band behind the chosen row lies at fixed offsets, 155 to 172, around the row that
    // starts at 160. It does not follow kObjectListMiddle or the row height of 16, so these have
    // to be changed together.
    FillRectangleRgb(Wrap16(rect.x1 - 3), Wrap16(rect.y1 + 4 + 155), Wrap16(rect.x2 + 2),
                     Wrap16(rect.y1 + 4 + 172), RgbColour(255, 255, 255));
    // The keyed bitmap calls take the fill colour with red and blue exchanged. With the present
    // colour both are 240 and the value stays the same, so a mistake here would show only with
    // another list colour.
    const uint32_t keyFill = SwapRedBlue(kListColour);
    for (int row = 0; row < kObjectListRows; ++row) {
        if (!rows.Present[static_cast<size_t>(row)]) continue;
        const int16_t y = Wrap16(rect.y1 + 4 + 16 * row);
        const TObjectRowText d = DescribeReliefObject(rows.Rows[static_cast<size_t>(row)].Z);
        SetColour(row == kObjectListMiddle ? 12 : 274);
        const Str255 number(std::to_string(int64_t{index} + row - kObjectListMiddle + 1));
        DrawTextSized(rect.x1, Wrap16(y + 4), number, 5, 12);
        const int16_t w = TextWidthSized(number, 5, 12);
        // Icons start 14 pixels in for short numbers, so that they line up, and 4 pixels behind
        // the text for wider ones: a width of 10 gives 14, a width of 20 gives 24.
        int16_t x = Wrap16(rect.x1 + (w < 14 ? 14 : w + 4));
        DrawNamedBitmapKeyed(x, y, 16, 16, d.KindIcon, 0xC0C0C0, keyFill);
        x = Wrap16(x + 20);
        if (!d.LogicIcon.Empty()) {
            DrawNamedBitmapKeyed(x, y, 16, 16, d.LogicIcon, 0xC0C0C0, keyFill);
            x = Wrap16(x + 20);
        }
        if (!d.SecondIcon.Empty()) {
            DrawNamedBitmapKeyed(x, y, 16, 16, d.SecondIcon, 0xC0C0C0, keyFill);
            x = Wrap16(x + 20);
        }
        std::string summary = d.Summary.str();
        // Shortened from the end until it fits what the icons have left of the row. The test for
        // empty ends the loop when there is no room at all.
        while (!summary.empty() && x + TextWidthSmall(Str255(summary)) > rect.x2)
            summary.pop_back();
        DrawTextSmall(x, Wrap16(y + 4), Str255(summary));
    }
}

// ---- Moving objects ----------------------------------------------------------------------------

int32_t MoveReliefObject(std::vector<TVectorRecord>& layer, int32_t index, TObjectMove move) {
    std::vector<TUnit> units = SplitUnits(layer);
    const std::vector<size_t> objects = ObjectUnits(units);
    const int32_t count = static_cast<int32_t>(objects.size());
    if (index < 0 || index >= count) return index;
    const size_t at = objects[static_cast<size_t>(index)];
    int32_t result = index;
    switch (move) {
    case TObjectMove::ToFront: {
        TUnit u = std::move(units[at]);
        units.erase(units.begin() + static_cast<ptrdiff_t>(at));
        // Goes in front of plain paths too, so even the first object can change its place in the
        // layer while its index stays 0.
        units.insert(units.begin(), std::move(u));
        result = 0;
        break;
    }
    case TObjectMove::ToEnd: {
        TUnit u = std::move(units[at]);
        units.erase(units.begin() + static_cast<ptrdiff_t>(at));
        units.push_back(std::move(u));
        result = count - 1;
        break;
    }
    case TObjectMove::Earlier:
        if (index == 0) return index;
        // Only the two objects change places; plain paths between them stay where they are. For
        // units A, plain, B and index 1 the result is B, plain, A.
        std::swap(units[at], units[objects[static_cast<size_t>(index - 1)]]);
        result = index - 1;
        break;
    case TObjectMove::Later:
        if (index == count - 1) return index;
        std::swap(units[at], units[objects[static_cast<size_t>(index + 1)]]);
        result = index + 1;
        break;
    case TObjectMove::ReverseAll:
        // Plain paths are reversed along with the objects, but the records inside each unit keep
        // their order, so no path runs backwards. Of 5 objects, index 1 becomes 5 - 1 - 1 = 3.
        std::reverse(units.begin(), units.end());
        result = count - 1 - index;
        break;
    }
    layer = JoinUnits(units);
    return result;
}

// Number is the wanted place counted from 1, index and result count from 0. From A B C D, index 0
// with number 3 leaves B C D, inserts before D and gives B C A D with result 2.
int32_t MoveReliefObjectTo(std::vector<TVectorRecord>& layer, int32_t index, int32_t number) {
    std::vector<TUnit> units = SplitUnits(layer);
    const std::vector<size_t> objects = ObjectUnits(units);
    const int32_t count = static_cast<int32_t>(objects.size());
    if (index < 0 || index >= count) return index;
    // Its own number leaves the layer as it is.
    if (std::clamp(number, 1, count) == index + 1) return index;
    const size_t at = objects[static_cast<size_t>(index)];
    TUnit moved = std::move(units[at]);
    units.erase(units.begin() + static_cast<ptrdiff_t>(at));
    // Found again after the erase, because every unit behind the removed one has moved down by
    // one. Taking the target from the shortened list makes the object land exactly on number,
    // whichever direction it moves.
    const std::vector<size_t> rest = ObjectUnits(units);
    int32_t result = 0;
    if (number <= 1) {
        units.insert(units.begin(), std::move(moved));
    } else if (number > static_cast<int32_t>(rest.size())) {
        units.push_back(std::move(moved));
        result = count - 1;
    } else {
        units.insert(units.begin() + static_cast<ptrdiff_t>(rest[static_cast<size_t>(number - 1)]),
                     std::move(moved));
        result = number - 1;
    }
    layer = JoinUnits(units);
    return result;
}

// Returns the start of the path with the nearest segment, or -1 if none is closer than 10000. On
// success point is moved to the end of that segment, so that it lies on the path; otherwise it
// stays unchanged. Of equally near paths the earlier one wins.
int32_t NearestPathStart(const std::vector<TVectorRecord>& records, TH2RRecord& point) {
    double best = 10000.0;
    int32_t found = -1, start = -1;
    TH2RRecord end = point;
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == OpMove) {
            start = static_cast<int32_t>(i);
            continue;
        }
        // Records of kinds 12 and 18 are measured like lines, as the straight distance from the
        // record before. Other kinds are passed over, but can still serve as the start of the next
        // segment.
        if (i == 0 || (r.Op != OpLine && r.Op != 12 && r.Op != 18)) continue;
        const double ax = records[i - 1].X, ay = records[i - 1].Y, bx = r.X, by = r.Y;
        // The lower limit keeps the division below from dividing by zero when both ends coincide.
        const double length = std::max(std::hypot(bx - ax, by - ay), 0.0001);
        const double da = std::hypot(point.X - ax, point.Y - ay);
        const double db = std::hypot(point.X - bx, point.Y - by);
        double d = std::min(da, db);
        // The distance to the line counts only if the point is no farther from either end than the
        // segment is long; otherwise the nearer end counts. For (0,0) to (10,0), the point (5,2)
        // gives 2, while (12,1) is 12.04 from the start and gives 2.24, its distance to the end.
        if (da <= length && db <= length)
            d = std::fabs((bx - ax) * (ay - point.Y) - (ax - point.X) * (by - ay)) / length;
        if (d < best && start >= 0) {
            best = d;
            found = start;
            end = TH2RRecord{0, r.X, r.Y};
        }
    }
    if (found >= 0) point = end;
    return found;
}

// ---- The list editor ---------------------------------------------------------------------------

void RunObjectListEditor(int32_t position) {
    const Str255 layerFile = ReliefObjectLayerFile(), restore = WorkFile(kVekAR3);
    std::vector<TVectorRecord> layer;
    if (!LoadLayer(layer)) return;
    int32_t count = static_cast<int32_t>(ListReliefObjects(layer).size());
    // With fewer than two objects there is nothing to sort, so the function leaves before it
    // touches the undo state or the work file.
    if (count < 2) return;
    SaveWorkFileUndo(false);
    // This copy is what cancelling brings back. If it cannot be made, the editor does not open.
    // The work file kVekAR3 must stay untouched while the loop runs; ReplaceObjectContours uses
    // the same one for its contours.
    if (CopyFileBlocks(layerFile.view(), restore.view())) return;
    TPopupWindow popup;
    OpenListPopup(popup, 384);
    const TButtonRect list{1, Wrap16(popup.x1 + 4), Wrap16(popup.y1 + 28), Wrap16(popup.x2 - 4),
                           Wrap16(popup.y2 - 4)};
    int32_t index = ObjectIndexAtPosition(layerFile.view(), position);
    bool changed = false, done = false, cancelled = false;
    // The order fixes the meaning of menu.result: entry e comes back as e + 1 in the switch below.
    // The index 6 used for the OK state and the range 1 to 6 for saving depend on it too.
    static const std::pair<int16_t, const char*> kEntries[] = {
        {2117, "Nummer"},      {1491, "KopAusLayer"}, {1492, "LayVersc"}, {1500, "Sort1Vor"},
        {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},  {787, "OK"}};
    while (!done) {
        DrawObjectListRows(index, FillObjectListRows(layerFile.view(), index), list);
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.title = GetText(1443, -39).view().substr(0, 49);
        for (size_t e = 0; e < std::size(kEntries); ++e) {
            menu.texts[e] = GetText(kEntries[e].first, -39).view().substr(0, 49);
            menu.keys[e] = kEntries[e].second;
            menu.states[e] = 257;
        }
        // OK gets another state until something has changed, in step with case 7, which ends the
        // editor only after a change.
        menu.states[6] = changed ? 257 : 259;
        menu.x = Win.ScreenMaxX;
        menu.y = Wrap16(ScreenLayout.GraphicArea.top + 369);
        menu.result = 1;
        menu.dim = 0;
        ShowIconMenu(menu);
        if (!LoadLayer(layer)) break;
        switch (menu.result) {
        case 1: {
            int32_t number = index + 1;
            uint8_t result = 0;
            StepperDialogInt(GetText(845, -39), 10, number, 1, 999999, 1, result);
            // A confirmed number ends the editor at once, without OK, even if it is the object's
            // present number. Leaving the dialog otherwise returns to the menu.
            if (result == 1) {
                index = MoveReliefObjectTo(layer, index, number);
                changed = done = true;
            }
            break;
        }
        case 2:
            index = MoveReliefObject(layer, index, TObjectMove::ToFront);
            changed = true;
            break;
        case 3:
            index = MoveReliefObject(layer, index, TObjectMove::ToEnd);
            changed = true;
            break;
        case 4:
            index = MoveReliefObject(layer, index, TObjectMove::Earlier);
            changed = true;
            break;
        case 5:
            index = MoveReliefObject(layer, index, TObjectMove::Later);
            changed = true;
            break;
        case 6:
            index = MoveReliefObject(layer, index, TObjectMove::ReverseAll);
            changed = true;
            break;
        case 7:
            done = changed;
            break;
        default:
            // Every other result counts as cancelling and discards all moves since the editor was
            // opened, not just the last one.
            done = cancelled = true;
            break;
        }
        // The next pass draws its rows from the file and loads the layer from it again, so a move
        // that was not saved would be lost. OK needs no saving, since every move is already in the
        // file.
        if (menu.result >= 1 && menu.result <= 6 && changed)
            SaveRecords(layerFile.view(), layer, false);
        if (!done) {
            DrawReliefOverlays();
            DrawObjectNumbers();
        }
    }
    ClosePopup(popup);
    if (cancelled) {
        // The layer count is refreshed after the copy, because the file's contents were replaced
        // from outside the editor's own saving.
        CopyFileBlocks(restore.view(), layerFile.view());
        RefreshLayerCount(Params.ReliefVectorLayer);
    } else {
        // Kept only when the editor was not cancelled, since after the restore the index would
        // belong to an order that no longer exists.
        ReliefRecompute.CurrentReliefObjectIndex = index;
    }
    RedrawReliefView();
}

// ---- New contours ------------------------------------------------------------------------------

void ReplaceObjectContours(int32_t position) {
    const Str255 layerFile = ReliefObjectLayerFile(), selection = WorkFile(kVekAR1),
                 contours = WorkFile(kVekAR3);
    // An earlier selection goes first, so that only what the user marks now becomes the new
    // contours. If nothing is marked, the function ends before an undo state is saved.
    DropSelection();
    ShowStatusMessage(0, GetText(2305, -39), 261, 274);
    BeepBySoundMode();
    SelectInteractively(WorkFile(kVekArZw), 8);
    if (Drawing.MarkActive == 0) return;
    SaveWorkFileUndo(true);
    JoinOrSplitPathsAtMarks(selection, 1);
    std::vector<TVectorRecord> layer, fresh;
    if (!LoadLayer(layer) || !LoadRecords(selection.view(), fresh) || fresh.empty()) {
        DropSelection();
        return;
    }
    // The position may lie on a plain path, because picking takes the nearest path of either sort.
    // Without a number there is no object to replace, and the layer stays as it is.
    const int32_t n = position >= 0 && position < static_cast<int32_t>(layer.size())
                          ? ReliefObjectNumber(layer[static_cast<size_t>(position)])
                          : 0;
    if (n == 0) {
        ShowInfo(Str255("Fehler"));
        DropSelection();
        return;
    }
    // The object keeps its number and line: every old path of it goes, the new contours take its
    // place at its first run.
    fresh.front().Z = layer[static_cast<size_t>(position)].Z;
    SaveRecords(contours.view(), fresh, false);
    // The file named after the object's number is deleted only when the store call returns true;
    // the selection and the view are cleaned up either way.
    if (WriteSelectionToObjectStore(layerFile.view(), contours.view(), fresh.front().Z))
        DeleteFileIfExists(MakeFeatureReliefName(n).view());
    RefreshLayerCount(Params.ReliefVectorLayer);
    DropSelection();
    RedrawReliefView();
}

// ---- The commands ------------------------------------------------------------------------------

namespace {

// The user points at an object: the record position of the path start nearest to the click, -1
// for none (or a cancelled input).
int32_t PickObjectPosition(int16_t prompt, bool waitRelease) {
    const Str255 layerFile = ReliefObjectLayerFile();
    if (FileSizeBytes(layerFile.view()) <= kEmptyLayerBytes) {
        ShowErrorByNumber(42);
        return -1;
    }
    DrawObjectNumbers();
    TH2RRecord point{};
    InputPoint(GetText(prompt, -39).view().substr(0, 39), point);
    if (point.Op != OpLine) return -1; // cancelled
    if (waitRelease) WaitMouseRelease();
    std::vector<TVectorRecord> layer;
    if (!LoadLayer(layer)) return -1;
    // The search moves this copy onto the path found, and the selection below is made at that
    // point rather than at the click, which may lie some way off.
    TH2RRecord at = point;
    const int32_t position = NearestPathStart(layer, at);
    if (position < 0) return -1;
    bool found = false;
    SelectPathAtPoint(layerFile.view(), at, 3, found);
    return position;
}

} // namespace

void ObjectListEditorCommand() {
    const int32_t position = PickObjectPosition(1168, false);
    if (position < 0) return;
    // The selection made while picking only showed the path; it must be gone before the editor
    // reorders the layer beneath it.
    DropSelection();
    RunObjectListEditor(position);
}

void NewObjectContoursCommand() {
    // Waits for the mouse button to be released, since the next step is another interactive
    // selection that should not start with the same press.
    const int32_t position = PickObjectPosition(2304, true);
    if (position < 0) return;
    ReplaceObjectContours(position);
}

} // namespace vumo
