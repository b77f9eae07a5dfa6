#include "relief/workspace/ReliefMeshImport.h"

#include "kernel/PointRotation.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "platform/WindowTitle.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/StlModel.h"
#include "relief/core/WorkRelief.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Values of packed records are compared as copies, never bound to references.
inline float Lower(float a, float b) {
    return b < a ? b : a;
}
inline float Higher(float a, float b) {
    return b > a ? b : a;
}

constexpr int16_t kReliefView = 7;
constexpr int16_t kMeshFolderGroup = 50;
constexpr int16_t kConverterGroup = 49;
constexpr char kStlZeroDescription[] = "STL #ZKORR 0.0";

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

void SetWorkArea(float x0, float y0, float x1, float y1) {
    View.WorkArea.lowerLeft.X = x0, View.WorkArea.lowerLeft.Y = y0;
    View.WorkArea.upperRight.X = x1, View.WorkArea.upperRight.Y = y1;
}

void Cancelled() {
    PendingErrorCode = Code(ErrorCode::Cancelled);
}

// The new relief over the work area (a quarter of the proposed pitch, the mesh's lowest Z as its
// base), then the grid the kernel fills, combined into it as a copy. The working relief as it was
// comes back when the user cancels at any point; false then.
template <class Kernel>
bool BuildMeshRelief(float depth, float base, const char* description, Kernel&& kernel) {
    const bool hadRelief = !SnapshotWorkRelief();
    PendingErrorCode = Code(ErrorCode::None);
    int16_t first = 0, second = 0;
    NewReliefDialog(depth, 0, false, base, 1, 0, 0, first, second);
    if (PendingErrorCode != 0) {
        if (hadRelief) DeleteFileIfExistsQ(WorkFile(kWorkReliefSnapshotFile).view());
        return false;
    }
    TReliefHeader header;
    TGeneratorGrid grid;
    TScreenProgress progress;
    bool done = BeginReliefGenerator(header, grid);
    if (done && kernel(grid, progress) == TMeshRasterError::None) {
        FillGapsAlongRows(grid, 3);
        FillSinglePointGaps(grid);
        MedianFilterReliefGrid(grid);
        if (description) grid.Header.Description = description;
        done =
            EndReliefGenerator(grid, 0, kLogicCopy, WorkGeneratorFiles(), progress).Combine.Error ==
            TCombineError::None;
    } else {
        FreeGeneratorGrid(grid);
        done = false;
    }
    if (!done) {
        // Nothing of a half-built relief stays: the user's relief comes back.
        if (hadRelief) RestoreWorkReliefSnapshot();
        Cancelled();
        return false;
    }
    if (hadRelief) DeleteFileIfExistsQ(WorkFile(kWorkReliefSnapshotFile).view());
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    return true;
}

