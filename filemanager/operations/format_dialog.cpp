// The format dialog's views: the "Drive A:" selector, the diskette drop-down and the dialog
// that offers each drive's capacities.
#include "filemanager/operations/format_dialog.h"

#include "filemanager/app/application.h"
#include "filemanager/app/stream_types.h"
#include "kit/controls/cluster.h"
#include "kit/core/stream.h"
#include "kit/core/type_registry.h"
#include "kit/dos/drive.h"

namespace norp {

// Lets the user pick a diskette drive and keeps the offered capacities in step with that choice.
// The selector takes letters, Enter and double clicks. The dialog answers the drive broadcasts by
// looking up the drive's device type and resetting the capacity cluster. Filling the dialog from
// its record ends in the same lookup, and the settings reach the selector as a broadcast sent at
// its start.
std::string DriveNameItem::Caption() const {
    return GetDrive() != nullptr ? "Drive " + GetDrive()->text : std::string("Drive ");
}

void FormatDriveSelector::SetDrive(kit::Drive* drive) {
    ReplaceItem(drive != nullptr ? std::make_unique<DriveNameItem>(drive, IconSizeIndex())
                                 : nullptr);
    DrawView(); // nothing is drawn before the dialog is shown
}

void FormatDriveSelector::HandleKey(kit::Event& event) {
    // A letter chooses only a diskette drive: no other drive can be formatted.
    const char c = static_cast<char>(event.CharCode);
    // Letters typed with bit 0x08 of Shift set, or without focus, skip this filter and go straight
    // to the base class.
    if (Focused() && !(event.Shift & 0x08) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        kit::Drive* d = kit::DriveRecordForLetter(c);
        if (d == nullptr || !IsFloppyDeviceType(d->deviceType) || !(d->flags & kit::DriveRemovable)) {
            ConsumeEvent(event);
            return;
        }
    }
    kit::DriveSelector::HandleKey(event);
    // The base class goes first; Enter is handled here only if the event is still a key press
    // afterwards.
    if (event.What != kit::EvKeyDown || !Focused() || event.KeyCode != 0x1C0D) return;
    ConsumeEvent(event);
    SelectDrive(CurrentDrive(), true);
}

void FormatDriveSelector::HandleMouseDown(kit::Event& event) {
    kit::View::HandleMouseDown(event);
    if (event.What == kit::EvNothing) return;
    // Copied before the event is consumed, so the test below does not depend on what consuming
    // leaves in it.
    const bool twice = event.Double;
    ConsumeEvent(event);
    if (twice) SelectDrive(CurrentDrive(), true);
}

void FormatDriveSelector::HandleBroadcast(kit::Event& event) {
    kit::DriveSelector::HandleBroadcast(event);
    if (event.What != kit::EvBroadcast) return;
    if (event.Command == Broadcast::FormatDone) {
        DrawView(); // the label may have changed
    } else if (event.Command == CmdSettingsChanged) {
        // Only the pointer is kept, so the settings must outlive their use here.
        settings = static_cast<const DisplaySettings*>(event.Info);
        DrawView();
    }
}

// The two fields reset here are run-time state and not read from the stream; the settings arrive
// later by broadcast.
void FormatDriveSelector::Load(kit::Stream& stream) {
    kit::DriveSelector::Load(stream);
    busyCount = 0;
    settings = nullptr;
}

std::unique_ptr<kit::ListViewer> FloppyDriveList::CreateList(const kit::Rect& bounds) {
    auto drives = std::make_unique<kit::DriveCollection>(2, 2);
    drives->AddKnownDrives([](const kit::Drive& d) { return IsFloppyDeviceType(d.deviceType); });
    auto list = std::make_unique<kit::DriveListBox>(bounds, std::move(drives), Selector);
    // The list opens on the drive the selector shows; without a linked selector it keeps its own
    // starting position.
    if (Selector != nullptr) list->FocusDrive(Selector->CurrentDrive());
    return list;
}

// Bit n of the mask enables item n: 0xC is bits 2 and 3, so type 7 offers items 2 and 3 and marks
// item 3. An unlisted type enables nothing.
CapacityChoices CapacityChoicesFor(std::uint8_t deviceType) {
    switch (deviceType) {
    case 0: return {0x1, 0}; // 360K drive: 360 KB
    case 1: return {0x3, 1}; // 1.2M drive: 360 KB or 1.2 MB
    case 2: return {0x4, 2}; // 720K drive: 720 KB
    case 7: return {0xC, 3}; // 1.44M drive: 720 KB or 1.44 MB
    default: return {0x0, 0};
    }
}

void FormatDialog::SetCapacityChoices(kit::Drive* drive) {
    if (capacity == nullptr) return;
    // No drive is looked up as type 5, which falls to the default case: mask 0, item 0 marked.
    const CapacityChoices c = CapacityChoicesFor(drive != nullptr ? drive->deviceType : 5);
    capacity->SetEnableMask(c.mask);
    std::uint16_t marked = c.marked;
    capacity->TransferData(1, &marked);
}

std::size_t FormatDialog::TransferData(int mode, void* record) {
    if (mode == 0 || record == nullptr) return kit::Dialog::TransferData(0, nullptr);
    auto* data = static_cast<FormatDialogData*>(record);
    // The controls' data begins right after the settings pointer; the record is packed, so no
    // padding shifts the fields.
    auto* controls = reinterpret_cast<std::uint8_t*>(record) + sizeof data->Settings;
    if (mode == 1) {
        kit::SendViewMessage(this, kit::EvBroadcast, CmdSettingsChanged,
                             const_cast<DisplaySettings*>(data->Settings));
        const std::size_t size = kit::Dialog::TransferData(1, controls);
        // Must follow the transfer, since it replaces the capacity just set from the record: with
        // a type 7 drive, a Capacity of 0 ends up as 3.
        SetCapacityChoices(data->Drive);
        return size;
    }
    return kit::Dialog::TransferData(mode, controls);
}

void FormatDialog::HandleBroadcast(kit::Event& event) {
    if (event.What == kit::EvBroadcast &&
        (event.Command == kit::CmdDriveChanged || event.Command == kit::CmdDriveReread) &&
        driveSelector != nullptr) {
        // A re-read of any other drive still belongs to the views of that drive.
        if (event.Command == kit::CmdDriveChanged || event.Info == driveSelector->CurrentDrive()) {
            SetCapacityChoices(driveSelector->CurrentDrive());
            if (event.Command == kit::CmdDriveChanged) {
                ConsumeEvent(event);
                return;
            }
        }
    }
    kit::Dialog::HandleBroadcast(event);
}

void FormatDialog::Load(kit::Stream& stream) {
    kit::Dialog::Load(stream);
    // The links are read in the order Store writes them, after the base class has loaded the
    // dialog itself.
    driveSelector = ReadChildLink<FormatDriveSelector>(stream);
    capacity = ReadChildLink<kit::Cluster>(stream);
}

void FormatDialog::Store(kit::Stream& stream) const {
    kit::Dialog::Store(stream);
    WriteChildLink(stream, driveSelector);
    WriteChildLink(stream, capacity);
}

bool RegisterFormatDialogTypes(kit::TypeRegistry& registry) {
    // An id already registered counts as success, so repeated calls do no harm. The pointer
    // argument only carries the type and is never dereferenced.
    auto add = [&registry]<class T>(std::uint16_t id, T*) {
        return registry.FindById(id) != nullptr || registry.RegisterType<T>(id);
    };
    return add(StreamType::FormatDriveSelector, static_cast<FormatDriveSelector*>(nullptr)) &&
           add(StreamType::FloppyDriveList, static_cast<FloppyDriveList*>(nullptr)) &&
           add(StreamType::FormatDialog, static_cast<FormatDialog*>(nullptr));
}

} // namespace norp
