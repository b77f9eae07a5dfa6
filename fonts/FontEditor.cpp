#include "fonts/FontEditor.h"

#include "frame/pVumo.h"

namespace vumo {

TFontEditorGlyph FontEditorGlyph;

void ResetFontEditorGlyph() {
    FontEditorGlyph = TFontEditorGlyph{};
}
void RunFontEditor() {
    ReportFeatureMissing(9911);
}

} // namespace vumo
