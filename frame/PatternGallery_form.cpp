// The pattern gallery's form: the list from the maker's server as pages of six cells, the choice
// of one pattern, its download into the pattern folder and its opening after the form has closed.
#include "drawing/DrawingFileCommands.h"
#include "frame/FileLibrary.h"
#include "frame/PatternGallery.h"
#include "frame/ScreenFrame.h"
#include "pictures/PictureCommands.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_files.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/host/HostFiles.h"
#include "relief/core/PictureRelief.h"
#include "relief/workspace/PhotoWorkspace.h"
#include "relief/workspace/uoZelmRel.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "text/HelpTopics.h"
#include "vectordata/Extents.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/ViewRedraw.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vumo {

// Outlives the form: the form works directly on this list, page and selection, and
// RunPatternGallery reads the chosen name from here once the window has closed.
TPatternGalleryState PatternGallery;
VUMO_STATE(PatternGallery, Command);

namespace {

namespace fs = std::filesystem;

// The form in screen pixels: its client area below a title bar, the cells, the buttons.
constexpr int16_t kClientWidth = 652, kClientHeight = 467, kTitle = 24;
// Three cells of 201 pixels at a step of 207 leave gaps of 6 and end at 8 + 2 * 207 + 201 = 623,
// left of the scroll bar, which begins at 645 - 16 = 629.
constexpr int16_t kCell = 201, kCellStep = 207, kCellLeft = 8, kCellTop = 8;
constexpr int16_t kImageX = 10, kImageY = 8, kImageW = 180, kImageH = 124;
constexpr int16_t kNameY = 138, kDescY = 160, kLineH = 14, kCharW = 5, kCharH = 12;
constexpr int16_t kScrollX2 = 645, kScrollTop = 8, kScrollBottom = 416, kScrollW = 16;
constexpr int16_t kButtonTop = 434, kButtonH = 25;
constexpr int16_t kButtonLeft[4] = {8, 135, 251, 367}, kButtonW[4] = {121, 110, 110, 110};
constexpr int kCells = 6;
// The values are the button numbers used by ButtonRect and LeftClick. They start at 1, so the
// arrays are read at n - 1.
enum : int { kStart = 1, kCancel, kClear, kHelp };
constexpr uint32_t kTeal = RgbColour(0, 128, 128);

int16_t FormLeft() {
    return Wrap16((Win.ScreenMaxX - kClientWidth) / 2);
}
int16_t FormTop() {
    return Wrap16((Win.ScreenMaxY - kClientHeight - kTitle) / 2);
}
// Positions in the form are given relative to the client area. ClientX and ClientY turn them into
// screen pixels, with ClientY also stepping over the title bar.
int16_t ClientX(int x) {
    return Wrap16(FormLeft() + x);
}
int16_t ClientY(int y) {
    return Wrap16(FormTop() + kTitle + y);
}

// Cells are numbered 0 to 5 row by row: k = 4 is column 1, row 1, at client position 215, 215. The
// corners are inclusive, hence the - 1.
TButtonRect CellRect(int k) {
    const int16_t x1 = ClientX(kCellLeft + (k % 3) * kCellStep),
                  y1 = ClientY(kCellTop + (k / 3) * kCellStep);
    return TButtonRect{1, x1, y1, Wrap16(x1 + kCell - 1), Wrap16(y1 + kCell - 1)};
}

constexpr uint32_t kProgressColour = RgbColour(0, 0, 128);

// The progress bar of the download notice, 254 x 16, below its three lines.
TButtonRect ProgressBarRect() {
    // 180 and 179 are the notice's corner in ShowNotice and 12 is its text indent. The bar has to
    // move when the notice does.
    const int16_t x1 = ClientX(180 + 12), y1 = ClientY(179 + 88);
    return TButtonRect{1, x1, y1, Wrap16(x1 + 253), Wrap16(y1 + 15)};
}

TButtonRect ButtonRect(int n) {
    const int16_t x1 = ClientX(kButtonLeft[n - 1]), y1 = ClientY(kButtonTop);
    return TButtonRect{1, x1, y1, Wrap16(x1 + kButtonW[n - 1] - 1), Wrap16(y1 + kButtonH - 1)};
}

std::string FolderPath() {
    return host::RealPath((Program.ProgramFolder + "Muster\\").view());
}

std::string ReadText(const std::string& path) {
    // A list far beyond any pattern list is not read into memory.
    std::error_code ec;
    // For a missing file file_size returns the largest value and sets ec. The !ec lets that case
    // go on to the stream, which then yields an empty text as well.
    if (std::filesystem::file_size(path, ec) > uintmax_t(kMaxImportFileBytes) && !ec) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The host part of an http address.
std::string HostOf(const std::string& url) {
    // The host runs from behind "://", or from the start without one, to the next slash or colon,
    // so a port is cut off: "localhost:8080/" gives "localhost".
    size_t from = url.find("://");
    from = from == std::string::npos ? 0 : from + 3;
    size_t to = url.find_first_of("/:", from);
    if (to == std::string::npos) to = url.size();
    return url.substr(from, to - from);
}

// The open form. Its folder must be set before Run, because drawing already looks for files there.
// Selection, page and list live in PatternGallery, while the button states and the end of the loop
// are kept here.
struct TGalleryForm {
    std::string folder; // real path of the pattern folder, ending in "/"
    TPopupWindow popup;
    TButtonRect buttons[4];
    TButtonRect scroll[4]; // from the top: a row back, two rows back, two rows on, a row on
    bool startEnabled = false, clearEnabled = false;
    bool done = false;

    TPatternGalleryState& G() { return PatternGallery; }
    int Count() const { return int(PatternGallery.PatternList.size()); }
    // The scroll bar: off below seven entries, else positions 0 to count div 3 - 1.
    int MaxPosition() const { return Count() < 7 ? 0 : Count() / 3 - 1; }

    // Reduces the result to whether the file has arrived; the callers treat the kinds of failure
    // alike.
    bool Fetch(const std::string& name, int64_t size = -1, const TDownloadProgress& progress = {}) {
        return DownloadPatternFile(G().ServerUrl, name, folder, size, progress) ==
               PatternDownloadResult::Ok;
    }
    // A file of the cache, fetched when missing.
    bool Ensure(const std::string& name) {
        // The names come from the downloaded list, so they are checked before being joined to the
        // folder. A failed fetch is not remembered, and the next drawing of the cell tries again.
        if (!IsSafePatternName(name)) return false;
        std::error_code ec;
        if (fs::is_regular_file(folder + name, ec)) return true;
        return Fetch(name);
    }

    void DrawText(int16_t x, int16_t y, const std::string& text, bool bold) {
        Str255 shown(std::string_view(text).substr(0, 255));
        // Drops one character at a time until the text fits the image's width of 180 pixels. Bold
        // is the same text drawn again one pixel to the right.
        while (shown.len > 0 && TextWidthSized(shown, kCharW, kCharH) > kImageW)
            shown.SetLength(shown.len - 1);
        DrawTextSized(x, y, shown, kCharW, kCharH);
        if (bold) DrawTextSized(Wrap16(x + 1), y, shown, kCharW, kCharH);
    }

    void DrawButtons() {
        const char* captions[4] = {"Start", "", "", ""};
        const Str255 texts[4] = {Str255(captions[0]), GetText(609, -16), GetText(4095, -16),
                                 GetText(1154, -29)};
        for (int n = 1; n <= 4; ++n) {
            // Cancel and help stay enabled. This affects the look alone; Start and ClearCache test
            // the same flags again when clicked.
            const bool enabled = (n != kStart || startEnabled) && (n != kClear || clearEnabled);
            DrawTextButton(texts[n - 1], buttons[n - 1], 260, enabled ? 1 : 8, false);
        }
    }

    void DrawCell(int k) {
        const TButtonRect c = CellRect(k);
        // SelectedPattern counts from 1 over the whole list, so the difference is the cell's
        // number on this page, also from 1. With offset 3 and selection 5 it is 2, which matches k
        // = 1. No selection (-1) stays below 1 and matches no cell.
        const int selected = G().SelectedPattern - G().PatternPageOffset;
        FillRectangleRgb(c.x1, c.y1, c.x2, c.y2, selected == k + 1 ? kTeal : ColourCodeToRgb(260));
        const TButtonRect image{1, Wrap16(c.x1 + kImageX), Wrap16(c.y1 + kImageY),
                                Wrap16(c.x1 + kImageX + kImageW - 1),
                                Wrap16(c.y1 + kImageY + kImageH - 1)};
        const int b = G().PatternPageOffset + k;
        std::string picture = kEmptyCellPicture;
        // Stays null when there is no entry or no thumbnail, and the cell then gets no name,
        // description or size.
        const TPatternEntry* entry = nullptr;
        if (b < Count()) {
            const std::string thumb = PatternThumbnailName(G().PatternList[size_t(b)].name);
            // A thumbnail that cannot be had shows as an empty cell.
            if (Ensure(thumb)) {
                picture = thumb;
                entry = &G().PatternList[size_t(b)];
            }
        }
        std::error_code ec;
        // The empty cell's picture may itself be missing, for instance when the source cannot be
        // reached; a plain frame then takes its place.
        if (fs::is_regular_file(folder + picture, ec))
            DrawLibraryCellPreview(Str255(host::ProgramPath(folder + picture)), Str255(".JPG"),
                                   image);
        else
            DrawSunkenFrame(image.x1, image.y1, image.x2, image.y2);
        if (!entry) return;
        SetColour(1);
        DrawText(Wrap16(c.x1 + kImageX), Wrap16(c.y1 + kNameY), entry->name, true);
        DrawText(Wrap16(c.x1 + kImageX), Wrap16(c.y1 + kDescY), entry->description, false);
        DrawText(Wrap16(c.x1 + kImageX), Wrap16(c.y1 + kDescY + kLineH),
                 PatternSizeText(entry->size), false);
    }

    void DrawPage() {
        // Drawing a page can go to the source: a missing thumbnail is fetched while its cell is
        // drawn, one after the other, so a new page may take a while to fill.
        HideMouseCursor();
        // The empty cell's picture is fetched once before the cells.
        Ensure(kEmptyCellPicture);
        for (int k = 0; k < kCells; ++k) DrawCell(k);
    }

    void DrawForm() {
        HideMouseCursor();
        DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2, Str255("iKLOM Musterdaten"));
        FillRectangleRgb(ClientX(0), ClientY(0), Wrap16(popup.x2 - 1), Wrap16(popup.y2 - 1),
                         ColourCodeToRgb(260));
        // Besides drawing, this is where the scroll rectangles get their values, so DrawForm has
        // to run before LeftClick can test them.
        DrawScrollButtons(ClientX(kScrollX2), ClientY(kScrollTop), ClientY(kScrollBottom), kScrollW,
                          scroll[0], scroll[1], scroll[2], scroll[3]);
        DrawButtons();
        DrawPage();
    }

    // The download notice over the cells while the form waits for the server.
    void ShowNotice(const Str255& first, const Str255& second, const Str255& third) {
        const int16_t x1 = ClientX(180), y1 = ClientY(179);
        FillRectangleRgb(x1, y1, Wrap16(x1 + 276), Wrap16(y1 + 109), RgbColour(192, 220, 192));
        SetColour(1);
        DrawTextSized(Wrap16(x1 + 12), Wrap16(y1 + 16), first, kCharW, kCharH);
        DrawTextSized(Wrap16(x1 + 12), Wrap16(y1 + 44), second, kCharW, kCharH);
        DrawTextSized(Wrap16(x1 + 12), Wrap16(y1 + 72), third, kCharW, kCharH);
        // What follows a notice is often a blocking download, so waiting messages are handled
        // here, before it begins.
        PumpMessages();
    }

    // The notice's progress bar: the bytes received of the size the list gives.
    int shownFill = -1;
    // Called for each piece received, but draws only when the fill grows by a pixel or more. A
    // shownFill of -1 means that the empty bar and its frame are still to be drawn.
    void DrawProgress(int64_t received, int64_t total) {
        // Inside the sunken frame's two lines on the left and top, one on the right and bottom.
        const TButtonRect bar = ProgressBarRect();
        // The bar's x2 - x1 is 253, which leaves 250 pixels to fill. A full bar runs from x1 + 2
        // to x1 + 251, two pixels short of x2.
        const int width = bar.x2 - bar.x1 - 3;
        const int fill = ProgressFill(received, total, width);
        if (fill == shownFill) return;
        HideMouseCursor();
        if (shownFill < 0) {
            FillRectangleRgb(bar.x1, bar.y1, bar.x2, bar.y2, RgbColour(255, 255, 255));
            DrawSunkenFrame(bar.x1, bar.y1, bar.x2, bar.y2);
        }
        if (fill > 0)
            FillRectangleRgb(Wrap16(bar.x1 + 2), Wrap16(bar.y1 + 2), Wrap16(bar.x1 + 1 + fill),
                             Wrap16(bar.y2 - 2), kProgressColour);
        shownFill = fill;
        // The bar is seen (and the window answers) while the download blocks the form.
        PumpMessages();
    }

    void LoadList() {
        ShowNotice(Str255("!Datei Download, bitte warten"), GetText(4089, -39), Str255());
        // The list is fetched anew even if a copy exists, unlike the thumbnails, so that changes
        // at the source show up.
        const PatternDownloadResult r =
            DownloadPatternFile(G().ServerUrl, kPatternListName, folder);
        // A list that cannot be fetched leaves the earlier copy, which is shown if there is one.
        std::error_code ec;
        const bool local = fs::is_regular_file(folder + kPatternListName, ec);
        if (r != PatternDownloadResult::Ok)
            ShowInfo(GetText(4093, -39) + "\r\n" + GetText(4091, -39).view());
        // Page and selection are positions in the old list and have no meaning in the new one, so
        // they are reset with it.
        G().PatternList.clear();
        G().PatternPageOffset = 0;
        G().SelectedPattern = -1;
        startEnabled = false;
        if (local) {
            G().PatternList = ReadPatternList(ReadText(folder + kPatternListName));
            clearEnabled = true;
        }
        // Redrawing the whole form also removes the notice.
        DrawForm();
    }

    // k counts from 1 here, so with offset 3 a click on the second cell selects entry 5. The
    // selection is kept when the page is scrolled, and its cell is highlighted again when it comes
    // back into view.
    void Select(int k) {
        G().SelectedPattern = G().PatternPageOffset + k;
        startEnabled = true;
        DrawButtons();
        DrawPage();
    }

    void ScrollTo(int position) {
        // A step past the end stops at the last page: 20 entries allow positions 0 to 5, so two
        // rows on from 4 gives 5 and offset 15. An unchanged position returns early, which saves
        // redrawing the cells.
        position = std::clamp(position, 0, MaxPosition());
        if (position * 3 == G().PatternPageOffset) return;
        G().PatternPageOffset = position * 3;
        DrawPage();
    }

    void Start() {
        const int s = G().SelectedPattern;
        // An empty cell can be selected; Start then has nothing to fetch.
        if (!startEnabled || s < 1 || s > Count()) return;
        const TPatternEntry& e = G().PatternList[size_t(s - 1)];
        ShowNotice(GetText(4094, -39), Str255(std::string_view(e.name).substr(0, 255)),
                   Str255(PatternSizeText(e.size)));
        std::error_code ec;
        // A file already in the folder is opened as it is, without comparing its size with the
        // list. For a refused name cached stays false, and the download then turns it down too.
        const bool cached = IsSafePatternName(e.name) && fs::is_regular_file(folder + e.name, ec);
        // An earlier failed attempt has left its last fill here, and DrawForm has since painted
        // over the bar. Without the reset the frame would not be drawn again.
        shownFill = -1;
        TDownloadProgress progress;
        // The bar needs a total, so a pattern of unknown size is fetched without one. The callback
        // refers to the list entry, so the list must stay unchanged until Fetch returns.
        if (e.size > 0) {
            DrawProgress(0, e.size);
            progress = [this, &e](int64_t received) { DrawProgress(received, e.size); };
        }
        if (cached || Fetch(e.name, e.size, progress)) {
            G().ChosenPatternName = e.name;
        } else {
            // Nothing of a broken download is kept; the user hears why nothing opens.
            ShowInfo(GetText(4090, -39) + "\r\n" + GetText(4091, -39).view());
            DrawForm();
            return;
        }
        // Ends the loop in Run. The pattern itself is opened by RunPatternGallery after the window
        // has closed.
        done = true;
    }

    void ClearCache() {
        if (!clearEnabled) return;
        if (!AskYesNo(GetText(4092, -39))) return;
        ClearPatternCache(folder);
        // The stored list is a plain file of the folder and goes with the rest. The button comes
        // back when LoadList finds a list again.
        clearEnabled = false;
        LoadList();
    }

    void LeftClick() {
        for (int n = 1; n <= 4; ++n)
            if (MouseInButton(buttons[n - 1])) {
                // Waiting for the release first keeps a button still held down from being taken as
                // another click once the action is over.
                WaitMouseRelease();
                if (n == kStart) Start();
                if (n == kCancel) {
                    G().ChosenPatternName.clear();
                    done = true;
                }
                if (n == kClear) ClearCache();
                if (n == kHelp) {
                    ShowHelpByNumber(6006);
                    DrawForm();
                }
                return;
            }
        // In the order of the scroll array, counted in rows of three entries.
        const int steps[4] = {-1, -2, 2, 1};
        for (int i = 0; i < 4; ++i)
            if (MouseInButton(scroll[i])) {
                if (MaxPosition() > 0) ScrollTo(G().PatternPageOffset / 3 + steps[i]);
                WaitMouseRelease();
                return;
            }
        for (int k = 0; k < kCells; ++k)
            if (MouseInButton(CellRect(k))) {
                Select(k + 1);
                WaitMouseRelease();
                return;
            }
    }

    void Run() {
        popup.x1 = FormLeft();
        popup.y1 = FormTop();
        popup.x2 = Wrap16(popup.x1 + kClientWidth - 1);
        popup.y2 = Wrap16(popup.y1 + kTitle + kClientHeight - 1);
        popup.lineCount = Wrap16((kTitle + kClientHeight) / 16 + 1);
        OpenPopup(popup);
        for (int n = 1; n <= 4; ++n) buttons[n - 1] = ButtonRect(n);
        // The empty form is drawn first, so the window is complete behind the notice that LoadList
        // puts up.
        DrawForm();
        LoadList();
        while (!done) {
            TrackMouse();
            if (GetMouseButtons() == 2) LeftClick();
            // Read as unsigned, a turn towards the user is a large number: -120 becomes 0xFF88, at
            // or above 0x8001, and goes a row on, while 120 goes a row back. The size of the turn
            // does not matter. The delta is cleared even when there is nothing to scroll, so it
            // cannot take effect later.
            const auto wheel = static_cast<uint16_t>(Win.WheelDelta);
            if (wheel != 0) {
                if (MaxPosition() > 0)
                    ScrollTo(G().PatternPageOffset / 3 + (wheel >= 0x8001 ? 1 : -1));
                Win.WheelDelta = 0;
            }
            // The mark is cleared before the redraw, so one set while the form is being drawn is
            // handled in the next turn of the loop.
            if (ScreenFrame.ScreenState > 0) {
                ScreenFrame.ScreenState = 0;
                DrawForm();
            }
        }
        ClosePopup(popup);
    }
};

bool LoopbackHost(const std::string& host) {
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

} // namespace

bool IsOnline(const std::string& baseUrl) {
    // A local folder or a server on this computer needs no network, so the interfaces are not
    // looked at.
    if (!IsWebPatternSource(baseUrl) || LoopbackHost(HostOf(baseUrl))) return true;
    ifaddrs* list = nullptr;
    // If the interfaces cannot be listed, the answer is offline.
    if (getifaddrs(&list) != 0) return false;
    bool online = false;
    // Stops at the first interface that fits. An interface can be listed without an address, so
    // ifa_addr is tested before its family is read. No request is sent, so true does not mean that
    // the server answers.
    for (const ifaddrs* a = list; a && !online; a = a->ifa_next)
        online = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
                 !(a->ifa_flags & IFF_LOOPBACK) &&
                 (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
    freeifaddrs(list);
    return online;
}

void ClearPatternCache(const std::string& folder) {
    // With a folder that cannot be opened, ec makes the loop end at once and nothing is erased.
    // Temporary download files begin with a dot and are passed over; DownloadPatternFile clears
    // those itself.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && name[0] != '.' && e.is_regular_file(ec)) fs::remove(e.path(), ec);
    }
}

void OpenPatternFile(const std::string& name) {
    const Str255 path = Program.ProgramFolder + "Muster\\" + name;
    // The extension is compared in capitals and with its dot, so "rose.hrp" and "ROSE.HRP" take
    // the same way. An extension not listed below opens nothing.
    Str255 ext = PathPart(path.view(), 'E');
    UpperCaseUmlauts(ext);
    const std::string e(ext.view());
    PumpMessages();
    if (e == ".SLD" || e == ".RO1" || e == ".H2R") {
        DropSelection();
        OpenDrawingFile(path, 0);
        PressMarkButton();
        RefreshGraphicsToolbar();
        RefreshAllLayerCounts();
        ZoomToExtents(Str255(), 2);
    } else if (e == ".HRP") {
        if (UnpackHrpFile(path.view(), (Program.WorkFolder + kWorkReliefFile).view()) ==
            THrpError::Truncated)
            ShowInfo("Fehler!");
        if (WorkReliefExists()) RunReliefWizardSteps(1, 0);
    } else if (e == ".PCX" || e == ".BMP" || e == ".GIF" || e == ".JPG" || e == ".JPEG") {
        // The picture becomes the working relief; the work on it goes on in the raster photo
        // workflow (names beginning with "RAS") or the relief wizard.
        Str255 first = PathPart(path.view(), 'N');
        UpperCaseUmlauts(first);
        // The name was put in capitals above, so "ras12.jpg" goes to the photo workflow as well.
        const bool raster = std::string_view(first.view()).substr(0, 3) == "RAS";
        if (raster) CreateEmptyFile((Program.WorkFolder + kVekArZw).view());
        // Without an imported picture neither workflow is started.
        if (!ImportPictureIntoWorkRelief(path, raster ? 1 : 0)) return;
        if (raster)
            RunPhotoWorkspace();
        else
            RunReliefWizardSteps(1, 0);
    }
}

// Uses the same rectangle as drawing and click tests, so the point stays inside the cell when the
// layout changes.
void PatternGalleryCellPoint(int k, int16_t& x, int16_t& y) {
    const TButtonRect c = CellRect(k);
    x = Wrap16((c.x1 + c.x2) / 2);
    y = Wrap16((c.y1 + c.y2) / 2);
}

void PatternGalleryProgressBar(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    const TButtonRect r = ProgressBarRect();
    x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
}

void PatternGalleryButtonPoint(int n, int16_t& x, int16_t& y) {
    if (n >= 1 && n <= 4) {
        const TButtonRect b = ButtonRect(n);
        x = Wrap16((b.x1 + b.x2) / 2);
        y = Wrap16((b.y1 + b.y2) / 2);
        return;
    }
    // The scroll buttons from the top, where DrawScrollButtons places them.
    const int i = std::clamp(n - 5, 0, 3);
    const int top[4] = {kScrollTop, kScrollTop + kScrollW, kScrollBottom - 2 * kScrollW,
                        kScrollBottom - kScrollW};
    // kScrollX2 is the right edge of the scroll bar, so its middle lies half a button to the left,
    // at 645 - 8 = 637.
    x = ClientX(kScrollX2 - kScrollW / 2);
    y = ClientY(top[i] + kScrollW / 2);
}

namespace {

// The gallery's source: the setting in the program folder; without one, a source already set
// stays, else the program folder's local gallery, which exists from its first use on.
void TakePatternSource(TPatternGalleryState& g) {
    const std::string programFolder = host::RealPath(Program.ProgramFolder.view());
    const std::string setting = (fs::path(programFolder) / kPatternSourceSetting).string();
    std::error_code ec;
    const bool set = fs::is_regular_file(setting, ec);
    // The setting is read again each time the gallery opens, so a changed file takes effect
    // without a restart.
    if (set || g.ServerUrl.empty())
        g.ServerUrl =
            PatternSourceFromSetting(set ? ReadText(setting) : std::string(), programFolder);
    // A folder named in the setting is not created here; that is done just for a source that does
    // not come from the setting.
    if (!set && !IsWebPatternSource(g.ServerUrl)) fs::create_directories(g.ServerUrl, ec);
}

} // namespace

void RunPatternGallery() {
    TPatternGalleryState& g = PatternGallery;
    // Has to come first, because the online test looks at the address it sets.
    TakePatternSource(g);
    if (!IsOnline(g.ServerUrl)) {
        ShowInfo(GetText(4085, -39) + "\r\n" + GetText(4086, -39).view());
        return;
    }
    if (!AskYesNo(GetText(4087, -39) + "\r\n" + GetText(4088, -39).view() + "\r\n" +
                  GetText(15, -39).view()))
        return;
    DimScreen(160);
    // The state may still hold values from the last visit, and a leftover name would be opened at
    // the end.
    g.PatternList.clear();
    g.ChosenPatternName.clear();
    g.PatternPageOffset = 0;
    g.SelectedPattern = -1;
    SetArrowCursor();
    TGalleryForm form;
    // The folder must exist before the form runs, since a download cannot create its temporary
    // file without it.
    ForceDirectoriesChecked((Program.ProgramFolder + "Muster").view());
    form.folder = FolderPath();
    // The form joins folder and file name directly, so the slash has to be there.
    if (!form.folder.empty() && form.folder.back() != '/') form.folder += '/';
    form.Run();
    g.PatternList.clear();
    // clear alone keeps the reserved memory; this asks for it to be given back until the gallery
    // is next opened.
    g.PatternList.shrink_to_fit();
    UndimScreen();
    // Opening comes after the form is closed and the screen restored, because it may start a
    // wizard or workspace of its own. The name is a copy, so emptying the list above does not
    // affect it.
    if (!g.ChosenPatternName.empty()) OpenPatternFile(g.ChosenPatternName);
    WaitMouseRelease();
}

} // namespace vumo
