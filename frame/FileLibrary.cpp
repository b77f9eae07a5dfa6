/*
 * Lists the files of a folder that match a filter and lets the user pick one from pages of
 * previews, in a modal loop that polls the mouse and the wheel. BrowseFileLibrary collects and
 * sorts the names, hands them to a TLibraryBrowser and turns its outcome into a path. Clicks,
 * wheel and right-click menu change the browser's page, selection and result, and the loop runs
 * until the result is set. The rectangles come from free functions, so the Library...Point
 * functions find the same places without an open browser. The project folder panel is separate: a
 * popup owned by FileLibrary whose draw function also serves as its repaint callback.
 */
#include "frame/FileLibrary.h"

#include "frame/FilePreview.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/FileNote.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"

#include <algorithm>

namespace vumo {

TFileLibraryState FileLibrary;
VUMO_STATE(FileLibrary, Command);

namespace {

// The browser in screen pixels: the popup's width and height, the cells' pitch and size, the
// name's room below a cell.
constexpr int16_t kPopupRight = 772, kPopupHeight = 500, kPopupLines = 32;
// The pitch leaves 4 pixels between columns and 20 below a cell for the name. The last column ends
// 8 + 3 * 184 + 180 = 740 pixels from the popup's left edge, just short of the scroll buttons; the
// last name strip ends at 32 + 2 * 144 + 124 + 13 = 457, above the text buttons at 464.
constexpr int16_t kCellLeft = 8, kCellTop = 32, kCellPitchX = 184, kCellPitchY = 144;
constexpr int16_t kCellWidth = 180, kCellHeight = 124, kNameHit = 12, kNameFill = 13;
constexpr int16_t kScrollTop = 32, kScrollBottom = 448, kScrollSize = 17;
constexpr int16_t kButtonTop = 464, kButtonWidth = 92, kButtonHeight = 28;
constexpr int16_t kNameColumns = 35, kNameWidth = 180, kNameCharWidth = 4, kNameCharHeight = 12;
constexpr int kButtons = 6;
// These numbers count from 1, so a button's rectangle stands at its number minus 1. The order
// matters: RunButton tests the scroll buttons as one range and tells back from forward by
// kScrollPageBack.
enum : int { kScrollRowBack = 1, kScrollPageBack, kScrollPageOn, kScrollRowOn, kOk, kCancel };
enum : uint8_t { kRunning = 0, kChosen = 1, kCancelled = 3 };

Str255 Upper(const Str255& text) {
    Str255 u = text;
    UpperCaseUmlauts(u);
    return u;
}

// The part 'E' includes the dot, so the result compares directly with texts such as ".SLD".
Str255 UpperExtension(std::string_view name) {
    return Upper(PathPart(name, 'E'));
}

// The popup hangs just below the menu bar: with a bar 30 pixels high it runs from y 31 to 531.
void PopupRect(TPopupWindow& popup) {
    popup.x1 = 1;
    popup.x2 = kPopupRight;
    popup.y1 = Wrap16(ScreenLayout.MenuBarHeight + 1);
    popup.y2 = Wrap16(popup.y1 + kPopupHeight);
    popup.lineCount = kPopupLines;
}

// Cells count row by row from 0. With popup.x1 = 1, cell 5 is column 1 of row 1: x from 1 + 8 +
// 184 = 193 to 373, y from popup.y1 + 176 to popup.y1 + 300.
TButtonRect CellRect(const TPopupWindow& popup, int k) {
    const int16_t x1 = Wrap16(popup.x1 + kCellLeft + (k % 4) * kCellPitchX),
                  y1 = Wrap16(popup.y1 + kCellTop + (k / 4) * kCellPitchY);
    return TButtonRect{1, x1, y1, Wrap16(x1 + kCellWidth), Wrap16(y1 + kCellHeight)};
}

// fromRight is the distance from the popup's right edge to the button's left edge. OK with 224
// covers x 548 to 640, Cancel with 124 covers 648 to 740.
TButtonRect TextButtonRect(const TPopupWindow& popup, int16_t fromRight) {
    const int16_t x1 = Wrap16(popup.x2 - fromRight), y1 = Wrap16(popup.y1 + kButtonTop);
    return TButtonRect{1, x1, y1, Wrap16(x1 + kButtonWidth), Wrap16(y1 + kButtonHeight)};
}

// The browser at work. Names are numbered from 1 so that 0 can mean no selection; cell k shows
// name first + k, and first stays at 1 or more.
struct TLibraryBrowser {
    Str255 folder, filter;
    std::vector<Str255> names; // name k + 1 at index k
    int first = 1;             // the name in the top left cell
    int selected = 0;          // 0 none
    uint8_t result = kRunning;
    TPopupWindow popup;
    TButtonRect buttons[kButtons];
    TButtonRect cells[kLibraryCells];

