// Drive item, drive collection, drive selector, drive list box and drive drop-down.
#include "kit/dialogs/drive_selector.h"

#include "kit/gfx/cp437_text.h"

#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/stream.h"
#include "kit/dos/drive.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/draw_context.h"
#include "kit/gfx/palette.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/window.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Lets the user see and choose a drive, as a field that pops up a list or through a separate arrow
// button. Both ways build a DriveCollection from the global drive list, show it in a DriveListBox
// and run that through RunDropDownList. A choice comes back through PickFocused to SelectDrive,
// which swaps the shown item and broadcasts either a changed drive or, for the same drive with a
// possibly new medium, a reread. Drives are handled as plain pointers into the global list and
// compared by address, while each DriveItem holds an icon from the application's bitmap cache that
// it must give back.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

Drive* KnownDrive(char letter) {
    letter = Upper(letter);
    for (Drive* d : TheDriveList())
        if (d->Letter() == letter && !d->absent) return d;
    return nullptr;
}

constexpr int ListRowsShown = 6;

} // namespace

// --- Icons ---------------------------------------------------------------------------------

int DriveIconSizeIndex(const Font& font) {
    // Steps up one icon size for each 18 pixels of font height: a height of 16 gives 0, 20 gives
    // 1, and the clamp keeps tall fonts at the largest size there is.
    return std::clamp(font.Height() / 18, 0, DriveIconSizes - 1);
}

std::uint16_t DriveIconId(const Drive& drive, int sizeIndex) {
    int kind = 2;
    switch (drive.deviceType) {
    case 0:
    case 1:
    case 2:
    case 7:
        kind = 0;
        break;
    case 5:
        kind = 1;
        break;
    default:
        break;
    }
    sizeIndex = std::clamp(sizeIndex, 0, DriveIconSizes - 1);
    // Each kind takes two consecutive ids, one for each size: kind 1 at size 1 is DriveIconBase +
    // 3. More than two sizes would run into the next kind's ids, so the factor must change along
    // with DriveIconSizes.
    return static_cast<std::uint16_t>(DriveIconBase + 2 * kind + sizeIndex);
}

// --- Drive item ----------------------------------------------------------------------------

DriveItem::DriveItem(Drive* drive, int sizeIndex) : drive_(drive) {
    if (drive_ == nullptr) return;
    // Without an application there is no bitmap cache; the icon then stays null and the item draws
    // its caption alone.
    if (Application* app = TheApplication())
        icon_ = app->Gfx.TheBitmapCache.Fetch(DriveIconId(*drive_, sizeIndex));
}

// Pairs with the Fetch in the constructor: one release for each icon obtained.
DriveItem::~DriveItem() {
    if (icon_ != nullptr)
        if (Application* app = TheApplication()) app->Gfx.TheBitmapCache.Release(icon_);
}

std::string DriveItem::Caption() const {
    return drive_ != nullptr ? drive_->Caption() : std::string();
}

void DriveItem::Draw(DrawContext& dc, const Rect& r, std::uint16_t color) const {
    dc.FillRect(r, Background(color));
    int x = r.Left + 2;
    if (icon_ != nullptr) {
        // Centres the icon in the row: in a row 20 high, an icon 16 high starts 2 below the top.
        // The caption follows 4 pixels after the icon and is left out when no width remains.
        dc.DrawImage({x, r.Top + (r.Height() - icon_->Height()) / 2}, *icon_, ImageTransparent);
        x += icon_->Width() + 4;
    }
    // A host label is shown in code page 437 like every host text.
    if (x < r.Right)
        dc.DrawTextInRect(Rect(x, r.Top, r.Right, r.Bottom), Utf8ToCp437(Caption()), 0, color, 0);
}

// The holder is the key under which the callback is removed again. A callback that captures its
// holder must be detached before that holder goes away.
void DriveItem::AttachPaletteClient(const void* holder, std::function<void()> changed) const {
    if (icon_ != nullptr && icon_->Palette() != nullptr)
        icon_->Palette()->Clients().Add(holder, std::move(changed));
}

