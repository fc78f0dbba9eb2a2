// The window list, mouse options and video-mode dialogs, and their builders.
#include "kit/dialogs/system_dialogs.h"

#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/controls/validator.h"
#include "kit/core/resource_file.h"
#include "kit/core/stream.h"
#include "kit/core/string_collection.h"
#include "kit/core/string_list.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog_texts.h"
#include "kit/dialogs/message_box.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/input/event_pump.h"
#include "platform/input/mouse_driver.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kit {

namespace {

// Provides dialogs that list the desktop's windows, edit the mouse sensitivity and choose a video
// mode, together with functions that build them in code. A dialog can come from its builder or
// from a stream, where Load restores the links to its controls; both ways lead to the same
// members, which may be null after loading. The window list trades a view pointer with its caller
// through TransferData, while the mouse dialog reads and sets the driver itself around its modal
// run. The video dialog needs its modes listed before the current one can be focused, and the mode
// is changed after the run ends with OK.
std::string Text(std::uint16_t id) {
    return std::string(TheStringList().Get(id));
}

// OK, Cancel and Help in a column at x, from y down.
void AddButtonColumn(Dialog& d, int x, int y, bool withDelete) {
    // Captures y by reference, so each call places its button 32 pixels lower. Starting at 52 with
    // Delete, the tops are 52, 84, 116 and 148.
    auto add = [&](std::string title, std::uint16_t command, std::uint8_t flags) {
        d.Insert(
            std::make_unique<Button>(Rect(x, y, x + 92, y + 26), std::move(title), command, flags));
        y += 32;
    };
    add(Text(TextId::Ok), Cmd::Ok, ButtonDefault);
    if (withDelete) add(Text(TextId::WindowListDelete), CmdWindowListDelete, 0);
    add(Text(TextId::Cancel), Cmd::Cancel, 0);
    add(Text(TextId::Help), Cmd::Help, 0);
}

// Reads the leading digits and caps them, so "250" with a maximum of 100 gives 100. Empty text,
// text without a leading digit and a number too large for unsigned give 0; characters after the
// digits are ignored.
std::uint16_t ParseNumber(const std::string& text, std::uint16_t max) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p == text.data()) return 0;
    return static_cast<std::uint16_t>(std::min<unsigned>(value, max));
}

// Four digits at most, and the filter admits digits alone. The upper limit is applied later by
// ParseNumber, not while typing.
std::unique_ptr<InputLine> NumberLine(const Rect& r) {
    return std::make_unique<InputLine>(
        r, 4, std::make_unique<FilterValidator>(MakeCharSet("0123456789")));
}

} // namespace

// --- Window list ---------------------------------------------------------------------------

void WindowListBox::SetWindows(std::vector<View*> windows) {
    // Stored first because ItemText takes the titles from here. The vector holds plain pointers
    // and owns no window.
    Windows = std::move(windows);
    // The collection receives no strings; its size argument is capped before the cast to int.
    auto texts = std::make_unique<StringCollection>(
        static_cast<int>(std::min<std::size_t>(Windows.size(), MaxCollectionSize)), 4);
    SetList(std::move(texts)); // the texts come from ItemText
    // The row count has to be set by hand, since the collection handed over is empty.
    SetRangeAndItemSize(static_cast<std::int32_t>(Windows.size()), ItemWidth, ItemHeight, true);
    if (Range > 0) MoveFocusTo(0);
}

// Null when the list is empty or the focus lies outside it. The pointer is good for as long as the
// window exists, so callers relist after closing one.
View* WindowListBox::FocusedWindow() const {
    if (FocusIndex < 0 || FocusIndex >= static_cast<std::int32_t>(Windows.size())) return nullptr;
    return Windows[static_cast<std::size_t>(FocusIndex)];
}

std::string WindowListBox::ItemText(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(Windows.size())) return {};
    const View* v = Windows[static_cast<std::size_t>(index)];
    std::string title;
    if (const auto* w = dynamic_cast<const Window*>(v)) {
        // A numbered window shows its number first: number 3 titled Report reads "3  Report".
        // Views that are not windows fall through to the untitled text.
        title = w->GetTitle();
        if (w->Number > 0) title = std::to_string(w->Number) + "  " + title;
    }
    if (title.empty()) title = Text(TextId::UntitledWindow);
    return title;
}

