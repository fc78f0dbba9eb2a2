// Drive selector and drop-down, window list, video-mode and mouse dialogs, the label's focus
// redraw, and the stored forms of the dialogs' classes.
#include "dialogs_fixture.h"

#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/control_types.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog_texts.h"
#include "kit/dialogs/dialog_types.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/dialogs/file_dialog.h"
#include "kit/dialogs/system_dialogs.h"
#include "kit/menus/menu_types.h"
#include "kit/views/desktop.h"
#include "kit/views/view_types.h"
#include "platform/input/mouse_driver.h"

#include <algorithm>
#include <map>
#include <cstring>

namespace kit {
namespace {

using testing::DialogFixture;

std::vector<std::string> Items(const ListBox& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Range; ++i)
        out.push_back(list.ItemText(i));
    return out;
}

// A group that records the broadcasts reaching it (its children's first).
class Recorder : public Group {
public:
    explicit Recorder(const Rect& r) : Group(r) {}
    std::vector<std::pair<std::uint16_t, void*>> Got;
    void HandleBroadcast(Event& e) override {
        if (e.Command == CmdDriveChanged || e.Command == CmdDriveReread)
            Got.emplace_back(e.Command, e.Info);
    }
};

using DriveSelectorTest = DialogFixture;

TEST_F(DriveSelectorTest, AnnouncesNewDrivesToTheOwnerAndRereadsToTheDesktop) {
    Application& app = StartApp();
    auto* owner = app.GetDesktop()->Insert(std::make_unique<Recorder>(Rect(0, 0, 300, 100)));
    auto* other = app.GetDesktop()->Insert(std::make_unique<Recorder>(Rect(0, 0, 10, 10)));
    auto* sel = owner->Insert(std::make_unique<DriveSelector>(Rect(0, 0, 200, 22)));
    Drive* c = LookupDrive("C:");
    Drive* d = LookupDrive("D:");
    sel->SetDrive(c);
    EXPECT_TRUE(owner->Got.empty());

    sel->SelectDrive(d, true);
    EXPECT_EQ(sel->CurrentDrive(), d);
    ASSERT_EQ(owner->Got.size(), 1u);
    EXPECT_EQ(owner->Got[0], std::make_pair(CmdDriveChanged, static_cast<void*>(d)));
    EXPECT_TRUE(other->Got.empty());

    // The shown drive again: a host drive has no change line, so it is always re-read, and
    // every view on the desktop hears it.
    sel->SelectDrive(d, true);
    ASSERT_EQ(other->Got.size(), 1u);
    EXPECT_EQ(other->Got[0], std::make_pair(CmdDriveReread, static_cast<void*>(d)));
    EXPECT_EQ(owner->Got.back(), other->Got[0]);
    // Without announce nothing is sent.
    sel->SelectDrive(c, false);
    sel->SelectDrive(c, false);
    EXPECT_EQ(other->Got.size(), 1u);
    EXPECT_EQ(sel->CurrentDrive(), c);

    // 854 for the shown drive reads its record again: a new label shows.
    ASSERT_EQ(drives_.Services().SetLabel('C', "FRESH"), 0);
    EXPECT_EQ(sel->CurrentItem()->Caption(), "C:  Fixed disk");
    SendViewMessage(app.GetDesktop(), EvBroadcast, CmdDriveReread, d);
    EXPECT_EQ(sel->CurrentItem()->Caption(), "C:  Fixed disk"); // another drive's notice
    SendViewMessage(app.GetDesktop(), EvBroadcast, CmdDriveReread, c);
    EXPECT_EQ(sel->CurrentItem()->Caption(), "C:  FRESH");

    // Data: the drive pointer.
    Drive* record = nullptr;
    EXPECT_EQ(sel->TransferData(0, nullptr), sizeof record);
    sel->TransferData(2, &record);
    EXPECT_EQ(record, c);
    record = d;
    sel->TransferData(1, &record);
    EXPECT_EQ(sel->CurrentDrive(), d);
}

TEST_F(DriveSelectorTest, DropDownListsKnownDrivesAndPicksIntoTheSelector) {
    // In the list (A:, C:, D:) the selector's C: is focused; Down and Enter choose D:.
    Application& app = StartApp("key Down\nkey Enter\n");
    auto* owner = app.GetDesktop()->Insert(std::make_unique<Recorder>(Rect(0, 0, 300, 100)));
    auto* sel = owner->Insert(std::make_unique<DriveSelector>(Rect(0, 0, 200, 22)));
    auto* drop = owner->Insert(std::make_unique<DriveDropDown>(Rect(200, 0, 222, 22), sel));
    sel->SetDrive(LookupDrive("C:"));

    std::unique_ptr<ListViewer> list = drop->CreateList(Rect(0, 0, 200, 100));
    auto* box = dynamic_cast<DriveListBox*>(list.get());
    ASSERT_NE(box, nullptr);
    // The map may add a drive for the program's own directory after these.
    std::vector<std::string> items = Items(*box);
    ASSERT_GE(items.size(), 3u);
    items.resize(3);
    EXPECT_EQ(items, (std::vector<std::string>{"A:  Floppy disk", "C:  Fixed disk", "D:  SRC"}));
    EXPECT_EQ(box->FocusIndex, 1);

    // A collection can be restricted, as the program's diskette list does.
    DriveCollection floppies(2, 2);
    floppies.AddKnownDrives([](const Drive& d) { return d.deviceType == 7; });
    ASSERT_EQ(floppies.Count(), 1);
    EXPECT_EQ(floppies.DriveAt(0)->text, "A:");
    EXPECT_EQ(floppies.IndexOfDrive(LookupDrive("C:")), -1);

    EXPECT_TRUE(drop->DropDown());
    EXPECT_EQ(sel->CurrentDrive(), LookupDrive("D:"));
    ASSERT_EQ(owner->Got.size(), 1u);
    EXPECT_EQ(owner->Got[0].first, CmdDriveChanged);
}

using WindowListTest = DialogFixture;

TEST_F(WindowListTest, ListsTheDesktopsWindowsAndGivesTheChosenOne) {
    // Front to back: Three, Two, One; Down and Enter choose Two.
    Application& app = StartApp("key Down\nkey Enter\n");
    Desktop* desk = app.GetDesktop();
    std::vector<Window*> w;
    for (const char* t : {"One", "Two", "Three"})
        w.push_back(desk->Insert(std::make_unique<Window>(Rect(0, 0, 200, 100), t)));
    auto dialog = BuildWindowListDialog();
    auto* list = dynamic_cast<WindowListDialog*>(dialog.get());
    ASSERT_NE(list, nullptr);
    View* record = desk;
    EXPECT_EQ(list->TransferData(0, nullptr), sizeof record);
    list->TransferData(1, &record);
    ASSERT_EQ(list->List->Range, 3);
    EXPECT_EQ(list->List->ItemText(0), "Three");
    EXPECT_EQ(list->List->ItemText(2), "One");

    EXPECT_EQ(RunModalDialog(std::move(dialog), &record), Cmd::Ok);
    EXPECT_EQ(record, w[1]);
}

TEST_F(WindowListTest, DeleteClosesTheFocusedWindowAndListsAgain) {
    // Down to Two, Alt+D deletes it, Esc cancels: the record keeps the desktop.
    Application& app = StartApp("key Down\nkey Alt+D\nkey Esc\n");
    Desktop* desk = app.GetDesktop();
    for (const char* t : {"One", "Two", "Three"})
        desk->Insert(std::make_unique<Window>(Rect(0, 0, 200, 100), t));
    View* record = desk;
    EXPECT_EQ(RunModalDialog(BuildWindowListDialog(), &record), Cmd::Cancel);
    EXPECT_EQ(record, desk);
    std::vector<std::string> left;
    for (View* v : desk->Children())
        if (auto* win = dynamic_cast<Window*>(v)) left.push_back(win->GetTitle());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"One", "Three"}));
}

