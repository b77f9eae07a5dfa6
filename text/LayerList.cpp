#include "text/LayerList.h"

#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {
constexpr int kRowsPerPage = 22;

bool FlagMode(int16_t mode) {
    return mode == 2 || (mode >= 6 && mode <= 9) || mode == 11 || mode == 12;
}
int16_t TitleOf(int16_t mode) {
    return mode == 7 ? 740 : mode == 8 ? 741 : 1511;
}

struct Action {
    int16_t message;
    const char* key;
};
Action ActionOf(int16_t mode) {
    if (mode == 6) return {134, "Loeschen"};
    if (mode == 7) return {193, "ExportFr"};
    if (mode == 8) return {193, "ExpGrafi"};
    return {192, "OK"};
}

std::string RowText(int16_t layer, const TLayerTextStats& stats) {
    std::string count =
        std::to_string(LayerRecordCountOf(layer)) + " / " + std::to_string(stats.Lines);
    std::string number = std::to_string(layer);
    if (number.size() < 2) number.insert(0, 1, ' ');
    return number + "   " + count;
}
} // namespace

bool LayerListDialog(int16_t mode, uint8_t (&flags)[51], int16_t input, int16_t length,
                     Str255& name) {
    uint8_t work[51];
    std::copy(std::begin(flags), std::end(flags), work);
    Str255 text = name;
    TLayerTextStats stats[51];
    CountLayerTextStats(stats);
    const bool nameField = mode == 7 && input == 3;
    const int16_t highest = LayerFiles.HighestLayer;
    int16_t first = 0;
    bool confirmed = false, ended = false;
    while (!ended) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = 0;
        menu.title = ShortString<49>(GetText(TitleOf(mode), -29).view());
        const int16_t last = static_cast<int16_t>(std::min<int>(highest, first + kRowsPerPage - 1));
        int rows = 0;
        for (int16_t n = first; n <= last; ++n, ++rows) {
            menu.texts[rows] = ShortString<49>(RowText(n, stats[n]));
            const bool on = FlagMode(mode) ? work[n] != 0 : n == LayerFiles.ActiveLayer;
            menu.states[rows] = static_cast<int16_t>(on ? 1 + 48 : 3);
        }
        const bool paged = highest >= kRowsPerPage;
        const int pageEntry = paged ? ++rows : 0;
        if (paged) menu.texts[pageEntry - 1] = ShortString<49>(">>");
        const int nameEntry = nameField ? ++rows : 0;
        if (nameField)
            menu.texts[nameEntry - 1] = ShortString<49>((GetText(2086, -29) + ": " + text).view());
        const Action action = ActionOf(mode);
        const int actionEntry = FlagMode(mode) ? ++rows : 0;
        if (actionEntry) {
            menu.texts[actionEntry - 1] = ShortString<49>(GetText(action.message, -29).view());
            menu.keys[actionEntry - 1] = ShortString<20>(action.key);
        }
        ShowIconMenu(menu);
        const int r = menu.result;
        if (r < 1 || r > rows) {
            ended = true;
        } else if (r == pageEntry) {
            first = last < highest ? static_cast<int16_t>(last + 1) : 0;
        } else if (r == nameEntry) {
            uint8_t end = 0;
            Str255 edited = text;
            TextEntryBox(GetText(TitleOf(mode), -29), GetText(2086, -29), edited, 0, 0, 67, end);
            if (end == 8) text = edited;
        } else if (r == actionEntry) {
            confirmed = ended = true;
        } else {
            const int16_t layer = static_cast<int16_t>(first + r - 1);
            if (FlagMode(mode)) {
                work[layer] = work[layer] ? 0 : 1;
            } else {
                ended = true;
                confirmed = layer != LayerFiles.ActiveLayer || mode == 4 || mode == 10;
                if (confirmed) SetActiveLayer(layer);
            }
        }
    }
    std::copy(std::begin(work), std::end(work), flags);
    name = CopyStr(text.view(), 1, length);
    return confirmed;
}

} // namespace vumo