    int N() const { return int(names.size()); }
    // n must lie in 1 to N(); nothing is checked here, so callers test the range first.
    const Str255& Name(int n) const { return names[size_t(n - 1)]; }

    // Besides drawing, this supplies the rectangles of the four scroll buttons, which no other
    // step sets; it has to run before LeftClick tests them.
    void DrawFrame() {
        Str255 title = GetText(2044, -20) + " [" + folder.view() + "] " + filter.view();
        DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2, title);
        DrawScrollButtons(Wrap16(popup.x2 - 8), Wrap16(popup.y1 + kScrollTop),
                          Wrap16(popup.y1 + kScrollBottom), kScrollSize, buttons[0], buttons[1],
                          buttons[2], buttons[3]);
    }

    void DrawButtonsAndCells() {
        DrawButton(Str255("OK"), Str255("OK"), buttons[kOk - 1], 260, 274, 0);
        DrawButton(Str255("Abbruch"), Str255("Esc"), buttons[kCancel - 1], 260, 274, 0);
        for (const TButtonRect& c : cells) {
            // The fill reaches 13 pixels below the cell, so the name from the previous page
            // disappears together with its preview.
            FillRectangleRgb(c.x1, c.y1, c.x2, Wrap16(c.y2 + kNameFill), ColourCodeToRgb(260));
            DrawSunkenFrame(c.x1, c.y1, c.x2, c.y2);
        }
    }

    // The name below a cell: at most 35 characters and 180 pixels of the small font.
    static void DrawFileName(int16_t x, int16_t y, const Str255& name) {
        Str255 shown = name;
        if (shown.len > kNameColumns) shown.SetLength(kNameColumns);
        // The cut by characters comes first and bounds this loop; wide letters then cost further
        // characters. Only the shown copy is shortened, the chosen path keeps the full name.
        while (shown.len > 0 && TextWidthSized(shown, kNameCharWidth, kNameCharHeight) > kNameWidth)
            shown.SetLength(shown.len - 1);
        DrawTextSized(x, y, shown, kNameCharWidth, kNameCharHeight);
    }

    // Does nothing for a name outside the current page. As first is at least 1, a selection of 0
    // gives a negative k and never reaches Name.
    void DrawName(int n, TColourCode colour) {
        const int k = n - first;
        if (k < 0 || k >= kLibraryCells || n > N()) return;
        SetColour(colour);
        DrawFileName(cells[k].x1, Wrap16(cells[k].y2 + 4), Name(n));
    }

    // Repainting the page's names in the normal colour is what removes the highlight of the
    // earlier selection.
    void DrawPageNames() {
        for (int n = first; n < first + kLibraryCells && n <= N(); ++n) DrawName(n, 1);
    }

    void DrawPage() {
        HideMouseCursor();
        DrawFrame();
        DrawButtonsAndCells();
        ScreenFrame.RedrawMode = 254;
        // Cleared before the previews are drawn, not after: a value set while they pump messages
        // survives, and Run then draws the page once more.
        ScreenFrame.ScreenState = 0;
        for (int i = 0; i < kLibraryCells && first + i <= N(); ++i) {
            const Str255& name = Name(first + i);
            DrawLibraryCellPreview(folder + name.view(), UpperExtension(name.view()), cells[i]);
            DrawName(first + i, 1);
        }
        ScreenFrame.RedrawMode = 0;
    }

