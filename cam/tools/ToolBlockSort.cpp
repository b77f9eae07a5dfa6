/*
 * Reorders the tool blocks of a path file by one value of their tools. SortToolBlocksOfFile asks
 * for the key, warns about conflicting tool numbers and turns the result of SortToolBlocks into a
 * message. The sort itself works on block numbers: BlockStarts finds where each block begins,
 * Tools rebuilds one tool per block, and the sorted numbers then say in which order the record
 * ranges are copied. Starts, tools and block numbers share one index, so they must come from the
 * same list of records.
 */
#include "cam/tools/ToolBlockSort.h"

#include "kernel/ToolTable.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/VecRecords.h"

#include <algorithm>
#include <numeric>

namespace vumo {

namespace {

// The record index where each block starts: four records in front of its op-150 record.
std::vector<size_t> BlockStarts(const std::vector<TVectorRecord>& recs) {
    std::vector<size_t> starts;
    // A block whose op-150 record is at index 9 starts at 5. Closer than four records to the
    // front, the start is held at 0, as the subtraction would wrap around in size_t.
    for (size_t k = 0; k < recs.size(); ++k)
        if (recs[k].Op == OpTool1) starts.push_back(k >= 4 ? k - 4 : 0);
    return starts;
}

std::vector<TToolRecord> Tools(const std::vector<TVectorRecord>& recs,
                               const std::vector<size_t>& starts) {
    std::vector<TToolRecord> tools(starts.size());
    for (size_t b = 0; b < starts.size(); ++b) {
        // Each tool begins with defaults and the colour of the layer with the block's number; the
        // block's records are then applied over them.
        InitToolRecord(tools[b], LayerColour(static_cast<int16_t>(b)));
        // A block reaches up to the start of the next one, the last block to the end of the
        // records.
        const size_t end = b + 1 < starts.size() ? starts[b + 1] : recs.size();
        for (size_t k = starts[b]; k < end; ++k)
            if (recs[k].Op >= OpTool1 && recs[k].Op <= OpTool8)
                ApplyToolBlockRecord(recs[k], tools[b]);
    }
    return tools;
}

// Keys 3 and 14 are handled by SortToolBlocks and do not come here. An unknown key gives 0 for
// each tool, so the blocks compare as equal and stay in the order they had before the sort.
float KeyValue(const TToolRecord& t, int key) {
    switch (key) {
    case 1:
    case 2:
        return t.WSt;
    case 4:
        return t.SnR;
    case 5:
        return t.FrS;
    case 6:
        return t.FrK;
    case 7:
        return t.FWi;
    case 8:
        return t.Off;
    case 9:
        return t.FEt;
    case 10:
        return t.VXY;
    case 11:
        return t.EVZ;
    case 12:
        return t.Spd;
    case 13:
        return t.StZ;
    default:
        return 0;
    }
}

// Tells each tool number that two blocks share for different tools, once in a row.
void WarnToolNumberConflicts(const std::vector<TToolRecord>& tools) {
    // No tool number can be -1, so the first conflict is told in any case.
    int32_t remembered = -1;
    for (size_t i = 0; i < tools.size(); ++i)
        for (size_t j = i + 1; j < tools.size(); ++j) {
            const TToolRecord &a = tools[i], &b = tools[j];
            if (a.WSt != b.WSt || (a.FrS == b.FrS && a.FWi == b.FWi && a.FrK == b.FrK)) continue;
            // Just the number told last is remembered. Three different tools with number 5 make
            // three pairs but one message; if a conflict of number 7 is told in between, 5 can be
            // told again.
            if (a.WSt == remembered) continue;
            ShowInfo(GetText(1505, -40) + "\r\n" + GetText(1608, -40) + " " +
                     Str255(std::to_string(a.WSt)) + "\r\n" + GetText(1496, -40) + "\r\n" +
                     GetText(1497, -40));
            remembered = a.WSt;
        }
}

int SortKeyMenu() {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = y;
    // The three heading lines make one title: a title bar holds a single line.
    menu.title =
        (GetText(2619, -39) + " " + GetText(2620, -39).view() + " " + GetText(2621, -39).view())
            .view()
            .substr(0, 49);
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{2622, ""},         {2623, "_WZTYPAUSW"}, {2624, "_WZTYPAUSW"},
                    {542, "WerkzNam"},  {2901, "WERKZSNR"},   {2902, "WerkzFrS"},
                    {2903, "WerkzFrK"}, {2904, "WerkzFWi"},   {2905, "WerkzOff"},
                    {2906, "WerkzFEt"}, {2907, "WerkzVXY"},   {2908, "WerkzEVZ"},
                    {2909, "WerkzSpd"}, {2910, "WerkzStZ"},   {1502, "SchiebeXY"}};
    int n = 0;
    for (const auto& e : kEntries) {
        menu.texts[n] = GetText(e.text, -20).view();
        // Icons of the menu's own size: they stay in their column, left of the texts.
        menu.keys[n] = e.key;
        menu.states[n] = 1;
        ++n;
    }
    ShowIconMenu(menu);
    // A result outside the entries, as when nothing was picked, counts as no choice.
    const int choice = menu.result > 0 && menu.result <= n ? menu.result : 0;
    // Results count from 1 and the heading takes the first, so the second line gives key 1 and the
    // fifteenth key 14. The order of kEntries therefore has to follow the key numbers.
    return choice > 1 ? choice - 1 : 0; // the first line is the heading
}

} // namespace

