/*
 * Runs a modal list of the relief objects in the object layer and carries out the action it ends
 * with. BrowseReliefObjects keeps one TBrowser on its stack and loops over keys, wheel and mouse
 * buttons; navigation goes through GoTo, which refills the rows and recolours the current path,
 * while the ending inputs go through Finish, which only sets the action and the exit flag.
 * RunReliefObjectList then acts on the returned record position, mostly by way of the selection
 * file. OpenBrowser points to the browser on screen so that the popup's repaint callback can reach
 * it. The index arithmetic and the grey preview use no screen and stand apart.
 */
#include "relief/generators/ReliefObjectBrowser.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/KeyCodes.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefObjectList.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/FrameAreas.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kWidth = 192;
constexpr int16_t kPage = 9;
constexpr uint32_t kButtonFill = RgbColour(255, 220, 220);
constexpr int16_t kCurrentColour = 12;
constexpr int16_t kObjectColour = 13;
// The time runs from the handling of the first press, so a press held longer than this can no
// longer become a double click.
constexpr uint32_t kDoubleClickMs = 200;

// The buttons in the order in which a click looks for them.
enum TButton : int {
    Drag,
    Cancel,
    Number,
    NumberField,
    Last,
    Next,
    Previous,
    First,
    // ReEdit to Insert must stay together and in this order: kHints is indexed by the distance
    // from ReEdit, and PressButton adds the same distance to BrowseReEdit to get the action code.
    ReEdit,
    ListEditor,
    Delete,
    Copy,
    Insert,
    List,
    Help,
    ButtonCount
};
// Indexed by TButton. An empty name marks an area that takes clicks but gets no icon from
// DrawBrowser.
constexpr std::array<const char*, ButtonCount> kIcons = {
    "",          "Abbruch",   "Nummer",     "",           "_PALetzter", "_PANaechster",
    "_PAVorher", "_PAErster", "RelVTREdit", "SortUmkehr", "Loeschen",   "Kopieren_W",
    "Einfuegen", "",          "HilfeText"};
// The hints of the action buttons.
constexpr std::array<int16_t, 5> kHints = {1651, 2120, 2014, 2272, 2273};

// The state of one browse. The button rectangles derive from Popup and the rows from Index, so
// each has to be renewed when its source changes.
struct TBrowser {
    TPopupWindow Popup;
    std::array<TButtonRect, ButtonCount> Buttons{};
    TObjectRows Rows;
    // Zero-based; the number field and the stepper show Index + 1.
    int32_t Index = 0;
    int32_t Count = 0;
    int16_t Action = BrowseCancelled;
    bool Exit = false;
    // The button whose hint is open, or -1 when the Hint popup is closed.
    int HintButton = -1;
    TPopupWindow Hint;
};

TBrowser* OpenBrowser = nullptr; // the browser being shown, for its repaint
VUMO_STATE(OpenBrowser, Command);

Str255 LayerFile() {
    return ReliefObjectLayerFile();
}

// Computes the rectangles from the popup's current corners. It has to run again after each move of
// the popup, or clicks would be tested against the old place.
void Place(TBrowser& b) {
    const int16_t x1 = b.Popup.x1, x2 = b.Popup.x2, y1 = b.Popup.y1, y2 = b.Popup.y2;
    auto at = [&](TButton k, int x1_, int y1_, int x2_, int y2_) {
        b.Buttons[size_t(k)] = {1, Wrap16(x1_), Wrap16(y1_), Wrap16(x2_), Wrap16(y2_)};
    };
    // The drag strip ends one pixel left of the help button, so it does not take the clicks meant
    // for help or cancel.
    at(Drag, x1, y1, x2 - 49, y1 + 22);
    at(Cancel, x2 - 26, y1 + 4, x2 - 4, y1 + 26);
    at(Help, x2 - 48, y1 + 4, x2 - 26, y1 + 26);
    at(Number, x1 + 4, y1 + 26, x1 + 26, y1 + 48);
    at(NumberField, x1 + 27, y1 + 26, x1 + 93, y1 + 48);
    // Laid out from the right edge inwards, hence the reversed order: Last spans x2 - 26 to x2 -
    // 4, Next x2 - 49 to x2 - 27, and First ends up leftmost.
    int right = x2 - 4;
    for (TButton k : {Last, Next, Previous, First}) {
        at(k, right - 22, y1 + 26, right, y1 + 48);
        right -= 23;
    }
    // Five buttons of 36 pixels at a pitch of 37 fill the popup's width: the fifth starts at x1 +
    // 152 and ends at x1 + 188, which is x2 - 4 for a width of 192.
    int left = x1 + 4;
    for (TButton k : {ReEdit, ListEditor, Delete, Copy, Insert}) {
        at(k, left, y2 - 26, left + 36, y2 - 4);
        left += 37;
    }
    at(List, x1 + 4, y1 + 48, x2 - 4, y2 - 27);
}