using VideoModeTest = DialogFixture;

// The modes the dialog offers: the display's, without 640 x 400.
const std::vector<std::uint16_t> OfferedModes = {0x12, 0x101, 0x103, 0x105, 0x107};

TEST_F(VideoModeTest, ChangesTheModeThroughGraphicsAndKeepsTheOldOneOnFailure) {
    Application& app = StartApp();
    ASSERT_EQ(app.Gfx.VideoMode, Mode640x480x16);
    // Through the hook: the list offers the modes with the mode in force focused; the
    // user takes 800 x 600.
    ModalDialogHook() = [](View& view, void* record) -> std::uint16_t {
        auto& d = dynamic_cast<VideoModeDialog&>(view);
        EXPECT_EQ(d.Modes, OfferedModes);
        EXPECT_EQ(Items(*d.List),
                  (std::vector<std::string>{"640 x 480, 16 colours", "640 x 480, 256 colours",
                                            "800 x 600, 256 colours", "1024 x 768, 256 colours",
                                            "1280 x 1024, 256 colours"}));
        EXPECT_EQ(d.Modes[static_cast<std::size_t>(d.List->FocusIndex)], Mode640x480x16);
        const auto at = std::find(d.Modes.begin(), d.Modes.end(), 0x103) - d.Modes.begin();
        d.List->MoveFocusTo(static_cast<std::int32_t>(at));
        d.TransferData(2, record);
        return Cmd::Ok;
    };
    EXPECT_EQ(RunVideoModeDialog(BuildVideoModeDialog()), Cmd::Ok);
    EXPECT_EQ(app.Gfx.VideoMode, 0x103);
    EXPECT_EQ(app.Gfx.ScreenPixelWidth(), 800);
    EXPECT_TRUE(Messages.empty());

    // A mode the display refuses: reported, the old mode stays in force.
    ModalDialogHook() = [](View&, void* record) -> std::uint16_t {
        const std::uint16_t bad = 0x1FF;
        std::memcpy(record, &bad, sizeof bad);
        return Cmd::Ok;
    };
    EXPECT_EQ(RunVideoModeDialog(BuildVideoModeDialog()), Cmd::Ok);
    EXPECT_EQ(app.Gfx.VideoMode, 0x103);
    EXPECT_EQ(app.Gfx.ScreenPixelWidth(), 800);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Id, TextId::VideoModeFailed);
    EXPECT_NE(Messages[0].Text.find("1FFh"), std::string::npos);

    // Cancel changes nothing.
    ModalDialogHook() = [](View& view, void* record) -> std::uint16_t {
        auto& d = dynamic_cast<VideoModeDialog&>(view);
        d.List->MoveFocusTo(0);
        d.TransferData(2, record);
        return Cmd::Cancel;
    };
    EXPECT_EQ(RunVideoModeDialog(BuildVideoModeDialog()), Cmd::Cancel);
    EXPECT_EQ(app.Gfx.VideoMode, 0x103);
}

