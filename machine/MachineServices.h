// Machine control services the frame calls at exit.
#pragma once

namespace vumo {

// Closes the serial port when it is open (no port is opened by this version yet).
void CloseComPort();
void CloseLangMcgConnection();

} // namespace vumo
