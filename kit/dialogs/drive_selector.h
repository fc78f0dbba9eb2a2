// Drive choosers over the kit's drive list: the drive item (a drive with its icon and
// caption), the selector that shows one drive and announces a choice (853 to its owner, 854
// to the desktop when the drive was current already), the collection and list box of known
// drives, and the drop-down button that opens such a list under its selector.
#pragma once

#include "kit/controls/button.h"
#include "kit/controls/list_viewer.h"
#include "kit/core/collection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {

class Bitmap;
class Drive;
class Font;

// Broadcasts of a drive selector (info: the drive).
constexpr std::uint16_t CmdDriveChanged = 853; // to its owner: another drive was chosen
constexpr std::uint16_t CmdDriveReread = 854;  // to the desktop: the current drive again

// Drive icons in the bundle: DriveIconBase + 2 * kind + size index, kinds 0 diskette,
// 1 fixed disk, 2 any other drive; size index 0 for fonts under 18 pixels, else 1.
constexpr std::uint16_t DriveIconBase = 60;
constexpr int DriveIconSizes = 2;
int DriveIconSizeIndex(const Font& font);
std::uint16_t DriveIconId(const Drive& drive, int sizeIndex);

// One drive and its icon (one reference in the application's bitmap cache, released by the
// destructor; nil when the bundle has no such icon).
class DriveItem : public Object {
public:
    DriveItem() = default;
    DriveItem(Drive* drive, int sizeIndex);
    ~DriveItem() override;
    DriveItem(const DriveItem&) = delete;
    DriveItem& operator=(const DriveItem&) = delete;

    Drive* GetDrive() const { return drive_; }
    Bitmap* Icon() const { return icon_; }
    // The text shown beside the icon; the drive's own caption by default.
    virtual std::string Caption() const;
    // The icon at the left of r, vertically centred, then the caption.
    void Draw(DrawContext& dc, const Rect& r, std::uint16_t color) const;

    // A holder that draws the item registers for palette changes of the icon.
    void AttachPaletteClient(const void* holder, std::function<void()> changed) const;
    void DetachPaletteClient(const void* holder) const;

private:
    Drive* drive_ = nullptr;
    Bitmap* icon_ = nullptr;
};

// Known drives as items (the drives themselves stay in the kit's drive list).
class DriveCollection : public Collection {
public:
    DriveCollection() = default;
    DriveCollection(int limit, int delta) : Collection(limit, delta) {}

    // Appends an item for the drive; false when the collection cannot take it.
    bool AddDrive(Drive* drive, int sizeIndex = 0);
    // Every present drive of the kit's drive list that passes the filter (all without one).
    void AddKnownDrives(const std::function<bool(const Drive&)>& filter = {}, int sizeIndex = 0);
    Drive* DriveAt(int index) const;
    DriveItem* ItemAt(int index) const;
    int IndexOfDrive(const Drive* drive) const;

    // The items are made anew, never stored.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    virtual std::unique_ptr<DriveItem> MakeItem(Drive* drive, int sizeIndex);
};

class DriveSelector : public View {
public:
    DriveSelector();
    explicit DriveSelector(const Rect& bounds);
    ~DriveSelector() override;

    DriveItem* CurrentItem() const { return item_.get(); }
    Drive* CurrentDrive() const;
    // Shows the drive (nil: none): a new item sized after the font, registered for its
    // icon's palette, then a redraw. Announces nothing.
    virtual void SetDrive(Drive* drive);
    // A choice: a new drive is shown and, with announce, 853 goes to the owner; the drive
    // shown already goes (with announce) to the desktop as 854 unless its change state is
    // "unchanged".
    void SelectDrive(Drive* drive, bool announce);
    // Offers every known drive in a list under the selector; true when one was chosen.
    bool Popup();

    // Size index of the icons for this view's font.
    int IconSizeIndex() const;

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    // Down (or Alt+Down) opens the list; a drive letter chooses that drive.
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
    // 854 for the drive shown: its record is read again and the item rebuilt (never
    // consumed, every view of the drive needs it).
    void HandleBroadcast(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;

    // Data: the drive pointer (sizeof(void*)); mode 1 shows the record's drive.
    std::size_t TransferData(int mode, void* record) override;

    // The view's form only: a loaded selector shows no drive until it is given one.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    // Takes the item as the one shown (the old one released), without a redraw.
    void ReplaceItem(std::unique_ptr<DriveItem> item);

private:
    std::unique_ptr<DriveItem> item_;
};

// A list box over a drive collection it owns; choosing an item chooses the drive in the
// selector (with announce).
class DriveListBox : public ListBox {
public:
    DriveListBox() = default;
    DriveListBox(const Rect& bounds, std::unique_ptr<DriveCollection> drives,
                 DriveSelector* selector);
    void Init(const Rect& bounds, std::unique_ptr<DriveCollection> drives, DriveSelector* selector);

    DriveSelector* Selector = nullptr;
    DriveCollection* Drives() const;
    // Focuses the entry of the drive (nothing when it is not listed).
    void FocusDrive(const Drive* drive);
    // Chooses the focused drive in the selector; false when nothing is focused.
    bool PickFocused();

    std::string ItemText(std::int32_t index) const override;
    void DrawItem(DrawContext& dc, std::int32_t index, const Rect& r, std::uint16_t color) override;
    // In a popup the modal run ends with OK and its runner picks; elsewhere it picks at once.
    void ItemChosen(std::int32_t index) override;
    // No data of its own.
    std::size_t TransferData(int mode, void* record) override;
};

// The button beside a selector (a sibling link) that drops the drive list under it.
class DriveDropDown : public Button {
public:
    DriveDropDown();
    DriveDropDown(const Rect& bounds, DriveSelector* selector);

    DriveSelector* Selector = nullptr;
    // The list view shown in the drop-down, given its bounds: by default a drive list box of
    // every known drive with the selector's drive focused.
    virtual std::unique_ptr<ListViewer> CreateList(const Rect& bounds);
    // Opens the list under the selector; true when a drive was chosen.
    bool DropDown();

    void Press() override;
    // Down in the linked selector opens the list as well.
    void HandleKey(Event& event) override;

    // The button's form, then the sibling link to the selector.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

// Runs a list modally in a small frameless window of the given screen bounds (the list fills
// it); the ending command. A drive list box chosen with OK picks its drive afterwards.
std::uint16_t RunDropDownList(View& anchor, const Rect& screenBounds,
                              const std::function<std::unique_ptr<ListViewer>(const Rect&)>& make);

} // namespace kit
