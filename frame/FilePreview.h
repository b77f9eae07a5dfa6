// Small pictures of files drawn into a screen rectangle: vector files, drawings, project files,
// reliefs (int16, packed, LANG and float), TIFF height maps, STL models and pictures (PCX, BMP,
// GIF, JPEG). The file dialog shows one in its preview panel, the thumbnail browser one per cell,
// and other features use them for their own preview boxes.
//
// Unless a preview sets a view port itself, the caller has set one whose origin is the
// rectangle's top left corner, and the preview draws from (0, 0) to (W, H) = (x2 - x1, y2 - y1).
// The in-cell forms set that view port themselves (one pixel inside the cell). A preview never
// writes the program's work files: where it needs scratch files it uses its own names.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

// Renders the triangle file into a relief file of 186 x 186 points over the given bounds (the
// relief core installs its renderer at start-up).
using TMeshPreviewHook = void (*)(const TExtentsPair& bounds, std::string_view triangleFile,
                                  std::string_view reliefFile);

struct TFilePreviewState {
    TMeshPreviewHook MeshPreviewHook = nullptr;
};
extern TFilePreviewState FilePreviews;

// ".RO1" and other 13-byte record files, ".H2R" and ".PLI" (9-byte records). A negative
// background is colour code 15; label adds "w mm x h mm" at the top right.
void PreviewVectorFile(const Str255& fileName, const TButtonRect& rect, int16_t background,
                       bool label);
void PreviewVectorFileInCell(const Str255& fileName, const TButtonRect& rect);
// Shape macros (".SOR"): the macro is run into "VekAR2.TMP" (its errors ignored) and that file
// is shown.
void PreviewShapeMacroFile(const Str255& fileName, const TButtonRect& rect);
void PreviewShapeMacroInCell(const Str255& fileName, const TButtonRect& rect);
// ".SLD" drawings: the plate fitted into the rectangle, the text lines and the vectors.
void PreviewDrawingFile(const Str255& fileName, const TButtonRect& rect, int16_t background,
                        bool label);
void PreviewDrawingFileInCell(const Str255& fileName, const TButtonRect& rect);
// Fits the view to the extents on the current graphic area with equal scales in X and Y.
void FitViewToExtents(const TAreaRect& extents);
// ".PRO": the four lines of the project's info text, in the coordinates of the rectangle.
void PreviewProjectFile(const Str255& fileName, const TButtonRect& rect);
// ".HRL", ".TMR", ".BAK": reliefs of int16 heights.
void PreviewReliefFile(const Str255& fileName, const TButtonRect& rect);
void PreviewReliefFileInCell(const Str255& fileName, const TButtonRect& rect);
// ".HRP": packed reliefs, decoded row by row and drawn as the int16 reliefs are.
void PreviewPackedRelief(const Str255& fileName, const TButtonRect& rect);
// ".RLF", ".BAK" or no extension: LANG reliefs (rows padded to 8 heights).
void PreviewLangRelief(const Str255& fileName, const TButtonRect& rect);
// ".HRS", ".BAK", ".TMR": reliefs of float heights.
void PreviewFloatRelief(const Str255& fileName, const TButtonRect& rect);
// ".HRP" (unpacked into the scratch relief), ".HRL", ".HRS", ".RLF" by their extension, in any
// letter case.
void PreviewReliefByExtension(const Str255& fileName, const TButtonRect& rect);
// ".TIF", ".TIFF": grey height maps, converted into a scratch relief and shown as one.
void PreviewTiffHeightMap(const Str255& fileName, const TButtonRect& rect);
// ".STL": the model seen from above as a relief; files over 49,999,999 bytes show "*too big*".
void PreviewStlFile(const Str255& fileName, const TButtonRect& rect, int16_t background,
                    bool label);
void PreviewStlFileInCell(const Str255& fileName, const TButtonRect& rect);
// ".PCX" with one plane of 1, 4 or 8 bits, shown in greys (the palette is not used).
void PreviewPcxFile(const Str255& fileName, const TButtonRect& rect);
void PreviewPcxFileInCell(const Str255& fileName, const TButtonRect& rect);
// kind 0 BMP, 1 GIF, 2 JPEG, shown in greys.
void PreviewPictureFile(const Str255& fileName, uint8_t kind, const TButtonRect& rect);
void PreviewPictureFileInCell(const Str255& fileName, uint8_t kind, const TButtonRect& rect);

// The frame of the in-cell forms: pumps messages, sets the view port one pixel inside the cell,
// draws the preview into the cell with x2 and y2 made 2 smaller and resets the view port.
void PreviewInCell(const TButtonRect& rect, const std::function<void(const TButtonRect&)>& draw);
// w + "mm x " + h + "mm", each number with up to three decimals, without trailing zeros.
Str255 PreviewSizeText(float w, float h);
// Clears the command bar and shows the text in its status line 1.
void ShowNoteInStatusBar(const Str255& text);
// The file's extension (from its last ".") equals one of the three, in any letter case; an empty
// extension given matches a name without one.
bool HasOneOfExtensions(std::string_view fileName, std::string_view ext1, std::string_view ext2,
                        std::string_view ext3);

} // namespace vumo
