// The platform module: main window and input, drawing, guarded files and journal, services.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/RunTime.h"
#include "state/ShortString.h"
