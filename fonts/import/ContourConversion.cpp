/*
 * Replaces each glyph of a font copy by contours offset from its strokes. ConvertFontContours
 * collects the parameters, copies the font and selects the copy; ConvertAllGlyphs then renders one
 * character at a time into a work file, has ConvertGlyphContours process it and puts the result
 * back into the font. The steps for a glyph pass their data through shared work files and report
 * trouble through PendingErrorCode, which is tested before each stage. A failed glyph is listed
 * and the run goes on, while a cancelled one ends it. A summary of the run closes the command.
 */
#include "fonts/import/ContourConversion.h"

#include "fonts/editor/ArcRounding.h"
#include "fonts/editor/CharacterView.h"

#include "kernel/PathOrder.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_render.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo {

namespace {

constexpr int16_t kConversionGroup = 36;
constexpr size_t kFailedListLimit = 60;

std::string W(const char* name) {
    return std::string(WorkFile(name).view());
}

void CreateEmpty(const std::string& file) {
    // Writes a file of no records, replacing old content. Needed before steps that append, or
    // records of the previous glyph would be mixed in.
    SaveRecords(file, nullptr, 0, false);
}

int32_t RecordCount(const std::string& file) {
    return FileExistsChecked(file) ? VectorFileRecordCount(file) : 0;
}

// The lines of a file made flat (3D lines become lines, Z of lines 0) and appended to target.
void AppendFlatLines(const std::string& source, const std::string& target) {
    std::vector<TVectorRecord> recs;
    LoadRecords(source, recs);
    for (TVectorRecord& r : recs)
        if (r.Op == OpLine3D || r.Op == OpLine) r.Op = OpLine, r.Z = 0;
    SaveRecords(target, recs, true);
}

// Pause after a character: 1 a second, 2 until a key or a click; true when the user stopped.
bool PauseAfterCharacter(int16_t pause) {
    if (pause == 1) {
        Delay(1000);
        return false;
    }
    if (pause != 2) return false;
    SetDrawModeColour(13, 12);
    DrawTextSmall(8, 21, GetText(2263, -39));
    BeepBySoundMode();
    // A button still held from an earlier click would otherwise end the pause at once.
    WaitMouseRelease();
    for (;;) {
        TrackMouse();
        // Any key continues; Esc stops the run if the user also confirms the question.
        if (Track.KeyCode != kNoKey) return Track.KeyCode == 27 && AskCancel();
        if (GetMouseButtons() != 0) return false;
    }
}

} // namespace

std::string ProposedContourFontName(std::string_view fileName) {
    const size_t sep = fileName.find_last_of("\\/:");
    std::string name(sep == std::string_view::npos ? fileName : fileName.substr(sep + 1));
    if (name.empty()) return "KeinName.HZE";
    // A leading capital K becomes Z and any other first letter becomes K: FONT.HZE gives KONT.HZE,
    // and that in turn gives ZONT.HZE.
    name[0] = name[0] == 'K' ? 'Z' : 'K';
    return name;
}

