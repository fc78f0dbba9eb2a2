// "Format Floppy Disk..." (command 127): the format dialog, the confirmation, the format with
// its progress window, the failure report and the broadcast that the drive was formatted.
#pragma once

#include "filemanager/operations/formatter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Drive;
}
namespace platform::bios {
class DisketteBios;
}

namespace norp {

struct ProgramSeams;

// Fills the program's FormatFloppy seam and registers the format dialog's stream types.
void InstallFormatSeams(ProgramSeams& seams);

// The BIOS the program formats with (one for the run: its parameter table stays patched).
platform::bios::DisketteBios& ProgramDisketteBios();

// Command 127: the first diskette drive preselected in "FormatDlg"; on OK the format.
void FormatFloppy();

// Formats a drive after the confirmation (11442); refused with 11443 when a view answers the
// format query for the drive. capacity 0-3, options bit 2 verifies. The result of the
// formatter (0 when it was not asked).
std::uint16_t FormatDisk(kit::Drive& drive, int capacity, const std::string& label,
                         std::uint32_t options);

} // namespace norp
