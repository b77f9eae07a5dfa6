/*
 * Writes drawings and projects as numbered ZEI files and turns such files back into path records.
 * On export a drawing may first get its arcs rebuilt in a work file, while a project is cut at its
 * tool end records and written block by block under different letters. On import a set is loaded,
 * items are read from it as records, and these are appended to the target. The loaded set is
 * shared state that the item reading does not receive as an argument, so LoadZeiSet must come
 * before ZeiItemRecords and FreeZeiSet after the last item.
 */
#include "exchange/ZEI.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "kernel/ToolBlocks.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/SharedDialogs.h"
#include "state/GeneralSettings.h"
#include "state/LayerState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ZeiFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// The order matters: ReadZeiProject searches the letters in this order and numbers the layers by
// it.
constexpr const char* kProjectLetters = "SA54321";
// Items count from character code 32, so A with code 65 is item 33.
constexpr int kProjectItem = 33; // the letter A

// The file dialog of ZEI files; in save mode an existing file of the name is deleted.
Str255 ChooseZeiFile(bool save) {
    const Str255 name =
        ChooseFileInGroupFolder(save ? kExportFolderGroup : kImportFolderGroup, ".ZEI", 0, save);
    if (save && !name.Empty()) DeleteFileIfExists(name.view());
    return name;
}

// The chosen name without its extension, the file-name part cut to n characters.
std::string ZeiBase(std::string_view chosen, size_t n) {
    const std::string folder(PathPart(chosen, 'D').view());
    const std::string name(PathPart(chosen, 'N').view());
    return folder + name.substr(0, n);
}

std::string TwoDigits(int n) {
    char d[8];
    // Clamping keeps the text at two digits: 7 gives "07" and 120 gives "99".
    std::snprintf(d, sizeof d, "%02d", std::clamp(n, 0, 99));
    return d;
}

void ShowWritten(const std::string& base, int number) {
    WriteCellText(1, 2, Str255(base + TwoDigits(number) + ".ZEI  "), 260, 0);
}

// Stores the integer's bits in the float field without converting the number. Readers must copy
// the bits back in the same way, as ExportZeiProject does with the slot.
void SetZInt(TVectorRecord& r, int32_t v) {
    std::memcpy(&r.Z, &v, 4);
}

// The ZEI set's item as records: at the origin, scale 1, smooth curves by the arc resolution.
std::vector<TVectorRecord> ZeiItemRecords(int item) {
    // Codes picked in the character dialog can lie beyond the items; code 140 would be item 108
    // and gives no records.
    if (item < 0 || item > 99) return {};
    TZeiPlacement placement;
    placement.CurveSamples = Geo.ArcResolution;
    return ReadZeiItem(item, placement);
}

} // namespace

// Example: slot 0 gives '1', 9 gives '0', 12 gives 'B', 28 gives 'R', 29 gives 'T' and 34 gives
// 'Y'. S is left out of the alphabetic run because slot 11 has it. Slots outside 0 to 34 share
// 'Z'.
char ZeiProjectLetter(int32_t slot) {
    if (slot >= 0 && slot <= 8) return static_cast<char>('1' + slot);
    if (slot == 9) return '0';
    if (slot == 10) return 'A';
    if (slot == 11) return 'S';
    if (slot >= 12 && slot <= 28) return static_cast<char>('B' + (slot - 12));
    if (slot >= 29 && slot <= 34) return static_cast<char>('T' + (slot - 29));
    return 'Z';
}