// Turning angles in degrees brought into -180 .. 180.
float WrapAngle(float a) {
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

// The three turning angles of the model (degrees); false when the user cancelled.
bool AskStlOrientation(float (&angles)[3]) {
    TDialogItem items[20];
    SetDialogItem(items[0], Text(2364, 29), 'S', angles[0], -360, 360, 8, 3);
    SetDialogItem(items[1], Text(2365, 29), 'S', angles[1], -360, 360, 8, 3);
    SetDialogItem(items[2], Str255(Text(2904, 25).str() + " XZ"), 'S', angles[2], -360, 360, 8, 3);
    ParamDialogHelp(Text(2804), items, 3, Str255(""), 0, 0);
    if (DialogEndCode(items) == EndCancel) return false;
    for (int k = 0; k < 3; ++k) angles[k] = WrapAngle(std::clamp(items[k].value, -360.0f, 360.0f));
    return true;
}

// Multiplies every corner of the triangle file by the factor; false when it cannot be rewritten.
bool ScaleTriangleFile(std::string_view file, float factor) {
    std::string bytes;
    if (!LoadBytes(file, bytes)) return false;
    const size_t n = bytes.size() / sizeof(TTriangleRecord);
    std::vector<TTriangleRecord> triangles(n);
    std::memcpy(triangles.data(), bytes.data(), n * sizeof(TTriangleRecord));
    std::vector<TVectorRecord> corners;
    corners.reserve(n * 3);
    for (TTriangleRecord& t : triangles)
        for (TVectorRecord c : t.Corner) {
            c.X *= factor, c.Y *= factor, c.Z *= factor;
            corners.push_back(c);
        }
    return SaveRecords(file, corners, false);
}

// The model's box after turning: X and Y about the centre widened by 5 % of the larger half
// width, Z as it lies.
TExtentsPair TurnedBox(std::string_view file, const TVectorRecord& centre,
                       const TMeshAngles& angles) {
    TExtentsPair box{{1, 1e6f, 1e6f, 1e6f}, {5, -1e6f, -1e6f, -1e6f}};
    std::vector<TVectorRecord> corners;
    LoadRecords(file, corners);
    for (const TVectorRecord& r : corners) {
        float x = r.X, y = r.Y, z = r.Z;
        RotatePoint3Planes(x, y, z, centre, angles.XY, angles.YZ, angles.XZ);
        const TVectorRecord c{12, x, y, z};
        box.Min.X = Lower(box.Min.X, c.X), box.Max.X = Higher(box.Max.X, c.X);
        box.Min.Y = Lower(box.Min.Y, c.Y), box.Max.Y = Higher(box.Max.Y, c.Y);
        box.Min.Z = Lower(box.Min.Z, c.Z), box.Max.Z = Higher(box.Max.Z, c.Z);
    }
    const float hx = (box.Max.X - box.Min.X) / 2, hy = (box.Max.Y - box.Min.Y) / 2;
    const float margin = 0.05f * std::max(hx, hy);
    box.Min.X = centre.X - (hx + margin), box.Max.X = centre.X + (hx + margin);
    box.Min.Y = centre.Y - (hy + margin), box.Max.Y = centre.Y + (hy + margin);
    return box;
}

std::string Fixed(double v, int width, int decimals) {
    char s[64];
    std::snprintf(s, sizeof s, "%*.*f", width, decimals, v);
    return s;
}

} // namespace