TEST_F(VideoModeTest, ScriptedChoiceSwitchesTheMode) {
    // From 12h (the first entry), Down twice and Enter: the third mode listed.
    Application& app = StartApp("key Down\nkey Down\nkey Enter\n");
    EXPECT_EQ(RunVideoModeDialog(BuildVideoModeDialog()), Cmd::Ok);
    EXPECT_EQ(app.Gfx.VideoMode, OfferedModes[2]);
}

TEST_F(VideoModeTest, RunOnItsOwnTheDialogListsTheModesAndChangesTheMode) {
    // Run like any dialog from its resource, without the video-mode runner: it still lists
    // the modes with the one in force focused, and OK enters the focused one.
    Application& app = StartApp("key Down\nkey Enter\n"  // 640 x 480 x 256
                                "key Up\nkey Esc\n"      // cancelled: nothing changes
                                "key End\nkey Enter\n"); // 1280 x 1024, from 101h
    auto dialog = BuildVideoModeDialog();
    auto& modes = dynamic_cast<VideoModeDialog&>(*dialog);
    EXPECT_EQ(app.GetDesktop()->ExecView(dialog.get()), Cmd::Ok);
    EXPECT_EQ(modes.Modes, OfferedModes);
    EXPECT_EQ(Items(*modes.List).size(), OfferedModes.size());
    EXPECT_EQ(app.Gfx.VideoMode, 0x101);
    EXPECT_EQ(app.Gfx.ScreenPixelWidth(), 640);

    EXPECT_EQ(RunModalDialog(BuildVideoModeDialog(), nullptr), Cmd::Cancel);
    EXPECT_EQ(app.Gfx.VideoMode, 0x101);
    EXPECT_EQ(RunModalDialog(BuildVideoModeDialog(), nullptr), Cmd::Ok);
    EXPECT_EQ(app.Gfx.VideoMode, 0x107);
    EXPECT_EQ(app.Gfx.ScreenPixelWidth(), 1280);
    EXPECT_TRUE(Messages.empty());
}