// The list adds nothing to a data record; the dialog's own TransferData moves the single pointer.
std::size_t WindowListBox::TransferData(int, void*) {
    return 0;
}

WindowListDialog::WindowListDialog(const Rect& bounds, std::string title)
    : Dialog(bounds, std::move(title)) {}

void WindowListDialog::ListWindows(Desktop* desktop) {
    // Remembered so that the list can be rebuilt after a window is deleted.
    desktop_ = desktop;
    std::vector<View*> windows;
    // Leaves out the dialog itself, hidden windows, modal ones and children that are not windows.
    // A null desktop gives an empty list.
    if (desktop != nullptr)
        for (View* v : desktop->Children())
            if (v != this && dynamic_cast<Window*>(v) != nullptr && v->Visible() &&
                !v->GetState(StateModal))
                windows.push_back(v);
    if (List != nullptr) List->SetWindows(std::move(windows));
}

// The record is one View pointer with a different meaning each way: going in (1) it is the desktop
// to list, coming out (2) it is the focused window or null. The caller has to store the desktop as
// a View*, because the bytes are read back as that type. A null record or mode 0 just asks for the
// size.
std::size_t WindowListDialog::TransferData(int mode, void* record) {
    constexpr std::size_t size = sizeof(View*);
    if (record == nullptr || mode == 0) return size;
    if (mode == 1) {
        View* in = nullptr;
        std::memcpy(&in, record, size);
        // The cast gives null for null or for a view that is not a desktop, and the list is then
        // empty.
        ListWindows(dynamic_cast<Desktop*>(in));
    } else if (mode == 2) {
        View* out = List != nullptr ? List->FocusedWindow() : nullptr;
        std::memcpy(record, &out, size);
    }
    return size;
}

void WindowListDialog::HandleCommand(Event& event) {
    if (event.What == EvCommand && event.Command == CmdWindowListDelete) {
        ConsumeEvent(event);
        if (View* w = List != nullptr ? List->FocusedWindow() : nullptr) {
            // Saved now because relisting moves the focus back to the first row.
            const std::int32_t at = List->FocusIndex;
            SendViewMessage(w, EvCommand, Cmd::Close, nullptr);
            // The close may have destroyed the window, so its pointer must not stay in the list. A
            // window that refused to close is simply listed again.
            ListWindows(desktop_);
            // Keeps the focus near the old place: with row 2 of three closed, the range is 2 and
            // the focus goes to row 1.
            if (List->Range > 0) List->MoveFocusTo(std::min(at, List->Range - 1));
        }
        return;
    }
    Dialog::HandleCommand(event);
}

bool WindowListDialog::Validate(std::uint16_t command, void* info) {
    // For command 0 the dialog also insists on having its list, which can be missing after a Load.
    if (command == 0) return Dialog::Validate(command, info) && List != nullptr;
    return Dialog::Validate(command, info);
}

void WindowListDialog::Load(Stream& stream) {
    Dialog::Load(stream);
    // The link follows the dialog's form in the stream, in the order Store writes it.
    List = ReadChildLink<WindowListBox>(stream);
    if (List != nullptr) List->ChooseEndsModal = true;
}

void WindowListDialog::Store(Stream& stream) const {
    Dialog::Store(stream);
    WriteChildLink(stream, List);
}

std::unique_ptr<Dialog> BuildWindowListDialog() {
    auto d =
        std::make_unique<WindowListDialog>(Rect(0, 0, 400, 260), Text(TextId::WindowListTitle));
    d->Options |= OptionCentred;
    // The bar comes before the list because the list's constructor takes it; the label comes after
    // the list for the same reason.
    auto* bar = d->Insert(std::make_unique<ScrollBar>(Rect(266, 52, 282, 240)));
    d->List = d->Insert(std::make_unique<WindowListBox>(Rect(16, 52, 266, 240), 1, bar));
    d->List->ChooseEndsModal = true;
    d->Insert(
        std::make_unique<Label>(Rect(16, 30, 266, 50), Text(TextId::WindowListWindows), d->List));
    AddButtonColumn(*d, 296, 52, true);
    d->SetCurrent(d->List);
    return d;
}