void DrawNumberField(const TBrowser& b) {
    const TButtonRect& f = b.Buttons[NumberField];
    FillRectangleRgb(f.x1, f.y1, f.x2, f.y2, RgbColour(255, 255, 255));
    SetColour(274);
    std::string number = std::to_string(b.Index + 1);
    // Pads on the left to four characters so that short numbers line up on the right: 7 becomes
    // three blanks and a 7. Longer numbers stay whole.
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    DrawTextAt(Wrap16(f.x1 + 4), Wrap16(f.y1 + 6), Str255(number));
}

// Refills Rows from the layer file before drawing. Rows.Position, which the path drawing, the
// preview and the final result use, is therefore current only after this has run for the present
// Index.
void DrawList(TBrowser& b) {
    b.Rows = FillObjectListRows(LayerFile().view(), b.Index);
    DrawObjectListRows(b.Index, b.Rows, b.Buttons[List]);
    DrawNumberField(b);
}

void DrawBrowser(TBrowser& b) {
    HideMouseCursor();
    DrawPopupFrame(b.Popup, GetText(2327, -39));
    for (int k = 0; k < ButtonCount; ++k)
        if (kIcons[size_t(k)][0] != '\0')
            DrawIconButton(Str255(kIcons[size_t(k)]), b.Buttons[size_t(k)], kButtonFill, false);
    DrawList(b);
}

// The popup callback takes no argument, so the browser is reached through OpenBrowser, which is
// null while none is shown.
void Repaint() {
    if (OpenBrowser != nullptr) DrawBrowser(*OpenBrowser);
}

// The order matters: the old path gets its normal colour back while Rows still holds its position,
// then DrawList replaces Rows, and only then can the new path be marked.
void GoTo(TBrowser& b, int32_t index) {
    DrawObjectFirstPath(b.Rows.Position, kObjectColour);
    // The inner max keeps the upper bound at 0 for a count of 0, since clamp needs a lower bound
    // no greater than the upper one.
    b.Index = std::clamp(index, 0, std::max(b.Count - 1, 0));
    DrawList(b);
    DrawObjectFirstPath(b.Rows.Position, kCurrentColour);
}

// Closes nothing itself. The loop in BrowseReliefObjects sees Exit at its next test and does the
// cleaning up there.
void Finish(TBrowser& b, int16_t action) {
    b.Action = action;
    b.Exit = true;
}

void HelpFor1734() {
    Program.CurrentCommand = 1734;
    CallF9Handler();
}

// Does nothing without an open hint, so callers need not check first.
void CloseHint(TBrowser& b) {
    if (b.HintButton < 0) return;
    ClosePopup(b.Hint);
    b.HintButton = -1;
}