    // The first note line of a selected drawing, in the top bar.
    void ShowNoteLine() {
        const Str255& name = Name(selected);
        // Notes are looked for in drawings alone; for other files, or when the note cannot be
        // read, the bar stays as Select has just redrawn it.
        if (UpperExtension(name.view()) != ".SLD") return;
        TFileNote note;
        if (ReadFileNote((folder + name.view()).view(), note))
            WriteCellTextPlain(1, 2, Str255(note.Line[0].view()), 261, 1);
    }

    // The order counts: the old highlight is removed, the bar is redrawn, and only then is the new
    // note written, or the bar would cover it. A second click on the selected name changes
    // nothing.
    void Select(int n) {
        if (n == selected) return;
        if (selected > 0) DrawPageNames();
        DrawCommandBar();
        selected = n;
        DrawName(selected, 12);
        ShowNoteLine();
    }

    // Takes the target as given, since RunButton has already limited it. The selection is dropped
    // with every scroll, because its name may no longer be on the page.
    void Scroll(int to) {
        DrawCommandBar();
        first = to;
        DrawPage();
        selected = 0;
    }

    // Carries out a button by its number, for clicks and for the wheel, which borrows the two page
    // buttons.
    void RunButton(int n) {
        if (n >= kScrollRowBack && n <= kScrollRowOn) {
            int to = first;
            if (n == kScrollRowBack) to = std::max(1, first - 4);
            if (n == kScrollPageBack) to = std::max(1, first - kLibraryCells);
            // Forward steps stop where the last names fill the first two rows (a page) or the
            // first row (a row).
            if (n == kScrollPageOn) to = std::min(first + kLibraryCells, N() - 7);
            // With 30 names, page on goes from 1 to 13 and then to min(25, 23) = 23, showing 23 to
            // 30; row on can go further, to 27, so that the last row of names stands at the top.
            if (n == kScrollRowOn) to = std::min(first + 4, N() - 3);
            // Forward targets can fall below first when there are few names: 5 names give min(13,
            // -2) = -2 for a page on. The comparison drops such a target and so keeps first in
            // range.
            if (n <= kScrollPageBack ? to < first : to > first) Scroll(to);
            WaitMouseRelease();
        } else if (n == kOk) {
            // Without a selection OK has no effect and the browser stays open. kChosen therefore
            // always goes with a selected number that Name accepts.
            if (selected > 0 && selected <= N()) result = kChosen;
            WaitMouseRelease();
            DrawButton(Str255("OK"), Str255("OK"), buttons[kOk - 1], 260, 274, 0);
        } else if (n == kCancel) {
            DrawButton(Str255("Abbruch"), Str255("Esc"), buttons[kCancel - 1], 260, 274, 1);
            result = kCancelled;
            WaitMouseRelease();
            DrawButton(Str255("Abbruch"), Str255("Esc"), buttons[kCancel - 1], 260, 274, 0);
        }
    }

    void RunContextMenu() {
        const bool valid = selected > 0 && selected <= N();
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Cursor.MouseX;
        menu.y = Wrap16(Cursor.MouseY - 32);
        menu.title = "Bibliothek";
        menu.texts[1] = "OK";
        menu.keys[1] = "OK";
        // The entry's state depends on whether a name is selected; the test after the menu repeats
        // the condition, so kChosen is not set without one.
        menu.states[1] = valid ? 1 : 3;
        menu.texts[2] = "Abbruch";
        menu.keys[2] = "Abbruch";
        // Entry 1 is preset; after the menu any other value counts as a cancel.
        menu.result = 1;
        ShowIconMenu(menu);
        if (menu.result == 1) {
            if (valid) result = kChosen;
        } else {
            result = kCancelled;
        }
    }

    void LeftClick() {
        for (int b = 0; b < kButtons; ++b)
            if (MouseInButton(buttons[b])) {
                RunButton(b + 1);
                return;
            }
        for (int k = 0; k < kLibraryCells; ++k) {
            // Cells are filled from the front, so the first one past the last name ends the
            // search, and empty cells do not react.
            if (first + k > N()) break;
            const TButtonRect& c = cells[k];
            // The name below the preview belongs to the cell.
            if (Cursor.MouseX >= c.x1 && Cursor.MouseX <= c.x2 && Cursor.MouseY >= c.y1 &&
                Cursor.MouseY <= c.y2 + kNameHit) {
                Select(first + k);
                return;
            }
        }
    }

