// The program's settings records: display settings (the defaults of new tree windows, and
// each window's own copy), the confirmation flags and the custom viewer command, with their
// stored forms and the checks a stored record must pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {
class Stream;
}

namespace norp {

// The longest file mask and viewer command the stored forms hold (string[255]).
constexpr std::size_t MaxSettingsString = 255;

// Display settings: 284 bytes when stored, little-endian, field by field:
//   0 FileMask string[255] (length byte, 255 positions, zeros after the text)
//   256 ShowHiddenSystem u32, 260 NameCase u16, 262 DisplayFields u32, 266 DateOrder u16,
//   268 SortKey u16, 270 SortDescending u16, 272 WindowMoveMode u16, 274 VideoMode u16,
//   276 MouseHorizontalSpeed u16, 278 MouseVerticalSpeed u16,
//   280 MouseDoubleSpeedThreshold u16, 282 MouseAccelerationProfile i16.
struct DisplaySettings {
    std::string FileMask = "*.*";
    std::uint32_t ShowHiddenSystem = 0; // bit 0: hidden and system entries are listed
    std::uint16_t NameCase = 3;         // 0..3, through NameCaseTable into the kit
    std::uint32_t DisplayFields = 15;   // 1 size, 2 date, 4 time, 8 attributes
    std::uint16_t DateOrder = 0;        // 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::uint16_t SortKey = 0;          // 0 name, 1 extension, 2 size, 3 date/time, 4 unsorted
    std::uint16_t SortDescending = 0;   // 0 ascending, 1 descending
    std::uint16_t WindowMoveMode = 0;   // 0 hide window, 1 show window, 2 keep visible
    std::uint16_t VideoMode = 0x0101;   // the kit's mode when the file was written
    std::uint16_t MouseHorizontalSpeed = 0;
    std::uint16_t MouseVerticalSpeed = 0;
    std::uint16_t MouseDoubleSpeedThreshold = 0;
    std::int16_t MouseAccelerationProfile = 0; // -1 when the driver reports none

    bool operator==(const DisplaySettings&) const = default;
};

constexpr std::size_t DisplaySettingsSize = 284;

// Largest values of the radio fields and the column bits.
constexpr std::uint16_t MaxNameCase = 3;
constexpr std::uint16_t MaxDateOrder = 2;
constexpr std::uint16_t MaxSortKey = 4;
constexpr std::uint16_t MaxWindowMoveMode = 2;
constexpr std::uint32_t AllDisplayFields = 15;
// Mouse sensitivity values run from 0 to 100; acceleration profiles 1 to 4 (0 none, -1 the
// driver reports none).
constexpr std::uint16_t MaxMouseSpeed = 100;
constexpr std::int16_t MaxMouseAccelerationProfile = 4;

// The video modes a configuration may ask for: 640x480 and larger.
bool IsUsableVideoMode(std::uint16_t mode);

// Writes the 284 bytes. A file mask over 255 bytes sets the stream's status.
void StoreDisplaySettings(kit::Stream& stream, const DisplaySettings& settings);
// Bits of the fields, in stored order, for reporting which fields were refused.
namespace DisplayField {
constexpr std::uint32_t FileMask = 1u << 0;
constexpr std::uint32_t ShowHiddenSystem = 1u << 1;
constexpr std::uint32_t NameCase = 1u << 2;
constexpr std::uint32_t DisplayFields = 1u << 3;
constexpr std::uint32_t DateOrder = 1u << 4;
constexpr std::uint32_t SortKey = 1u << 5;
constexpr std::uint32_t SortDescending = 1u << 6;
constexpr std::uint32_t WindowMoveMode = 1u << 7;
constexpr std::uint32_t VideoMode = 1u << 8;
constexpr std::uint32_t MouseHorizontalSpeed = 1u << 9;
constexpr std::uint32_t MouseVerticalSpeed = 1u << 10;
constexpr std::uint32_t MouseDoubleSpeedThreshold = 1u << 11;
constexpr std::uint32_t MouseAccelerationProfile = 1u << 12;
constexpr std::uint32_t MouseSensitivity =
    MouseHorizontalSpeed | MouseVerticalSpeed | MouseDoubleSpeedThreshold;
} // namespace DisplayField

// Reads 284 bytes. The record is changed only when all of them were read; then every field
// that holds a value outside its range keeps the value it had (its bit goes to refused).
// Returns the number of such fields, or -1 when the block could not be read whole (the
// stream's status tells).
int LoadDisplaySettings(kit::Stream& stream, DisplaySettings& settings,
                        std::uint32_t* refused = nullptr);

// Confirmation flags: 6 bytes, each 1 (ask before going ahead) or 0.
struct ConfirmationFlags {
    std::uint8_t DeleteSingleFile = 1;
    std::uint8_t DeleteMultipleFiles = 1;
    std::uint8_t OverwriteFiles = 1;
    std::uint8_t CopyMoveFiles = 1;
    std::uint8_t DeleteDirectory = 1;
    std::uint8_t CopyMoveDirectory = 1;

    bool operator==(const ConfirmationFlags&) const = default;
    // The flags by their stored position 0..5.
    std::uint8_t& At(int index);
    std::uint8_t At(int index) const;
};

constexpr std::size_t ConfirmationFlagsSize = 6;

void StoreConfirmationFlags(kit::Stream& stream, const ConfirmationFlags& flags);
// As LoadDisplaySettings: taken only when all 6 bytes were read; a byte other than 0 or 1
// keeps the flag's value. Returns the count of such bytes, or -1.
int LoadConfirmationFlags(kit::Stream& stream, ConfirmationFlags& flags);

// The custom viewer command: string[255], 256 bytes stored.
constexpr std::size_t CustomViewerCommandSize = 256;
void StoreCustomViewerCommand(kit::Stream& stream, const std::string& command);
// Taken only when all 256 bytes were read and the text holds no NUL byte (a command line
// cannot carry one). Returns 1 for a refused text, 0 when taken, -1 when not read whole.
int LoadCustomViewerCommand(kit::Stream& stream, std::string& command);

// The global settings records of the program.
struct ProgramSettings {
    DisplaySettings Display;
    ConfirmationFlags Confirmations;
    std::string CustomViewerCommand;
};

// The program's one copy (tests make their own records).
ProgramSettings& TheSettings();

// NameCase index -> the kit's name-case mode.
constexpr std::array<std::uint8_t, 4> NameCaseTable = {0, 1, 3, 4};
// The kit's NameCaseMode := NameCaseTable[index]; an index outside the table changes nothing.
void SetNameCaseMode(std::uint16_t index);

} // namespace norp