void ShowHint(TBrowser& b, int button) {
    // The button must lie between ReEdit and Insert. Copy, for instance, is three places after
    // ReEdit and takes kHints[3], text 2272.
    const Str255 text = GetText(kHints[size_t(button - ReEdit)], -39);
    const TButtonRect& r = b.Buttons[size_t(button)];
    b.Hint = TPopupWindow{};
    const int16_t width = Wrap16(TextWidth(text) + 12);
    // Moves the hint left where its text would run past the right screen edge, which is likely as
    // the browser itself opens there.
    b.Hint.x1 = Wrap16(std::min<int>(r.x1 + 4, Win.ScreenMaxX - width));
    b.Hint.x2 = Wrap16(b.Hint.x1 + width);
    b.Hint.y1 = Wrap16(r.y2 + 4);
    b.Hint.y2 = Wrap16(b.Hint.y1 + 24);
    b.Hint.lineCount = 2;
    OpenPopup(b.Hint);
    FillRectangleRgb(b.Hint.x1, b.Hint.y1, b.Hint.x2, b.Hint.y2, RgbColour(240, 240, 240));
    DrawSunkenFrame(b.Hint.x1, b.Hint.y1, b.Hint.x2, b.Hint.y2);
    SetColour(274);
    DrawTextAt(Wrap16(b.Hint.x1 + 6), Wrap16(b.Hint.y1 + 7), text);
    b.HintButton = button;
}

// Runs on each pass of the loop but touches the screen only when the pointer has moved to another
// action button or off them all, which avoids flicker.
void UpdateHint(TBrowser& b) {
    int over = -1;
    for (int k = ReEdit; k <= Insert; ++k)
        if (MouseInButton(b.Buttons[size_t(k)])) over = k;
    if (over == b.HintButton) return;
    CloseHint(b);
    if (over >= 0) ShowHint(b, over);
}

// The preview of the current object's cache left of the browser, until a key or a click.
void ShowPreview(const TBrowser& b) {
    std::vector<TVectorRecord> layer;
    if (!LoadRecords(LayerFile().view(), layer)) return;
    int32_t n = 0;
    // The search for the object's number starts at its path start and covers at most 200000
    // records, bounded by the layer's end. The first record that yields a number other than 0 ends
    // it.
    const size_t end = std::min(layer.size(), static_cast<size_t>(b.Rows.Position) + 200000);
    for (size_t i = static_cast<size_t>(std::max(b.Rows.Position, 0)); i < end && n == 0; ++i)
        n = ReliefObjectNumber(layer[i]);
    if (n == 0) return;
    const Str255 cache = MakeFeatureReliefName(n);
    if (!FileExistsChecked(cache.view())) return;
    TPopupWindow view;
    // The right edge meets the browser's opening position. The panel is 424 - 192 = 232 pixels
    // wide and 191 high; less a margin of 4 on each side, the picture has 225 x 184 pixels.
    view.x1 = Wrap16(Win.ScreenMaxX - 424);
    view.x2 = Wrap16(Win.ScreenMaxX - kWidth);
    view.y1 = Wrap16(FrameAreas.SidePanelArea.top + 17);
    view.y2 = Wrap16(FrameAreas.SidePanelArea.top + 208);
    view.lineCount = Wrap16((view.y2 - view.y1) / 16 + 1);
    OpenPopup(view);
    HideMouseCursor();
    FillRectangleRgb(view.x1, view.y1, view.x2, view.y2, RgbColour(192, 192, 192));
    DrawSunkenFrame(Wrap16(view.x1 + 2), Wrap16(view.y1 + 2), Wrap16(view.x2 - 2),
                    Wrap16(view.y2 - 2));
    const int16_t ix1 = Wrap16(view.x1 + 4), iy1 = Wrap16(view.y1 + 4);
    const int16_t ix2 = Wrap16(view.x2 - 4), iy2 = Wrap16(view.y2 - 4);
    TReliefGrid grid;
    if (LoadAnyReliefGrid(cache.view(), grid) == TReliefLoadError::None) {
        const TGreyPreview p = ReliefCachePreview(grid, ix2 - ix1 + 1, iy2 - iy1 + 1);
        // Rows from the bottom of the panel upwards; Esc stops.
        for (int32_t y = p.Height - 1; y >= 0; --y) {
            // Reading the key also takes it out of the buffer, so a key other than Esc is dropped
            // and the drawing goes on.
            if (KeyPressed() && ReadKey() == KeyEsc) break;
            // Sets the picture on the panel's lower edge: the last preview row lands on iy2, and a
            // picture lower than the panel leaves grey above it.
            const int16_t sy = Wrap16(iy2 - (p.Height - 1 - y));
            for (int32_t x = 0; x < p.Width; ++x)
                SetPixelGrey(Wrap16(ix1 + x), sy,
                             p.Levels[size_t(y) * size_t(p.Width) + size_t(x)]);
        }
    }
    ScreenTouched();
    // Keys typed and buttons still held during the drawing must not count as the input that closes
    // the preview.
    ClearKeyBuffer();
    WaitMouseRelease();
    for (;;) {
        TrackMouse();
        if (Track.KeyCode != kNoKey || GetMouseButtons() != 0) break;
    }
    WaitMouseRelease();
    ClosePopup(view);
}

