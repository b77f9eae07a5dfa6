// The dialogs, viewers and menus that the commands of one feature open of another's: help
// topics, the text viewer, the tool table's editor, the layer choices, the font dialogs, the
// printers, the export menus and the outputs. Each feature keeps its own; the frame installs
// them here at start-up (ConnectModules), so that no feature reaches into another. Until then a
// dialog answers as if cancelled and the others do nothing.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "state/LayerState.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TTextLine;

// The kinds of profile (the chooser's last argument): 0 rising ("SPIE" names), 1 falling ("LINE"
// names), 2 none, 3 falling as 1, written in the record size of its file (stamp mode).
enum : int16_t {
    ProfileKindRising = 0,
    ProfileKindFalling = 1,
    ProfileKindNone = 2,
    ProfileKindStamp = 3,
};

struct TSharedDialogsState {
    // Help (text/HelpTopics.h): a topic of the help file; by number also forgets the last raw
    // mouse position, as a help button does.
    void (*ShowHelpTopic)(int16_t topic) = [](int16_t) {};
    void (*ShowHelpByNumber)(int16_t number) = [](int16_t) {};
    // The small help popup of a topic beside the work while the user does what it explains; it
    // opens only when help popups are switched on, and stays until it is closed.
    void (*OpenWorkHelpPopup)(int16_t topic) = [](int16_t) {};
    void (*CloseWorkHelpPopup)() = [] {};
    // The text viewer (text/TextViewer.h).
    bool (*ViewTextFile)(std::string_view file) = [](std::string_view) { return false; };
    bool (*ShowTextFileViewer)(std::string_view file, int16_t w, int16_t n) =
        [](std::string_view, int16_t, int16_t) { return false; };
    void (*OpenSystemTextFile)(int16_t kind) = [](int16_t) {};

