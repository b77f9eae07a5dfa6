/*
 * Puts the global state of the modules back to its start values within a running process. Plain
 * state structs are overwritten with a freshly constructed value, while state that needs more than
 * that goes through a reset, free or close function of its module. Where a module holds an open
 * file or a lock, that is given up before the struct is overwritten. The function takes no
 * arguments and reports nothing, so callers load settings and open files again afterwards.
 */
#include "frame/ModuleState.h"

#include "cam/stamp/StampMode.h"
#include "construct/ConstructServices.h"
#include "construct/Construction.h"
#include "construct/ContourMerge.h"
#include "construct/CornerEdit.h"
#include "construct/LayoutFunctions.h"
#include "construct/LayoutPanel.h"
#include "construct/SelectionGrips.h"
#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "exchange/exporthelper/ObjectInspector.h"
#include "exchange/printing/Printing.h"
#include "fonts/FontChooser.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/import/TrueTypeImport.h"
#include "fonts/import/TrueTypePicker.h"
#include "fonts/import/ZeiSet.h"
#include "frame/FileLibrary.h"
#include "frame/FilePreview.h"
#include "frame/HMenue.h"
#include "frame/PatternGallery.h"
#include "frame/ScreenFrame.h"
#include "frame/StartScreen.h"
#include "frame/pVumo.h"
#include "machine/MachineDriver.h"
#include "machine/TabbedPanel.h"
#include "ncout/DINISO.h"
#include "ncout/ISOFilter.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostFiles.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "text/Scales.h"
#include "text/SignLayout.h"
#include "text/TextEdit.h"
#include "text/TextLineStore.h"
#include "text/TextMarks.h"
#include "text/TextObjects.h"
#include "text/TextProperties.h"
#include "text/TextServices.h"
#include "toolpath/PathView3D.h"
#include "toolpath/offset/OffsetClearing_internal.h"
#include "vectordata/CamSortHelp.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/Geometry.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

// The list is kept by hand: a new global state struct needs its own line here, or its values carry
// over from one run into the next.
void ResetModuleState() {
    // This must come before Win is overwritten, because the lock's handle is kept in it; a
    // negative handle means that no lock is held.
    if (Win.instanceLock >= 0) host::ReleaseInstanceLock(Win.instanceLock);
    Win = TWindowState{};
    Gfx = TGraphicsState{};
    GlobalDC = TDeviceContext{};
    Scheme = TSchemeColours{};
    Display = TDisplayState{};
    Cursor = TCursorState{};
    Fields = TFieldsState{};
    ParamDialogs = TParamDialogState{};
    FilePreviews = TFilePreviewState{};
    FreeGraphicAreaSave();
    Popups = TPopupState{};
    Track = TTrackState{};
    ScreenLayout = TScreenLayoutState{};
    ToolBar = TToolBarState{};
    CommandBar = TCommandBarState{};
    View = TCadViewState{};
    FrameAreas = TFrameAreasState{};
    Areas = TAreasState{};
    Services = TServicesState{};
    RunTime = TRunTimeState{};
    ScreenFrame = TScreenFrameState{};
    StartScreen = TStartScreenState{};
    Program = TProgramState{};
    // The parameter image goes with it. LoadParamFile allocates a new one when there is none, and
    // ValidateParamImage does nothing until then.
    Params = TParamState{};
    // Closed while Messages still has its old contents, since the next line discards them.
    CloseMessageFile();
    Messages = TMessageState{};
    // A positive code left over from an earlier run would keep LoadParamFile from setting
    // kParamFileRepaired.
    PendingErrorCode = Code(ErrorCode::None);
    // The data files are closed before the layer and drawing state that goes with them is
    // overwritten below.
    CloseAllDataFiles();
    ResetVecStatus();
    Geo = TGeometryState{};
    LayerFiles = TLayerFilesState{};
    Drawing = TDrawingState{};
    FreeUndoBlocks();
    // Undo is reset field by field, after its blocks are freed, so that the counters agree with
    // the empty store. The limit returns to its constant and not to zero.
    Undo.BytesHeld = Undo.PeakBytes = 0;
    Undo.MemoryLimit = kUndoMemoryLimit;
    FontEngine = TFontEngineState{};
    ResetFontHeader();
    FontRender = TFontRenderState{};
    TextLayout = TTextLayoutState{};
    FontIndex = TFontIndexState{};
    FontChooserDialog = TFontChooserState{};
    // The menu text file is closed first for the same reason as the message file: the assignment
    // after it wipes the menu state.
    CloseMenuTextFile();
    Menus = TMenuState{};
    InputLoop = TInputLoopState{};
    SelectionGrips = TSelectionGripState{};
    ResetTransformDialogState();
    Layout = TLayoutState{};
    Media = TMediaState{};
    EditorFont = TEditorFont{};
    ResetNcWriterUi();
    NcDialectAnswers = TNcDialectAnswers{};
    ControllerChooser = TControllerChooserState{};
    // This line drops only the open panel and leaves the rest of TabbedPanels alone;
    // Projection.State and FileLibrary.ProjectPanel are handled the same way below.
    TabbedPanels.Open.reset();
    ResetMachineState();
    Fenster = TFensterState{};
    Projection.State.reset();
    TextStore = TTextStoreState{};
    FileLibrary.ProjectPanel.reset();
    EndFeatureIdTable();
    ResetClearingCalls();
    ResetPrinting();
    ResetInspector();
    ProgressEnabled = 0;
    ResetIconMenuState();
    CamSortDisplay = TCamSortDisplay{};
    StrokeDisplay = TStrokeDisplay{};
    TransformPanel = TTransformPanelMemory{};
    ResetTransformPanelButtons();
    ResetLayoutPanelButtons();
    // A limit, not a counter: like Undo.MemoryLimit it starts from its constant, where zero would
    // be a different setting.
    MergeContourLimit = kMergeContourLimit;
    ResetCornerEditState();
    ResetConstructionInputState();
    ResetRunViewState();
    PathLayersInUse = 0;
    ResetFontScaleState();
    ResetSnapListState();
    TrueTypeFontList = TTrueTypeFontList{};
    WinFonts = TWinFontsForm{};
    ZeiSet = TZeiSet{};
    TextBlock = TTextBlockState{};
    TextMarks = TTextMarks{};
    TextObjects = TTextObjectState{};
    ResetIntoVectorsState();
    ResetTextEditorState();
    ScaleWorkspace = TScaleWorkspaceState{};
    SignLayoutState = TSignLayoutState{};
    SignWorkflow = TSignWorkflowState{};
    PdfEngine = TPdfEngineState{};
    PdfImportSession = TPdfImportSession{};
    PatternGallery = TPatternGalleryState{};
}

} // namespace vumo
