#include "relief/workspace/ReliefImportMenus.h"

#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/WindowTitle.h"
#include "relief/core/ReliefFileCommands.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/workspace/LineReliefImport.h"
#include "relief/workspace/MeasuredPointImport.h"
#include "relief/workspace/ReliefMeshImport.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "relief/workspace/ScannerPointCommands.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ViewRedraw.h"

#include <functional>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Entries whose names the languages spell differently.
constexpr int16_t kDxfSupportPoints = 5429, kGaussKrueger = 5430;

Str255 Text(int16_t n, int16_t length) {
    return GetText(n, static_cast<int16_t>(-length));
}

struct TImportEntry {
    std::string text;
    const char* key;
    std::function<void()> run; // none: the import is not part of this version yet
};

// An entry whose import this version does not have: says so.
void SayNotAvailable(const std::string& entry) {
    ShowInfo(Str255(entry + "\r\n" + GetText(4400, -39).str()));
}

// Shows the menu of the entries under the import header; after a choice the helper relief is
// emptied, and in every case the window title is rebuilt.
void RunImportMenu(const std::vector<TImportEntry>& entries) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = Text(2227, 20);
    menu.picture = "ReliefImport";
    menu.pictureWidth = 60, menu.pictureHeight = 36;
    ShortString<39> lines[11];
    lines[0] = Text(2228, 29).view();
    lines[1] = Text(2229, 29).view();
    menu.extraLines = &lines;
    for (size_t k = 0; k < entries.size(); ++k) {
        menu.texts[k] = entries[k].text.substr(0, 49);
        menu.keys[k] = entries[k].key;
        menu.states[k] = 1;
    }
    menu.iconSize = 32;
    RunIconMenuBox(menu, 36, 0, 0, 0);
    const int16_t chosen = menu.result;
    if (chosen >= 1 && size_t(chosen) <= entries.size()) {
        const TImportEntry& e = entries[size_t(chosen - 1)];
        if (e.run)
            e.run();
        else
            SayNotAvailable(e.text);
        CreateEmptyFileQ(WorkFile(kRelief1File).view());
    }
    UpdateWindowTitle(kProgramVersion);
}

std::string WithText(int16_t n, const char* tail) {
    return Text(n, 20).str() + tail;
}

void ImportStlAndAsk() {
    if (ImportStlRelief("")) AskShiftReliefToZero();
}

// The mesh menu's STL entry: the highest point at Z 0, but only of a relief that was imported;
// a cancelled import leaves the working relief as it was.
void ImportStlAtZero() {
    if (!ImportStlRelief("")) return;
    TReliefHeader header;
    if (!ReadWorkReliefHeader(header)) return;
    ShiftHeaderHighestToZero(header);
    WriteReliefHeaderInPlace(WorkReliefPath(), header);
}

} // namespace

void ShowReliefImportMenu() {
    RunImportMenu({
        {"LANG (*.RLF)", "FilterLANG", [] { ImportRlfCommand(); }},
        {WithText(2230, " (*.RO1)"), "RelLineImport", ImportRo1Lines},
        {WithText(2231, " (*.*)"), "RelLineImport", ImportDinIsoLinesCommand},
        {"Baublys (*.BFF)", "Baublys", [] { ImportBffCommand(); }},
        {WithText(2464, " (DOC,ASC,FIA)"), "MasterCam", ImportAsciiPoints},
        {GetText(kDxfSupportPoints, -39).str(), "FilterDXF", ImportDxfSupportPoints},
        {"WinPC-NC (CNC,MES)", "_WINPCNC", ImportWinPcNcFile},
        {"ACSYS (*.*)", "_ACSYS", ImportAcsysPoints},
        {"Mach 3 (*.TXT)", "_Mach3", ImportMach3Points},
        {"NCGraf (NC,DXF)", "_CNCGRAF", ImportNcGrafFile},
        {"Kuhlmann (ASC,DXF,IBL.MF)", "Kuhlmann", ImportKuhlmannFile},
        {GetText(kGaussKrueger, -39).str(), "_GAUSSKRUEGER", ImportGaussKruegerPoints},
        {"STL (*.STL)", "STL3DSystems", ImportStlAndAsk},
        {"DXF-3DFace (*.DXF)", "FilterDXF", [] { ImportDxfMeshRelief(""); }},
        {"Photo (PCX,BMP,GIF,JPG,TIF)", "PixelBild", [] { ImportPictureCommand(0); }},
        {"Dr.Tenbrak (*.DAT)", "_DRTENBRAK", ImportScannerPointFile},
    });
}

void ShowReliefMeshImportMenu() {
    RunImportMenu({
        {"STL (*.STL)", "STL3DSystems", ImportStlAtZero},
        {"DXF-3DFace (*.DXF)", "FilterDXF", [] { ImportDxfMeshRelief(""); }},
        {"Photo (PCX,BMP,GIF,JPG,TIF)", "PixelBild", [] { ImportPictureCommand(0); }},
    });
}

} // namespace vumo
