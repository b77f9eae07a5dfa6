/*
 * Gives the text of a language word, preferring the message file and falling back to a built-in
 * German word. The German word is looked up first, so a fallback is at hand whatever happens
 * later. The catalogue is then asked through GetText, unless the message file is neither open nor
 * present in the program folder. That read may set the shared PendingErrorCode, so its value is
 * saved before the call and put back after it.
 */
#include "platform/LanguageWords.h"

#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"

namespace vumo {

namespace {
// The German words, for a message file that cannot be read (in the program's code page).
struct TWordRow {
    TLanguageWord word;
    const char* german;
};
// Each enumerator needs a row here, or it has no German word to fall back on. In the escapes \x84
// and \x9A the next letter must not be a hex digit (0-9, a-f), because the compiler would read it
// as part of the escape.
constexpr TWordRow kGermanWords[] = {
    {kWordError, "Fehler"},
    {kWordIoError, "IOFehler"},
    {kWordAborted, "AbbruchEsc"},
    {kWordNotAvailable, "nicht verfuegbar"},
    {kWordEnd, "Ende:"},
    {kWordPictureMissing, "Bitmap fehlt:"},
    {kWordCloseFileError, "Fehler CloseFile"},
    {kWordFactor, "Fakt:"},
    {kWordPositionMode, "PosA"},
    {kWordNoSound, "Kein Tonausgabegeraet:"},
    {kWordSoundsSilent, "Klaenge und Signaltoene bleiben stumm"},
    {kWordContoursClosed, "Konturen geschlossen:"},
    {kWordGaps, "Luecken >"},
    {kWordLayerDataError, "Layerdatenfehler="},
    {kWordDxfDamagedFrom, "DXF beschaedigt ab Zeile"},
    {kWordDxfIncomplete, "DXF unvollstaendig"},
    {kWordDxfTooLarge, "DXF zu gross"},
    {kWordNoPerformanceIndex, "Kein Windows Leistungsindex"},
    {kWordPerformanceIndex, "Windows Leistungsindex:"},
    {kWordNumberInputError, "Fehler in der Zahleneingabe!"},
    {kWordPolylineError, "Fehler in Polylinie!"},
    {kWordMark, "markieren"},
    {kWordMarkSecMenu, "markieren-SecMenu"},
    {kWordLayerTool3D, "Layer- (3D-) Werkzeug"},
    {kWordGraphicsSettings, "Grafik einstellen"},
    {kWordGraphicsNew, "Grafik Neu"},
    {kWordGraphicsNorm, "Grafik NORM"},
    {kWordGraphicsZoomOut, "Grafik ZOOM-"},
    {kWordGraphicsZoomIn, "Grafik ZOOM+"},
    {kWordGraphicsAll, "Grafik Alles"},
    {kWordGraphicsBackground, "Grafik Hintergrund"},
    {kWordReliefGraphicsSettings, "Reliefgrafik-Einstellung [N]"},
    {kWordCutterTrack, "Fr\x84serSpur"},
    {kWordDirectMillSetup, "direct mill einricht."},
    {kWordSetActiveLayer, "SetAktLayer"},
    {kWordReliefFile, "Relief Datei:"},
    {kWordReliefAutoCorrect, "Relief Autokorr:"},
    {kWordActiveLayer, "AktLayer"},
    {kWordGraphics, "Grafik:"},
    {kWordTextLineError, "Fehler: TextZeile #"},
    {kWordCrash, "Absturz:"},
    {kWordFinished, "fertig:"},
    {kWordReliefVectors, "Relief VTR:"},
    {kWordCancelledByEsc, "Abbruch mit Esc-Taste"},
    {kWordOverlapZ, "\x9AZ="},
    {kWordOverlapO, "\x9AO="},
    {kWordActiveLayerNumber, "AktLayer#"},
    {kWordCutOutXY, "Auszug XY"},
    {kWordAddBorder, "Rand addieren"},
    {kWordUpperLimit, "Grenze Oben"},
    {kWordLowerLimit, "Grenze Unten"},
    {kWordStandardGrey, "Standard Graubild"},
    {kWordContrastGraphics, "Kontrast dz-Grafik"},
    {kWordRender, "Rendern"},
    {kWordReliefObjects, "Relief Objekte"},
    {kWordClipboard, "Zwischenablage"},
    {kWordColours, "Farben"},
};
} // namespace

Str255 LanguageWord(TLanguageWord word) {
    // A word without a row keeps this starting value, so Str255 is not built from a null pointer.
    const char* german = "";
    for (const TWordRow& row : kGermanWords)
        if (row.word == word) german = row.german;
    // The journal writes its lines with these words: reading them must neither fail loudly nor
    // leave an error behind.
    if (Messages.MessageFile.state == FileState::Closed &&
        !host::FileExists(HostName((Program.ProgramFolder + "Vumo.TX0").view())))
        return Str255(german);
    const int32_t pending = PendingErrorCode;
    Str255 text = GetText(word, -40);
    // A failed read shows only as a change of PendingErrorCode. With 0 before and an error code
    // after, the German word is returned. If an error was already pending, a change proves
    // nothing, and only an empty text leads to the German word.
    const bool read = PendingErrorCode == pending || pending != 0;
    PendingErrorCode = pending;
    return read && !text.Empty() ? text : Str255(german);
}

} // namespace vumo
