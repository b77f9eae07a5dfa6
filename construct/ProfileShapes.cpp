/*
 * Loads a profile file into a path file and saves the selected contour as a profile.
 * SaveContourAsProfile does the main work: it reduces the selection to one contour, has the user
 * confirm each repair, and writes the points without their Z. The repairs build on each other: the
 * direction is settled first, because points running back can only be judged on a path that goes
 * from left to right, and the shift to the origin comes last, when the remaining points are known.
 */
#include "construct/ProfileShapes.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "platform/FrameServices.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

bool LoadProfileIntoFile(std::string_view target) {
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".RO1"), 5, 0, path);
    if (path.Length() == 0) return false;
    CopyVectorFileEx(path.view(), target, CopyCreate | CopySkipTools, 0);
    return true;
}

bool ExportSelectionAsProfile(std::string_view selection) {
    if (VectorFileRecordCount(selection) < 2) {
        ShowErrorByNumber(82);
        return false;
    }
    return SaveContourAsProfile(selection);
}

bool ProfileRunsBackwards(const std::vector<TVectorRecord>& path) {
    if (path.size() < 2) return false;
    float xmin = path[0].X, xmax = path[0].X;
    for (const TVectorRecord& r : path) xmin = std::min(xmin, +r.X), xmax = std::max(xmax, +r.X);
    // With X from 0 to 10 the tolerance is 1: a path from 0.5 to 9.5 passes, while one starting at
    // 2 counts as backwards. Equal first and last X count as backwards too.
    const float first = path.front().X, last = path.back().X, near = 0.1f * (xmax - xmin);
    return !(first < last) || !(first - xmin <= near && xmax - last <= near);
}

std::vector<TVectorRecord> ReverseProfilePath(const std::vector<TVectorRecord>& path) {
    std::vector<TVectorRecord> out(path.rbegin(), path.rend());
    // Reversing puts the old move at the end, so the operations are assigned anew.
    for (size_t k = 0; k < out.size(); ++k) out[k].Op = k == 0 ? OpMove : OpLine;
    return out;
}

std::vector<size_t> BackwardProfilePoints(const std::vector<TVectorRecord>& path) {
    std::vector<size_t> out;
    // The indices come out ascending, which SaveContourAsProfile relies on when it drops the
    // points.
    for (size_t k = 1; k < path.size(); ++k)
        if (path[k].X <= path[k - 1].X - 0.0001f) out.push_back(k);
    return out;
}

namespace {

constexpr int16_t kProfileFolderGroup = 12;
constexpr int32_t kMaxContourRecords = 200000;

bool WriteRecordsTo(std::string_view file, const std::vector<TVectorRecord>& records) {
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(file)) return false;
    f.Write(records.data(), static_cast<int32_t>(records.size()));
    f.Close();
    return true;
}

bool Ask(const Str255& first, const Str255& second) {
    bool yes = false;
    AskYesNo2Lines(first, second, yes);
    return yes;
}

} // namespace

bool SaveContourAsProfile(std::string_view selection) {
    if (!RequireSelectionAfterToolCheck()) return false;
    std::vector<TVectorRecord> path;
    // Header records are left out first, so that the checks below count contour points only.
    for (const TVectorRecord& r : ReadAnyRecords(selection, kMaxContourRecords))
        if (!IsProfileHeaderOp(r.Op)) path.push_back(r);
    if (std::count_if(path.begin(), path.end(),
                      [](const TVectorRecord& r) { return r.Op == OpMove; }) > 1) {
        ShowInfo(GetText(3924, -39));
        return false;
    }
    if (path.size() < 2) {
        ShowErrorByNumber(82);
        return false;
    }
    if (ProfileRunsBackwards(path)) {
        if (!Ask(GetText(4250, -39), GetText(4251, -39))) return false;
        path = ReverseProfilePath(path);
        // The turned path also replaces the selection file, and stays there even if a later
        // question ends the saving.
        WriteRecordsTo(selection, path);
    }
    const std::vector<size_t> back = BackwardProfilePoints(path);
    if (!back.empty()) {
        SetColour(13);
        // The points in question are boxed on the drawing before the user is asked; declining ends
        // the saving.
        for (size_t k : back) DrawWorldBox(0, path[k].X, path[k].Y);
        if (!Ask(ErrorTextByNumber(300), GetText(4252, -39))) return false;
        std::vector<TVectorRecord> kept;
        // Walks the path and the ascending index list side by side; b moves on only when its point
        // is skipped.
        for (size_t k = 0, b = 0; k < path.size(); ++k) {
            if (b < back.size() && back[b] == k) {
                ++b;
                continue;
            }
            kept.push_back(path[k]);
        }
        path = std::move(kept);
    }
    float xmin = path[0].X, ymin = path[0].Y;
    for (const TVectorRecord& r : path) xmin = std::min(xmin, +r.X), ymin = std::min(ymin, +r.Y);
    // The question comes only when the lower left corner is more than 0.001 away from 0, 0, and
    // declining it still saves the profile where it lies. With a corner at 5, 2 the point 7, 3
    // moves to 2, 1.
    if ((std::fabs(xmin) > 0.001f || std::fabs(ymin) > 0.001f) &&
        Ask(GetText(1813, -39), GetText(1674, -39)))
        for (TVectorRecord& r : path) r.X -= xmin, r.Y -= ymin;
    const Str255 target = ChooseFileInGroupFolder(kProfileFolderGroup, ".PLI", 5, 1);
    if (target.Empty()) return false;
    const Str255 work = WorkFile(kVekAR2);
    WriteRecordsTo(work.view(), path);
    // Only the operation, X and Y are carried over; the Z of the records is lost in the profile
    // file.
    std::vector<TH2RRecord> points;
    for (const TVectorRecord& r : ReadAnyRecords(work.view(), kMaxContourRecords))
        points.push_back(TH2RRecord{r.Op, r.X, r.Y});
    TGuardedFile<TH2RRecord> f;
    if (!f.Create(target.view())) return false;
    f.Write(points.data(), static_cast<int32_t>(points.size()));
    f.Close();
    return true;
}

} // namespace vumo
