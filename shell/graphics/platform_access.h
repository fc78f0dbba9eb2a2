// The parts of the emulated PC that the graphics library calls: the machine with its video
// BIOS, VBE, ports, CPU and mouse driver.
#pragma once

#include "platform/machine/machine.h"
