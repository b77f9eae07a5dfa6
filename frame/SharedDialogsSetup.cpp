// The features' dialogs, viewers and menus that other features open, installed at start-up
// (platform/SharedDialogs.h).
#include "frame/pVumo.h"

#include "cam/tools/ToolBlockEdit.h"
#include "cam/tools/ToolBlockSort.h"
#include "cam/tools/ToolEditor.h"
#include "construct/BackgroundPicture.h"
#include "construct/ConstructServices.h"
#include "construct/ContourEffects.h"
#include "construct/Measure.h"
#include "construct/ProfileShapeTool.h"
#include "construct/SelectionGrips.h"
#include "construct/SelectionTransforms.h"
#include "construct/SnapChooser.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingFileCommands.h"
#include "exchange/ExchangeMenus.h"
#include "exchange/OutputPipeline.h"
#include "exchange/printing/Printing.h"
#include "exchange/printing/RawPrint.h"
#include "exchange/printing/TextPrint.h"
#include "fonts/FontChooser.h"
#include "fonts/FontPreview.h"
#include "fonts/editor/CharacterSet.h"
#include "fonts/editor/SpacingDialog.h"
#include "ncout/NcOutput.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ViewPicture.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/workspace/VolumeView.h"
#include "state/ModuleState.h"
#include "text/HelpTopics.h"
#include "text/LayerList.h"
#include "text/TextLineRender.h"
#include "text/TextProperties.h"
#include "text/TextServices.h"
#include "text/TextViewer.h"
#include "toolpath/DrawingToPath.h"
#include "toolpath/features/FeatureDialogs.h"
#include "toolpath/view3d/PathView.h"

namespace vumo {

namespace {

// The one work help popup that may be open.
THelpPopup WorkHelp;
VUMO_STATE(WorkHelp, Program);

// A request made while the popup is open is ignored, even for another topic: the first topic stays
// until CloseWorkHelpPopup is called. A nonzero open field marks the popup as showing.
void OpenWorkHelpPopup(int16_t topic) {
    if (HelpPopupsEnabled() && WorkHelp.open == 0) OpenHelpPopup(topic, WorkHelp, 0);
}

// This tests only the open field and not HelpPopupsEnabled, so a popup can still be closed after
// help popups have been switched off. Without an open popup the call does nothing.
void CloseWorkHelpPopup() {
    if (WorkHelp.open != 0) CloseHelpPopup(WorkHelp);
}

} // namespace

// Fills the table through which features reach each other's dialogs without including their
// headers. ConnectModules calls it during ModuleStartUp, before ProgramMain runs, so a call
// through the table must not come earlier than that. It only stores functions and opens nothing,
// and a second call stores the same ones again.
void ConnectSharedDialogs() {
    TSharedDialogsState& d = SharedDialogs;
    // The right-hand names are the free functions from the included headers; the table's members
    // are reached only through d.
    d.ShowHelpTopic = ShowHelpTopic;
    d.ShowHelpByNumber = ShowHelpByNumber;
    d.OpenWorkHelpPopup = OpenWorkHelpPopup;
    d.CloseWorkHelpPopup = CloseWorkHelpPopup;
    d.ViewTextFile = ViewTextFile;
    d.ShowTextFileViewer = ShowTextFileViewer;
    d.OpenSystemTextFile = OpenSystemTextFile;
    d.EditToolArray = EditToolArray;
    d.SelectTool = SelectTool;
    d.SelectToolFromTable = SelectToolFromTable;
    d.DrawToolProfile = DrawToolProfile;
    d.EditToolBlocksOfFile = EditToolBlocksOfFile;
    d.SortToolBlocksOfFile = SortToolBlocksOfFile;
    d.ChooseLayer = ChooseLayer;
    d.LayerListDialog = LayerListDialog;
    d.DrawCutterTracks = DrawCutterTracks;
    d.RedrawLayoutPanel = RedrawLayoutPanel;
    d.LoadBackgroundPicture = LoadBackgroundPicture;
    d.BackgroundPictureDialog = BackgroundPictureDialog;
    d.AskConvertTextToGraphics = AskConvertTextToGraphics;
    d.PickTextAlignment = PickTextAlignment;
    d.OpenDrawingFile = OpenDrawingFile;
    d.ImportDrawingFile = ImportDrawingFile;
    d.SaveDrawingAs = SaveDrawingAs;
    d.WriteDrawingFile = WriteDrawingFile;
    d.ArrayDrawing = ArrayDrawing;
    d.ArrayDrawingMenu = ArrayDrawingMenu;
    d.TransformSelectionInteractively = TransformSelectionInteractively;
    // FontChooser takes two kinds of name, so each slot gets a lambda that fixes one form of the
    // call: a Str255 with a sample text here, a name of up to 12 characters without one below.
    d.FontChooser = [](Str255& name, std::string_view sample) { FontChooser(name, sample); };
    d.FontChooserShort = [](ShortString<12>& name) { FontChooser(name); };
    d.ShowCharacterTable = ShowCharacterTable;
    d.EditCharacterSpacing = EditCharacterSpacing;
    // The choice of CharacterSetItems is fixed here. The caller gives the title, the test for
    // existing items and the code, which goes by reference so that the dialog can change it.
    d.ShowCharacterSetItems = [](const Str255& title, uint16_t& code, bool (*itemExists)(int)) {
        ShowCharacterSet(CharacterSetItems, title, code, itemExists);
    };
    d.PrinterDialog = PrinterDialog;
    d.PrintTextLines = PrintTextLines;
    d.SendFileToConfiguredPrinter = SendFileToConfiguredPrinter;
    d.StoreRolandPrinter = StoreRolandPrinter;
    d.ShowExportMenu = ShowExportMenu;
    // The pipeline also needs the function that turns the drawing into a path file. It is bound
    // here, so callers pass only their flags.
    d.RunOutputPipeline = [](uint16_t flags) { RunOutputPipeline(flags, DrawingToPathFile); };
    d.OutputNcForMachine = OutputNcForMachine;
    d.OutputNcAuto = OutputNcAuto;
    d.ExportViewPictureMenu = ExportViewPictureMenu;
    d.DrawingToPathFile = DrawingToPathFile;
    d.Show3DPathView = Show3DPathView;
    d.ShowVolumeViewMenu = ShowVolumeViewMenu;
    d.ChooseProfileCurve = ChooseProfileCurve;
    d.ProfileShapeTool = ProfileShapeTool;
    d.ChooseSnapPoint = ChooseSnapPoint;
    // The readout takes vector records, so both points are wrapped as lines at height 0. Points
    // (0,0) and (3,4) become (0,0,0) and (3,4,0), and no height enters the distance.
    d.FormatPointDistance = [](const TH2RRecord& from, const TH2RRecord& to) {
        return FormatDistanceReadout(TVectorRecord{OpLine, from.X, from.Y, 0.0f},
                                     TVectorRecord{OpLine, to.X, to.Y, 0.0f});
    };
    d.MillFeatureParamsDialog = MillFeatureParamsDialog;
    d.DrillParamsDialog = DrillParamsDialog;
    // This slot's name differs from its function's: a search for the slot's name does not lead to
    // PointsAlongContours.
    d.PrepareSelectionByLength = PointsAlongContours;
}

} // namespace vumo