bool ImportStlRelief(std::string_view stlFile) {
    Str255 name(stlFile);
    if (name.Empty()) name = ChooseFileInGroupFolder(kMeshFolderGroup, ".STL", 0, 0);
    if (name.Empty()) return false;
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 triangles = WorkFile(kVekAR2);
    TExtentsPair e{};
    Str255 description;
    {
        TScreenProgress progress;
        ConvertStlToTriangles(name.view(), triangles.view(), e, 255, description, progress);
    }
    PendingErrorCode = ResultCode;
    if (PendingErrorCode == 0) ShowStatusMessage(0, description, 261, 274);
    const float dx = e.Max.X - e.Min.X, dy = e.Max.Y - e.Min.Y, dz = e.Max.Z - e.Min.Z;
    if (PendingErrorCode == 0 && (dx > 9999 || dy > 9999 || dz > 9999)) {
        const float f = 1000 / std::max({dx, dy, dz});
        ShowInfo(Str255(Text(27).str() + "\r\n" + Text(1119).str() + Fixed(dx, 8, 0) + " x " +
                        Fixed(dy, 8, 0) + " x " + Fixed(dz, 8, 0) + "\r\nwird skaliert!"));
        if (!ScaleTriangleFile(triangles.view(), f)) PendingErrorCode = Code(ErrorCode::Cancelled);
        e.Min.X *= f, e.Min.Y *= f, e.Min.Z *= f, e.Max.X *= f, e.Max.Y *= f, e.Max.Z *= f;
    }
    if (PendingErrorCode != 0 || !(e.Min.X < e.Max.X) || !(e.Min.Y < e.Max.Y)) return false;

    const TVectorRecord centre{0, (e.Min.X + e.Max.X) / 2, (e.Min.Y + e.Max.Y) / 2,
                               (e.Min.Z + e.Max.Z) / 2};
    float degrees[3] = {0, 0, 0};
    const TAreaRect area = View.WorkArea;
    if (!AskStlOrientation(degrees)) {
        View.WorkArea = area;
        Cancelled();
        return false;
    }
    DeleteFeatureReliefFiles();
    const float toRadians = float(std::numbers::pi / 180);
    const TMeshAngles angles{degrees[0] * toRadians, degrees[1] * toRadians,
                             degrees[2] * toRadians};
    const TExtentsPair box = TurnedBox(triangles.view(), centre, angles);
    SetWorkArea(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
    return BuildMeshRelief(box.Max.Z - box.Min.Z, box.Min.Z, kStlZeroDescription,
                           [&](TGeneratorGrid& grid, TProgress& progress) {
                               return RasterizeTriangleFile(triangles.view(), grid, centre, angles,
                                                            progress);
                           });
}

bool ImportDxfMeshRelief(std::string_view dxfFile) {
    Str255 name(dxfFile);
    if (name.Empty()) name = ChooseFileInGroupFolder(kMeshFolderGroup, ".DXF", 0, 0);
    if (name.Empty()) return false;
    const Str255 faces = WorkFile(kVekAR2);
    TExtentsPair e{};
    std::string comment;
    TScreenProgress progress;
    const TMeshFileError error =
        ImportDxf3DFaceRelief(name.view(), faces.view(), e, progress, &comment);
    if (!comment.empty()) ShowStatusMessage(0, Str255(comment), 261, 274);
    if (error == TMeshFileError::Cancelled) Cancelled();
    if (error != TMeshFileError::None || !(e.Min.X < e.Max.X) || !(e.Min.Y < e.Max.Y)) return false;
    SetWorkArea(e.Min.X, e.Min.Y, e.Max.X, e.Max.Y);
    // The mesh stays in sight while the new relief is asked for.
    SetWorldWindow(View.WorkArea);
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    DrawVectorFile(faces, 13, 274, 0);
    DeleteFeatureReliefFiles();
    return BuildMeshRelief(e.Max.Z - e.Min.Z, e.Min.Z, nullptr,
                           [&](TGeneratorGrid& grid, TProgress& p) {
                               return RasterizeFaceFile(faces.view(), grid, p);
                           });
}

void ShiftHeaderHighestToZero(TReliefHeader& header) {
    const double s = double(header.MaxHeight) * header.ZStep;
    header.Description = "STL #ZKORR " + Fixed(double(header.ZOffset) + s, 0, 4);
    header.ZOffset = float(-s);
}

void AskShiftReliefToZero() {
    TReliefHeader header;
    if (!ReadWorkReliefHeader(header)) return;
    if (AskYesNo(Str255("!Relief auf Z=0 verschieben [J/N]?")))
        ShiftHeaderHighestToZero(header);
    else
        header.Description = kStlZeroDescription;
    WriteReliefHeaderInPlace(WorkReliefPath(), header);
}

void ImportIgesVdaRelief() {
    Str255 converter;
    ReadParamGroup(kConverterGroup, &converter, uint16_t(sizeof converter));
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = "Mastercam " + Text(2375, 20).str();
    menu.picture = "MasterCamBild";
    menu.pictureWidth = 247, menu.pictureHeight = 44;
    ShortString<39> lines[11];
    for (int k = 0; k < 5; ++k) lines[k] = Text(int16_t(2376 + k), 29).view();
    menu.extraLines = &lines;
    const bool set = !converter.Empty();
    menu.texts[0] = Text(2375, 20).str() + " IGES";
    menu.keys[0] = "IMPORT";
    menu.texts[1] = Text(2375, 20).str() + " VDA";
    menu.keys[1] = "IMPORT";
    std::string alone = Text(383, 20).str();
    alone.erase(0, alone.find_first_not_of(' ') == std::string::npos
                       ? alone.size()
                       : alone.find_first_not_of(' '));
    menu.texts[2] = Text(2375, 20).str() + " " + alone;
    menu.keys[2] = "MasterCamIcon";
    menu.texts[3] = set ? Str255(converter.view().substr(0, 49)) : Text(1706, 20);
    menu.keys[3] = "MasterCamIcon";
    for (int k = 0; k < 4; ++k) menu.states[k] = k < 3 && !set ? 3 : 1;
    menu.iconSize = 32;
    RunIconMenuBox(menu, 36, 0, 0, 0);
    const int16_t chosen = menu.result;
    if ((chosen == 1 || chosen == 2) && set) {
        const Str255 source =
            ChooseFileInGroupFolder(kMeshFolderGroup, chosen == 1 ? ".IGS" : ".VDA", 0, 0);
        if (!source.Empty()) {
            RunProgramWaitClick(Str255(converter.str() + " " + source.str()), 1);
            ImportStlRelief("");
            CreateEmptyFileQ(WorkFile(kRelief1File).view());
        }
    } else if (chosen == 3 && set) {
        RunProgramWaitClick(converter, 1);
    } else if (chosen == 4) {
        Str255 path;
        FrameServices.ChooseFile(converter, Str255(".EXE"), 0, 0, path);
        if (!path.Empty()) WriteParamGroup(kConverterGroup, &path, uint16_t(sizeof path));
    }
    UpdateWindowTitle(kProgramVersion);
}

} // namespace vumo