void ClickInList(TBrowser& b) {
    // Taken before the wait for the release, because the pointer may have moved by then and the
    // row should be the one that was pressed.
    const int32_t c = Cursor.MouseY - b.Buttons[List].y1;
    const uint32_t start = GetTicks();
    WaitMouseRelease();
    bool twice = false;
    while (GetTicks() - start < kDoubleClickMs) {
        TrackMouse();
        if (GetMouseButtons() == 2) {
            twice = true;
            WaitMouseRelease();
            break;
        }
        Delay(5);
    }
    const int32_t row = ListRowAt(c);
    // The middle row is the current object, so a click there opens its preview, while a click on
    // another row makes that row's object current.
    if (row == kObjectListMiddle) {
        if (!twice) ShowPreview(b);
    } else if (row >= 0 && row < kObjectListRows) {
        GoTo(b, IndexAfterRowClick(b.Index, b.Count - 1, row));
    }
    // Comes after the move, so a double click on any row re-edits the object of that row and not
    // the one that was current before.
    if (twice) Finish(b, BrowseReEdit);
}

void Step(TBrowser& b, TBrowseStep step) {
    GoTo(b, BrowseStepIndex(b.Index, b.Count - 1, step));
}

// Draws the button pressed, acts, and draws it released again. The navigation cases do not wait
// for the mouse release; the ending ones do, so the press does not reach the command that follows.
void PressButton(TBrowser& b, int k) {
    const TButtonRect& r = b.Buttons[size_t(k)];
    const Str255 icon(kIcons[size_t(k)]);
    DrawIconButton(icon, r, kButtonFill, true);
    switch (k) {
    case Last:
        Step(b, TBrowseStep::Last);
        break;
    case Next:
        Step(b, TBrowseStep::Next);
        break;
    case Previous:
        Step(b, TBrowseStep::Previous);
        break;
    case First:
        Step(b, TBrowseStep::First);
        break;
    default:
        WaitMouseRelease();
        // Turns the button into its action code: Delete is two places after ReEdit, so 6 + 2 gives
        // BrowseDelete, 8.
        Finish(b, static_cast<int16_t>(BrowseReEdit + (k - ReEdit)));
        break;
    }
    DrawIconButton(icon, r, kButtonFill, false);
}

// Tests the areas in TButton order and handles the first one hit, so where rectangles share an
// edge the earlier button wins.
void LeftClick(TBrowser& b) {
    for (int k = 0; k < ButtonCount; ++k) {
        if (!MouseInButton(b.Buttons[size_t(k)])) continue;
        switch (k) {
        case Drag:
            // The hint is placed by the buttons' old position, so it goes before the popup moves;
            // afterwards the rectangles and the picture are built anew.
            CloseHint(b);
            DragPopup(b.Popup);
            Place(b);
            DrawBrowser(b);
            break;
        case Cancel:
            WaitMouseRelease();
            Finish(b, BrowseCancelled);
            break;
        case Number:
        case NumberField: {
            WaitMouseRelease();
            float value = static_cast<float>(b.Index + 1);
            uint8_t result = 0;
            StepperDialog(GetText(845, -39), Wrap16(Win.ScreenMaxX / 8), 5, false, value, 1,
                          static_cast<float>(b.Count), 1, 0, result);
            // The dialog works with 1 to Count and the index with 0 to Count - 1. A result other
            // than 1 leaves the current object as it is.
            if (result == 1) GoTo(b, static_cast<int32_t>(RoundHalfEven(value)) - 1);
            break;
        }
        case List:
            ClickInList(b);
            break;
        case Help:
            WaitMouseRelease();
            HelpFor1734();
            break;
        default:
            PressButton(b, k);
            break;
        }
        return;
    }
}

