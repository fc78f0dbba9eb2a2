// "Format Floppy Disk..." (command 127): the format dialog over the first diskette drive and
// the format through a FileOperation; and the formatter the program's drives format with.
#pragma once

#include "filemanager/operations/formatter.h"

namespace platform::bios {
class DisketteBios;
}

namespace norp {

struct ProgramSeams;

// Fills the program's FormatFloppy seam, points the drives' formatter at the program's
// diskette BIOS and registers the format dialog's stream types.
void InstallFormatSeams(ProgramSeams& seams);

// The BIOS the program formats with (one for the run: its parameter table stays patched).
platform::bios::DisketteBios& ProgramDisketteBios();

// Command 127: the first diskette drive preselected in "FormatDlg"; on OK the format by a
// FileOperation owned by the focused tree window when there are two diskette drives or more.
void FormatFloppy();

} // namespace norp
