// The work files of the program folder, each by one name: the program's modules hand vector data,
// reliefs and texts to each other through these files. Each line says who writes the file and who
// reads it. The names are arrays, so that they stand wherever the plain text of the name stood;
// the host layer matches names without regard to case, the spelling here is the one on disk.
// Families of numbered files are built by the functions at the end.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vumo {

// --- The drawing

// The text lines and their 379-byte header: the text line store writes it (text workspace, sign
// layout, text objects); drawing files, the output pipeline, the simulation and undo read it.
inline constexpr char kTextLinesFile[] = "HS01.TMP";
// The text line store's compacted copy, moved over the text lines when compacting ends.
inline constexpr char kTextLinesCompactFile[] = "HS04.TMP";
// The texts of the text lines as plain text: the plain text editor, the automatic signs and the
// Excel text import write it and read it back; the text viewer shows it.
inline constexpr char kPlainTextFile[] = "HS05.TMP";
// The scale list of the scales workspace, which writes and reads it; start-up creates it, the
// factory settings empty it.
inline constexpr char kScaleFile[] = "HS07.TMP";
// The feature property store: the feature store writes it; drawing files, undo and the working
// data reset read or clear it.
inline constexpr char kFeatureStoreFile[] = "EIGENSCH.TMP";
// The feature store's previous state while it is rewritten.
inline constexpr char kFeatureStoreBackupFile[] = "EIGENSCH.BAK";
// A raw copy of the feature sections that merging a drawing added to the feature store.
inline constexpr char kMergedFeatureSections[] = "EIGENSCH.DAT";
// The drawing's frame: drawing files load and save it, the view draws it, a new drawing clears it.
inline constexpr char kFrameFile[] = "RAHMEN.TMP";
// The CAM operation store: the CAM editor writes its entries; the working data reset empties it.
inline constexpr char kCamOperationStoreFile[] = "CAMEdDB.TMP";
// The CAM machining order that the CAM sorting writes and its order display reads.
inline constexpr char kCamSortFile[] = "CAMSortDat.RO1";
// The 1-bit scan bitmap: the view and the background picture show it when it holds data; a new
// drawing offers to clear it, the working data reset empties it.
inline constexpr char kScanBitmapFile[] = "Scan0.TMP";
// The scan bitmap as a morphology pass writes it; it takes the bitmap's place once the pass ends.
inline constexpr char kScanWorkBitmapFile[] = "Scan1.TMP";
// What the outside scan program leaves in the work folder: the scanner command deletes them
// before it starts the program and imports the first of them that exists afterwards.
inline constexpr char kScanOutputPcx[] = "HSCAN.PCX";
inline constexpr char kScanOutputBmp[] = "HSCAN.BMP";
inline constexpr char kScanOutputTif[] = "HSCAN.TIF";
// The loaded LDP data: a new drawing asks before dropping it; opening a drawing and the working
// data reset delete it.
inline constexpr char kLdpFile[] = "LG_LDP.TMP";
// Bridge facets drawn in the 3D view when present; nothing of the program writes it, the working
// data reset empties it.
inline constexpr char kBridgeFacetsFile[] = "RCStege.TMP";
// The background picture: the background picture command writes it; the view and the text
// services draw it; the working data reset deletes it.
inline constexpr char kBackgroundPictureFile[] = "Hintergr.TMH";

// --- Reliefs

// The working relief: the relief generators, the relief core and the simulation write it; the 3D
// views, the path projection, the probing grid and the background picture read it.
inline constexpr char kWorkReliefFile[] = "RELAR0.TMR";
// The working relief's previous state (the relief generator's and the simulation's undo copy).
inline constexpr char kWorkReliefBackupFile[] = "RELAR0.BAK";
// The working relief as it was before a rebuild from the relief objects: Esc puts it back.
inline constexpr char kWorkReliefRecomputeFile[] = "RELAR01.BAK";
// That copy, kept aside while an inserted object layer is rebuilt inside the rebuild.
inline constexpr char kInsertLayerRecomputeFile[] = "RELAR02.BAK";
// The generator snapshot: the working relief while a generator dialog is open.
inline constexpr char kWorkReliefSnapshotFile[] = "RELAR00.BAK";
// The facets of the working relief while the 3D surface view is open (52-byte records); the
// view empties it when it closes.
inline constexpr char kSurfaceFacetsFile[] = "REL4PKT0.TMR";
// The second relief and its backup: the background picture draws the backup; the working data
// reset and the end of the program delete them.
inline constexpr char kRelief1File[] = "RELAR1.TMR";
inline constexpr char kRelief1BackupFile[] = "RELAR1.BAK";
// The third relief and its backup; deleted at the end of the program.
inline constexpr char kRelief2File[] = "RELAR2.TMR";
inline constexpr char kRelief2BackupFile[] = "RELAR2.BAK";
// The hole pattern's picture of the working relief, shown in its step menu and deleted at its end.
inline constexpr char kHolePatternMenuPicture[] = "_BildDat1.BMP";
// The hole pattern's count of holes per level, shown in the text viewer and deleted again.
inline constexpr char kHoleCountReportFile[] = "DatLayerPkt.txt";
// The relief generators' height grid: the feature store turns it into a feature's relief.
inline constexpr char kGeneratorGridFile[] = "ROSICH.TMR";
// The working relief as a combine writes it; it replaces the working relief only once every row
// is combined, so that a cancelled or failed combine leaves the working relief as it was.
inline constexpr char kWorkReliefCombineFile[] = "RELAR0.NEU";
// The relief milling roles: the relief a role mills (the working relief or its reduced copy) and
// its tool-shaped offset that the patterns are laid on; each role deletes both when it ends.
inline constexpr char kReliefMillingSourceFile[] = "SRELAR1.BAK";
inline constexpr char kReliefMillingOffsetFile[] = "SRELAR1.TMR";
// The help picture of a menu (vortex milling, raster cut, relief pattern engraving, rhinestones),
// taken out of the picture archive while the menu is open and deleted when it closes.
inline constexpr char kArchivePictureFile[] = "_BildDat1.gif";
// The copy of a TIFF height map that the outside picture converter turns into a RAW height file
// of the same name ending in ".RAW"; the height map import writes both, reads the RAW file and
// deletes both.
inline constexpr char kConverterTiffFile[] = "LKorrTiff.TIF";
inline constexpr char kConverterRawFile[] = "LKorrTiff.RAW";