// The block is only valid together with what the caller adds: the same drawing and one end record,
// both already included in its count. The tool built here serves only to supply records 6 and 7,
// which keep their places in the new block.
std::vector<TVectorRecord> ZeiProjectLayer(int layer, const std::vector<TVectorRecord>& drawing) {
    TToolRecord tool;
    InitToolRecord(tool, CurrentLayerColour());
    tool.Name = ShortString<40>("ZEI Projekt");
    tool.WSt = 1;
    TToolBlock named{};
    FillToolBlock(1, tool, named, PathKindImport);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, zMax = 0;
    bool any = false;
    for (const TVectorRecord& r : drawing) {
        if (r.Op < OpLine || r.Op > OpLine3D) continue;
        // The first counted record starts the box. Starting from 0 would stretch it to the origin:
        // lines at X 10 and 30 must give 10 to 30. A drawing without such records keeps all zeros.
        if (!any) x0 = x1 = r.X, y0 = y1 = r.Y;
        any = true;
        x0 = std::min<double>(x0, r.X), x1 = std::max<double>(x1, r.X);
        y0 = std::min<double>(y0, r.Y), y1 = std::max<double>(y1, r.Y);
        zMax = std::max<double>(zMax, r.Z);
    }
    const float l = static_cast<float>(layer);
    // The order is fixed, because the integers below are patched in by index.
    std::vector<TVectorRecord> b = {
        {OpExtentsMin, static_cast<float>(x0), static_cast<float>(y0), 0},
        {OpExtentsMax, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x0)},
        {OpToolHeader, 1.0f, 0, 0},
        {OpToolNumber, l, static_cast<float>(y0), 0},
        {OpTool1, 2.0f, 0, 0},
        {OpTool2, 0, 0, 0},
        named.Rec[6],
        named.Rec[7],
        {OpTool5, 0, 0, 0},
        {OpTool6, 0, 0, 1.0f},
        {OpTool7, 2.0f, static_cast<float>(zMax), 0},
        {OpTool8, 0, 0, l + 1}};
    // Example: 12 block records, 100 drawing records and the end record make 113.
    SetZInt(b[0], static_cast<int32_t>(b.size() + drawing.size() + 1));
    // This is the field from which ExportZeiProject takes the slot again.
    SetZInt(b[3], layer);
    // The colours repeat after 16 layers, so layer 17 has the colour of layer 1.
    SetZInt(b[5], static_cast<int32_t>(ToolColourToRgb(static_cast<int16_t>(layer & 15))));
    return b;
}

void ExportZeiDrawing(std::string_view source) {
    if (VectorFileRecordCount(source) <= 1) return;
    const Str255 name = ChooseZeiFile(true);
    if (name.Empty()) return;
    Str255 input(source);
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    // Drawings with 3D records, or a tolerance of 0, are exported from the source itself.
    if (!FileHas3DRecords(source) && g.ArcTolerance > 0) {
        // The second work file, in the program's spelling or in capitals.
        const Str255 stem = PathPart(source, 'N');
        std::string second(PathPart(kVekAR2, 'N').view()), capitals = second;
        for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The rebuilt file must not be the one being read, so a source in the second work file is
        // rebuilt into the third.
        const bool fromSecond = stem == second || stem == capitals;
        const Str255 rebuilt = WorkFile(fromSecond ? kVekAR3 : kVekAR2);
        TScreenProgress rebuildProgress;
        PutPendingError(CleanAndRebuildPathCorners(source, rebuilt.view(), RebuildArcRecords,
                                                   6.2831855f, g.ArcTolerance, 10000.0f,
                                                   rebuildProgress));
        input = rebuilt;
    }
    // Six characters and the two digits make a name of eight: "DRAWING1" becomes "DRAWIN01.ZEI". A
    // project keeps only five, leaving room for the letter.
    const std::string base = ZeiBase(name.view(), 6);
    int number = 1;
    if (WriteZeiDrawing(input.view(), base, number)) ShowWritten(base, number);
}