void ExtendedKey(TBrowser& b, uint8_t code) {
    switch (code) {
    case KeyHome:
        Step(b, TBrowseStep::First);
        break;
    case KeyEnd:
        Step(b, TBrowseStep::Last);
        break;
    case KeyUp:
        Step(b, TBrowseStep::Previous);
        break;
    case KeyDown:
        Step(b, TBrowseStep::Next);
        break;
    case KeyPgUp:
        Step(b, TBrowseStep::PageBack);
        break;
    case KeyPgDn:
        Step(b, TBrowseStep::PageOn);
        break;
    default:
        break;
    }
}

// The object's paths (all of them, wherever they lie) into the selection; with cut they leave
// the layer.
bool ObjectToSelection(int32_t position, bool cut) {
    // Returns false for an unreadable layer, a position outside it, a record without an object
    // number or a failed save. The selection is written before the layer is cut, so the object's
    // records exist in a file before they leave the layer.
    const Str255 layerFile = LayerFile(), selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> layer;
    if (!LoadRecords(layerFile.view(), layer) || position < 0 ||
        position >= static_cast<int32_t>(layer.size()))
        return false;
    const int32_t n = ReliefObjectNumber(layer[static_cast<size_t>(position)]);
    if (n == 0) return false;
    std::vector<TVectorRecord> picked = ReliefObjectRecords(layer, n);
    if (picked.empty() || !SaveRecords(selection.view(), picked, false)) return false;
    if (cut) {
        std::vector<TVectorRecord> rest;
        for (size_t i = 0, path = 0; i < layer.size(); ++i) {
            // A move record starts a path and decides for the records up to the next move whether
            // they belong to the object. Records ahead of the first move stay in the layer.
            if (layer[i].Op == OpMove) path = ReliefObjectNumber(layer[i]) == n ? 1 : 0;
            if (path == 0) rest.push_back(layer[i]);
        }
        if (!SaveRecords(layerFile.view(), rest, false)) return false;
    }
    // Set last, so the selection counts as active only when all files were written.
    Drawing.MarkActive = 1;
    return true;
}

void DeleteOrDissolve(const TBrowseResult& r) {
    const Str255 layerFile = LayerFile();
    const Str255 backup = BackupFileName(layerFile.view());
    SaveWorkFileUndo(true);
    // A true result means the copy failed; without the backup the object must not be cut, as
    // cancelling the question restores the layer from it.
    if (CopyFileBlocks(layerFile.view(), backup.view())) return;
    DropSelection();
    if (!ObjectToSelection(r.Position, true)) {
        DeleteFileIfExists(backup.view());
        DrawObjectFirstPath(r.Position, kObjectColour);
        return;
    }
    // Takes over the backup and either deletes it or renames it back to the layer.
    AskDeleteOrDissolveSelection(backup);
}

// Works on a copy in the selection file: with cut false the object's paths stay in the layer, and
// only the copies are made plain, thinned and appended to the clipboard.
void CopyContoursToClipboard(const TBrowseResult& r) {
    const Str255 selection = WorkFile(kVekAR1);
    DropSelection();
    if (!ObjectToSelection(r.Position, false)) return;
    std::vector<TVectorRecord> records;
    if (!LoadRecords(selection.view(), records)) return;
    MakeContoursPlain(records);
    SaveRecords(selection.view(), records, false);
    OptimizePathPointsDefault(selection.view(), 0.002f);
    AppendSelectionToClipboard();
}

} // namespace

// ---- Navigation ------------------------------------------------------------------------------

int32_t BrowseStepIndex(int32_t index, int32_t last, TBrowseStep step) {
    // No objects: clamp would be called with an upper bound below its lower one.
    if (last < 0) return 0;
    int32_t i = index;
    switch (step) {
    case TBrowseStep::First:
        i = 0;
        break;
    case TBrowseStep::Last:
        i = last;
        break;
    case TBrowseStep::Previous:
        i = index - 1;
        break;
    case TBrowseStep::Next:
        i = index + 1;
        break;
    case TBrowseStep::PageBack:
        i = index - kPage;
        break;
    case TBrowseStep::PageOn:
        i = index + kPage;
        break;
    }
    // Steps stop at the ends and do not wrap round: a page back from index 5 gives -4 and is held
    // at 0.
    return std::clamp(i, 0, last);
}

