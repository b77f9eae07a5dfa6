// The font engine of the program's own vector fonts (".HZE").
#pragma once

#include "fonts/HZE_font.h"
#include "fonts/HZE_format.h"
#include "fonts/HZE_index.h"
#include "fonts/HZE_kerning.h"
#include "fonts/HZE_layout.h"
#include "fonts/HZE_render.h"