void DriveItem::DetachPaletteClient(const void* holder) const {
    if (icon_ != nullptr && icon_->Palette() != nullptr) icon_->Palette()->Clients().Remove(holder);
}

// --- Drive collection ----------------------------------------------------------------------

std::unique_ptr<DriveItem> DriveCollection::MakeItem(Drive* drive, int sizeIndex) {
    return std::make_unique<DriveItem>(drive, sizeIndex);
}

bool DriveCollection::AddDrive(Drive* drive, int sizeIndex) {
    if (drive == nullptr) return false;
    std::unique_ptr<Object> item = MakeItem(drive, sizeIndex);
    // If Insert leaves the item in place, it is freed here when the pointer goes out of scope.
    return item != nullptr && Insert(item);
}

void DriveCollection::AddKnownDrives(const std::function<bool(const Drive&)>& filter,
                                     int sizeIndex) {
    for (Drive* d : TheDriveList()) {
        // An empty filter lets every present drive through.
        if (d->absent || (filter && !filter(*d))) continue;
        // The first drive that cannot be added ends the filling; those already added stay.
        if (!AddDrive(d, sizeIndex)) break;
    }
}

DriveItem* DriveCollection::ItemAt(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return dynamic_cast<DriveItem*>(At(index));
}

Drive* DriveCollection::DriveAt(int index) const {
    DriveItem* item = ItemAt(index);
    return item != nullptr ? item->GetDrive() : nullptr;
}

// Compares addresses, not letters, so the pointer must come from the same drive list. Gives -1 for
// null or a drive that is not in the collection.
int DriveCollection::IndexOfDrive(const Drive* drive) const {
    if (drive == nullptr) return -1;
    for (int i = 0; i < Count(); ++i)
        if (DriveAt(i) == drive) return i;
    return -1;
}

void DriveCollection::Load(Stream& stream) {
    // Only the capacity is kept; the drives are those of the run.
    stream.ReadU16();
    const int limit = stream.ReadU16();
    const int delta = stream.ReadU16();
    // The three values are used only if all were read; after a short read the collection keeps its
    // old limit and delta.
    if (!stream.Ok()) return;
    if (limit > MaxCollectionSize) {
        stream.Error(StreamDataError, limit);
        return;
    }
    SetLimit(limit);
    SetDelta(delta);
}

void DriveCollection::Store(Stream& stream) const {
    // The item count is written as 0 because no drives follow. Load reads the same three words in
    // this order, so the two must change together.
    stream.WriteU16(0);
    stream.WriteU16(static_cast<std::uint16_t>(Limit()));
    stream.WriteU16(static_cast<std::uint16_t>(Delta()));
}

// --- Drive selector ------------------------------------------------------------------------

DriveSelector::DriveSelector() {
    Options |= OptionSelectable | OptionFirstClick;
}

DriveSelector::DriveSelector(const Rect& bounds) : View(bounds) {
    Options |= OptionSelectable | OptionFirstClick;
}

DriveSelector::~DriveSelector() {
    // Detaches the palette callback, which captures this selector, before the selector is gone.
    ReplaceItem(nullptr);
}

Drive* DriveSelector::CurrentDrive() const {
    return item_ != nullptr ? item_->GetDrive() : nullptr;
}

int DriveSelector::IconSizeIndex() const {
    return DriveIconSizeIndex(GetFont());
}

void DriveSelector::ReplaceItem(std::unique_ptr<DriveItem> item) {
    // Detaching must come before the assignment, which destroys the old item and with it the way
    // to its icon's palette.
    if (item_ != nullptr) item_->DetachPaletteClient(this);
    item_ = std::move(item);
    if (item_ != nullptr) item_->AttachPaletteClient(this, [this] { DrawView(); });
}

void DriveSelector::SetDrive(Drive* drive) {
    ReplaceItem(drive != nullptr ? std::make_unique<DriveItem>(drive, IconSizeIndex()) : nullptr);
    DrawView();
}

