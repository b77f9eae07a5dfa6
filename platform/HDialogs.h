// The building blocks of the self-drawn dialogs: 23 x 23 icon buttons in a title bar, popups
// with OK and Cancel at the right end of their title bar, the click poll of a dialog, the
// standard dialog frame, the question that lets the user stop a long operation with Esc, a
// message dialog with three buttons and a read-only panel of label/value pairs.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "platform/HIconMenu.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// ---- Buttons -------------------------------------------------------------------------------
// Nothing happens to a button whose flag is 0.
void PlaceIconButton(TButtonRect& button, int16_t x, int16_t y, const Str255& pictureKey);
void InitOkButton(int16_t x, int16_t y, TButtonRect& button);
void InitCancelButton(int16_t x, int16_t y, TButtonRect& button);
// The mouse lies on the button, edges included (the flag is not tested).
bool MouseInRect(const TButtonRect& button);
bool ClickedInRect(const TButtonRect& button);

// ---- Frames and click polling --------------------------------------------------------------
void OpenOkCancelPopup(TPopupWindow& popup, int16_t row, int16_t columns, int16_t lineCount,
                       const Str255& title, TButtonRect& cancel, TButtonRect& ok);
void DrawOkCancelTitle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title,
                       TButtonRect& ok, TButtonRect& cancel);
void DrawDialogFrame(const TPopupWindow& popup, const Str255& title, bool white, TButtonRect& ok,
                     TButtonRect& cancel);
void DrawTitleWithFileButtons(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title,
                              int16_t style, TButtonRect& help, TButtonRect& open,
                              TButtonRect& saveAs, TButtonRect& ok, TButtonRect& cancel);
// A left click strictly inside OK gives code 8, inside Cancel 3, inside the area the line under
// the mouse (limited to first..last); anything else changes nothing.
void PollDialogClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t firstLine,
                     int32_t lastLine, const TButtonRect& ok, const TButtonRect& cancel,
                     int32_t& line, uint8_t& code);

// ---- Esc cancel ----------------------------------------------------------------------------
bool CheckEscCancel();
bool CheckEscCancelKeepView();
bool AskCancel();

// Where a command shows the steps of an engine run.
enum class TProgressBar : uint8_t {
    SubRange, // the progress bar's sub-progress when one is open, else the whole bar
    Whole,    // the whole progress bar, started afresh
};

// The progress of a command's engine run: the steps go to the progress bar, and a cancel is an
// Esc that the user confirms, asked by the given question (CheckEscCancel unless the command says
// otherwise).
class TScreenProgress final : public TProgress {
  public:
    explicit TScreenProgress(bool (*askEsc)() = CheckEscCancel,
                             TProgressBar bar = TProgressBar::SubRange)
        : askEsc_(askEsc), bar_(bar) {}
    void Begin(int32_t steps) override;
    void Step(int32_t done) override;
    bool Cancelled() override;

  private:
    bool (*askEsc_)();
    TProgressBar bar_;
};

// Shows what the intersection finder found: the number of crossings (unless it stopped at the
// first) and of repeated points.
void ShowIntersectionCounts(int32_t crossings, int32_t repeats, bool stopAtFirst);

// Puts an engine's result into PendingErrorCode: none leaves it as it was, and a file error is
// there already (the record layer put it, with the operation that failed).
void PutPendingError(ErrorCode code);

// ---- Message and information dialogs -------------------------------------------------------
// The lines of a choice dialog's text: CR and LF runs break lines, at most six of 80 characters.
std::vector<std::string> SplitChoiceLines(std::string_view text);
// Result 0 closed or cancelled, 1-3 the button; F1 and F2 give their results.
void ShowChoiceDialog(const Str255& title, std::string_view text, const Str255& label1,
                      const Str255& key1, const Str255& label2, const Str255& key2,
                      const Str255& label3, const Str255& key3, int16_t f1Result, int16_t f2Result,
                      int16_t& result);
struct TLabelValue {
    Str255 label, value;
};
void ShowLabelValuePanel(const TLabelValue (&pairs)[7]);
// The same under a title of the caller's.
void ShowLabelValuePanel(const Str255& title, const TLabelValue (&pairs)[7]);
void SetIconMenuPicture(const Str255& fileName, int16_t width, int16_t height, TIconMenu& menu);

} // namespace vumo
