// The system's pixels and the program's: the scale of this run, and the
// messages whose parameter holds a point, both ways.
#pragma once

#include "platform/framework/scale.h"
#include "platform/framework/types.h"

const CDisplayScale& Win32Scale();

// A message's point as the program reads it, and back for the system's default handling.
LPARAM MessageToUnits(UINT message, LPARAM lParam);
LPARAM MessageToDevice(UINT message, LPARAM lParam);
