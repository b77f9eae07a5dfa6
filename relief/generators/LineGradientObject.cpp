// The line gradient as a relief object: its edit entry on the common generator frame (two profiles
// shown in the info box, the base height), its recompute entry, and the kernel run on the line of
// "VekAR1.TMP".
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineGradient.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefObjectParams.h"

#include <vector>

namespace vumo {

namespace {

constexpr int16_t kLineGradientCode = -986;
constexpr int16_t kNoProfileText = 2693;

// A profile as the menu names it: the file name without folder and extension, at most 20
// characters, "-" when there is none.
Str255 ShortProfileName(const Str255& name) {
    // The view is only narrowed, so the name itself stays as it is. The folder goes first, so that
    // a dot in a folder name cannot cut the text: "a.b\Curve" gives "Curve". Only the last dot
    // counts: "Edge.v2.prf" gives "Edge.v2".
    std::string_view v = name.view();
    const size_t slash = v.find_last_of("\\/:");
    if (slash != std::string_view::npos) v.remove_prefix(slash + 1);
    const size_t dot = v.find_last_of('.');
    if (dot != std::string_view::npos) v = v.substr(0, dot);
    if (v.empty()) return Str255("-");
    return Str255(v.substr(0, 20));
}

} // namespace

TGeneratorEnd RasterizeLineGradient(std::string_view profile1, std::string_view profile2,
                                    uint8_t logic, float baseHeight, TProgress& progress) {
    TGeneratorEnd none;
    TProfileCurve c1, c2;
    LoadProfileCurve(profile1, c1);
    LoadProfileCurve(profile2, c2);
    std::vector<TVectorRecord> r;
    LoadRecords(WorkFile(kVekAR1).view(), r);
    TReliefHeader header;
    TGeneratorGrid grid;
    // The grid has to be begun before the kernel can raise it; if that fails, the caller gets a
    // default result.
    if (!BeginReliefGenerator(header, grid)) return none;
    // With fewer than two records there is no line: the kernel is skipped and the grid goes on to
    // the end step without a band.
    if (r.size() >= 2 &&
        !RasterizeLineGradientGrid(r[0], r[1], c1, c2, baseHeight, grid, progress)) {
        // A cancelled run does not reach the end step, so the grid is released here and its
        // finished rows are not combined into the relief.
        FreeGeneratorGrid(grid);
        none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeLineGradientObject(int32_t n) {
    TFeatureLINVER p = ReadFeatureLINVER(n);
    TScreenProgress progress;
    // The stored logic code goes both to the recompute frame and, through the callback, to the
    // kernel run. The callback works on the local p by reference, so p has to outlive this call.
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            if (p.Profile1.Empty() || p.Profile2.Empty()) return TGeneratorEnd{};
            ResolveProjectFileName(p.Profile1, 255);
            ResolveProjectFileName(p.Profile2, 255);
            // Tested again after resolving, so that the kernel is not started with an empty name.
            if (p.Profile1.Empty() || p.Profile2.Empty()) return TGeneratorEnd{};
            return RasterizeLineGradient(p.Profile1.view(), p.Profile2.view(), p.Logic,
                                         p.BaseHeight, pr);
        },
        progress);
}

// The callbacks below share p and box by reference: p is filled by NewValues or ReadValues,
// changed by the menu rows, read by the kernel and stored at the end. Both locals must therefore
// live until RunGeneratorEdit returns.
void EditLineGradientObject(uint8_t create) {
    TFeatureLINVER p;
    TPopupWindow box{};
    // The returned callback keeps a reference to the string passed in, so it must be given a
    // member of p, not a temporary. The preview is redrawn only when the chooser reports a choice.
    auto choose = [&](Str255& name) {
        return [&name, &box] {
            if (ChooseProfileCurve(name, ProfileKindFalling)) ShowProfilePreview(name.view(), box);
        };
    };
    // The text is built at each call from the current name, so a newly chosen profile shows
    // without rebuilding the rows.
    auto label = [](const char* prefix, const Str255& name) {
        return [prefix, &name](Str255& text, const char*&) {
            text = Str255(std::string(prefix) + ShortProfileName(name).str());
        };
    };
    // Serves both the preview and OK: unless both profiles are named, it shows a message and
    // refuses.
    auto chosen = [&p] {
        if (!p.Profile1.Empty() && !p.Profile2.Empty()) return true;
        ShowInfo(GetText(kNoProfileText, -39));
        return false;
    };
    TGeneratorDialog d;
    d.Code = kLineGradientCode;
    d.Title = 700;
    d.OkIcon = "1_LINIENVERL32";
    d.BelowInfoBox = true;
    // A pointer into p, so a logic code changed through it is the one that Confirmed and WriteLine
    // store.
    d.Logic = &p.Logic;
    d.Rows = {
        {0, "1_VTRSVERLAUF32", ' ', nullptr, choose(p.Profile1), {}, label("1: ", p.Profile1)},
        {0, "1_VTRSVERLAUF32", ' ', nullptr, choose(p.Profile2), {}, label("2: ", p.Profile2)},
        {1969,
         "1_VTRGRUNDH32",
         ':',
         &p.BaseHeight,
         [&] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {},
         {}},
    };
    d.AcceptSelection = SelectionIsOneLine;
    // A new object starts from the settings group that Confirmed writes.
    d.NewValues = [&] {
        const TLineGradientSettings s = ReadGroup<TLineGradientSettings>();
        p.BaseHeight = s.BaseHeight;
        p.Profile1 = s.Profile1;
        p.Profile2 = s.Profile2;
        p.Logic = s.Logic;
    };
    // Stored names lack the project folder, which WriteLine strips, so they are resolved before
    // the menu and the kernel use them.
    d.ReadValues = [&](int32_t n) {
        p = ReadFeatureLINVER(n);
        ResolveProjectFileName(p.Profile1, 255);
        ResolveProjectFileName(p.Profile2, 255);
    };
    // The info box has to be open before the profile files are ensured, as both calls are handed
    // it.
    d.BeforeMenu = [&] {
        OpenGeneratorInfoBox(2, box);
        EnsureProfileFile(p.Profile1, 255, box, ProfileKindFalling);
        EnsureProfileFile(p.Profile2, 255, box, ProfileKindFalling);
    };
    d.AfterMenu = [&](bool confirmed) {
        ClosePopup(box);
        DeleteTempProfile(create == 1, confirmed ? 1 : 0, p.Profile1.view());
        // With the same file in both rows, the call above has already dealt with it, so it is not
        // handled twice.
        if (p.Profile2.view() != p.Profile1.view())
            DeleteTempProfile(create == 1, confirmed ? 1 : 0, p.Profile2.view());
    };
    d.AcceptPreview = chosen;
    d.AcceptOk = chosen;
    // Uses the logic handed in by the frame rather than p.Logic, so the frame decides how each run
    // is combined.
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeLineGradient(p.Profile1.view(), p.Profile2.view(), logic, p.BaseHeight,
                                     progress);
    };
    d.Confirmed = [&] {
        TLineGradientSettings s{};
        s.BaseHeight = p.BaseHeight;
        s.Profile1 = p.Profile1;
        s.Profile2 = p.Profile2;
        s.Logic = p.Logic;
        WriteGroup(s);
    };
    d.WriteLine = [&](bool ownGrid) {
        // The folders are stripped from a copy, so p keeps the full names for any later use. The
        // object is written with the same work file from which the kernel reads its line.
        TFeatureLINVER stored = p;
        StripProjectFolder(stored.Profile1, 255);
        StripProjectFolder(stored.Profile2, 255);
        WriteFeatureLINVER(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