    void Run() {
        // The popup has a fixed size and needs ScreenMaxX of at least 772 and ScreenMaxY of at
        // least the menu bar plus 501. On a smaller screen result stays kRunning, which the caller
        // treats like a cancel.
        if (kPopupRight > Win.ScreenMaxX ||
            ScreenLayout.MenuBarHeight + kPopupHeight + 1 > Win.ScreenMaxY) {
            ShowInfo(GetText(3722, -39) + "\r\n" + GetText(3723, -39).view());
            return;
        }
        // DrawPage leaves RedrawMode at 0, so the caller's value has to be kept here and put back
        // after the popup is closed.
        const uint8_t redrawMode = ScreenFrame.RedrawMode;
        ScreenFrame.RedrawMode = 6;
        PumpAndUpdateButtons();
        ScreenFrame.ScreenState = 0;
        DrawCommandBar();
        result = kRunning;
        selected = 0;
        PopupRect(popup);
        OpenPopup(popup);
        // The text buttons and cells are placed once, before the first DrawPage, which draws into
        // these rectangles.
        buttons[kOk - 1] = TextButtonRect(popup, 224);
        buttons[kCancel - 1] = TextButtonRect(popup, 124);
        for (int k = 0; k < kLibraryCells; ++k) cells[k] = CellRect(popup, k);
        DrawFrame();
        first = 1;
        DrawPage();
        for (;;) {
            // The wheel: towards the user a page on, away from the user a page back.
            const auto wheel = static_cast<uint16_t>(Win.WheelDelta);
            // Read as unsigned, a negative delta lies in the upper half: -120 becomes 65416 and
            // pages on, while 120 pages back. The delta is cleared after use, or one turn would
            // page again on every pass.
            if (wheel >= 0x8001) {
                RunButton(kScrollPageOn);
                Win.WheelDelta = 0;
            } else if (wheel >= 1 && wheel <= 0x7FFF) {
                RunButton(kScrollPageBack);
                Win.WheelDelta = 0;
            }
            TrackMouse();
            if (GetMouseButtons() == 2)
                LeftClick();
            else if (GetMouseButtons() == 4)
                RunContextMenu();
            if (ScreenFrame.ScreenState > 0) DrawPage();
            // The buttons are read again after the menu: if the right one is still reported, the
            // loop ends even while result is kRunning.
            if (GetMouseButtons() == 4 || result != kRunning) break;
        }
        ClosePopup(popup);
        ScreenFrame.RedrawMode = redrawMode;
        // Waits until the button is up, so that the closing click is not taken up by the screen
        // below.
        WaitMouseRelease();
    }
};

} // namespace

// A small state machine: a dot opens the next slot, further characters are appended to it, and ";"
// or "*" closes it. For ".sld;*.ro1" the slots become ".SLD" and ".RO1". A dot inside an open slot
// is kept, so ".a.b" stays one extension.
std::array<Str255, kLibraryExtensions> ParseFilterExtensions(const Str255& filter) {
    std::array<Str255, kLibraryExtensions> ext{};
    const Str255 upper = Upper(filter);
    int slot = -1;
    bool inside = false;
    for (int i = 0; i < upper.len; ++i) {
        const char c = upper.s[i];
        if (!inside) {
            if (c != '.') continue;
            // A ninth extension ends the scan; slot must not be used as an index beyond this test.
            if (++slot >= kLibraryExtensions) break;
            ext[size_t(slot)] = ".";
            inside = true;
        } else if (c == ';' || c == '*') {
            inside = false;
        } else {
            ext[size_t(slot)] = ext[size_t(slot)] + std::string_view(&c, 1);
        }
    }
    return ext;
}

// Each upper-cased key is built once, not in every comparison, and travels with the original
// spelling that is written back. The comparison is by character codes, so "P10" comes before "P2".
void SortFileNames(std::vector<Str255>& names) {
    if (names.size() < 2) return;
    std::vector<std::pair<Str255, Str255>> keyed;
    keyed.reserve(names.size());
    for (const Str255& n : names) keyed.emplace_back(Upper(n), n);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::string_view(a.first.view()) < std::string_view(b.first.view());
    });
    for (size_t i = 0; i < names.size(); ++i) names[i] = keyed[i].second;
}

