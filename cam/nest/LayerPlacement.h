// The content of the active layer moved with the mouse and turned in steps of 30 degrees.
#pragma once

namespace vumo {

// The layer's content with its text objects follows the mouse (its box's lower-left corner at the
// pointer) and turns by +30 / -30 degrees with F3 / F4; a left click places it, a right click or
// Esc leaves it. Every record stays in its place in the file; only points move; the text objects
// keep their place in the store and turn with the content. True when placed.
bool PlaceLayerInteractively();

} // namespace vumo
