/*
 * Puts a number or a name, and by choice a marker, at each item of the machining order in the
 * view. ShowCamSortNumbers first redraws the items if the view mode asks for it, then has
 * LabelCamOrderItems read the list and ask CamOrderLabel for each text and place. The labels come
 * last so that they lie over the redrawn items. CamSortDisplay is the shared state that steers
 * both the redraw and the markers.
 */
#include "vectordata/CamSortHelp.h"

#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>

namespace vumo {

TCamSortDisplay CamSortDisplay;
VUMO_STATE(CamSortDisplay, Drawing);

namespace {

constexpr uint8_t kItemHead = 97, kName1 = 95, kName2 = 94, kName3 = 93;

// The name is spread over the X, Y and Z bytes of three records, 12 characters each, and ends at
// the first null byte or after 36. If one of the three op codes differs, the name is empty.
std::string ItemName(const TVectorRecord (&h)[7]) {
    if (h[3].Op != kName1 || h[4].Op != kName2 || h[5].Op != kName3) return {};
    char bytes[36];
    for (int k = 0; k < 3; ++k) std::memcpy(bytes + 12 * k, &h[3 + k].X, 12);
    return std::string(bytes, strnlen(bytes, sizeof bytes));
}

} // namespace

std::vector<TCamOrderItem> ReadCamOrderItems(std::string_view file) {
    std::vector<TVectorRecord> recs;
    std::vector<TCamOrderItem> items;
    if (!FileExistsChecked(file) || !LoadRecords(file, recs)) return items;
    for (size_t at = 0; items.size() < kCamOrderItemLimit && at + 7 <= recs.size();) {
        if (recs[at].Op != kItemHead) {
            at += 8;
            continue;
        }
        TCamOrderItem item;
        item.Start = static_cast<int32_t>(at);
        std::copy(recs.begin() + static_cast<long>(at), recs.begin() + static_cast<long>(at) + 7,
                  item.Head);
        // The count is an integer kept in the bytes of a float field, so it is copied, not
        // converted.
        std::memcpy(&item.Count, &item.Head[2].X, 4);
        item.Name = ItemName(item.Head);
        // A negative count would lead back into items already read.
        if (item.Count < 0) break;
        items.push_back(std::move(item));
        // An item at 0 with 5 records of its own puts the next head at 12. A count that runs past
        // the end stops the loop, but its item stays listed.
        at += 7 + static_cast<size_t>(items.back().Count);
    }
    return items;
}

// The first two head records are opposite corners, and the third's Z is the turn about the box
// centre. Corners (0, 0) and (10, 4) after a quarter turn put the label at (3, -3).
void CamOrderLabel(const TCamOrderItem& item, size_t index, bool useNames, float& x, float& y,
                   Str255& text) {
    const TVectorRecord &a = item.Head[0], &b = item.Head[1];
    TVectorRecord centre = MakeRecord(OpLine, (a.X + b.X) / 2, (a.Y + b.Y) / 2, 0);
    const float corners[4][2] = {{a.X, a.Y}, {b.X, a.Y}, {b.X, b.Y}, {a.X, b.Y}};
    x = 1e30f, y = 1e30f;
    for (const auto& c : corners) {
        float cx = c[0], cy = c[1];
        RotatePoint(cx, cy, centre, item.Head[2].Z);
        x = std::min(x, cx), y = std::min(y, cy);
    }
    if (useNames) {
        text = Str255(item.Name);
    } else {
        char digits[16];
        // Index 0 gives "001"; from index 999 on the number is four characters wide.
        std::snprintf(digits, sizeof digits, "%03zu", index + 1);
        text = Str255(digits);
    }
}

void LabelCamOrderItems(std::string_view file, bool useNames) {
    const std::vector<TCamOrderItem> items = ReadCamOrderItems(file);
    for (size_t i = 0; i < items.size(); ++i) {
        const TCamOrderItem& item = items[i];
        float x = 0, y = 0;
        Str255 text;
        CamOrderLabel(item, i, useNames, x, y, text);
        SetColour(10);
        switch (CamSortDisplay.MarkerMode) {
        case 1:
            DrawMarker(3, item.Head[0].X, item.Head[0].Y);
            break;
        // The box turns about its centre, so the unturned corners give the right point.
        case 2:
            DrawMarker(3, (item.Head[0].X + item.Head[1].X) / 2,
                       (item.Head[0].Y + item.Head[1].Y) / 2);
            break;
        case 3:
            DrawMarker(3, item.Head[6].X, item.Head[6].Y);
            break;
        default:
            break;
        }
        DrawWorldLabel(text, 13, 0, x, y);
    }
}

void ShowCamSortNumbers() {
    ScreenFrame.ScreenState = 0;
    const Str255 file = WorkFile(kCamSortFile);
    if (CamSortDisplay.ViewMode == 1 || CamSortDisplay.ViewMode == 2)
        RedrawFile(file, static_cast<int16_t>(20 + CamSortDisplay.ViewMode));
    LabelCamOrderItems(file.view(), false);
}

} // namespace vumo