using MouseDialogTest = DialogFixture;

TEST_F(MouseDialogTest, EditsTheSensitivityAndAppliesItOnOkOnly) {
    Application& app = StartApp("type 70\nkey Tab\ntype 30\nkey Tab\ntype 99999\nkey Enter\n"
                                "type 1\nkey Esc\n");
    app.Pump().Mouse().SetSensitivity(50, 50, 64);
    EXPECT_EQ(RunModalDialog(BuildMouseDialog(), nullptr), Cmd::Ok);
    EXPECT_EQ(app.Pump().Mouse().GetSensitivity(), (platform::MouseSensitivity{70, 30, 9999}));
    EXPECT_EQ(RunModalDialog(BuildMouseDialog(), nullptr), Cmd::Cancel);
    EXPECT_EQ(app.Pump().Mouse().GetSensitivity(), (platform::MouseSensitivity{70, 30, 9999}));
    // The driver has no acceleration profiles: they are shown, not selectable.
    auto d = BuildMouseDialog();
    auto& mouse = dynamic_cast<MouseDialog&>(*d);
    mouse.ShowSettings(ReadMouseSettings(app));
    EXPECT_EQ(mouse.ProfileButtons->EnableMask, 0u);
    EXPECT_EQ(mouse.EditedSettings().Profile, -1);
    EXPECT_EQ(mouse.TransferData(0, nullptr), 0u);
}

// Alt+letter goes to the first label or button with that letter, so a letter shared by two
// controls reaches only one of them (Alt+H once pressed Help instead of focusing a line).
TEST_F(MouseDialogTest, NoTwoControlsOfAKitDialogShareAHotLetter) {
    StartApp();
    for (const KitDialogBuilder& b : KitDialogBuilders()) {
        std::unique_ptr<Dialog> d = b.Build();
        std::map<char, std::string> owner;
        auto claim = [&](const std::string& text) {
            const char hot = HotKeyOf(text);
            if (hot == 0) return;
            const auto [it, fresh] = owner.emplace(hot, text);
            EXPECT_TRUE(fresh) << b.Key << ": '" << hot << "' in " << it->second << " and "
                               << text;
        };
        for (int i = 0; i < d->Count(); ++i) {
            View* v = d->At(i);
            if (auto* label = dynamic_cast<Label*>(v)) claim(label->Text());
            if (auto* button = dynamic_cast<Button*>(v)) claim(button->Title);
            if (auto* cluster = dynamic_cast<Cluster*>(v))
                for (const std::string& item : cluster->Items)
                    claim(item);
        }
        EXPECT_FALSE(owner.empty()) << b.Key;
    }
}

// The hot letters reach the lines they name: the edits survive and OK applies them.
TEST_F(MouseDialogTest, HotLettersFocusTheirLines) {
    Application& app = StartApp("key Alt+V\ntype 30\nkey Alt+O\ntype 70\nkey Alt+T\ntype 8\n"
                                "key Enter\n");
    app.Pump().Mouse().SetSensitivity(50, 50, 64);
    EXPECT_EQ(RunModalDialog(BuildMouseDialog(), nullptr), Cmd::Ok);
    EXPECT_EQ(app.Pump().Mouse().GetSensitivity(), (platform::MouseSensitivity{70, 30, 8}));
}

