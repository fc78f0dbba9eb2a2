// Failure reports and questions of the file-system model: one hook takes an error code, an
// operation number, a name and the buttons allowed, shows the composed message and returns
// the user's answer as a small number.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace norp {

// Answers of the file-error hook.
namespace FileAnswer {
constexpr std::uint8_t Yes = 0;
constexpr std::uint8_t No = 1;
constexpr std::uint8_t Cancel = 2; // also Esc and every other ending
constexpr std::uint8_t Ok = 3;
constexpr std::uint8_t All = 4;
constexpr std::uint8_t Retry = 5;
} // namespace FileAnswer

// Error codes with a meaning of their own; codes above 0 are DOS, CD-ROM, stream or
// formatter errors (1-207).
namespace FileErrorCode {
constexpr std::int16_t NoError = 0;
constexpr std::int16_t Unknown = -1;       // an error without a code of its own
constexpr std::int16_t Question = -2;      // a question or notice: operation text, then the name
constexpr std::int16_t NameFirst = -3;     // the same with the name first
constexpr std::int16_t LastWithText = 207; // above it a code counts as Unknown
} // namespace FileErrorCode

// String-list bases: operation text = OpBaseText + op, error text = ErrorBaseText + code.
constexpr std::uint16_t OpBaseText = 20000;
constexpr std::uint16_t ErrorBaseText = 21000;
// The text shown for a code that has none of its own ("Undefined Error Code").
constexpr std::uint16_t UndefinedErrorCode = 208;

// Operation numbers (texts 20000 + op).
namespace FileOp {
constexpr std::uint16_t Create = 0;
constexpr std::uint16_t Write = 1;
constexpr std::uint16_t DestinationMissing = 2;
constexpr std::uint16_t Open = 3;
constexpr std::uint16_t CopyMoveMemory = 4;
constexpr std::uint16_t Read = 5;
constexpr std::uint16_t Delete = 6;
constexpr std::uint16_t ClearAttributes = 7;
constexpr std::uint16_t SetAttributes = 8;
constexpr std::uint16_t Overwrite = 9;
constexpr std::uint16_t OverwriteSystem = 10;
constexpr std::uint16_t OverwriteHidden = 11;
constexpr std::uint16_t OverwriteReadOnly = 12;
constexpr std::uint16_t NoMemory = 13;
constexpr std::uint16_t CreateSubdirectory = 14;
constexpr std::uint16_t DeleteRoot = 15; // shown directly as message 20015
constexpr std::uint16_t RenameRoot = 16; // shown directly as message 20016
constexpr std::uint16_t DeleteSystemDirectory = 17;
constexpr std::uint16_t DeleteHiddenDirectory = 18;
constexpr std::uint16_t DeleteReadOnlyDirectory = 19;
constexpr std::uint16_t DeleteSubdirectoryFiles = 20;
constexpr std::uint16_t Rename = 21;
constexpr std::uint16_t DeleteSystemFile = 22;
constexpr std::uint16_t DeleteHiddenFile = 23;
constexpr std::uint16_t DeleteReadOnlyFile = 24;
constexpr std::uint16_t NameTakenByFile = 25;
constexpr std::uint16_t CreateMissingDirectory = 26;
constexpr std::uint16_t DeleteVolumeLabel = 27;
constexpr std::uint16_t SetVolumeLabel = 28;
constexpr std::uint16_t CorruptFat = 29;
constexpr std::uint16_t Format = 30;
constexpr std::uint16_t Execute = 31;
constexpr std::uint16_t SameName = 32;
constexpr std::uint16_t ExistingSubdirectory = 33;
} // namespace FileOp

// Button words the callers pass.
namespace FileButtons {
constexpr std::uint16_t Ok = 0x401;
constexpr std::uint16_t OkCancel = 0xC01;
constexpr std::uint16_t CancelRetry = 0x4801;
constexpr std::uint16_t OkCancelRetry = 0x4C01;
constexpr std::uint16_t YesNo = 0x303;
constexpr std::uint16_t YesNoCancel = 0xB03;
constexpr std::uint16_t YesNoAll = 0x2303;
constexpr std::uint16_t YesNoCancelAll = 0x2B03;
constexpr std::uint16_t YesNoWarning = 0x300;
} // namespace FileButtons

using FileErrorFunction = std::function<std::uint8_t(std::int16_t code, std::uint16_t op,
                                                     std::string_view name, std::uint16_t buttons)>;

// Composes the message from the operation and error texts, shows it through ShowMessage with
// the caller's buttons and maps the ending command to an answer.
//   code -2 or below: "\x03 %s %s" with the operation text and the name (the name first
//   for -3). Otherwise "\x03Error %d (%s)%s %s": the code as passed, the error text (the
//   text of code -1 for codes above 207, "Undefined Error Code" for a code without a text),
//   the operation text (empty when there is none) and the name.
std::uint8_t ShowFileError(std::int16_t code, std::uint16_t op, std::string_view name,
                           std::uint16_t buttons);

// The hook the model reports through; it starts as ShowFileError and tests replace it.
inline FileErrorFunction FileErrorHook = ShowFileError;

// Called before every report is shown, while it is set: a running operation draws its
// progress there, so the box comes over the current file.
inline std::function<void()> BeforeFileReportHook;

// Calls BeforeFileReportHook when set, then FileErrorHook, or ShowFileError when the hook was
// emptied.
std::uint8_t ReportFileError(std::int16_t code, std::uint16_t op, std::string_view name,
                             std::uint16_t buttons);

// The answer for a box's ending command.
std::uint8_t AnswerForCommand(std::uint16_t command);

} // namespace norp