void ExportZeiProject(std::string_view source) {
    // A tool block without any path takes 13 records, 12 for the tool and the end record, so up to
    // that number there is nothing to export.
    if (VectorFileRecordCount(source) <= 13) return;
    const Str255 name = ChooseZeiFile(true);
    if (name.Empty()) return;
    const std::string base = ZeiBase(name.view(), 5);
    std::vector<TVectorRecord> all;
    // All records are in memory before the work file is first written; the source is not read
    // again.
    if (!LoadRecords(source, all)) return;
    const Str255 part = WorkFile(kVekAR3);
    size_t at = 0;
    while (true) {
        std::vector<TVectorRecord> block;
        int32_t slot = 0;
        // Takes records up to and including the next tool end; the position carries over to the
        // next block. A block without a tool number keeps slot 0.
        while (at < all.size()) {
            const TVectorRecord& r = all[at++];
            block.push_back(r);
            if (r.Op == OpToolNumber) std::memcpy(&slot, &r.Z, 4);
            if (r.Op == OpToolEnd) break;
        }
        // Also the normal way out: after the last tool the block is empty or too short.
        if (block.size() < 13) return;
        slot = std::min<int32_t>(slot, LayerFiles.HighestLayer);
        if (!SaveRecords(part.view(), block, false)) return;
        const std::string tool = base + ZeiProjectLetter(slot);
        int number = 1;
        if (!WriteZeiDrawing(part.view(), tool, number)) return;
        ShowWritten(tool, number);
    }
}

void ImportZeiDrawing(std::string_view target) {
    FreeZeiSet();
    const Str255 name = ChooseZeiFile(false);
    if (name.Empty()) return;
    LoadZeiSet(name.view());
    uint16_t code = 65;
    SharedDialogs.ShowCharacterSetItems(name, code, ZeiItemExists);
    // The code is turned into an item number, 65 into 33. A code below 32 imports nothing, but the
    // set is still freed and the import finished.
    if (code >= 32) AppendImportedRecords(target, ZeiItemRecords(code - 32));
    FreeZeiSet();
    FinishImport();
}

bool ReadZeiProject(std::string_view chosen, std::vector<TVectorRecord>& out) {
    const std::string name(chosen);
    if (name.size() < 7) return false;
    // Counted from the end: four characters of extension, two digits, then the letter.
    // "PARTSA01.ZEI" gives letter A and base "PARTS". The chosen letter and number only prove the
    // pattern; reading covers every project letter from 01 on.
    const char letter =
        static_cast<char>(std::toupper(static_cast<unsigned char>(name[name.size() - 7])));
    const auto d1 = static_cast<unsigned char>(name[name.size() - 6]),
               d2 = static_cast<unsigned char>(name[name.size() - 5]);
    // The zero character is excluded first, because strchr would find it at the end of the list.
    if (letter == '\0' || !std::strchr(kProjectLetters, letter) || !std::isdigit(d1) ||
        !std::isdigit(d2))
        return false;
    const std::string base = name.substr(0, name.size() - 7);
    int layer = 0;
    for (const char* l = kProjectLetters; *l; ++l) {
        const std::string tool = base + *l;
        // A letter without its file 01 is skipped and uses up no layer number: with only S and 3
        // present the layers are 0 and 1.
        if (!FileExistsChecked(tool + "01.ZEI")) continue;
        std::vector<TVectorRecord> drawing;
        for (int n = 1; n <= 99; ++n) {
            const std::string file = tool + TwoDigits(n) + ".ZEI";
            // The first gap in the numbers ends the tool, so 01, 02 and 04 load only two files.
            if (!FileExistsChecked(file)) break;
            LoadZeiSet(file);
            WriteCellText(1, 2, Str255("Import " + file + "  "), 260, 0);
            const auto item = ZeiItemRecords(kProjectItem);
            drawing.insert(drawing.end(), item.begin(), item.end());
        }
        // Built only now, since extents, depth and record count need the complete drawing, though
        // the block goes in front of it.
        const auto block = ZeiProjectLayer(layer, drawing);
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), drawing.begin(), drawing.end());
        out.push_back(TVectorRecord{OpToolEnd, 0, 0, 0});
        ++layer;
    }
    FreeZeiSet();
    return true;
}

void ImportZeiProject(std::string_view target) {
    FreeZeiSet();
    const Str255 name = ChooseZeiFile(false);
    if (name.Empty()) return;
    std::vector<TVectorRecord> records;
    if (!ReadZeiProject(name.view(), records)) {
        ShowErrorByNumber(3);
        return;
    }
    AppendImportedRecords(target, records);
    FinishImport();
}

} // namespace vumo
