// Connects the file-system model to the program: the drive factory (installed into the kit at
// once, so every drive record is a DosDrive), the change notifier, the directory-changed
// broadcast and the tick count of the media check.
#pragma once

#include "filemanager/app/program_seams.h"

#include <cstdint>
#include <functional>

namespace norp {

// Fills seams.NewDosDrive, seams.SetChangeNotifier and seams.BroadcastDirChanged; ticks gives
// the timer ticks. Call before the kit's DOS layer scans the drives.
void InstallFileSystemSeams(ProgramSeams& seams, std::function<std::uint32_t()> ticks);

} // namespace norp
