/*
 * Computes where the parts of the main window lie and repaints the whole window. RedrawWorkspace
 * is the outer step: it saves pen and colour, has RebuildScreenFrame lay out and draw the frame,
 * then draws the contents according to ScreenFrame.RedrawMode and restores what it saved.
 * RebuildScreenFrame in turn calls ComputeScreenLayout first, because menus and panels rely on the
 * areas set there. ScreenFrame.ScreenState steers the path: 201 has the menus built, 255 stops
 * after the frame.
 */
#include "frame/ScreenFrame.h"

#include "fonts/FontEditor.h"

#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/WindowTitle.h"
#include "relief/core/ReliefCoreServices.h"
#include "state/FrameAreas.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

namespace {
TAreaRecord Area(uint8_t flag, int16_t l, int16_t t, int16_t r, int16_t b) {
    return TAreaRecord{flag, l, t, r, b};
}
} // namespace

void ComputeScreenLayout() {
    auto g3 = ReadGroup<TScreenSettings>();
    ApplyDefaultColours(g3.DefaultColours);
    SetLineStyle(0, 0xFFFF, 1);
    SetTextJustify(0, 2);
    int16_t maxX = 0, maxY = 0;
    GetScreenMax(maxX, maxY);
    // When both values come back as 0, the previous screen size stays in force.
    if (maxX > 0 || maxY > 0) {
        Win.ScreenMaxX = maxX;
        Win.ScreenMaxY = maxY;
    }
    ResetViewPort();
    FillRectangleRgb(0, 0, Win.ScreenMaxX, Win.ScreenMaxY,
                     static_cast<uint32_t>(Scheme.UiColorBack));
    auto& L = ScreenLayout;
    L.MenuBarHeight = 51;
    L.SidePanelLeft = static_cast<int16_t>(Win.ScreenMaxX - 176);
    ToolBar.PromptLineWidth = static_cast<int16_t>(L.SidePanelLeft - 1);
    SetTextAngle(0);
    if (Program.Workspace == WorkspaceDrawing || Program.Workspace == WorkspaceRelief ||
        Program.Workspace == WorkspaceText)
        ApplyViewLayout();
    else
        ResetViewLayout();
    DrawTopBarBackground(true);
    BuildGraphicsToolbar();

    ScreenFrame.TopBarArea = Area(1, 0, 0, Win.ScreenMaxX, 24);
    FrameAreas.SidePanelArea =
        Area(1, L.SidePanelLeft, L.MenuBarHeight, Win.ScreenMaxX,
             std::min<int16_t>(static_cast<int16_t>(L.MenuBarHeight + 478), Win.ScreenMaxY));
    // The side panel's own drawing comes with the menus; its area is cleared here.
    const auto& side = FrameAreas.SidePanelArea;
    FillRectangleRgb(side.left, side.top, side.right, side.bottom,
                     static_cast<uint32_t>(Scheme.UiColorPanel));

    // The lower area is 672 high, measured from the screen bottom, but starts at least 17 below
    // the side panel's top and never leaves a gap under the panel. With ScreenMaxY 1439 and the
    // panel ending at 529, top 767 is pulled up to 529 and bottom becomes 1201.
    int16_t top = static_cast<int16_t>(Win.ScreenMaxY - 672), bottom = Win.ScreenMaxY;
    if (top <= side.top + 16) top = static_cast<int16_t>(side.top + 17);
    if (side.bottom < top) {
        top = side.bottom;
        bottom = static_cast<int16_t>(top + 672);
    }
    // Layout 2 overrides the placement above: the area starts 16 below the panel's top and runs to
    // the screen bottom.
    if (g3.SidePanelLayout == 2) {
        top = static_cast<int16_t>(side.top + 16);
        bottom = Win.ScreenMaxY;
    }
    FrameAreas.SidePanelLowerArea = Area(1, L.SidePanelLeft, top, Win.ScreenMaxX, bottom);
    ProgressEnabled = 1;
}

void RebuildScreenFrame() {
    // Flag, left and top of the graphic area are put back after the layout is computed; right and
    // bottom stay as ComputeScreenLayout leaves them.
    const TAreaRecord kept = ScreenLayout.GraphicArea;
    ComputeScreenLayout();
    ResetViewPort();
    UpdateWindowTitle(kProgramVersion);
    if (ScreenFrame.ScreenState == 201) {
        BuildMenus();
        ScreenFrame.ScreenState = 0;
    }
    View.MenuHintSlot = -1;
    ScreenLayout.GraphicArea.flag = kept.flag;
    ScreenLayout.GraphicArea.left = kept.left;
    ScreenLayout.GraphicArea.top = kept.top;
    LayoutMenuSlots();
    // The relief wizard keeps its own top line (its side menu is group 15).
    BuildTopMenuLine(Program.Workspace != WorkspaceRelief ? 0
                     : Program.MenuMode == 15             ? kWizardTopMenuGroup
                                                          : 44);
    if (ScreenFrame.ScreenState != 255) {
        ReadSidePanelGroup(Program.MenuMode);
        Menus.SidePanelDrawPending = 1;
        DrawDeferredPanels();
    }
}

void RedrawWorkspace() {
    DiscardDimBackup();
    ChangeDir(Program.WorkFolder.view());
    // The result is dropped, so a failed change of folder does not stop the repaint.
    IOResult();
    // Saved before anything is drawn, since the repaint moves the pen and changes the colour; both
    // are restored near the end.
    const float penX = View.WorldPenX, penY = View.WorldPenY;
    const TColourCode colour = GetColour();
    RebuildScreenFrame();
    if (ScreenFrame.ScreenState == 255) return;
    const uint8_t mode = ScreenFrame.RedrawMode;
    // Modes that only break draw no contents, yet the toolbar, coordinate box and cursor below are
    // still drawn.
    switch (mode) {
    case 0:
    case 98:
    case 99:
    case 253:
    case 254:
        break;
    case 3:
        RedrawFile(Program.WorkFolder + kVekARH0, 3);
        break;
    case 6:
        RedrawCharacterEditor(); // the font editor's standard view
        break;
    case 7:
        RedrawFile("", 7);
        break;
    case 10:
    case 11:
        RedrawFile(Program.WorkFolder + kVekAR2, mode);
        break;
    case 20:
        // The toolbar area's flag is cleared before the view is drawn, as in modes 21, 22 and 97.
        FrameAreas.ToolbarArea.flag = 0;
        RedrawFile(Program.WorkFolder + kVekAR1, 20);
        break;
    case 21:
    case 22:
        FrameAreas.ToolbarArea.flag = 0;
        RedrawViewKind(mode);
        break;
    case 25:
        if (View.ViewRedrawHook) View.ViewRedrawHook();
        break;
    case 97:
        FrameAreas.ToolbarArea.flag = 0;
        DrawViewBackground();
        break;
    default:
        RedrawViewKind(mode);
        break;
    }
    RedrawGraphicsToolbar();
    DrawCoordinateBox(false);
    Program.CurrentCommand = 0;
    ScreenFrame.ScreenState = 2;
    RepaintPopups();
    HideMouseCursor();
    // The cursor is hidden before its kind changes and is drawn again afterwards at the current
    // mouse position.
    Cursor.CursorKind = 4;
    DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
    SetDrawModeColour(13, colour);
    MoveToWorld(penX, penY);
    if (CommandBar.CommandBarState & 1) DrawCommandBar();
}

void PrePaintWorkspace() {
    HideMouseCursor();
    CloseButtonHint();
    CloseLayerHint();
    ResetHoverHelp();
    FreeViewMarkers();
}

} // namespace vumo