uint8_t ConvertGlyphContours(std::string_view source, std::string_view target,
                             const TContourConversionParams& params,
                             const TCorrectionSettings& settings, float cornerTolerance) {
    const std::string w1 = W(kVekAR1), w3 = W(kVekAR3), w10 = W(kVekAR10), w11 = W(kVekAR11);
    // Cleared for each glyph, because every stage below is skipped while a code is pending and an
    // error of the last glyph would block this one.
    PendingErrorCode = Code(ErrorCode::None);
    ReducePathPoints(source, w1, WorkFile(kVekAR2).view(), 274, 0.01f,
                     -static_cast<float>(settings.PN), 0.001f);
    // Three records or fewer are too little for a contour and are treated as no data.
    if (PendingErrorCode == 0 && RecordCount(w1) <= 3)
        PendingErrorCode = Code(ErrorCode::ChainNoData);
    if (PendingErrorCode == 0) {
        CreateEmpty(w10);
        TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
        OrientPathsAppend(w1, w10, 1, false, false, orientProgress);
        TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
        if (settings.DC != 0 && HasSelfIntersections(w10, 0, searchProgress))
            PendingErrorCode = Code(ErrorCode::OffsetTooManyPointsPerPath);
        // The oriented paths take the name of the input again, so the following stages read w1
        // whichever steps ran before.
        DeleteFileIfExists(w1);
        RenameFileIfExists(w10, w1);
    }
    if (PendingErrorCode == 0 && settings.GL != 0) ReversePaths(w1, -1);
    if (PendingErrorCode == 0) {
        CreateEmpty(w10);
        if (params.Operation == 'C') {
            OffsetAndClear(w1, w10, settings, 13, params.SecondDistance, params.OffsetDistance);
        } else if (params.Operation == 'D') {
            OffsetAndClearMedial(w1, w10, settings, 13, params.SecondDistance,
                                 params.OffsetDistance);
        } else {
            OffsetContourFile(w1, w10, 13, settings, params.OffsetDistance,
                              std::numbers::pi_v<float>);
            if (PendingErrorCode == 0) {
                // Here the source contour itself is kept next to its offset, flattened to plain
                // lines. The two clearing operations write their result without this addition.
                AppendFlatLines(w1, w10);
                DropSelection();
            }
        }
    }
    if (PendingErrorCode == 0) {
        CreateEmpty(w11);
        // The ordered paths stay in w11 after the return; ConvertAllGlyphs draws them from there
        // when display is on.
        OrderPathsNearest(w10, w11, w3, 2 * params.SecondDistance, 13, false, true);
    }
    if (PendingErrorCode == 0) {
        if (cornerTolerance > 0) {
            TScreenProgress rebuildProgress;
            // The rebuilt paths go to w3, which is also the file ConvertAllGlyphs passes as
            // source. The source is therefore used up by this call and must not be read
            // afterwards.
            PutPendingError(CleanAndRebuildPathCorners(w11, w3, 0, 2 * std::numbers::pi_v<float>,
                                                       cornerTolerance, 10000, rebuildProgress));
            // The fitted arcs carry arbitrary parameters: the font keeps them in hundredths.
            if (PendingErrorCode == 0) {
                CreateEmpty(std::string(target));
                RoundGlyphArcs(w3, target);
            }
        } else {
            // Without a tolerance no arcs are fitted: the points are snapped and copied straight
            // to the target.
            SnapPathsToGrid(w11, 64, 0.001f);
            CopyVectorFileEx(w11, target, CopyCreate, -1);
        }
    }
    // Translates the pending code for the caller: 1 is the user's cancel, 100 an empty glyph, and
    // any other nonzero value a failure.
    switch (PendingErrorCode) {
    case 0:
        return GlyphConverted;
    case 1:
        return GlyphConversionCancelled;
    case 100:
        return GlyphNothingToConvert;
    default:
        return GlyphConversionFailed;
    }
}

TContourConversionRun ConvertAllGlyphs(const TContourConversionParams& params) {
    TContourConversionRun run;
    TCorrectionSettings settings{};
    ReadParamGroup(kCorrectionGroup, settings);
    const float corner = params.CornerType == 0 ? 150.0f : 20.0f;
    // Both angles get the same value, 150 for corner type 0 and 20 otherwise, replacing what the
    // stored settings held.
    settings.A2 = settings.A3 = corner;
    uint8_t group0[165] = {};
    ReadParamGroup(0, group0, sizeof group0);
    float tolerance = 0;
    // The tolerance sits unaligned at byte 27 of the group, hence the byte copy. An unusable
    // number becomes 0, which selects the branch without arc fitting.
    std::memcpy(&tolerance, group0 + 27, 4);
    if (!std::isfinite(tolerance)) tolerance = 0;
    const std::string w2 = W(kVekAR2), w3 = W(kVekAR3), w11 = W(kVekAR11);
    StartProgress(224);
    for (int c = 32; c <= 255 && !run.Stopped; ++c) {
        const auto code = static_cast<uint8_t>(c);
        if (!GlyphExists(code)) continue;
        EditorFont.Code = code;
        StepProgress(c - 32);
        // The character alone in the editor's view, drawn as it is rendered.
        DrawViewBackground();
        DrawEditorBackground(EditorFont);
        SetColour(274);
        TRecordArray recs{};
        TGlyphPlacement pl;
        pl.Code = code;
        pl.OutputArray = &recs;
        pl.Screen = 1;
        RenderGlyph(pl);
        // The records must be saved before the array is released; the conversion reads them from
        // the file.
        SaveRecords(w3, recs.Items, static_cast<size_t>(recs.Count), false);
        FreeRecordArray(recs);
        const uint8_t progress = ProgressEnabled;
        // Turned off around the conversion so that the progress displays of its steps do not
        // disturb the bar of the whole run, then put back as it was.
        ProgressEnabled = 0;
        const uint8_t result = ConvertGlyphContours(w3, w2, params, settings, tolerance);
        ProgressEnabled = progress;
        if (result == GlyphConverted) {
            ++run.Converted;
            // Writes into the font that is current, so the caller must have selected the copy
            // before the run.
            ReplaceGlyph(w2, code);
            if (params.Display == 1) DrawFileWithPenWidth(w11, 14, params.SecondDistance / 2);
        } else if (result == GlyphConversionFailed) {
            // Each failure after the first adds a comma and a character: 30 failures make 59
            // characters and the 31st makes 61, which exceeds the limit and stops the run. Glyphs
            // with nothing to convert are neither counted nor listed.
            if (!run.Failed.empty()) run.Failed += ',';
            run.Failed += static_cast<char>(code);
        }
        if (run.Failed.size() > kFailedListLimit || result == GlyphConversionCancelled)
            run.Stopped = true;
        if (!run.Stopped && PauseAfterCharacter(params.Pause)) run.Stopped = true;
        if (!run.Stopped && CheckEscCancel()) run.Stopped = true;
    }
    ClearProgressBar();
    return run;
}

