#include "frame/ModuleState.h"

#include "construct/ConstructServices.h"
#include "construct/LayoutFunctions.h"
#include "construct/SelectionGrips.h"
#include "exchange/exporthelper/ObjectInspector.h"
#include "exchange/printing/Printing.h"
#include "fonts/FontChooser.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "frame/FileLibrary.h"
#include "frame/FilePreview.h"
#include "frame/HMenue.h"
#include "frame/ScreenFrame.h"
#include "frame/StartScreen.h"
#include "frame/pVumo.h"
#include "machine/MachineDriver.h"
#include "machine/TabbedPanel.h"
#include "ncout/DINISO.h"
#include "ncout/ISOFilter.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostFiles.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "text/TextLineStore.h"
#include "text/TextServices.h"
#include "toolpath/offset/OffsetClearing_internal.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/Geometry.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

void ResetModuleState() {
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
    Params = TParamState{};
    CloseMessageFile();
    Messages = TMessageState{};
    PendingErrorCode = 0;
    CloseAllDataFiles();
    ResetVecStatus();
    Geo = TGeometryState{};
    LayerFiles = TLayerFilesState{};
    Drawing = TDrawingState{};
    FreeUndoBlocks();
    Undo.BytesHeld = Undo.PeakBytes = 0;
    Undo.MemoryLimit = kUndoMemoryLimit;
    FontEngine = TFontEngineState{};
    ResetFontHeader();
    FontRender = TFontRenderState{};
    TextLayout = TTextLayoutState{};
    FontIndex = TFontIndexState{};
    FontChooserDialog = TFontChooserState{};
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
}

} // namespace vumo