int32_t ListRowAt(int32_t c) {
    // The result has no upper limit, so the caller checks it against the number of rows. A click
    // 40 pixels down gives 36 / 16, row 2.
    return c < 4 ? 0 : (c - 4) / 16;
}

int32_t IndexAfterRowClick(int32_t index, int32_t last, int32_t row) {
    if (last < 0) return 0;
    // A click on an empty row above the first object leads to that object: from index 3, row 5
    // asks for -2 and gets 0.
    if (row < kObjectListMiddle) return std::max(index - (kObjectListMiddle - row), 0);
    if (row > kObjectListMiddle) return std::min(index + (row - kObjectListMiddle), last);
    return index;
}

TGreyPreview ReliefCachePreview(const TReliefGrid& grid, int32_t width, int32_t height) {
    TGreyPreview p;
    const int32_t rows = grid.Header.Rows, columns = grid.Header.Columns;
    const bool isFloat = IsFloatGrid(grid.Header);
    if (rows <= 0 || columns <= 0 || width <= 0 || height <= 0) return p;
    if (static_cast<int32_t>(isFloat ? grid.FloatRows.size() : grid.Rows.size()) < rows) return p;
    // The tighter side decides and small grids are not enlarged: 900 columns by 368 rows in 225 x
    // 184 gives the smaller of 0.25 and 0.5, so a picture of 225 x 92.
    const double scale = std::min({1.0, double(width) / columns, double(height) / rows});
    // At least one pixel each way, as a very long, narrow grid could otherwise shrink to nothing
    // on its short side.
    p.Width = std::max(1, static_cast<int32_t>(columns * scale));
    p.Height = std::max(1, static_cast<int32_t>(rows * scale));
    // Hides the two storage forms from the passes below. The empty flag must be checked before the
    // height is used, since an empty point returns its marker value.
    auto height_at = [&](int32_t c, int32_t r, bool& empty) {
        if (isFloat) {
            const float h = grid.FloatRows[size_t(r)][size_t(c)];
            empty = h <= kEmptyFloatHeight;
            return double(h);
        }
        const int16_t h = grid.Rows[size_t(r)][size_t(c)];
        empty = h <= -32767;
        return double(h);
    };
    // The first pass runs over the full grid, not just the sampled points, so the grey scale does
    // not depend on the preview's size. The flag any lets the first real height set both limits.
    double lo = 0, hi = 0;
    bool any = false;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            bool empty = false;
            const double h = height_at(c, r, empty);
            if (empty) continue;
            lo = any ? std::min(lo, h) : h;
            hi = any ? std::max(hi, h) : h;
            any = true;
        }
    p.Levels.assign(size_t(p.Width) * size_t(p.Height), 200);
    for (int32_t y = 0; y < p.Height; ++y) {
        // Each pixel takes the nearest single grid point without averaging: at a scale of 0.25,
        // preview row 3 reads grid row 12.
        const int32_t r = std::min(rows - 1, static_cast<int32_t>(RoundHalfEven(y / scale)));
        for (int32_t x = 0; x < p.Width; ++x) {
            const int32_t c = std::min(columns - 1, static_cast<int32_t>(RoundHalfEven(x / scale)));
            bool empty = false;
            const double h = height_at(c, r, empty);
            if (empty || !any) continue;
            // A flat grid would divide by zero, so all its points become 255. Otherwise, with
            // heights from 0 to 200, a height of 50 gives 0.25 and the level 64.
            const double t = hi > lo ? (h - lo) / (hi - lo) : 1.0;
            p.Levels[size_t(y) * size_t(p.Width) + size_t(x)] =
                static_cast<uint8_t>(RoundHalfEven(255.0 * t));
        }
    }
    return p;
}

// ---- The browser -------------------------------------------------------------------------------