std::vector<Str255> ListFilesByExtension(const Str255& folder,
                                         const std::array<Str255, kLibraryExtensions>& extensions) {
    std::vector<Str255> names;
    CheckIOResult();
    TSearchRec rec;
    for (int32_t r = FindFirstChecked((folder + "*.*").view(), faAnyFile, rec);
         r == 0 && int(names.size()) < kLibraryNames; r = FindNextChecked(rec)) {
        const Str255 ext = UpperExtension(rec.Name.view());
        if (ext.Empty()) continue;
        for (const Str255& e : extensions)
            if (!e.Empty() && e == ext) {
                names.push_back(rec.Name);
                // One match is enough; without the break an extension named twice in the filter
                // would list the file twice.
                break;
            }
    }
    FindCloseChecked(rec);
    SortFileNames(names);
    return names;
}

bool BrowseFileLibrary(const Str255& folder, const Str255& filter, Str255& result, int maxLength) {
    SetArrowCursor();
    TLibraryBrowser browser;
    browser.folder = folder;
    browser.filter = filter;
    browser.names = ListFilesByExtension(folder, ParseFilterExtensions(filter));
    // With no matching file the browser never opens, and its untouched result leads to the same
    // answer as a cancel.
    if (browser.N() >= 1) browser.Run();
    if (browser.result != kChosen) {
        result = Str255();
        return false;
    }
    result = folder + browser.Name(browser.selected).view();
    // A cut path may no longer name the file, so maxLength should hold the longest path expected;
    // a negative value counts as 0.
    if (result.len > maxLength) result.SetLength(static_cast<uint8_t>(std::max(0, maxLength)));
    return true;
}

// The comparison is exact, so the extension must already be in upper case. An unknown one leaves
// the cell empty.
void DrawLibraryCellPreview(const Str255& path, const Str255& extension, const TButtonRect& cell) {
    const std::string_view e = extension.view();
    if (e == ".H2R" || e == ".RO1" || e == ".PLI")
        PreviewVectorFileInCell(path, cell);
    else if (e == ".SOR")
        PreviewShapeMacroInCell(path, cell);
    else if (e == ".SLD")
        PreviewDrawingFileInCell(path, cell);
    else if (e == ".PRO")
        PreviewProjectFile(path, cell);
    else if (e == ".HRL")
        PreviewReliefFileInCell(path, cell);
    else if (e == ".HRP")
        PreviewReliefByExtension(path, cell);
    else if (e == ".HRS")
        PreviewFloatRelief(path, cell);
    else if (e == ".RLF")
        PreviewLangRelief(path, cell);
    else if (e == ".PCX")
        PreviewPcxFileInCell(path, cell);
    else if (e == ".BMP")
        PreviewPictureFileInCell(path, 0, cell);
    else if (e == ".GIF")
        PreviewPictureFileInCell(path, 1, cell);
    else if (e == ".JPG" || e == ".JPEG")
        PreviewPictureFileInCell(path, 2, cell);
    else if (e == ".STL")
        PreviewStlFileInCell(path, cell);
    else if (e == ".TIF" || e == ".TIFF")
        PreviewTiffHeightMap(path, cell);
}

// Works from the menu bar height alone. With a bar of 30, cell 0 spans x 9 to 189 and y 63 to 187,
// so its middle is 99, 125.
void LibraryCellPoint(int k, int16_t& x, int16_t& y) {
    TPopupWindow popup;
    PopupRect(popup);
    const TButtonRect c = CellRect(popup, k);
    x = Wrap16((c.x1 + c.x2) / 2);
    y = Wrap16((c.y1 + c.y2) / 2);
}

