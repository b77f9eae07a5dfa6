// New drawing and saving changes.
#pragma once

#include <cstdint>

namespace vumo {

// Asks whether to save the drawing, texts and relief before they are cleared (mode 0 new
// drawing, 1 the user chooses what to clear, 2 at exit).
void AskSaveChanges(int16_t mode, int16_t flag);
void ClearTextObjectsCommand(); // 7938

} // namespace vumo
