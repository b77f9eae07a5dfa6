#include "fonts/FontEditor.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

TFontEditorGlyph FontEditorGlyph;

void ResetFontEditorGlyph() {
    FontEditorGlyph = TFontEditorGlyph{};
}
void RunFontEditor() {
    ReportFeatureMissing(9911);
}

} // namespace vumo