// --- Mouse options -------------------------------------------------------------------------

MouseSettings ReadMouseSettings(Application& app) {
    const platform::MouseSensitivity s = app.Pump().Mouse().GetSensitivity();
    // The -1 stands for no profile and makes ShowSettings disable the profile buttons.
    return {s.horizontal, s.vertical, s.threshold, -1};
}

void ApplyMouseSettings(Application& app, const MouseSettings& settings) {
    // The driver has no acceleration profiles: only the sensitivity is set.
    app.Pump().Mouse().SetSensitivity(std::min(settings.Horizontal, MaxMouseSpeed),
                                      std::min(settings.Vertical, MaxMouseSpeed),
                                      std::min(settings.Threshold, MaxMouseThreshold));
}

MouseDialog::MouseDialog(const Rect& bounds, std::string title)
    : Dialog(bounds, std::move(title)) {}

// Fills whichever controls exist and remembers the profile for EditedSettings.
void MouseDialog::ShowSettings(const MouseSettings& settings) {
    if (HorizontalLine != nullptr) HorizontalLine->SetText(std::to_string(settings.Horizontal));
    if (VerticalLine != nullptr) VerticalLine->SetText(std::to_string(settings.Vertical));
    if (ThresholdLine != nullptr) ThresholdLine->SetText(std::to_string(settings.Threshold));
    profile_ = settings.Profile;
    if (ProfileButtons != nullptr) {
        // A profile outside 0 to MouseProfiles - 1 disables the whole group and leaves it
        // unmarked.
        const bool supported = settings.Profile >= 0 && settings.Profile < MouseProfiles;
        ProfileButtons->SetEnableMask(supported ? 0xFFFFFFFFu : 0u);
        // No profile (-1): none is marked.
        ProfileButtons->Value =
            supported ? static_cast<std::uint32_t>(settings.Profile) : RadioButtons::NoItem;
        // Value was assigned directly, so the redraw is requested here.
        ProfileButtons->DrawView();
    }
}

// Reads the lines back with the driver's limits applied. A control that is missing leaves its
// field at the default of MouseSettings.
MouseSettings MouseDialog::EditedSettings() const {
    MouseSettings s;
    if (HorizontalLine != nullptr)
        s.Horizontal = ParseNumber(HorizontalLine->Text(), MaxMouseSpeed);
    if (VerticalLine != nullptr) s.Vertical = ParseNumber(VerticalLine->Text(), MaxMouseSpeed);
    if (ThresholdLine != nullptr)
        s.Threshold = ParseNumber(ThresholdLine->Text(), MaxMouseThreshold);
    s.Profile = profile_;
    // With profile -1 the buttons hold NoItem, which is not a profile number, so the remembered -1
    // is returned instead.
    if (profile_ >= 0 && ProfileButtons != nullptr)
        s.Profile = static_cast<std::int16_t>(ProfileButtons->Value);
    return s;
}

std::uint16_t MouseDialog::Execute() {
    Application* app = App();
    // Each run starts from the driver's present values, replacing whatever the lines held.
    if (app != nullptr) ShowSettings(ReadMouseSettings(*app));
    const std::uint16_t result = Dialog::Execute();
    // The driver is touched on OK alone, so the other endings need nothing undone.
    if (result == Cmd::Ok && app != nullptr) ApplyMouseSettings(*app, EditedSettings());
    return result;
}

// No record is exchanged: Execute moves the settings in and out itself.
std::size_t MouseDialog::TransferData(int, void*) {
    return 0;
}

void MouseDialog::Load(Stream& stream) {
    Dialog::Load(stream);
    // These four reads have to keep the order of the writes in Store; otherwise links would land
    // on the wrong controls.
    HorizontalLine = ReadChildLink<InputLine>(stream);
    VerticalLine = ReadChildLink<InputLine>(stream);
    ThresholdLine = ReadChildLink<InputLine>(stream);
    ProfileButtons = ReadChildLink<RadioButtons>(stream);
}

void MouseDialog::Store(Stream& stream) const {
    Dialog::Store(stream);
    WriteChildLink(stream, HorizontalLine);
    WriteChildLink(stream, VerticalLine);
    WriteChildLink(stream, ThresholdLine);
    WriteChildLink(stream, ProfileButtons);
}

