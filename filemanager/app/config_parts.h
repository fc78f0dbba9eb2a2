// What the configuration file takes from and gives to the rest of the program: the kit's
// video mode, mouse, country date format, system colours and colour scheme (ConfigHost), the
// association list (AssociationPart) and the saved windows with the trash icon (DesktopPart).
// The application connects them.
#pragma once

#include "kit/core/object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Stream;
}

namespace norp {

// The 16 system colours as stored: red, green, blue, flags for each.
using StoredSystemColors = std::array<std::uint8_t, 64>;

struct MouseSensitivity {
    std::uint16_t Horizontal = 0, Vertical = 0, DoubleSpeedThreshold = 0;
    bool operator==(const MouseSensitivity&) const = default;
};

class ConfigHost {
public:
    virtual ~ConfigHost() = default;

    // The video mode in force.
    virtual std::uint16_t VideoMode() = 0;
    // The mouse driver's sensitivity and acceleration profile (-1 when it reports none).
    virtual MouseSensitivity Mouse() = 0;
    virtual std::int16_t MouseAccelerationProfile() = 0;
    virtual void SetMouse(const MouseSensitivity& sensitivity) = 0;
    // Called only with a profile other than -1.
    virtual void SelectMouseAccelerationProfile(std::int16_t profile) = 0;
    // The date-format word of the kit's country information (0 MDY, 1 DMY, 2 YMD).
    virtual void SetCountryDateFormat(std::uint16_t format) = 0;
    // The kit's system colours; setting them changes the entries that differ and tells the
    // palette's clients.
    virtual StoredSystemColors SystemColors() = 0;
    virtual void SetSystemColors(const StoredSystemColors& colors) = 0;
    // The application's colour table (at most 255 bytes, empty when there is none); setting
    // it redraws every view of the application.
    virtual std::string ColorScheme() = 0;
    virtual void SetColorScheme(std::string_view scheme) = 0;
};

// SetDateOrder: the country date format := value limited to 0..2.
void SetDateOrder(ConfigHost& host, std::uint16_t value);

// Stream-type ids of what the file holds in its lists.
constexpr std::uint16_t AssociationStreamType = 13001;
constexpr std::uint16_t TreeWindowStreamType = 12000;

// The association list in the configuration: the kit's collection form (u16 count, u16 limit,
// u16 growth, then each item as u16 stream type 13001 and its stored form).
class AssociationPart {
public:
    virtual ~AssociationPart() = default;
    // Writes the list; a program without one writes an empty collection, so that a reader
    // always finds the list where it expects it.
    virtual void Store(kit::Stream& stream) const = 0;
    // Reads a list, refusing items of any other type; the program's list is replaced only
    // when the whole list was read. False when refused (the stream's status tells why).
    virtual bool Load(kit::Stream& stream) = 0;
};

// Capacity and growth of a new association list.
constexpr std::uint16_t AssociationListLimit = 10;
constexpr std::uint16_t AssociationListDelta = 5;

struct TrashPosition {
    std::int16_t X = 0, Y = 0;
    bool operator==(const TrashPosition&) const = default;
};

// The desktop's part of the file: the saved windows, then the trash icon's position.
class DesktopPart {
public:
    virtual ~DesktopPart() = default;
    // The windows to save, front to back: the desktop's subviews that answer SaveableQuery.
    virtual std::vector<const kit::Object*> SaveableWindows() = 0;
    virtual TrashPosition TrashIconPosition() = 0;
    // A window read back from the file; it passes the kit's new-view check and goes in just
    // in front of the desktop's background. True when it was inserted.
    virtual bool RestoreWindow(std::unique_ptr<kit::Object> window) = 0;
    // The trash icon keeps itself within the desktop.
    virtual void MoveTrashIcon(const TrashPosition& position) = 0;
    // The file holds saved windows: they are about to be read.
    virtual void RestoringWindows() {}
};

} // namespace norp