// Choosing another drive tells the owner. Choosing the current one again only asks whether its
// medium may have changed and, if so, broadcasts the reread to the desktop, so that other views
// showing that drive can refresh too; this selector updates itself through the same broadcast.
// With announce off, neither message is sent.
void DriveSelector::SelectDrive(Drive* drive, bool announce) {
    if (drive == nullptr) return;
    if (drive != CurrentDrive()) {
        SetDrive(drive);
        if (announce && Owner != nullptr)
            SendViewMessage(Owner, EvBroadcast, CmdDriveChanged, drive);
        return;
    }
    if (!announce || drive->ChangeState() == ChangeUnchanged) return;
    View* target = nullptr;
    if (Application* app = App()) target = app->GetDesktop();
    if (target == nullptr) target = TopView();
    SendViewMessage(target, EvBroadcast, CmdDriveReread, drive);
}

bool DriveSelector::Popup() {
    const Rect me = ScreenRect();
    int count = 0;
    for (Drive* d : TheDriveList())
        if (!d->absent) ++count;
    if (count == 0) return false;
    // This is only the starting height: 4 drives at a font height of 16 give 4 * 18 = 72 plus
    // frame and title bar, and 10 drives start with 6 rows, or 108. RunDropDownList may still
    // enlarge the window.
    const int rows = std::min(count, ListRowsShown);
    const int rowHeight = GetFont().Height() + 2;
    const int frame = 2 * FrameBorderWidths[DefaultFrameStyle];
    const Rect r =
        Rect::FromSize(me.Left, me.Bottom, me.Width(), rows * rowHeight + frame + TitleBarHeight);
    const std::uint16_t end = RunDropDownList(*this, r, [this](const Rect& bounds) {
        auto drives = std::make_unique<DriveCollection>(TheDriveList().size(), 2);
        drives->AddKnownDrives({}, IconSizeIndex());
        auto box = std::make_unique<DriveListBox>(bounds, std::move(drives), this);
        box->FocusDrive(CurrentDrive());
        return box;
    });
    return end == Cmd::Ok;
}

std::string_view DriveSelector::ColorTable() const {
    // The order matches GetColor in Draw: entry 1 without the focus, entry 2 with it. The array
    // has no terminating zero, so its length is passed along.
    static const char table[] = {ControlColor::InputNormal, ControlColor::InputSelection};
    return {table, sizeof table};
}

void DriveSelector::Draw(DrawContext& dc) {
    const std::uint16_t color = GetColor(Focused() ? 2 : 1);
    const Rect r = Extent();
    dc.FillRect(r, Background(color));
    DrawBevelEdge(dc, r, false);
    const Rect inner = r.Grown(-1, -1);
    if (item_ != nullptr) item_->Draw(dc, inner, color);
    if (Focused()) DrawDottedFrame(dc, inner.Grown(-1, -1), Foreground(color));
}

void DriveSelector::HandleKey(Event& event) {
    if (!Focused()) return;
    if (event.KeyCode == KeyCode::Down || event.KeyCode == 0xA000) { // Down, Alt+Down
        ConsumeEvent(event);
        Popup();
        return;
    }
    // A letter chooses that drive (Alt+letter belongs to labels and buttons).
    if (event.Shift & 0x08) return;
    const char c = static_cast<char>(event.CharCode);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        // A letter with no present drive is left unconsumed.
        if (Drive* d = KnownDrive(c)) {
            ConsumeEvent(event);
            SelectDrive(d, true);
        }
    }
}

void DriveSelector::HandleMouseDown(Event& event) {
    // Stops when the selecting click was used up by SelectOnMouseDown; otherwise the same click
    // goes on to open the list.
    if (SelectOnMouseDown(event) && event.What == EvNothing) return;
    TakeFocus();
    ConsumeEvent(event);
    Popup();
}

void DriveSelector::HandleBroadcast(Event& event) {
    View::HandleBroadcast(event);
    if (event.What != EvBroadcast || event.Command != CmdDriveReread) return;
    Drive* drive = CurrentDrive();
    // The sender passes the drive's address in Info, so a selector showing another drive ignores
    // the message. The event is not consumed, which leaves it to other receivers.
    if (drive == nullptr || event.Info != drive) return;
    // The medium may have changed: the label and the kind are read again.
    drive->ReadRecord();
    // Setting the same drive again builds a new item. That is needed because the icon was picked
    // from the device type when the old item was made, and ReadRecord may have changed it.
    SetDrive(drive);
}