void LibraryButtonPoint(int n, int16_t& x, int16_t& y) {
    TPopupWindow popup;
    PopupRect(popup);
    if (n == kOk || n == kCancel) {
        const TButtonRect b = TextButtonRect(popup, n == kOk ? 224 : 124);
        x = Wrap16((b.x1 + b.x2) / 2);
        y = Wrap16((b.y1 + b.y2) / 2);
        return;
    }
    // The scroll buttons stand in a column at the popup's right edge: two at the top, two at
    // the bottom.
    const int16_t top = Wrap16(popup.y1 + kScrollTop), bottom = Wrap16(popup.y1 + kScrollBottom);
    x = Wrap16(popup.x2 - 8 - kScrollSize / 2);
    // Half a button is 8 pixels, so the centres lie 8 and 25 below the column's top and 25 and 8
    // above its bottom. A number outside 1 to 4 is clamped to the nearest scroll button.
    const int16_t offsets[4] = {
        Wrap16(top + kScrollSize / 2), Wrap16(top + kScrollSize + kScrollSize / 2),
        Wrap16(bottom - kScrollSize - kScrollSize / 2), Wrap16(bottom - kScrollSize / 2)};
    y = offsets[std::clamp(n, 1, 4) - 1];
}

// ---- The project folder panel ---------------------------------------------------------------

void DrawProjectFolderPanel() {
    const TPopupWindow* panel = FileLibrary.ProjectPanel.get();
    if (!panel) return;
    CheckIOResult();
    const int16_t x1 = panel->x1, y1 = panel->y1, x2 = panel->x2, y2 = panel->y2;
    DrawTitleBar(x1, y1, x2, y2, Str255("[..\\PROJECT\\]"), 2);
    DrawInputBox(Wrap16(x1 + 4), Wrap16(y1 + 26), Wrap16(x2 - 4), Wrap16(y2 - 4), 0);
    const int16_t w = Wrap16(x2 - x1 - 16);
    int16_t x = Wrap16(x1 + 8), y = Wrap16(y1 + 32);
    SetColour(1);
    TSearchRec rec;
    bool firstName = true;
    for (int32_t r = FindFirstChecked((Program.WorkFolder + "PROJECT\\*.*").view(),
                                      faAnyFile & ~(faHidden | faDirectory), rec);
         r == 0; r = FindNextChecked(rec)) {
        // Tested again on each entry, so hidden files and folders stay out whatever the search
        // returns.
        if (rec.Attr & (faHidden | faDirectory)) continue;
        // The first name is drawn even in a panel too low for it; later ones stop near the lower
        // edge.
        if (!firstName && y > y2 - 6) break;
        firstName = false;
        Str255 name = rec.Name;
        // A rough cut at 6 pixels a character precedes the exact one by width: for w = 184 it
        // leaves 29 characters. The lower bound of 0 covers a very narrow panel.
        if (name.len > w / 6 - 1) name.SetLength(static_cast<uint8_t>(std::max(0, w / 6 - 1)));
        while (name.len > 0 && TextWidthSmall(name) > w) name.SetLength(name.len - 1);
        DrawTextSmall(x, y, name);
        y = Wrap16(y + 16);
    }
    FindCloseChecked(rec);
}

void ShowProjectFolderPanel() {
    if (FileLibrary.ProjectPanel) return;
    HideMouseCursor();
    Cursor.CursorKind = 4;
    auto panel = std::make_unique<TPopupWindow>();
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    // For an area from 0 to 800 this gives 49 lines, and the panel runs from y 16 to 16 + 784 - 1
    // = 799.
    panel->lineCount = Wrap16((area.bottom - area.top) / 16 - 1);
    panel->x1 = Wrap16(ScreenLayout.SidePanelLeft - 80);
    panel->x2 = Win.ScreenMaxX;
    panel->y1 = Wrap16(area.top + 16);
    // The last row is the last one the popup saves, so that closing it leaves no line behind.
    panel->y2 = Wrap16(panel->y1 + panel->lineCount * 16 - 1);
    // Stored before it is opened, because DrawProjectFolderPanel finds the panel only through
    // FileLibrary and draws nothing while the pointer is null.
    FileLibrary.ProjectPanel = std::move(panel);
    OpenPopupWithCallback(DrawProjectFolderPanel, *FileLibrary.ProjectPanel);
    DrawProjectFolderPanel();
}

void CloseProjectFolderPanel() {
    if (!FileLibrary.ProjectPanel) return;
    // The popup is closed while its record still exists; only then is the record released, which
    // also allows the panel to be shown again.
    ClosePopupWithCallback(*FileLibrary.ProjectPanel);
    FileLibrary.ProjectPanel.reset();
}

} // namespace vumo
