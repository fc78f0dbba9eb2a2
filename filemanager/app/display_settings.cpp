// Stored forms and checks of the settings records.
#include "filemanager/app/display_settings.h"

#include "kit/core/stream.h"
#include "kit/dos/dos_layer.h"

#include <array>

namespace norp {

// LoadDisplaySettings uses this as the check for the stored video mode, so a mode added here also
// becomes acceptable in the file.
bool IsUsableVideoMode(std::uint16_t mode) {
    switch (mode) {
    case 0x12:  // 640x480, 16 colours
    case 0x101: // 640x480, 256 colours
    case 0x103: // 800x600
    case 0x105: // 1024x768
    case 0x107: // 1280x1024
        return true;
    default:
        return false;
    }
}

// The fields carry no tags, so their order and widths are the format: LoadDisplaySettings must
// read the same sequence, and a field added or widened here shifts all that follows it. After the
// mask come 28 bytes: two 32-bit values and ten 16-bit ones.
void StoreDisplaySettings(kit::Stream& stream, const DisplaySettings& s) {
    stream.WriteFixedString(s.FileMask, MaxSettingsString);
    stream.WriteU32(s.ShowHiddenSystem);
    stream.WriteU16(s.NameCase);
    stream.WriteU32(s.DisplayFields);
    stream.WriteU16(s.DateOrder);
    stream.WriteU16(s.SortKey);
    stream.WriteU16(s.SortDescending);
    stream.WriteU16(s.WindowMoveMode);
    stream.WriteU16(s.VideoMode);
    stream.WriteU16(s.MouseHorizontalSpeed);
    stream.WriteU16(s.MouseVerticalSpeed);
    stream.WriteU16(s.MouseDoubleSpeedThreshold);
    stream.WriteI16(s.MouseAccelerationProfile);
}

namespace {

// Takes value into field when it passes; counts it as bad otherwise.
template <class T, class Check> bool Take(T& field, T value, Check check, int& bad) {
    // A refused value leaves the field as it was, so what the caller put there beforehand acts as
    // the default.
    if (check(value)) {
        field = value;
        return true;
    }
    ++bad;
    return false;
}

bool HasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

} // namespace

// Works in two passes: the whole block is read into locals, then each value is checked and taken
// on its own. A short block returns -1 with the settings untouched; otherwise the result is the
// number of refused values, and refused names them by bit.
int LoadDisplaySettings(kit::Stream& stream, DisplaySettings& settings, std::uint32_t* refused) {
    if (refused != nullptr) *refused = 0;
    // string[255] cannot hold a length over 255, so the mask reads without a data error.
    std::string mask = stream.ReadFixedString(MaxSettingsString);
    const std::uint32_t showHidden = stream.ReadU32();
    const std::uint16_t nameCase = stream.ReadU16();
    const std::uint32_t fields = stream.ReadU32();
    const std::uint16_t dateOrder = stream.ReadU16();
    const std::uint16_t sortKey = stream.ReadU16();
    const std::uint16_t descending = stream.ReadU16();
    const std::uint16_t moveMode = stream.ReadU16();
    const std::uint16_t videoMode = stream.ReadU16();
    const std::uint16_t hSpeed = stream.ReadU16();
    const std::uint16_t vSpeed = stream.ReadU16();
    const std::uint16_t threshold = stream.ReadU16();
    const std::int16_t profile = stream.ReadI16();
    // One test covers all the reads above; whatever they returned after a failure is discarded
    // here.
    if (!stream.Ok()) return -1;

    int bad = 0;
    std::uint32_t refusedBits = 0;
    // Keeps the count and the bits in step. A name case over its maximum and a profile of -2 give
    // a result of 2 and two bits set, while the other fields are still taken.
    auto take = [&](auto& field, auto value, auto check, std::uint32_t bit) {
        if (!Take(field, value, check, bad)) refusedBits |= bit;
    };
    namespace F = DisplayField;
    // An empty mask would list nothing; a NUL cannot be typed into the mask line.
    take(
        settings.FileMask, mask, [](const std::string& m) { return !m.empty() && !HasNul(m); },
        F::FileMask);
    take(
        settings.ShowHiddenSystem, showHidden, [](std::uint32_t v) { return v <= 1; },
        F::ShowHiddenSystem);
    take(
        settings.NameCase, nameCase, [](std::uint16_t v) { return v <= MaxNameCase; }, F::NameCase);
    // Compared as a number, not masked: a value above the maximum is refused whole and the old
    // selection stays.
    take(
        settings.DisplayFields, fields, [](std::uint32_t v) { return v <= AllDisplayFields; },
        F::DisplayFields);
    take(
        settings.DateOrder, dateOrder, [](std::uint16_t v) { return v <= MaxDateOrder; },
        F::DateOrder);
    take(
        settings.SortKey, sortKey, [](std::uint16_t v) { return v <= MaxSortKey; }, F::SortKey);
    take(
        settings.SortDescending, descending, [](std::uint16_t v) { return v <= 1; },
        F::SortDescending);
    take(
        settings.WindowMoveMode, moveMode, [](std::uint16_t v) { return v <= MaxWindowMoveMode; },
        F::WindowMoveMode);
    take(settings.VideoMode, videoMode, IsUsableVideoMode, F::VideoMode);
    auto speed = [](std::uint16_t v) { return v <= MaxMouseSpeed; };
    take(settings.MouseHorizontalSpeed, hSpeed, speed, F::MouseHorizontalSpeed);
    take(settings.MouseVerticalSpeed, vSpeed, speed, F::MouseVerticalSpeed);
    // Every threshold is accepted, so its bit is never set among the refused ones.
    take(
        settings.MouseDoubleSpeedThreshold, threshold, [](std::uint16_t) { return true; },
        F::MouseDoubleSpeedThreshold);
    // The value is signed because -1 is valid and means that there is no profile to select.
    take(
        settings.MouseAccelerationProfile, profile,
        [](std::int16_t v) { return v >= -1 && v <= MaxMouseAccelerationProfile; },
        F::MouseAccelerationProfile);
    if (refused != nullptr) *refused = refusedBits;
    return bad;
}

// This numbering fixes both the byte order in the file and the bits of the confirmation dialog, so
// reordering the cases changes the meaning of stored files. Any index outside 0 to 4 lands on the
// last flag, with no range check.
std::uint8_t& ConfirmationFlags::At(int index) {
    switch (index) {
    case 0:
        return DeleteSingleFile;
    case 1:
        return DeleteMultipleFiles;
    case 2:
        return OverwriteFiles;
    case 3:
        return CopyMoveFiles;
    case 4:
        return DeleteDirectory;
    default:
        return CopyMoveDirectory;
    }
}

// Casting const away is harmless here, as the flag is only read and returned by value.
std::uint8_t ConfirmationFlags::At(int index) const {
    return const_cast<ConfirmationFlags*>(this)->At(index);
}

void StoreConfirmationFlags(kit::Stream& stream, const ConfirmationFlags& flags) {
    for (int i = 0; i < static_cast<int>(ConfirmationFlagsSize); ++i)
        stream.WriteU8(flags.At(i));
}

// The bytes are read as one block before any flag changes, so a short read returns -1 and alters
// nothing. Bytes starting 1, 0, 2 set the first two flags, leave the third as it was and count one
// bad field.
int LoadConfirmationFlags(kit::Stream& stream, ConfirmationFlags& flags) {
    std::array<std::uint8_t, ConfirmationFlagsSize> bytes{};
    if (!stream.Read(bytes.data(), bytes.size())) return -1;
    int bad = 0;
    for (int i = 0; i < static_cast<int>(bytes.size()); ++i)
        Take(
            flags.At(i), bytes[i], [](std::uint8_t v) { return v <= 1; }, bad);
    return bad;
}

void StoreCustomViewerCommand(kit::Stream& stream, const std::string& command) {
    stream.WriteFixedString(command, MaxSettingsString);
}

// The command is replaced only when the result is 0. Unlike the file mask, an empty text is
// accepted.
int LoadCustomViewerCommand(kit::Stream& stream, std::string& command) {
    std::string text = stream.ReadFixedString(MaxSettingsString);
    if (!stream.Ok()) return -1;
    if (HasNul(text)) return 1;
    command = std::move(text);
    return 0;
}

// The record is built on the first call, and later calls return the same object, so a change made
// through one reference is seen by every user.
ProgramSettings& TheSettings() {
    static ProgramSettings settings;
    return settings;
}

// An index past the table leaves the current mode in force.
void SetNameCaseMode(std::uint16_t index) {
    if (index < NameCaseTable.size()) kit::NameCaseMode = NameCaseTable[index];
}

} // namespace norp