std::string ConversionSummaryText(const TContourConversionRun& run) {
    std::string t =
        std::to_string(run.Converted) + " " + std::string(GetText(2257, -40).view()) + "\r\n";
    if (!run.Failed.empty()) {
        // Twenty characters hold ten failed codes with their commas; a longer list is cut there
        // and marked with two dots.
        const std::string list =
            run.Failed.size() > 20 ? run.Failed.substr(0, 20) + ".." : run.Failed;
        t += std::string(GetText(2259, -40).view()) + " " + list + "\r\n";
    } else {
        t += std::string(GetText(2258, -40).view()) + "\r\n";
    }
    if (run.Stopped)
        t += GetText(2260, -40).view();
    else
        t += std::string(GetText(2261, -40).view()) + "\r\n" +
             std::string(GetText(2262, -40).view());
    return t;
}

void ConvertFontContours(TEditorFont& font) {
    if (font.FileName.Empty()) {
        ShowErrorByNumber(390);
        return;
    }
    TContourConversionParams p;
    p.NewFontFile = std::string_view(ProposedContourFontName(font.FileName.view()));
    TContourConversionGroup g{};
    ReadParamGroup(kConversionGroup, g);
    // The stored group is used if its offset distance is plausible, otherwise the defaults stand
    // for all fields. The other fields are then limited one by one, so a single odd value does not
    // discard the rest.
    if (std::isfinite(g.OffsetDistance) && g.OffsetDistance >= 0.01f && g.OffsetDistance <= 10) {
        p.OffsetDistance = g.OffsetDistance;
        p.SecondDistance =
            std::isfinite(g.SecondDistance) ? std::clamp(g.SecondDistance, 0.0f, 10.0f) : 0;
        p.CornerType = g.CornerType <= 1 ? g.CornerType : 0;
        p.Operation =
            g.Operation == 'C' || g.Operation == 'D' ? static_cast<char>(g.Operation) : 'E';
        p.Display = g.Display <= 1 ? g.Display : 0;
        p.Pause = g.Pause <= 2 ? g.Pause : 0;
    }
    EditContourConversionParams(p);
    // Anything but a confirmed dialog ends here, before a file or a parameter group is written.
    if (p.Result != 2) {
        FontInfo(GetText(2264, -40).view());
        return;
    }
    // The two clearing operations need a second distance; below 0.01 the plain offset is used
    // instead. This comes before the group is stored, so the next dialog proposes what was really
    // done.
    if (p.SecondDistance < 0.01f) p.Operation = 'E';
    g = TContourConversionGroup{p.OffsetDistance, p.SecondDistance,
                                p.CornerType,     static_cast<uint8_t>(p.Operation),
                                p.Display,        static_cast<uint8_t>(p.Pause)};
    WriteParamGroup(kConversionGroup, g);
    // The old path is taken before the font record gets the new name. The copy must be made and
    // selected before the run, since glyphs are replaced in the current font and the source font
    // is to keep its own.
    const std::string old = std::string(MakeFontFileName(font.FileName.view()).view());
    CopyOrAppendFile(old, p.NewFontFile.view(), false);
    RedrawCharacterEditor();
    font.FileName = p.NewFontFile;
    font.State = 1;
    SelectFontFile(font.FileName.view());
    const TContourConversionRun run = ConvertAllGlyphs(p);
    // The editor as it stands after the run: the new font named in its header line.
    RedrawCharacterEditor();
    FontInfo(ConversionSummaryText(run));
}

} // namespace vumo