void DriveSelector::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    if (bit & StateFocused) RedrawLinkedLabels(*this);
}

// The record holds the drive's address, not the drive, so it is only meaningful during this run.
// memcpy is used so that the field needs no alignment. Mode 1 with a null pointer empties the
// selector, and it sends no broadcast; mode 0 or a null record only asks for the size.
std::size_t DriveSelector::TransferData(int mode, void* record) {
    constexpr std::size_t size = sizeof(Drive*);
    if (record == nullptr || mode == 0) return size;
    if (mode == 1) {
        Drive* drive = nullptr;
        std::memcpy(&drive, record, size);
        SetDrive(drive);
    } else if (mode == 2) {
        Drive* drive = CurrentDrive();
        std::memcpy(record, &drive, size);
    }
    return size;
}

void DriveSelector::Load(Stream& stream) {
    View::Load(stream);
    // The drive is not part of the stored form: a loaded selector is empty until SetDrive or a
    // mode 1 transfer gives it one.
    ReplaceItem(nullptr);
}

void DriveSelector::Store(Stream& stream) const {
    View::Store(stream);
}

// --- Drive list box ------------------------------------------------------------------------

DriveListBox::DriveListBox(const Rect& bounds, std::unique_ptr<DriveCollection> drives,
                           DriveSelector* selector)
    : ListBox(bounds, 1, nullptr) {
    Init(bounds, std::move(drives), selector);
}

void DriveListBox::Init(const Rect& bounds, std::unique_ptr<DriveCollection> drives,
                        DriveSelector* selector) {
    SetBounds(bounds);
    Selector = selector;
    SetList(std::move(drives));
}

DriveCollection* DriveListBox::Drives() const {
    return dynamic_cast<DriveCollection*>(List());
}

void DriveListBox::FocusDrive(const Drive* drive) {
    if (DriveCollection* drives = Drives()) {
        const int i = drives->IndexOfDrive(drive);
        // A drive missing from the list leaves the focus where it was.
        if (i >= 0) MoveFocusTo(i);
    }
}

// Hands the focused drive to the selector with announcement on, so picking the drive already shown
// leads to the check for a changed medium. False when there is no drive at the focus or no
// selector.
bool DriveListBox::PickFocused() {
    DriveCollection* drives = Drives();
    Drive* drive = drives != nullptr ? drives->DriveAt(FocusIndex) : nullptr;
    if (drive == nullptr || Selector == nullptr) return false;
    Selector->SelectDrive(drive, true);
    return true;
}

std::string DriveListBox::ItemText(std::int32_t index) const {
    DriveCollection* drives = Drives();
    DriveItem* item = drives != nullptr ? drives->ItemAt(index) : nullptr;
    return item != nullptr ? item->Caption() : std::string();
}

void DriveListBox::DrawItem(DrawContext& dc, std::int32_t index, const Rect& r,
                            std::uint16_t color) {
    DriveCollection* drives = Drives();
    DriveItem* item = drives != nullptr ? drives->ItemAt(index) : nullptr;
    if (item != nullptr)
        item->Draw(dc, r, color);
    else
        dc.FillRect(r, Background(color));
}

void DriveListBox::ItemChosen(std::int32_t index) {
    // In a drop-down the choice only ends the loop; RunDropDownList calls PickFocused afterwards.
    // Elsewhere the drive is picked at once, but only if the chosen row is also the focused one.
    if (ChooseEndsModal) {
        EndModal(Cmd::Ok);
        return;
    }
    if (index == FocusIndex) PickFocused();
}

std::size_t DriveListBox::TransferData(int, void*) {
    // The list adds nothing to a data record; the selector transfers the drive.
    return 0;
}

// --- Drop-down -----------------------------------------------------------------------------