std::unique_ptr<Dialog> BuildMouseDialog() {
    auto d = std::make_unique<MouseDialog>(Rect(0, 0, 420, 260), Text(TextId::MouseTitle));
    d->Options |= OptionCentred;
    const std::uint16_t labels[] = {TextId::MouseHorizontal, TextId::MouseVertical,
                                    TextId::MouseThreshold};
    InputLine* lines[3] = {};
    int y = 34;
    // Rows start at 34, 62 and 90. The order of the labels has to match the assignments to the
    // three members below.
    for (int i = 0; i < 3; ++i) {
        lines[i] = d->Insert(NumberLine(Rect(230, y, 290, y + 20)));
        d->Insert(std::make_unique<Label>(Rect(16, y, 226, y + 20), Text(labels[i]), lines[i]));
        y += 28;
    }
    d->HorizontalLine = lines[0];
    d->VerticalLine = lines[1];
    d->ThresholdLine = lines[2];
    std::vector<std::string> profiles;
    // Relies on the profile captions having consecutive string ids from MouseProfileFirst.
    for (int i = 0; i < MouseProfiles; ++i)
        profiles.push_back(Text(static_cast<std::uint16_t>(TextId::MouseProfileFirst + i)));
    d->ProfileButtons =
        d->Insert(std::make_unique<RadioButtons>(Rect(16, 140, 290, 240), std::move(profiles)));
    // Disabled until ShowSettings is given a profile in range.
    d->ProfileButtons->SetEnableMask(0);
    d->Insert(std::make_unique<Label>(Rect(16, 118, 290, 138), Text(TextId::MouseProfile),
                                      d->ProfileButtons));
    AddButtonColumn(*d, 312, 34, false);
    d->SetCurrent(d->HorizontalLine);
    return d;
}

// --- Video modes ---------------------------------------------------------------------------

VideoModeDialog::VideoModeDialog(const Rect& bounds, std::string title)
    : Dialog(bounds, std::move(title)) {}

// Rebuilds the mode numbers and their captions side by side. TransferData turns a row into an
// index of Modes, so the two must stay in step.
void VideoModeDialog::ListModes(std::span<const VideoModeInfo> modes) {
    Modes.clear();
    auto texts = std::make_unique<StringCollection>(static_cast<int>(modes.size()), 4);
    const std::string format = Text(TextId::VideoModeFormat);
    for (const VideoModeInfo& m : modes) {
        Modes.push_back(m.Mode);
        texts->InsertText(FormatText(format, {m.Width, m.Height, m.Colors}));
    }
    if (List != nullptr) List->SetList(std::move(texts));
}

// The record is one 16-bit mode number. Going in, it moves the focus to the matching row: with
// Modes holding 5 and 7, a 7 focuses row 1, and an unlisted number leaves the focus alone.
std::size_t VideoModeDialog::TransferData(int mode, void* record) {
    constexpr std::size_t size = sizeof(std::uint16_t);
    if (record == nullptr || mode == 0) return size;
    std::uint16_t value = 0;
    if (mode == 1) {
        std::memcpy(&value, record, size);
        const auto it = std::find(Modes.begin(), Modes.end(), value);
        if (List != nullptr && it != Modes.end())
            List->MoveFocusTo(static_cast<std::int32_t>(it - Modes.begin()));
    } else if (mode == 2) {
        // Starting from the caller's number means that it comes back unchanged when no row is
        // focused.
        std::memcpy(&value, record, size);
        if (List != nullptr && List->FocusIndex >= 0 &&
            List->FocusIndex < static_cast<std::int32_t>(Modes.size()))
            value = Modes[static_cast<std::size_t>(List->FocusIndex)];
        std::memcpy(record, &value, size);
    }
    return size;
}

