// The format dialog "FormatDlg": a diskette drive selector with its drop-down list of the
// diskette drives, the capacity choices the chosen drive takes, the volume label and the
// options. Its record is FormatDialogData.
#pragma once

#include "filemanager/app/commands.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/drive_selector.h"

#include <cstdint>
#include <string>

namespace kit {
class Cluster;
class TypeRegistry;
} // namespace kit

namespace norp {

struct DisplaySettings;

// Broadcasts the format dialog's selector takes.
constexpr std::uint16_t CmdSettingsChanged = 3100; // SettingsChangedNotice: info the settings

// A drive item whose caption is "Drive " and the drive's name ("Drive A:").
class DriveNameItem : public kit::DriveItem {
public:
    using kit::DriveItem::DriveItem;
    std::string Caption() const override;
};

// The dialog's drive selector: shows "Drive A:", Enter or a double click chooses the shown
// drive again, and it follows the display settings it is given.
class FormatDriveSelector : public kit::DriveSelector {
public:
    using kit::DriveSelector::DriveSelector;
    void SetDrive(kit::Drive* drive) override;
    void HandleKey(kit::Event& event) override;
    void HandleMouseDown(kit::Event& event) override;
    void HandleBroadcast(kit::Event& event) override;
    void Load(kit::Stream& stream) override;

    std::int16_t busyCount = 0;
    const DisplaySettings* settings = nullptr;
};

// The drop-down of the diskette drives only.
class FloppyDriveList : public kit::DriveDropDown {
public:
    using kit::DriveDropDown::DriveDropDown;
    std::unique_ptr<kit::ListViewer> CreateList(const kit::Rect& bounds) override;
};

// The record: the settings handed to the selector, the drive, the capacity item (0 360K,
// 1 1.2M, 2 720K, 3 1.44M), the label (length byte and 11 characters), the option bits
// (bit 2: verify each track).
#pragma pack(push, 1)
struct FormatDialogData {
    const DisplaySettings* Settings = nullptr;
    kit::Drive* Drive = nullptr;
    std::uint16_t Capacity = 0;
    std::uint8_t Label[12] = {};
    std::uint32_t Options = 0;
};
#pragma pack(pop)

// The capacity choices of a drive by its DOS device type: the enable mask of the four
// items and the one marked.
struct CapacityChoices {
    std::uint32_t mask;
    std::uint16_t marked;
};
CapacityChoices CapacityChoicesFor(std::uint8_t deviceType);

class FormatDialog : public kit::Dialog {
public:
    using kit::Dialog::Dialog;

    FormatDriveSelector* driveSelector = nullptr;
    kit::Cluster* capacity = nullptr;

    // Mode 1 hands the settings to the views, sets the controls from the record after its
    // leading pointer and offers the drive's capacities; mode 2 reads them back; mode 0 is
    // the size of the controls' data (the leading pointer not counted).
    std::size_t TransferData(int mode, void* record) override;
    // A drive chosen (853) or chosen again (854) offers that drive's capacities.
    void HandleBroadcast(kit::Event& event) override;
    void SetCapacityChoices(kit::Drive* drive);

    // The dialog's form, then the selector and the capacity cluster as child links.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;
};

// Registers FormatDriveSelector (12014), FloppyDriveList (12012) and FormatDialog (12015)
// where they are not yet known.
bool RegisterFormatDialogTypes(kit::TypeRegistry& registry);

} // namespace norp
