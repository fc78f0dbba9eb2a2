// PathValidator: an input-line validator that checks the text as a DOS path or file name
// (absolute form, drive, directory and file existence, extension and wildcards) before a
// dialog may close, explains a refusal in a centred message, and can show a stored path
// relative to the current directory and store the typed text in its absolute form.
#pragma once

#include "kit/controls/validator.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {
class TypeRegistry;
}

namespace norp {

// Options of the path validator (the high byte of the validator's option word; the kit's own
// options stay in the low byte).
namespace PathOption {
constexpr std::uint16_t NamesFile = 0x0100;        // the last part is a file, else a directory
constexpr std::uint16_t NeedsExtension = 0x0200;   // an extension is required and matched
constexpr std::uint16_t StoreAbsolute = 0x0400;    // read back in absolute, canonical form
constexpr std::uint16_t MustExist = 0x0800;        // the path must exist
constexpr std::uint16_t MustNotExist = 0x1000;     // the path must not exist
constexpr std::uint16_t EntryInDirectory = 0x2000; // check the directory the entry goes into
constexpr std::uint16_t WildcardsAllowed = 0x4000; // wildcards allowed in the last part
constexpr std::uint16_t ShowRelative = 0x8000;     // shown relative to the current directory
} // namespace PathOption

// Check results (PathValidator::Status): 0 valid, else an index into ValidatorMessages.
namespace PathStatus {
constexpr std::uint16_t Valid = 0;
constexpr std::uint16_t InvalidPath = 1;
constexpr std::uint16_t FileMissing = 2;
constexpr std::uint16_t DirectoryMissing = 3;
constexpr std::uint16_t ParentMissing = 4;
constexpr std::uint16_t FileExists = 5;
constexpr std::uint16_t DirectoryExists = 6;
constexpr std::uint16_t InvalidPathToo = 7;
constexpr std::uint16_t DriveAndDirectoryOnly = 8;
constexpr std::uint16_t NeedsFileName = 9;
constexpr std::uint16_t NeedsNameAndExtension = 10;
constexpr std::uint16_t NoWildcards = 11;
constexpr std::uint16_t WildcardsInNameOnly = 12;
constexpr std::uint16_t InvalidDrive = 13;
constexpr std::uint16_t UnknownError = 14;
} // namespace PathStatus

// The messages by status, each a centred line (index 0 holds none).
extern const std::array<std::string_view, 15> ValidatorMessages;

// Registers the path validator (911) with the streams.
bool RegisterPathValidatorType(kit::TypeRegistry& registry);

class PathValidator : public kit::FilterValidator {
public:
    // Every character from blank up passes the keystroke filter.
    PathValidator();
    explicit PathValidator(std::uint16_t options);

    // Status := CheckPath(text); true when it is 0.
    bool AcceptsText(std::string_view text) override;
    // The keystroke filter is the character set alone.
    bool AcceptsInput(std::string& text, bool fill) override;
    // The message of Status (a status past 14 counts as 14), an error box with OK.
    void ReportInvalid() override;
    // The data is the line's own string: shown relative to the current directory with
    // ShowRelative, read back in absolute form with StoreAbsolute.
    void AdjustTransferText(std::string& text, int direction) override;
    // The stored form is the filter validator's.
};

// The check of a typed text against the validator's options; a status.
std::uint16_t CheckPath(const PathValidator& validator, std::string_view text);

} // namespace norp
