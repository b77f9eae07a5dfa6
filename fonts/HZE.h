// The font engine of the program's own vector fonts (".HZE").
#pragma once

#include "fonts/HZE_index.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_format.h"
#include "kernel/fonts/HZE_kerning.h"
#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/HZE_render.h"
