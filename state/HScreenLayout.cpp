/*
 * Defines the one shared ScreenLayout; a Program reset restores its initialisers, such as
 * MenuBarHeight 51.
 */
#include "state/HScreenLayout.h"

#include "state/ModuleState.h"

namespace vumo {

TScreenLayoutState ScreenLayout;
VUMO_STATE(ScreenLayout, Program);

} // namespace vumo