namespace {

// The display's modes that are offered: those of at least 640 x 480. The display also has
// 640 x 400, too small for a desktop laid out for 640 x 480 (programs refuse to start on it).
std::vector<VideoModeInfo> OfferedModes(const Graphics& gfx) {
    std::vector<VideoModeInfo> modes;
    for (const VideoModeInfo& m : gfx.AvailableModes())
        if (m.Width >= 640 && m.Height >= 480) modes.push_back(m);
    return modes;
}

// Enters the chosen mode when it is not the one that was in force; a refused mode is
// reported and the old one stays.
void ChangeToChosenMode(Application& app, std::uint16_t old, std::uint16_t chosen) {
    if (chosen == old) return;
    // A nonzero result means that the switch was refused; the number of the refused mode goes into
    // the message.
    if (app.Gfx.ChangeVideoMode(chosen) != 0)
        MessageBox(MessageRef(TextId::VideoModeFailed), {FormatParam(chosen)},
                   MessageError | MessageOk);
}

} // namespace

std::uint16_t VideoModeDialog::Execute() {
    Application* app = App();
    // A filled list means that the caller supplied the modes and handles the result, as
    // RunVideoModeDialog does. Listing and switching here as well would do that work twice.
    if (app == nullptr || !Modes.empty()) return Dialog::Execute();
    const std::uint16_t old = app->Gfx.VideoMode;
    ListModes(OfferedModes(app->Gfx));
    // Beginning with the current mode focuses its row and makes an OK without a focused row change
    // nothing.
    std::uint16_t chosen = old;
    TransferData(1, &chosen);
    const std::uint16_t result = Dialog::Execute();
    if (result == Cmd::Ok) {
        TransferData(2, &chosen);
        ChangeToChosenMode(*app, old, chosen);
    }
    return result;
}

void VideoModeDialog::Load(Stream& stream) {
    Dialog::Load(stream);
    List = ReadChildLink<ListBox>(stream);
    if (List != nullptr) List->ChooseEndsModal = true;
}

void VideoModeDialog::Store(Stream& stream) const {
    Dialog::Store(stream);
    WriteChildLink(stream, List);
}

std::unique_ptr<Dialog> BuildVideoModeDialog() {
    auto d = std::make_unique<VideoModeDialog>(Rect(0, 0, 400, 240), Text(TextId::VideoModeTitle));
    d->Options |= OptionCentred;
    auto* bar = d->Insert(std::make_unique<ScrollBar>(Rect(266, 52, 282, 220)));
    d->List = d->Insert(std::make_unique<ListBox>(Rect(16, 52, 266, 220), 1, bar));
    d->List->ChooseEndsModal = true;
    d->Insert(std::make_unique<Label>(Rect(16, 30, 266, 50), Text(TextId::VideoModes), d->List));
    AddButtonColumn(*d, 296, 52, false);
    d->SetCurrent(d->List);
    return d;
}

std::uint16_t RunVideoModeDialog(std::string_view key) {
    // Without a resource file, or without a dialog under the key, the answer is Cancel and nothing
    // is shown.
    std::unique_ptr<View> dialog;
    if (TheResourceFile) dialog = TheResourceFile->ReadResourceAs<View>(key);
    if (!dialog) return Cmd::Cancel;
    return RunVideoModeDialog(std::move(dialog));
}

std::uint16_t RunVideoModeDialog(std::unique_ptr<View> dialog) {
    Application* app = TheApplication();
    // A plain pointer into the dialog, used before ownership moves to the modal run and not after
    // it.
    auto* modes = dynamic_cast<VideoModeDialog*>(dialog.get());
    if (app == nullptr || modes == nullptr) return Cmd::Cancel;
    // Must come before the run, because the record can focus the current mode only when Modes is
    // filled. It also makes Execute skip its own listing and switching.
    modes->ListModes(OfferedModes(app->Gfx));
    const std::uint16_t old = app->Gfx.VideoMode;
    std::uint16_t chosen = old;
    const std::uint16_t result = RunModalDialog(std::move(dialog), &chosen);
    if (result == Cmd::Ok) ChangeToChosenMode(*app, old, chosen);
    return result;
}

// --- Builders ------------------------------------------------------------------------------

std::span<const KitDialogBuilder> KitDialogBuilders() {
    // Static because the returned span points into the table and has to remain valid after the
    // call.
    static const KitDialogBuilder builders[] = {
        {WindowListDialogKey, BuildWindowListDialog},
        {MouseDialogKey, BuildMouseDialog},
        {VideoModeDialogKey, BuildVideoModeDialog},
    };
    return builders;
}

} // namespace kit
