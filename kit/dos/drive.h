// Drive records: one per DOS letter, made by the replaceable drive factory, kept in the kit's
// drive list for the whole run.
#pragma once

#include "kit/core/object.h"
#include "platform/dos/file_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

using DosError = platform::dos::Err;

// Drive flag bits (from the platform's drive map; Stale is set by the kit's users).
constexpr std::uint16_t DriveCaseSensitive = 0x0001;
constexpr std::uint16_t DriveRemovable = 0x0200;
constexpr std::uint16_t DriveChangeLine = 0x0400;
constexpr std::uint16_t DriveStale = 0x0800;

// Change states of RefreshIfChanged and ChangeState.
constexpr int ChangeUnchanged = 0;
constexpr int ChangeUnknown = 1;
constexpr int ChangeChanged = 2;

class Drive : public Object {
public:
    explicit Drive(char letter);
    ~Drive() override;

    char Letter() const { return text[0]; }
    // The text "C:", its flags, DOS device type (5 fixed host drive; 0, 1, 2, 7 diskettes),
    // volume label (at most 11 characters), and whether the letter vanished from the map.
    std::string text;
    std::uint16_t flags = 0;
    std::uint8_t deviceType = 0;
    std::string label;
    bool absent = false;

    // The letter, two blanks, then the label, or the kind of drive when it has none.
    virtual std::string Caption() const;
    // The drive's current directory, "C:\WORK".
    std::string CurrentDirectory() const;
    // Makes path current on this drive without selecting the drive (3, 15, 21).
    virtual DosError ChangeDirectory(std::string_view path);
    // The platform's change state: unchanged, unknown or changed.
    int ChangeState() const;
    // When the change state reaches threshold: the medium is dropped, the current directory
    // goes back to the root and the label is re-read; true then.
    virtual bool RefreshIfChanged(int threshold);
    // Free space in kilobytes, -1 when unknown (not ready).
    std::int64_t FreeKilobytes() const;
    // Sets the label, upper-cased; the result also goes to LastDosError.
    DosError SetVolumeLabel(std::string_view newLabel);
    // Re-reads flags, device type and label from the platform and clears Stale.
    void ReadRecord();
};

// The drive factory: letter -> owned drive. The kit installs its own; a program replaces it.
using DriveFactoryFunction = std::function<std::unique_ptr<Drive>(char letter)>;
extern DriveFactoryFunction DriveFactory;

// Drives known so far, in letter order; never freed before the application ends.
const std::vector<Drive*>& TheDriveList();
// Re-checks the map: existing records kept (re-read), new letters added in order through the
// factory, vanished ones marked absent.
void RescanDrives();
// The record of a letter (made on first use); a stale record is re-read at once. nullptr
// when the letter is not mapped.
Drive* DriveRecordForLetter(char letter);
// The drive named by "C:", "C:\path" or "c"; a path without a drive gives the current drive.
Drive* LookupDrive(std::string_view nameOrPath);
// The drive a path lies on, after normalisation.
Drive* DriveForPath(std::string_view path);

// Start-up and shut-down of the kit's DOS layer (installs the kit's factory and scans).
void InitDosLayer();
void DoneDosLayer();

} // namespace kit
