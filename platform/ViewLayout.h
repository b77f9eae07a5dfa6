// The CAD view's place in the screen frame: the graphic area, the layer legend column and the
// rulers beside it.
#pragma once

namespace vumo {

// Graphic area, tool bar strip and rulers from the two switches of parameter group 3.
void ApplyViewLayout();
void ApplyViewLayoutWith(bool toolbar, bool rulers);
void ResetViewLayout();

} // namespace vumo
