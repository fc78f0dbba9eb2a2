// The configuration file: its fixed part (header, display settings, confirmation flags,
// custom viewer command, system colours, colour scheme, association list), the desktop part
// written after it (saved windows, trash icon position, input-line histories), and ConfigFile,
// which finds the file, reads it at start-up and replaces it safely at shut-down.
#pragma once

#include "filemanager/app/config_parts.h"
#include "filemanager/app/display_settings.h"
#include "kit/core/dos_file_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::dos {
class FileServices;
}

namespace norp {

// The first 32 bytes of every configuration file.
constexpr std::string_view ConfigHeader{"NORP 1.53 Configuration File\r\n\0\x1a", 32};

// Messages of the configuration file.
namespace ConfigText {
constexpr std::uint16_t WriteError = 11421;  // "Error %d writing config file"
constexpr std::uint16_t Invalid = 11422;     // "Invalid configuration file! ..."
constexpr std::uint16_t BadVariable = 11462; // the NORP variable names no directory
constexpr std::uint16_t Missing = 11463;     // the file does not exist
constexpr std::uint16_t OnNoDrive = 11465;   // the NORP variable names a host path no drive has
} // namespace ConfigText

struct ConfigReadResult {
    bool HeaderOk = false;
    // Something was wrong past the header: the file ended early, a value was out of range, or
    // a list held a foreign object. Message 11422 was shown; what was sound was taken.
    bool Damaged = false;
    bool DisplayTaken = false;       // the display settings block was read whole
    bool ConfirmationsTaken = false; // the confirmation flags
    bool ViewerCommandTaken = false; // the custom viewer command
    bool Applied = false;            // mouse and date order were applied
    // The system colours and the scheme were applied: only when every block before them
    // was sound.
    bool ColorsTaken = false;
    bool AssociationsTaken = false;  // the association list replaced the program's
    int BadFields = 0;               // fields that kept their default for a bad value
};

// Writes the fixed part. First fills the display settings' video mode and mouse fields from
// the host.
void WriteConfig(kit::Stream& stream, ProgramSettings& settings, ConfigHost& host,
                 const AssociationPart& associations);

// Reads the fixed part and applies it. A header that differs in any byte shows 11422, sets
// the stream's status to StreamError and changes nothing. Otherwise each record is taken only
// when its block was read whole, a field outside its range keeps its value, and any damage
// shows 11422 once. Mouse, date order and colours are applied only when the display
// settings, flags, command and colours were all read; then the colour scheme (when not empty)
// and the association list follow.
ConfigReadResult ReadConfig(kit::Stream& stream, ProgramSettings& settings, ConfigHost& host,
                            AssociationPart& associations);

// Writes the desktop part: u16 window count, each window as its stream type and stored form,
// the trash icon's position (two i16), then the history block.
void WriteDesktopPart(kit::Stream& stream, DesktopPart& desktop);

struct DesktopReadResult {
    bool WindowsRestored = false; // at least one window was inserted
    bool Damaged = false;         // a window could not be read, or the history was refused
};

// Reads the desktop part. With a window count of 0 (or a stream already failed) nothing more
// is read. Windows are read while the count lasts and the stream is sound; only tree windows
// are accepted. Then the trash position (applied when read whole) and the history block; a
// history block over the kit's size or malformed is skipped and leaves the history empty.
// Damage shows 11422.
DesktopReadResult ReadDesktopPart(kit::Stream& stream, DesktopPart& desktop);
// The same; reportDamage false leaves the message out (it was shown for the fixed part).
DesktopReadResult ReadDesktopPart(kit::Stream& stream, DesktopPart& desktop, bool reportDamage);

// The configuration file of one run.
class ConfigFile {
public:
    // The services are the process's unless given.
    explicit ConfigFile(std::string name, platform::dos::FileServices* services = nullptr);

    // The file's name: the NORP environment variable made absolute and canonical when it is
    // set (11462 and the default when it leads nowhere), else the program directory and name
    // with ".CFG".
    static std::string ResolveName();

    const std::string& Name() const { return name_; }

    // Opens the file for reading; when it cannot be opened shows 11463 and the defaults stay.
    bool OpenForReading();
    // Items of the file on the open stream (nothing read when it is not open).
    ConfigReadResult ReadSettings(ProgramSettings& settings, ConfigHost& host,
                                  AssociationPart& associations);
    DesktopReadResult ReadDesktop(DesktopPart& desktop);
    // The stream read from; nil when not open.
    kit::Stream* ReadStream() { return reader_.get(); }
    void CloseReading() { reader_.reset(); }

    // Start-up has finished: from now on Save writes the file.
    void MarkStartupComplete() { startupComplete_ = true; }
    bool StartupComplete() const { return startupComplete_; }

    // Writes the fixed part and the desktop part to a new temporary file beside the old one
    // and renames it over the old one once everything was written and closed. On any failure
    // the temporary file is removed, the old file stays and 11421 shows the stream's status.
    // Before start-up completed nothing is written. True when the file was replaced.
    bool Save(ProgramSettings& settings, ConfigHost& host, const AssociationPart& associations,
              DesktopPart& desktop);

private:
    platform::dos::FileServices& Services();

    std::string name_;
    platform::dos::FileServices* services_;
    std::unique_ptr<kit::DosFileStream> reader_;
    bool startupComplete_ = false;
    bool damageShown_ = false; // 11422 is shown once per file
};

} // namespace norp