// The profiles the driver does not offer are passed over by Tab; none is marked when the
// configuration holds no profile (-1), the given one when it holds one.
TEST_F(MouseDialogTest, UnofferedProfilesTakeNoFocusAndNoneIsMarked) {
    StartApp();
    auto d = BuildMouseDialog();
    auto& mouse = dynamic_cast<MouseDialog&>(*d);
    mouse.ShowSettings({50, 50, 64, -1});
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(mouse.ProfileButtons->Marked(i)) << i;
    EXPECT_EQ(mouse.EditedSettings().Profile, -1);
    std::vector<View*> stops;
    for (int i = 0; i < d->Count() * 2; ++i) {
        d->SelectNext(true);
        stops.push_back(d->Current);
    }
    EXPECT_EQ(std::count(stops.begin(), stops.end(), mouse.ProfileButtons), 0);
    EXPECT_GT(std::count(stops.begin(), stops.end(), mouse.ThresholdLine), 0);

    mouse.ShowSettings({50, 50, 64, 2});
    EXPECT_TRUE(mouse.ProfileButtons->Marked(2));
    EXPECT_FALSE(mouse.ProfileButtons->Marked(0));
    EXPECT_EQ(mouse.EditedSettings().Profile, 2);
    bool reached = false;
    for (int i = 0; i < d->Count() * 2 && !reached; ++i) {
        d->SelectNext(true);
        reached = d->Current == mouse.ProfileButtons;
    }
    EXPECT_TRUE(reached);
}

using LabelTest = DialogFixture;

// A label that counts how often it is drawn.
class CountingLabel : public Label {
public:
    using Label::Label;
    int Draws = 0;
    void Draw(DrawContext& dc) override {
        ++Draws;
        Label::Draw(dc);
    }
};

TEST_F(LabelTest, RedrawsWhenItsControlGainsOrLosesTheFocus) {
    Application& app = StartApp();
    auto* d = app.GetDesktop()->Insert(std::make_unique<Dialog>(Rect(0, 0, 300, 200), "L"));
    auto* first = d->Insert(std::make_unique<InputLine>(Rect(100, 40, 280, 60), 10));
    auto* second = d->Insert(std::make_unique<InputLine>(Rect(100, 80, 280, 100), 10));
    auto* label =
        d->Insert(std::make_unique<CountingLabel>(Rect(10, 80, 90, 100), "~S~econd", second));
    auto* other =
        d->Insert(std::make_unique<CountingLabel>(Rect(10, 120, 90, 140), "~O~ther", nullptr));
    first->TakeFocus();
    app.FlushDrawing();
    const int before = label->Draws;
    const int otherBefore = other->Draws;
    second->TakeFocus(); // gains
    app.FlushDrawing();
    EXPECT_GT(label->Draws, before);
    const int after = label->Draws;
    first->TakeFocus(); // loses
    app.FlushDrawing();
    EXPECT_GT(label->Draws, after);
    EXPECT_EQ(other->Draws, otherBefore);
}

// --- Stored forms --------------------------------------------------------------------------

TypeRegistry MakeRegistry() {
    TypeRegistry registry;
    // Every group together: ids must not collide.
    EXPECT_TRUE(RegisterCoreTypes(registry));
    EXPECT_TRUE(RegisterViewTypes(registry));
    EXPECT_TRUE(RegisterMenuTypes(registry));
    EXPECT_TRUE(RegisterControlTypes(registry));
    EXPECT_TRUE(RegisterDialogTypes(registry));
    EXPECT_TRUE(RegisterFileDialogTypes(registry));
    EXPECT_TRUE(RegisterMouseDialogTypes(registry));
    EXPECT_TRUE(RegisterVideoModeDialogTypes(registry));
    EXPECT_TRUE(RegisterDateTimeValidatorTypes(registry));
    return registry;
}

std::vector<std::uint8_t> Stored(const TypeRegistry& registry, const Object& object) {
    MemoryStream s;
    s.SetTypeRegistry(&registry);
    s.WriteObject(&object);
    EXPECT_TRUE(s.Ok());
    return s.Bytes();
}

