// Words that the program writes into its screens and its journal "MENUREC.TXT" outside the
// message boxes. Each is a message of the catalogues, so that it follows the menu language; the
// German word stands where the message file cannot be read (a journal line is never lost for it).
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

enum TLanguageWord : int16_t {
    kWordError = 5060,              // "Fehler": the journal line of an error code
    kWordIoError = 5061,            // "IOFehler": the same for file errors
    kWordAborted = 5062,            // "AbbruchEsc": the mark of a command cancelled with Esc
    kWordNotAvailable = 5063,       // "nicht verfuegbar": a command whose feature is missing
    kWordEnd = 5064,                // "Ende:": the journal line of the program's end
    kWordPictureMissing = 5065,     // "Bitmap fehlt:": a picture key without a picture
    kWordCloseFileError = 5066,     // "Fehler CloseFile"
    kWordFactor = 5067,             // "Fakt:": the feed factor in the simulation panel
    kWordPositionMode = 5068,       // "PosA": the position mode button of the 3D pad
    kWordNoSound = 5069,            // "Kein Tonausgabegeraet:", then kWordSoundsSilent
    kWordContoursClosed = 5071,     // "Konturen geschlossen:"
    kWordGaps = 5072,               // "Luecken >"
    kWordLayerDataError = 5073,     // "Layerdatenfehler="
    kWordDxfDamagedFrom = 5074,     // "DXF beschaedigt ab Zeile"
    kWordDxfIncomplete = 5075,      // "DXF unvollstaendig"
    kWordDxfTooLarge = 5076,        // "DXF zu gross"
    kWordNoPerformanceIndex = 5077, // "Kein Windows Leistungsindex"
    kWordPerformanceIndex = 5078,   // "Windows Leistungsindex:"
    kWordNumberInputError = 5079,   // "Fehler in der Zahleneingabe!"
    kWordPolylineError = 5080,      // "Fehler in Polylinie!"
    // The journal names of commands without a menu text of their own.
    kWordMark = 5081,
    kWordMarkSecMenu = 5082,
    kWordLayerTool3D = 5083,
    kWordGraphicsSettings = 5084,
    kWordGraphicsNew = 5085,
    kWordGraphicsNorm = 5086,
    kWordGraphicsZoomOut = 5087,
    kWordGraphicsZoomIn = 5088,
    kWordGraphicsAll = 5089,
    kWordGraphicsBackground = 5090,
    kWordReliefGraphicsSettings = 5091,
    kWordCutterTrack = 5092,
    kWordDirectMillSetup = 5093,
    kWordSetActiveLayer = 5094,
    kWordReliefFile = 5095,
    kWordReliefAutoCorrect = 5096,
    kWordSoundsSilent = 5097,
    kWordActiveLayer = 5098,    // "AktLayer": the layer strip's hint over the active layer
    kWordGraphics = 5099,       // "Grafik:": the graphics adapter in the journal's system lines
    kWordTextLineError = 5100,  // "Fehler: TextZeile #": a text line beyond the text file
    kWordCrash = 5050,          // "Absturz:": the journal line of a program that crashed
    kWordFinished = 5070,       // "fertig:": a command finished its object or file
    kWordReliefVectors = 5440,  // "Relief VTR:": the journal name of the relief vectors tab
    kWordCancelledByEsc = 5441, // "Abbruch mit Esc-Taste": a long operation cancelled with Esc
    // The overlaps of the correction settings in the journal's start block ("ÜZ=", "ÜO=").
    kWordOverlapZ = 5442,
    kWordOverlapO = 5443,
    kWordActiveLayerNumber = 5450, // "AktLayer#": the journal line of a new active layer
    // The journal labels of the relief limits menu and the relief display settings.
    kWordCutOutXY = 5380,
    kWordAddBorder = 5381,
    kWordUpperLimit = 5382,
    kWordLowerLimit = 5383,
    kWordStandardGrey = 5384,
    kWordContrastGraphics = 5385,
    kWordRender = 5386,
    kWordReliefObjects = 5387,
    kWordClipboard = 5388,
    kWordColours = 5389,
};
// The word in the language of the message file, trailing blanks removed.
Str255 LanguageWord(TLanguageWord word);

} // namespace vumo