    // The tool table's editor (cam/tools/ToolEditor.h).
    bool (*EditToolArray)(const Str255& title, TToolRecord* tools, int16_t& index, int16_t last,
                          uint8_t variant) = [](const Str255&, TToolRecord*, int16_t&, int16_t,
                                                uint8_t) { return false; };
    bool (*SelectTool)(int16_t index, int16_t variant) = [](int16_t, int16_t) { return false; };
    bool (*SelectToolFromTable)(int16_t& index, int16_t last,
                                uint8_t variant) = [](int16_t&, int16_t, uint8_t) { return false; };
    void (*DrawToolProfile)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool,
                            uint8_t mode) = [](int16_t, int16_t, int16_t, int16_t, TToolRecord,
                                               uint8_t) {};
    // The tool blocks of a file in their editor (cam/tools/ToolBlockEdit.h), and reordered by the
    // sort key the user picks (cam/tools/ToolBlockSort.h).
    void (*EditToolBlocksOfFile)(const Str255& file) = [](const Str255&) {};
    void (*SortToolBlocksOfFile)(std::string_view file) = [](std::string_view) {};

    // The layer choices (text/TextServices.h, text/LayerList.h).
    bool (*ChooseLayer)(int16_t& layer) = [](int16_t&) { return false; };
    bool (*LayerListDialog)(int16_t mode, uint8_t (&flags)[51], int16_t input, int16_t length,
                            Str255& name) = [](int16_t, uint8_t (&)[51], int16_t, int16_t,
                                               Str255&) { return false; };

    // The drawing's cutter tracks and the layout panel (construct/ConstructServices.h).
    void (*DrawCutterTracks)() = [] {};
    void (*RedrawLayoutPanel)() = [] {};
    // The background picture (construct/BackgroundPicture.h): loading one, true when it loaded,
    // and its settings dialog, true when they changed.
    bool (*LoadBackgroundPicture)() = [] { return false; };
    bool (*BackgroundPictureDialog)() = [] { return false; };

    // The text lines (text/TextLineRender.h, text/TextProperties.h): the question before a
    // whole-drawing transform (into vectors or kept; false when cancelled) and the alignment
    // choice on a field in place (true when the user chose a different value).
    bool (*AskConvertTextToGraphics)() = [] { return false; };
    bool (*PickTextAlignment)(uint8_t& alignment, int16_t title) = [](uint8_t&, int16_t) {
        return false;
    };

    // The drawing's files (drawing/DrawingFileCommands.h, DrawingFile.h): open or merge
    // a file (false when refused or cancelled), the open question, save as, and a path file
    // written as a drawing file in the given mode (false when it was not written).
    bool (*OpenDrawingFile)(const Str255& name, uint8_t flags) = [](const Str255&, uint8_t) {
        return false;
    };
    void (*ImportDrawingFile)(uint8_t flags) = [](uint8_t) {};
    bool (*SaveDrawingAs)(uint8_t askName) = [](uint8_t) { return false; };
    bool (*WriteDrawingFile)(std::string_view source, std::string_view target, uint8_t mode) =
        [](std::string_view, std::string_view, uint8_t) { return false; };

    // Copies of whole layer files in a row or tile and the menu that asks which
    // (construct/SelectionTransforms.h); sources: the layer family and whether text goes along.
    void (*ArrayDrawing)(int layout, uint8_t sources) = [](int, uint8_t) {};
    void (*ArrayDrawingMenu)(uint8_t sources) = [](uint8_t) {};
    // The grips and the numeric transform panel on the selection "VekAR1.TMP" until the right
    // button is pressed (construct/SelectionGrips.h).
    void (*TransformSelectionInteractively)() = [] {};

    // The fonts (fonts/FontChooser.h, fonts/FontPreview.h, fonts/editor/SpacingDialog.h): the
    // chooser leaves name empty when cancelled.
    void (*FontChooser)(Str255& name, std::string_view sample) =
        [](Str255& name, std::string_view) { name = Str255(); };
    void (*FontChooserShort)(ShortString<12>& name) = [](ShortString<12>& name) {
        name = ShortString<12>();
    };
    void (*ShowCharacterTable)(std::string_view fontName, uint8_t& code) = [](std::string_view,
                                                                              uint8_t&) {};
    void (*EditCharacterSpacing)(const TTextLine& line, int position) = [](const TTextLine&, int) {
    };
    // The overview of the items of the character set in memory (fonts/editor/CharacterSet.h):
    // code in the start mark, out the code chosen or 0 when the user cancelled.
    void (*ShowCharacterSetItems)(const Str255& title, uint16_t& code,
                                  bool (*itemExists)(int item)) = [](const Str255&, uint16_t& code,
                                                                     bool (*)(int)) { code = 0; };

    // Printing (exchange/printing/).
    bool (*PrinterDialog)(bool noSelection, bool setup) = [](bool, bool) { return false; };
    int (*PrintTextLines)(std::string_view title, const std::vector<std::string>& lines,
                          const TLogFont& font) =
        [](std::string_view, const std::vector<std::string>&, const TLogFont&) { return 0; };
    bool (*SendFileToConfiguredPrinter)(std::string_view file) = [](std::string_view) {
        return false;
    };
    void (*StoreRolandPrinter)() = [] {};

    // Exports and outputs: the export menu of a file (exchange/ExchangeMenus.h), the output of
    // the marked layers (exchange/OutputPipeline.h), the NC output of a file for the stored
    // machine (ncout/NcOutput.h) and the picture export of the view (relief/core/ViewPicture.h).
    void (*ShowExportMenu)(std::string_view file) = [](std::string_view) {};
    void (*RunOutputPipeline)(uint16_t flags) = [](uint16_t) {};
    bool (*OutputNcForMachine)(std::string_view inputFile,
                               int32_t code) = [](std::string_view, int32_t) { return false; };
    // The output for the stored controller and file name, asking nothing.
    bool (*OutputNcAuto)(std::string_view inputFile) = [](std::string_view) { return false; };
    void (*ExportViewPictureMenu)() = [] {};

    // The listed layers converted into one path file, run as a command: its questions, Esc, the
    // result in PendingErrorCode (toolpath/DrawingToPath.h).
    void (*DrawingToPathFile)(std::string_view textLineFile, std::string_view target,
                              const uint8_t (&layers)[kLayerListSize], bool toolBlocks,
                              bool layerMarkers) =
        [](std::string_view, std::string_view, const uint8_t (&)[kLayerListSize], bool, bool) {};

    // The 3D view of the tool paths (toolpath/view3d/PathView.h): true only when its panel was
    // left with Cancel.
    bool (*Show3DPathView)(uint8_t flags) = [](uint8_t) { return false; };
    // The volume view of a path file: the material its tools take away, shown as a relief
    // (relief/workspace/VolumeView.h).
    void (*ShowVolumeViewMenu)(const Str255& pathFile) = [](const Str255&) {};
    // The settings of the milling features, parameter group 35
    // (toolpath/features/FeatureDialogs.h).
    void (*MillFeatureParamsDialog)() = [] {};
    // The drilling part of those settings: first-plunge feed and drill cycle.
    void (*DrillParamsDialog)() = [] {};
    // The selection divided into dots at a length the user gives (construct/ContourEffects.h):
    // false with a message when there is no selection, and when cancelled.
    bool (*PrepareSelectionByLength)() = [] { return false; };
    // The profile curves' chooser (relief/generators/ProfileChooser.h) and the profile shape tool
    // of the construction that it opens (construct/ProfileShapeTool.h).
    bool (*ChooseProfileCurve)(Str255& name, int16_t kind) = [](Str255&, int16_t) { return false; };
    void (*ProfileShapeTool)(int16_t mode) = [](int16_t) {};

    // The construction's point aids for the relief tools (construct/SnapChooser.h,
    // construct/Measure.h): the snap-point choice, which hands its point back as a click at the
    // mouse, and the readout of two points' distance.
    void (*ChooseSnapPoint)(const TH2RRecord& ref, Str255& text,
                            int16_t layer) = [](const TH2RRecord&, Str255&, int16_t) {};
    Str255 (*FormatPointDistance)(const TH2RRecord& from, const TH2RRecord& to) =
        [](const TH2RRecord&, const TH2RRecord&) { return Str255(); };
};
extern TSharedDialogsState SharedDialogs;

} // namespace vumo
