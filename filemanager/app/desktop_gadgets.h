// Fills the program's seams for the desktop's background (the trash icon, its position and
// its moves) and for the clock and free-memory gadgets.
#pragma once

#include "filemanager/app/program_seams.h"

namespace norp {

void InstallDesktopSeams(ProgramSeams& seams);

} // namespace norp
