#include "platform/SharedDialogs.h"

namespace vumo {

TSharedDialogsState SharedDialogs;

} // namespace vumo