std::uint16_t RunDropDownList(View& anchor, const Rect& screenBounds,
                              const std::function<std::unique_ptr<ListViewer>(const Rect&)>& make) {
    Application* app = anchor.App();
    if (app == nullptr) return Cmd::Cancel;
    auto window = std::make_unique<PopupWindow>(
        KeepPopupOnScreen(screenBounds, app->Extent(), anchor.ScreenRect().Top), std::string());
    std::unique_ptr<ListViewer> made = make(window->InteriorBounds(0));
    if (made == nullptr) return Cmd::Cancel;
    ListViewer* list = window->Insert(std::move(made));
    // The rows are measured in the list's own font, which may be taller than the anchor's
    // the bounds were counted in: the window grows until every row shows, as far as the
    // screen allows, so that no entry lies hidden below the last row shown.
    const int missing = list->Columns <= 1 ? list->Range * list->RowHeight() - list->Size.Y : 0;
    if (missing > 0) {
        Rect grown = window->Bounds();
        // The window becomes at most as high as the screen; KeepPopupOnScreen then places the
        // larger rectangle, and the list is fitted to the new interior.
        grown.Bottom = std::min(grown.Bottom + missing, grown.Top + app->Extent().Height());
        window->BoundsChanged(KeepPopupOnScreen(grown, app->Extent(), anchor.ScreenRect().Top));
        list->BoundsChanged(window->InteriorBounds(0));
    }
    // Must be set before the loop starts, since ItemChosen reads it to decide whether a choice
    // ends the drop-down.
    list->ChooseEndsModal = true;
    list->TakeFocus();
    const std::uint16_t end = app->ExecView(window.get());
    if (end == Cmd::Ok)
        if (auto* drives = dynamic_cast<DriveListBox*>(list)) drives->PickFocused();
    window.reset();
    // The focus goes back to the anchor after a cancelled list as well.
    anchor.TakeFocus();
    return end;
}

DriveDropDown::DriveDropDown() {
    Title.assign(1, '\x19'); // the down arrow
}

DriveDropDown::DriveDropDown(const Rect& bounds, DriveSelector* selector)
    : Button(bounds, "\x19", 0), Selector(selector) {}

std::unique_ptr<ListViewer> DriveDropDown::CreateList(const Rect& bounds) {
    // Icons follow the selector's font, so the list and the field show the same size.
    const int sizeIndex = Selector != nullptr ? Selector->IconSizeIndex() : 0;
    auto drives = std::make_unique<DriveCollection>(TheDriveList().size(), 2);
    drives->AddKnownDrives({}, sizeIndex);
    auto box = std::make_unique<DriveListBox>(bounds, std::move(drives), Selector);
    if (Selector != nullptr) box->FocusDrive(Selector->CurrentDrive());
    return box;
}

bool DriveDropDown::DropDown() {
    if (Selector == nullptr) return false;
    const Rect sel = Selector->ScreenRect();
    const Rect me = ScreenRect();
    const int rowHeight = Selector->GetFont().Height() + 2;
    const int frame = 2 * FrameBorderWidths[DefaultFrameStyle];
    // Spans from the selector's left edge to the further of the two right edges: a selector at 10
    // to 100 with a button at 100 to 116 gives a list from 10 to 116. The selector is the anchor,
    // so it, not the button, receives the focus afterwards.
    const Rect r(sel.Left, sel.Bottom, std::max(sel.Right, me.Right),
                 sel.Bottom + ListRowsShown * rowHeight + frame + TitleBarHeight);
    return RunDropDownList(*Selector, r, [this](const Rect& b) { return CreateList(b); }) ==
           Cmd::Ok;
}

void DriveDropDown::Press() {
    DropDown();
}

void DriveDropDown::HandleKey(Event& event) {
    // The selector answers Down with its own Popup; whichever of the two gets the key first
    // consumes it, so only one list opens.
    if (Selector != nullptr && Selector->Focused() && event.KeyCode == KeyCode::Down) {
        ConsumeEvent(event);
        DropDown();
        return;
    }
    Button::HandleKey(event);
}

void DriveDropDown::Load(Stream& stream) {
    Button::Load(stream);
    // The link follows the button's own fields, in the order Store writes them.
    ReadSiblingLink(stream, Selector);
}

void DriveDropDown::Store(Stream& stream) const {
    Button::Store(stream);
    WriteSiblingLink(stream, Selector);
}

} // namespace kit