template <class T>
std::unique_ptr<T> Loaded(const TypeRegistry& registry, const std::vector<std::uint8_t>& bytes) {
    MemoryStream s(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    s.SetTypeRegistry(&registry);
    auto object = s.ReadObjectAs<T>();
    EXPECT_TRUE(s.Ok());
    return object;
}

void ExpectTruncationsFail(const TypeRegistry& registry, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t cut = 0; cut < bytes.size(); cut += 11) {
        MemoryStream part(std::span<const std::uint8_t>(bytes.data(), cut));
        part.SetTypeRegistry(&registry);
        EXPECT_FALSE(part.ReadObject()) << cut;
    }
}

using StoredFormTest = DialogFixture;

TEST_F(StoredFormTest, FileDialogKeepsItsMaskAndLinks) {
    StartApp();
    const TypeRegistry registry = MakeRegistry();
    ASSERT_EQ(ChangeDir("C:\\Work"), 0);
    FileDialog original("*.wkp", "Colours", "~P~alette Name",
                        FileDialogOpenButton | FileDialogReplaceButton | FileDialogHelpButton, 9);
    const auto bytes = Stored(registry, original);
    auto back = Loaded<FileDialog>(registry, bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->WildCard, "*.wkp");
    ASSERT_TRUE(back->FileName && back->FileList && back->DirList && back->DirLine &&
                back->DriveSel);
    EXPECT_EQ(back->FileName->HistoryId, 9);
    EXPECT_TRUE(back->Validate(0));
    EXPECT_EQ(Items(*back->FileList).size(), 2u); // read at load, in the current directory
    EXPECT_EQ(Stored(registry, *back), bytes);
    ExpectTruncationsFail(registry, bytes);
}

TEST_F(StoredFormTest, SystemDialogsAndDriveControlsSurvive) {
    StartApp();
    const TypeRegistry registry = MakeRegistry();
    for (const KitDialogBuilder& b : KitDialogBuilders()) {
        std::unique_ptr<Dialog> built = b.Build();
        const auto bytes = Stored(registry, *built);
        auto back = Loaded<Dialog>(registry, bytes);
        ASSERT_NE(back, nullptr) << b.Key;
        EXPECT_TRUE(back->Validate(0)) << b.Key;
        EXPECT_EQ(Stored(registry, *back), bytes) << b.Key;
        ExpectTruncationsFail(registry, bytes);
    }
    auto* w = dynamic_cast<WindowListDialog*>(
        Loaded<Dialog>(registry, Stored(registry, *BuildWindowListDialog())).release());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->List, nullptr);
    delete w;

    Group group(Rect(0, 0, 300, 40));
    auto* sel = group.Insert(std::make_unique<DriveSelector>(Rect(0, 0, 200, 22)));
    group.Insert(std::make_unique<DriveDropDown>(Rect(200, 0, 222, 22), sel));
    sel->SetDrive(LookupDrive("D:"));
    const auto bytes = Stored(registry, group);
    auto back = Loaded<Group>(registry, bytes);
    ASSERT_NE(back, nullptr);
    auto* backDrop = dynamic_cast<DriveDropDown*>(back->At(0));
    auto* backSel = dynamic_cast<DriveSelector*>(back->At(1));
    ASSERT_TRUE(backDrop && backSel);
    EXPECT_EQ(backDrop->Selector, backSel);
    EXPECT_EQ(backSel->CurrentDrive(), nullptr); // shown again only when given a drive
    EXPECT_EQ(Stored(registry, *back), bytes);
}

TEST(KitTextsTest, EveryDialogTextIsInTheKitsList) {
    for (std::uint16_t id = TextId::FileDialogFiles; id <= TextId::FileDialogName; ++id) {
        bool found = false;
        for (const KitText& t : KitTexts())
            found = found || (t.Id == id && !t.Text.empty());
        EXPECT_TRUE(found) << id;
    }
}

} // namespace
} // namespace kit