std::vector<TToolRecord> ToolsOfBlocks(std::string_view file) {
    const std::vector<TVectorRecord> recs = LoadPathRecords(file);
    return Tools(recs, BlockStarts(recs));
}

TToolSortResult SortToolBlocks(std::string_view file, int key) {
    std::vector<TVectorRecord> recs = LoadPathRecords(file);
    const std::vector<size_t> starts = BlockStarts(recs);
    if (starts.empty()) return ToolSortNoBlock;
    if (starts.size() == 1) return ToolSortOneBlock;
    // Sorting only some of the blocks would lose the rest: refused instead.
    if (starts.size() > static_cast<size_t>(kMaxSortedBlocks)) return ToolSortTooManyBlocks;
    const std::vector<TToolRecord> tools = Tools(recs, starts);
    // Later blocks first, then a stable sort: among equal values the later block leads.
    std::vector<size_t> order(starts.size());
    // Filling from the back gives 3, 2, 1, 0 for four blocks. Key 14 uses this order as it is.
    std::iota(order.rbegin(), order.rend(), size_t{0});
    if (key == 3) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return tools[a].Name.view() < tools[b].Name.view();
        });
    } else if (key != 14) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const float x = KeyValue(tools[a], key), y = KeyValue(tools[b], key);
            // Both comparisons are strict, as stable_sort requires, so equal values keep the
            // seeded order. Tool numbers 3, 1, 3 sorted ascending give the blocks 1, 2, 0.
            return key == 2 ? x > y : x < y;
        });
    }
    // The file's own records in front of the first block stay in front.
    std::vector<TVectorRecord> out(recs.begin(), recs.begin() + static_cast<long>(starts[0]));
    for (const size_t b : order) {
        // The end is looked up by the block's place in the file, not by its place in the sorted
        // order.
        const size_t end = b + 1 < starts.size() ? starts[b + 1] : recs.size();
        out.insert(out.end(), recs.begin() + static_cast<long>(starts[b]),
                   recs.begin() + static_cast<long>(end));
    }
    const Str255 backup = BackupFileName(file);
    SavePathRecords(backup.view(), out);
    DeleteFileIfExists(file);
    RenameFileIfExists(backup.view(), file);
    return ToolSortDone;
}

void SortToolBlocksOfFile(std::string_view file) {
    const int key = SortKeyMenu();
    if (key == 0) return;
    const std::vector<TToolRecord> tools = ToolsOfBlocks(file);
    // The warning informs and does not stop the sort; a single block has nothing to conflict with.
    if (tools.size() > 1) WarnToolNumberConflicts(tools);
    switch (SortToolBlocks(file, key)) {
    case ToolSortNoBlock:
        ShowInfo(GetText(2625, -40));
        break;
    case ToolSortOneBlock:
        ShowInfo(GetText(2626, -40));
        break;
    case ToolSortTooManyBlocks:
        ShowError(GetText(4208, -40));
        break;
    case ToolSortDone:
        break;
    }
}

} // namespace vumo