TBrowseResult BrowseReliefObjects() {
    TBrowser b;
    b.Count = CountObjectStarts(LayerFile().view());
    TBrowseResult r;
    // Without objects the default result goes back: cancelled, index 0, position 0, and no popup
    // is opened.
    if (b.Count == 0) return r;
    // The remembered index may come from a time when the layer held more objects, so it is held to
    // the present count.
    b.Index = std::clamp(ReliefRecompute.CurrentReliefObjectIndex, 0, b.Count - 1);
    b.Popup.x1 = Wrap16(Win.ScreenMaxX - kWidth);
    b.Popup.x2 = Win.ScreenMaxX;
    b.Popup.y1 = Wrap16(FrameAreas.SidePanelArea.top + 17);
    // The height of 415 leaves the list 415 - 48 - 27 = 340 pixels: 4 above the rows and 21 rows
    // of 16.
    b.Popup.y2 = Wrap16(FrameAreas.SidePanelArea.top + 432);
    b.Popup.lineCount = Wrap16((b.Popup.y2 - b.Popup.y1) / 16 + 1);
    // The browser lives on this stack frame, so the former pointer must be put back before the
    // return, or a later repaint would use a dead object.
    TBrowser* outer = OpenBrowser;
    OpenBrowser = &b;
    OpenPopupWithCallback(Repaint, b.Popup);
    Place(b);
    DrawBrowser(b);
    DrawObjectFirstPath(b.Rows.Position, kCurrentColour);
    ClearKeyBuffer();
    // F9 in the tracking step shows the browser's help.
    const uint16_t command = Program.CurrentCommand;
    Program.CurrentCommand = 1734;
    while (!b.Exit) {
        TrackMouse();
        UpdateHint(b);
        if (Track.KeyCode != kNoKey) {
            if (Track.ExtendedKey != 0)
                ExtendedKey(b, Track.KeyCode);
            else if (Track.KeyCode == kKeyEnter)
                Finish(b, BrowseReEdit);
            else if (Track.KeyCode == kKeyEsc)
                Finish(b, BrowseCancelled);
            WaitMouseRelease(); // the buttons a key stands for
            continue;
        }
        const auto wheel = static_cast<uint16_t>(Win.WheelDelta);
        if (wheel != 0) {
            // A negative delta read as 16 unsigned bits is 0x8000 or more: -120 becomes 65416 and
            // steps to the next object.
            Step(b, wheel >= 0x8000 ? TBrowseStep::Next : TBrowseStep::Previous);
            Win.WheelDelta = 0;
            continue;
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2) {
            LeftClick(b);
        } else if (buttons == 4) {
            WaitMouseRelease();
            Finish(b, BrowseCancelled);
        }
    }
    Program.CurrentCommand = command;
    // The hint was opened on top of the browser, so it is closed first.
    CloseHint(b);
    ClosePopupWithCallback(b.Popup);
    OpenBrowser = outer;
    r.Action = b.Action;
    r.Index = b.Index;
    r.Position = b.Rows.Position;
    return r;
}

void RunReliefObjectList() {
    const TBrowseResult r = BrowseReliefObjects();
    // The five action codes run from 6 to 10 without a gap. A cancelled browse leaves the
    // remembered index unchanged.
    if (r.Action >= BrowseReEdit && r.Action <= BrowseNewContours)
        ReliefRecompute.CurrentReliefObjectIndex = r.Index;
    switch (r.Action) {
    case BrowseReEdit:
        DropSelection();
        if (ObjectToSelection(r.Position, false)) {
            WaitMouseRelease();
            EditSelectedReliefObject();
        }
        break;
    case BrowseListEditor:
        RunObjectListEditor(r.Position);
        break;
    case BrowseDelete:
        DeleteOrDissolve(r);
        break;
    case BrowseCopyContours:
        CopyContoursToClipboard(r);
        break;
    case BrowseNewContours:
        WaitMouseRelease();
        ReplaceObjectContours(r.Position);
        break;
    default:
        // Nothing was chosen, so the path marked during the browse goes back to the normal object
        // colour.
        DrawObjectFirstPath(r.Position, kObjectColour);
        break;
    }
}

} // namespace vumo
