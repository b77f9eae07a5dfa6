// The arc dialog: an arc edited by three linked values, its radius R, its height H over the
// chord and the chord width W; two are entered and the third follows by the chosen mode. A
// Yes/No field inverts the arc (its height is returned negative); an optional extra value can be
// edited below.
#pragma once

namespace vumo {

// Modes of the linked values: which two are entered.
enum TArcDialogMode : int { ArcRadiusHeight = 1, ArcRadiusWidth = 2, ArcHeightWidth = 3 };

// Computes the value that the mode does not enter (and raises R where the entered values need a
// larger one).
void RecalculateArc(int mode, float& r, float& h, float& w);

// True when accepted: R, H (negative when inverted) and extra hold the dialog's values. On
// entry the sign of H gives the inverted state and a negative extra hides the extra row; on
// cancel all three keep their entry values.
bool ArcDialog(float& r, float& h, float& extra);

} // namespace vumo