// --- The numbered vector work files: the selection, results and scratch of the operations

// The selection, moved out of the layers and appended back to the active layer when it ends; also
// the path file that the output pipeline converts the drawing into and the NC writers read.
inline constexpr char kVekAR1[] = "VekAR1.TMP";
// The usual result of an operation (constructions, imports, offsets); also the scratch of the
// font editor and the probing grid.
inline constexpr char kVekAR2[] = "VekAR2.TMP";
// A second result or scratch file of the operations; the glyph work file of the font editor.
inline constexpr char kVekAR3[] = "VekAR3.TMP";
// Scratch of the operations; the simulation's path file and the font editor's kerning scratch.
inline constexpr char kVekAR4[] = "VekAR4.TMP";
// The offset engine's stage 1: where each edge's points begin (written by stage 1, read by 2);
// also the copy of the contours that the path smoothing prepares before it smooths them.
inline constexpr char kVekAR5[] = "VekAR5.TMP";
// The offset engine's stage 1: the boundary points with their depth ratios (read by stage 2).
inline constexpr char kVekAR6[] = "VekAR6.TMP";
// The offset engine's stage 1: the prepared contours (read by stage 2).
inline constexpr char kVekAR7[] = "VekAR7.TMP";
// The clearing rings of the offset clearing, alternating with "VekAR11.TMP".
inline constexpr char kVekAR8[] = "VekAR8.TMP";
// Scratch of the offset clearing, the feature milling and the radius correction.
inline constexpr char kVekAR9[] = "VekAR9.TMP";
// A path offset by the tool radius (contour offset, radius correction); the probing projection.
inline constexpr char kVekAR10[] = "VekAR10.TMP";
// The clearing rings of the offset clearing, alternating with "VekAR8.TMP".
inline constexpr char kVekAR11[] = "VekAR11.TMP";
// The profile sampled for the engines: the stamp profile writes it, the profile cutting, the
// inlay milling and the path direction read it.
inline constexpr char kVekAR12[] = "VekAR12.TMP";
// Scratch of the radius correction and the laser hatching.
inline constexpr char kVekAR13[] = "VekAR13.TMP";
// The selection's copy while the path rebuild and the inlay milling work on the selection.
inline constexpr char kVekAR1Backup[] = "VekAR1.BAK";
// The 3D corner file of the path direction's second stage (also cleared by the stamp tool set).
inline constexpr char kVekAR1Corners[] = "VekAR1.ECK";
// The stamp contours: the active layer rendered for the stamp workspace, which draws and cuts it.
inline constexpr char kVekARH0[] = "VekARH0.TMP";
// The nesting's oriented contours; scratch of the stamp profile cutting and tool set.
inline constexpr char kVekARH01[] = "VekARH01.TMP";
// The nesting's contours grouped into parts.
inline constexpr char kVekARH02[] = "VekARH02.TMP";
// The nesting's path of one tool block.
inline constexpr char kVekARH03[] = "VekARH03.TMP";
// The parking file: the relief object store and the font editor's element clipboard; the layer
// work parks in it, the pattern gallery and the program's start create it, the end reads it.
inline constexpr char kVekArZw[] = "VekArZw.TMP";
// The element clipboard of the drawing: cut and copy (layer work) write it, paste reads it; the
// mark menu offers paste when it holds data.
inline constexpr char kVekArZwC[] = "VekArZwC.TMP";
// The hatch engine's point files (9-byte records): the contours as points and the hatch lines,
// written by the hatching and read by the operations that hatch (laser, clearing, stamp, profile).
inline constexpr char kVekH2R0[] = "VekH2R0.H2R";
inline constexpr char kVekH2R1[] = "VekH2R1.H2R";
// The hatch regions' groups, their hatch lines and the saved hatch of a region.
inline constexpr char kVekH2R2[] = "VekH2R2.H2R";
inline constexpr char kVekH2R3[] = "VekH2R3.H2R";
inline constexpr char kVekH2R4[] = "VekH2R4.H2R";

