// Printing: the path file put on a printer page through the view's drawing, fitted to the page
// or at true scale, and the printer choice kept for the program run. Pages are rendered by our
// rasterizer at the printer's resolution and handed to the system's printing service.
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/host/Host.h"
#include "state/ScreenSettings.h"
#include "state/ShortString.h"

#include <string>
#include <string_view>

namespace vumo {

// Why a printer page could not be opened.
enum TPrinterOpenError : int16_t {
    PrinterNoneKept = -1,
    PrinterNoContext = -2,
    PrinterNoRaster = -5,
    PrinterBadCapabilities = -3,
    PrinterDocumentFailed = -4,
};

// The kept printer choice and the page being printed.
struct TPrintingState {
    std::string printer;    // the chosen printer; empty until one is chosen
    int16_t lastError = 0;  // the code of the last page that could not be opened
    std::string document;   // the name of the open page's job
    host::PrinterPage page; // the open page
    host::Framebuffer picture;
    TDeviceContext saved; // the context the page took the place of
    bool open = false;
};
extern TPrintingState Printing;
void ResetPrinting();

// The printer chooser: the printers of the printing service, the kept one preselected. When none
// is kept yet, the default printer is taken first without asking. True when a printer was
// confirmed (it is then kept).
bool PrinterDialog(bool noSelection, bool setup);
bool ChoosePrinter();
// The device name of the kept printer (empty when none).
Str255 GetPrinterDeviceName();

// Opens a page of the kept printer; 0, or a TPrinterOpenError (also kept in lastError).
int16_t OpenPrinterDocument(std::string_view documentName, bool clip, bool needRaster,
                            TDeviceContext& context);
// Hands the page to the printer and frees it; false (and the user told) when the printer
// refused it.
bool ClosePrinterDocument();
// The page becomes the global drawing context; false when it could not be opened (nothing
// changed then). The job takes the document's name.
bool BeginPrinting(int& width, int& height, int& dpiX, int& dpiY,
                   std::string_view documentName = {});
// The page is handed over and the window gets its context back.
void EndPrinting();

// The print settings dialog; true when confirmed (the group is then written).
bool AskPrintSettings(TScreenSettings& settings);
// The path file fitted to the page or at true scale centred on the work area, with the frame and
// caption the settings ask for.
void PrintPathFile(std::string_view file);
// The path file at true scale from the lower-left corner of the printable area (command 3134);
// automatic: the kept (or default) printer without asking.
void PrintPathFileTrueScale(std::string_view file, bool automatic);

// The page drawing of a print with the settings, on the open page (tests call it directly).
void DrawPrintPage(std::string_view file, const TScreenSettings& settings, int width, int height,
                   int dpiX, int dpiY);

} // namespace vumo
