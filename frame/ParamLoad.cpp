#include "frame/ParamLoad.h"

#include "kernel/fonts/HZE_layout.h"
#include "machine/MachineSettings.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "platform/Rounding.h"
#include "state/DrawingAids.h"
#include "state/ExportSettings.h"
#include "state/GeneralSettings.h"
#include "state/HpglSettings.h"
#include "state/NcSettings.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "text/SerText.h"
#include "text/SignLayout.h"
#include "text/TextSettings.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/VecUtils.h"

#include <array>
#include <cstring>
#include <numbers>

namespace vumo {

namespace {

void NoteRepair(const std::string& text) {
    Params.LoadRepairs.push_back(text);
    WriteLogEntry(0, "Vumo.PAR: " + text);
}

} // namespace

void LoadParamFile() {
    Params.LoadRepairs.clear();
    Params.RestoredFrom.clear();
    RemoveParamSaveLeftovers();
    const Str255 path = WorkFile("Vumo.PAR");
    // Without the file (a save cut short by older versions, or a file deleted by hand) the
    // newest whole backup copy takes its place; an empty or damaged file is not replaced.
    if (!FileExistsChecked(path.view())) {
        for (const char* name : {"VumoBak.PAR", "VumoAlt.PAR"})
            if (RestoreParamFileFrom(WorkFile(name))) {
                Params.RestoredFrom = name;
                WriteLogEntry(0, std::string("Vumo.PAR: missing, restored from ") + name);
                break;
            }
    }
    bool good = false, present = false, opened = false;
    int32_t size = 0;
    TSearchRec rec;
    if (FindFirstChecked(path.view(), faDirectory, rec) == 0) {
        present = true;
        TFile f;
        AssignFileChecked(f, path.view());
        ResetFileChecked(f, 1, 0);
        opened = f.state != FileState::Closed;
        size = FileSizeChecked(f);
        good = size == GetParamGroupOffset(999);
        CloseFileChecked(f);
        FindCloseChecked(rec);
    }

    if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
    bool useDefaults = !good;
    if (good) {
        // A right-sized file that cannot be read whole would leave a half image: take the
        // defaults instead (the guarded read has reported the failure).
        if (ReadParamImageFromFile() != static_cast<uint32_t>(kParamImageSize)) {
            useDefaults = true;
            NoteRepair("unreadable, factory settings used");
        }
    } else if (present && !opened) {
        // A file that could not even be opened is not known to be bad: it is left as it is
        // (the next verified save replaces it), and the settings start from the defaults.
        NoteRepair("cannot be opened, factory settings used");
    } else {
        TFile f;
        AssignFileChecked(f, path.view());
        RewriteFileChecked(f, 1);
        CloseFileChecked(f);
        // An empty file is the one a first start leaves when it ends before its first save (a
        // start without a display, say): the next start is still a first start, not a repair.
        if (present && size > 0) NoteRepair("wrong size, factory settings used");
    }
    if (useDefaults) SetDefaultParams();
    ValidateParamImage();
    if (!Params.LoadRepairs.empty() && PendingErrorCode <= 0) PendingErrorCode = kParamFileRepaired;
    ApplyParamsToGlobals();
}

void SetArcStepLimits() {
    Params.ArcStepsMin = static_cast<float>(12.0 / std::numbers::pi);
    Params.ArcStepsMax = 80.0f;
}

void ApplyParamsToGlobals() {
    auto g3 = ReadGroup<TScreenSettings>();
    Params.GridStepX = g3.GridStepX;
    Params.GridStepY = g3.GridStepY;
    Params.GridSnap = 0;
    Params.ArcResolution = g3.ArcResolution;
    Params.CurveQuality = g3.CurveQuality;
    SetArcStepLimits();
    Params.ViewOptionFlags = g3.ViewOptionFlags & static_cast<uint8_t>(~0x30);
    Params.BackPictureMode = g3.BackPictureMode;
    Media.SoundMode = g3.SoundMode;
    Params.StripCheck3DRecords = g3.StripCheck3DRecords;
    Params.StripCheckToolRecords = g3.StripCheckToolRecords;
    Params.SelectionGripsOn = g3.SelectionGripsOn;
    Params.WorkArea = g3.WorkArea;
    Params.WorkAreaGuides = g3.WorkAreaGuides;
    LayerFiles.HighestLayer = static_cast<uint8_t>(static_cast<uint8_t>(g3.LayerCount) - 1);
    Params.ToolRadius = g3.ToolRadius;
    Params.ToolCircleRadius =
        RoundClamped<int16_t>(static_cast<double>(Params.ToolRadius) * Params.ViewScaleX);
    Params.PickRadius = g3.PickRadius;
    Params.ReferenceLayer = g3.ReferenceLayer;
    Params.SidePanelLayout = g3.SidePanelLayout;
    Params.ReliefInvert = g3.ReliefInvert;
    Params.ReliefVectorLayer = g3.ReliefVectorLayer;
    Params.FillMode = g3.FillMode;

    const auto g1 = ReadGroup<TGuideLines>();
    Params.GuideLineSnap = g1.Shown != 0 && g1.Snapping != 0 ? 1 : 0;

    auto g0 = ReadGroup<TGeneralSettings>();
    Params.ScreenCoordLimit = g0.ScreenCoordLimit;
    Params.MaxPolylinePoints = g0.MaxPolylinePoints;
    Params.LanguageNumber = g0.LanguageNumber;

    Services.AngleFactor = ReadGroup<TNcOutputSettings>().RotaryDiameter;

    ApplyViewSettings();
}

namespace {

// One checked field: its place, the range it must keep and its factory value.
struct TCheckedField {
    int16_t group;
    uint16_t offset;
    enum Kind { Byte, Int16, Int32 } kind;
    int32_t min, max, factory;
    const char* name;
};

// Values that index tables or size buffers. The layer count sets HighestLayer (layers 0 .. 49:
// the tool table, the per-layer records and the layer colours); the polyline limit must fit
// the 8001-entry buffers of the fast drawing path.
constexpr uint16_t At(size_t offset) {
    return static_cast<uint16_t>(offset);
}
constexpr int16_t kScreen = TScreenSettings::kGroup;
constexpr int16_t kGeneral = TGeneralSettings::kGroup;
constexpr int16_t kNc = TNcOutputSettings::kGroup;

constexpr TCheckedField kCheckedFields[] = {
    {kScreen, At(offsetof(TScreenSettings, LayerCount)), TCheckedField::Byte, 1, 50, 32,
     "layer count"},
    {kGeneral, At(offsetof(TGeneralSettings, MaxPolylinePoints)), TCheckedField::Int32, 2, 8000,
     8000, "polyline point limit"},
    {kGeneral, At(offsetof(TGeneralSettings, LanguageNumber)), TCheckedField::Int16, 0, 11, 0,
     "language number"},
    {kScreen, At(offsetof(TScreenSettings, JobType)), TCheckedField::Int16, 0, 7, 0,
     "interface variant"},
    {kScreen, At(offsetof(TScreenSettings, ReferenceLayer)), TCheckedField::Int16, -1, 50, -1,
     "reference layer"},
    {kScreen, At(offsetof(TScreenSettings, ReliefVectorLayer)), TCheckedField::Int16, -1, 50, 15,
     "relief vector layer"},
    {kScreen, At(offsetof(TScreenSettings, SidePanelLayout)), TCheckedField::Byte, 1, 3, 2,
     "side panel layout"},
};

// Numbers that become screen sizes or positions: a value out of range (or not a number) would
// make no sense on the screen and overflow the conversion to pixels.
struct TCheckedFloat {
    int16_t group;
    uint16_t offset;
    float min, max, factory;
    const char* name;
};

constexpr TCheckedFloat kCheckedFloats[] = {
    {kScreen, At(offsetof(TScreenSettings, ToolRadius)), 0.0f, 1000.0f, 0.0f, "tool circle radius"},
};

// Texts whose capacity is smaller than the room a length byte can claim: a longer length would
// make readers take bytes of the fields behind the text.
struct TCheckedText {
    int16_t group;
    uint16_t offset;
    uint8_t capacity;
    uint16_t count, stride;
    const char* name;
};

constexpr TCheckedText kCheckedTexts[] = {
    // Files of older versions kept up to 15 characters here; such a name is not a damaged group.
    {kHpglSettingsGroup, At(offsetof(THpglSettings, Extension)), 15, 1, 0, "plot file extension"},
    {kHpglSettingsGroup, At(offsetof(THpglSettings, PrinterName)), 127, 1, 0, "plotter name"},
    {TTextSettings::kGroup, At(offsetof(TTextSettings, Fonts.Font1)), 12, 1, 0, "font by height"},
    {TTextSettings::kGroup, At(offsetof(TTextSettings, Fonts.Font2)), 12, 1, 0, "font by height"},
    {TTextSettings::kGroup, At(offsetof(TTextSettings, Fonts.Font3)), 20, 1, 0, "font by height"},
    {kNc, At(offsetof(TNcOutputSettings, UserExtension)), 3, 1, 0, "NC file extension"},
    {kNc, At(offsetof(TNcOutputSettings, UserStartText)), 16, 1, 0, "NC start text"},
    {kNc, At(offsetof(TNcOutputSettings, UserEndText)), 16, 1, 0, "NC end text"},
    {kNc, At(offsetof(TNcOutputSettings, Controllers)), 21, kControllerCount,
     At(sizeof(TControllerEntry)), "controller name"},
    {TOutputSettings::kGroup, At(offsetof(TOutputSettings, Extension)), 3, 1, 0,
     "export extension"},
    {kMachineSettingsGroup, At(offsetof(TMachineSettings, KuhlmannOptions)), 15, 1, 0,
     "machine switches"},
    {TSeriesSettings::kGroup,
     At(offsetof(TSeriesSettings, Template) + offsetof(TTextLine, FontName)), 12, 1, 0,
     "sign series font"},
    {kTextLineParamGroup, At(offsetof(TTextLine, FontName)), 12, 1, 0, "text font"},
    {56, 0, 50, 4, 51, "NC program note"},
    {65, 6, 40, 10, 47, "file list entry"},
    {TSignSettings::kGroup, At(offsetof(TSignSettings, FontName)), 40, 1, 0, "sign layout font"},
};

} // namespace

int ValidateParamImage() {
    if (!Params.Image) return 0;
    int replaced = 0;
    for (const auto& c : kCheckedFields) {
        auto bytes = ReadParamGroupBytes(c.group);
        int32_t value = 0;
        switch (c.kind) {
        case TCheckedField::Byte:
            value = GetGroupField<uint8_t>(bytes, c.offset);
            break;
        case TCheckedField::Int16:
            value = GetGroupField<int16_t>(bytes, c.offset);
            break;
        case TCheckedField::Int32:
            value = GetGroupField<int32_t>(bytes, c.offset);
            break;
        }
        if (value >= c.min && value <= c.max) continue;
        switch (c.kind) {
        case TCheckedField::Byte:
            PutGroupField<uint8_t>(bytes, c.offset, static_cast<uint8_t>(c.factory));
            break;
        case TCheckedField::Int16:
            PutGroupField<int16_t>(bytes, c.offset, static_cast<int16_t>(c.factory));
            break;
        case TCheckedField::Int32:
            PutGroupField<int32_t>(bytes, c.offset, c.factory);
            break;
        }
        WriteParamGroup(c.group, bytes.data(), static_cast<uint16_t>(bytes.size()));
        NoteRepair(std::string(c.name) + " " + std::to_string(value) + " replaced by " +
                   std::to_string(c.factory));
        ++replaced;
    }
    for (const auto& c : kCheckedFloats) {
        auto bytes = ReadParamGroupBytes(c.group);
        const float value = GetGroupField<float>(bytes, c.offset);
        if (value >= c.min && value <= c.max) continue;
        PutGroupField<float>(bytes, c.offset, c.factory);
        WriteParamGroup(c.group, bytes.data(), static_cast<uint16_t>(bytes.size()));
        NoteRepair(std::string(c.name) + " " + std::to_string(value) + " replaced by " +
                   std::to_string(c.factory));
        ++replaced;
    }
    for (const auto& t : kCheckedTexts) {
        auto bytes = ReadParamGroupBytes(t.group);
        bool cut = false;
        for (uint16_t i = 0; i < t.count; ++i) {
            uint8_t& len = bytes[t.offset + static_cast<size_t>(i) * t.stride];
            if (len <= t.capacity) continue;
            NoteRepair(std::string(t.name) + " of length " + std::to_string(len) + " cut to " +
                       std::to_string(t.capacity));
            len = t.capacity;
            cut = true;
            ++replaced;
        }
        if (cut) WriteParamGroup(t.group, bytes.data(), static_cast<uint16_t>(bytes.size()));
    }
    return replaced;
}

} // namespace vumo