// --- Files of single commands

// The hatch engine's unconnected lines of one band in connect mode.
inline constexpr char kHatchBandLinesFile[] = "HELP.TMP";
// A help topic as text: the help topics write it, the text viewer shows it.
inline constexpr char kHelpTopicFile[] = "H4HELP.TMP";
// The line types of a DXF import: the DXF reader writes them, the line type cutting reads them.
inline constexpr char kDxfLineTypesFile[] = "Linetype.TMP";
// The probing projection that the machine's probing keeps for a later milling, and reads back.
inline constexpr char kSavedProjectionFile[] = "MaschPro.TMP";
// The chosen profile of the stamp profile dialog, read by the stamp profile and the simulation.
inline constexpr char kChosenProfileFile[] = "SPVERL.TMP";
// The new paths of the stamp profile commands: they replace the tool-path layers only once
// they exist.
inline constexpr char kNewProfilePathsFile[] = "WLayerNeu.TMP";
// The profile of the draft's sloped wall, written for the sweep and deleted after it.
inline constexpr char kDraftWallProfileFile[] = "#Schraeg.RO1";
// The built-in radius profile that a built-in profile name is written to.
inline constexpr char kStandardProfileFile[] = "Standard.RO1";
// The file preview's triangles and relief, written and drawn by the file preview.
inline constexpr char kPreviewTrianglesFile[] = "PREVIEW.TMP";
inline constexpr char kPreviewReliefFile[] = "PREVIEW.TMR";
// The NC program handed over to WinPC-NC, in the folder of that program (not the work folder).
inline constexpr char kWinPcNcHandOverFile[] = "WINPCNC.TMP";
// The PDF import's result records, written by the import and read by its window.
inline constexpr char kPdfImportResultFile[] = "ergp.TLV";
// The PDF import's page picture, written by the import and shown by its window.
inline constexpr char kPdfImportPictureFile[] = "ergp.bmp";
// The layer and tool data listings as text: the reports write it, the text viewer shows it.
inline constexpr char kLayerListingFile[] = "LAYERINH.TXT";
// A picture taken out of a picture archive to be shown (the photo wizards' picture beside their
// steps, the performance index's picture, a picture file's preview box).
inline constexpr char kArchivePictureShown[] = "_BildDat.gif";
// The relief wizard's step picture, taken out of the picture archive while its step page shows.
inline constexpr char kWizardStepPictureShown[] = "_oZelmSTL.BMP";

// --- Families of numbered files

// A drawing layer: "Layer" + n + ".TMP". The layer files (vectordata) name them for every reader
// and writer of the drawing.
inline std::string DrawingLayerFileName(int n) {
    return "Layer" + std::to_string(n) + ".TMP";
}
// A tool-path layer (one tool slot): "WLayer" + n + ".TMP", n 0 .. 15. The multi-tool clearing,
// the stamp and the tool-block slots write them; the layer families and the 3D path view read them.
inline std::string ToolLayerFileName(int n) {
    return "WLayer" + std::to_string(n) + ".TMP";
}
// A photo layer: "PLayer" + n + ".TMP", n 0 .. 15. The drawing arrays write them; the layer
// families, the path projection and the 3D path view read them.
inline std::string PhotoLayerFileName(int n) {
    return "PLayer" + std::to_string(n) + ".TMP";
}
// A photo layer's outline: "FotoSch" + n in two digits + ".TMP", n 1 .. 32. The photo layers
// write one per height level, hatch the bands between them and delete them again.
inline std::string PhotoLayerContourFileName(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return std::string("FotoSch") + digits + ".TMP";
}
// A layer's relief: "RelLay" + n + ".TMR"; the layer work names and deletes them.
inline std::string LayerReliefFileName(int n) {
    return "RelLay" + std::to_string(n) + ".TMR";
}
// The name part that every CAM operation queue file holds (for erasing them all).
inline constexpr char kCamQueueFileStem[] = "CAMEdQDat";
// A CAM operation queue file: "CAMEdQDat" + n in at least three digits + ".TMP". The CAM store
// finds a free one, the CAM editor writes and reads them.
inline std::string CamQueueFileName(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return std::string(kCamQueueFileStem) + digits + ".TMP";
}
// The working relief's undo ring ('U', n 0 .. 16) and redo copies ('R', n 0 .. 15):
// "RelSich" + ring + n + ".TMP". The undo writes and reads them for the relief features.
inline std::string ReliefUndoFileName(char ring, int n) {
    return std::string("RelSich") + ring + std::to_string(n) + ".TMP";
}
// A feature's relief: "RO" + the six-digit feature id + ".TMR". The feature store writes them.
inline std::string FeatureReliefFileName(std::string_view id) {
    return "RO" + std::string(id) + ".TMR";
}

} // namespace vumo
