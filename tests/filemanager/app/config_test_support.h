// Fakes for the configuration file's parts: a host that records what is applied, an association
// list kept as read, a desktop that collects restored windows, and a small window class stored
// under the tree window's id.
#pragma once

#include "filemanager/app/config_parts.h"
#include "kit/core/object.h"
#include "kit/core/stream.h"
#include "kit/core/type_registry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norp::testing {

// Keeps the association list read from the file, checked item by item, and writes it back as
// it was read (with zeros after each text); an empty list when none was read.
class KeptAssociationList : public AssociationPart {
public:
    struct Item {
        std::string Extension;
        std::string Command;
        std::uint8_t Flags = 0; // bit 0 prompt for parameters, bit 1 wait for Esc
        bool operator==(const Item&) const = default;
    };

    void Store(kit::Stream& stream) const override;
    bool Load(kit::Stream& stream) override;

    const std::vector<Item>& Items() const { return items_; }
    std::uint16_t Limit() const { return limit_; }
    std::uint16_t Delta() const { return delta_; }

private:
    std::vector<Item> items_;
    std::uint16_t limit_ = AssociationListLimit;
    std::uint16_t delta_ = AssociationListDelta;
};

class FakeHost : public ConfigHost {
public:
    std::uint16_t Mode = 0x12;
    MouseSensitivity MouseNow{50, 50, 64};
    std::int16_t Profile = -1;
    StoredSystemColors Colors{};
    std::string Scheme;

    // What reading applied.
    std::optional<MouseSensitivity> MouseSet;
    std::optional<std::int16_t> ProfileSelected;
    std::optional<std::uint16_t> DateFormatSet;
    std::optional<StoredSystemColors> ColorsSet;
    std::optional<std::string> SchemeSet;

    std::uint16_t VideoMode() override { return Mode; }
    MouseSensitivity Mouse() override { return MouseNow; }
    std::int16_t MouseAccelerationProfile() override { return Profile; }
    void SetMouse(const MouseSensitivity& s) override { MouseSet = s; }
    void SelectMouseAccelerationProfile(std::int16_t p) override { ProfileSelected = p; }
    void SetCountryDateFormat(std::uint16_t f) override { DateFormatSet = f; }
    StoredSystemColors SystemColors() override { return Colors; }
    void SetSystemColors(const StoredSystemColors& c) override { ColorsSet = c; }
    std::string ColorScheme() override { return Scheme; }
    void SetColorScheme(std::string_view s) override { SchemeSet = std::string(s); }
};

// A window of the test: one number as its stored form.
class FakeWindow : public kit::Object {
public:
    FakeWindow() = default;
    explicit FakeWindow(std::uint16_t value) : Value(value) {}
    std::uint16_t Value = 0;
    bool Accept = true; // whether the desktop's new-view check lets it in
    void Load(kit::Stream& s) override { Value = s.ReadU16(); }
    void Store(kit::Stream& s) const override { s.WriteU16(Value); }
};

// Another registered class that does not belong among the saved windows.
class ForeignWindow : public FakeWindow {};

constexpr std::uint16_t ForeignWindowType = 12071;

// A registry with FakeWindow as 12000 and ForeignWindow as 12071.
const kit::TypeRegistry& WindowRegistry();
// The same two registered in the process's registry (streams of files use it).
void RegisterWindowsGlobally();

class FakeDesktop : public DesktopPart {
public:
    std::vector<std::unique_ptr<FakeWindow>> Open; // front to back
    TrashPosition Trash{600, 400};
    std::optional<TrashPosition> TrashMoved;
    std::vector<std::uint16_t> Restored; // values of the windows inserted
    std::uint16_t RejectValue = 0;       // a window with this value fails the new-view check

    std::vector<const kit::Object*> SaveableWindows() override;
    TrashPosition TrashIconPosition() override { return Trash; }
    bool RestoreWindow(std::unique_ptr<kit::Object> window) override;
    void MoveTrashIcon(const TrashPosition& p) override { TrashMoved = p; }
};

} // namespace norp::testing
