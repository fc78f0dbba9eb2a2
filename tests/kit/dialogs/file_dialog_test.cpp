// The standard file dialog: names taken against its directory, masks and directories typed,
// the end check, drives chosen and re-read, and a scripted run.
#include "dialogs_fixture.h"

#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/dialogs/dialog_texts.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/dialogs/file_dialog.h"
#include "platform/dos/file_services.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kit {
namespace {

using testing::DialogFixture;

std::vector<std::string> Items(const ListBox& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Range; ++i)
        out.push_back(list.ItemText(i));
    return out;
}

struct NameRecord {
    std::uint8_t Name[256];
};
static_assert(sizeof(NameRecord) == 256);

void PutName(NameRecord& r, std::string_view s) {
    std::memset(r.Name, 0, sizeof r.Name);
    r.Name[0] = static_cast<std::uint8_t>(s.size());
    std::memcpy(r.Name + 1, s.data(), s.size());
}
std::string GetName(const NameRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.Name + 1), r.Name[0]);
}

class FileDialogTest : public DialogFixture {
protected:
    std::unique_ptr<FileDialog> Make(std::string mask = "*.wkp") {
        EXPECT_EQ(ChangeDir("C:\\Work"), 0);
        return std::make_unique<FileDialog>(std::move(mask), "Pick", "~N~ame",
                                            FileDialogOpenButton | FileDialogHelpButton, 0);
    }
};

TEST_F(FileDialogTest, ListsTheDirectoryAndTakesNamesAgainstIt) {
    StartApp();
    auto d = Make();
    EXPECT_EQ(d->Directory, "C:\\Work\\");
    EXPECT_EQ(Items(*d->FileList), (std::vector<std::string>{"other.wkp", "pal.wkp"}));
    EXPECT_EQ(Items(*d->DirList), (std::vector<std::string>{"..", "Deep"}));
    ASSERT_NE(d->DriveSel->CurrentDrive(), nullptr);
    EXPECT_EQ(d->DriveSel->CurrentDrive()->text, "C:");

    struct Case {
        const char* typed;
        const char* chosen;
    };
    const Case cases[] = {
        {"pal", "C:\\Work\\pal.wkp"},         // the mask's extension
        {"Deep\\x", "C:\\Work\\Deep\\x.wkp"}, // relative to the dialog's directory
        {"  a.txt ", "C:\\Work\\a.txt"},      // blanks trimmed, own extension kept
        {"", "C:\\Work\\*.wkp"},              // no name: the mask
        {"Deep\\", "C:\\Work\\Deep\\*.wkp"},  // a directory part only
        {"..\\x.wkp", "C:\\x.wkp"},
        {"D:only.txt", "D:\\only.txt"},
        {"Deep", "C:\\Work\\Deep"}, // an existing directory as it is
    };
    for (const Case& c : cases) {
        d->FileName->SetText(c.typed);
        EXPECT_EQ(d->ChosenPath(), c.chosen) << c.typed;
    }
    // The program's current directory is never changed by the dialog.
    d->FileName->SetText("Deep");
    EXPECT_FALSE(d->Validate(Cmd::Close));
    EXPECT_EQ(CurrentDirOfDrive(0), "C:\\Work");
}

// Host names are shown in code page 437 (the lists, the name line, the directory line); a name
// chosen from the list still names the host file, a typed character is taken in code page 437.
TEST_F(FileDialogTest, HostNamesAreShownInCodePage437AndNameTheirFiles) {
    StartApp();
    std::string host;
    ASSERT_EQ(platform::dos::Services().HostPathOf("C:\\Work", host), 0);
    std::ofstream(std::filesystem::path(host) / "\xC3\x84rger.wkp") << "x"; // "Ärger.wkp"
    std::filesystem::create_directory(std::filesystem::path(host) / "Gr\xC3\xB6\xC3\x9F"
                                                                    "e");
    auto d = Make();
    std::int32_t file = -1, dir = -1;
    for (std::int32_t i = 0; i < d->FileList->Range; ++i)
        if (d->FileList->ItemText(i) == "\xC3\x84rger.wkp") file = i;
    for (std::int32_t i = 0; i < d->DirList->Range; ++i)
        if (d->DirList->ItemText(i) == "Gr\xC3\xB6\xC3\x9F"
                                       "e")
            dir = i;
    ASSERT_GE(file, 0);
    ASSERT_GE(dir, 0);
    EXPECT_EQ(d->FileList->ShownText(file), "\x8Erger.wkp");
    EXPECT_EQ(d->DirList->ShownText(dir), "Gr\x94\xE1"
                                          "e");

    // Chosen from the list: the line shows it in code page 437, the path is the host's.
    d->FileList->MoveFocusTo(file);
    kit::Event chosen = kit::Event::MakeBroadcast(CmdListItemChosen, d->FileList);
    d->HandleEvent(chosen);
    EXPECT_EQ(d->FileName->Text(), "\x8Erger.wkp");
    EXPECT_EQ(d->ChosenPath(), "C:\\Work\\\xC3\x84rger.wkp");
    // Typed in code page 437 ("ähre").
    d->FileName->SetText("\x84hre");
    EXPECT_EQ(d->ChosenPath(), "C:\\Work\\\xC3\xA4hre.wkp");
}

TEST_F(FileDialogTest, EndCheckFollowsMasksAndDirectoriesAndRefusesMissingFiles) {
    StartApp();
    auto d = Make();
    // A mask: the lists follow it, the dialog stays, nothing is reported.
    d->FileName->SetText("*.txt");
    EXPECT_FALSE(d->Validate(Cmd::Close));
    EXPECT_EQ(d->WildCard, "*.txt");
    EXPECT_EQ(Items(*d->FileList), (std::vector<std::string>{"a.txt", "b.TXT"}));
    // A directory: descended into, the name line shows the mask again.
    d->FileName->SetText("Deep");
    EXPECT_FALSE(d->Validate(CmdFileOpen));
    EXPECT_EQ(d->Directory, "C:\\Work\\Deep\\");
    EXPECT_EQ(d->FileName->Text(), "*.txt");
    EXPECT_TRUE(Items(*d->FileList).empty());
    EXPECT_EQ(Items(*d->DirList), (std::vector<std::string>{".."}));
    // A directory with a mask in one go.
    d->FileName->SetText("..\\*.wkp");
    EXPECT_FALSE(d->Validate(Cmd::Close));
    EXPECT_EQ(d->Directory, "C:\\Work\\");
    EXPECT_EQ(d->WildCard, "*.wkp");
    EXPECT_TRUE(Messages.empty());

    // A missing file and a missing directory are reported and refused.
    d->FileName->SetText("nothing");
    EXPECT_FALSE(d->Validate(Cmd::Close));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Id, TextId::FileNotFound);
    EXPECT_NE(Messages[0].Text.find("C:\\Work\\nothing.wkp"), std::string::npos);
    d->FileName->SetText("no\\where.wkp");
    EXPECT_FALSE(d->Validate(CmdFileOpen));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1].Id, TextId::InvalidDirectory);
    // An existing file passes every check; Cancel always passes.
    d->FileName->SetText("pal");
    EXPECT_TRUE(d->Validate(Cmd::Close));
    EXPECT_TRUE(d->Validate(CmdFileOpen));
    d->FileName->SetText("nothing");
    EXPECT_TRUE(d->Validate(Cmd::Cancel));
    EXPECT_EQ(Messages.size(), 2u);
}

TEST_F(FileDialogTest, RecordInIsTheNameLineRecordOutIsTheChosenPath) {
    StartApp();
    auto d = Make("*.*");
    NameRecord record;
    PutName(record, "*.wkp");
    EXPECT_EQ(d->TransferData(0, nullptr), sizeof record);
    d->TransferData(1, &record);
    EXPECT_EQ(d->WildCard, "*.wkp");
    EXPECT_EQ(Items(*d->FileList).size(), 2u);
    d->FileName->SetText("other");
    d->TransferData(2, &record);
    EXPECT_EQ(GetName(record), "C:\\Work\\other.wkp");
}

TEST_F(FileDialogTest, ScriptedRunDescendsThenOpens) {
    // The name line starts selected with the mask: "Deep" + Enter descends (Open is the
    // default button and the end check refuses), then "x" + Enter opens Deep\x.wkp.
    StartApp("type Deep\nkey Enter\ntype x\nkey Enter\n");
    ASSERT_EQ(ChangeDir("C:\\Work"), 0);
    NameRecord record;
    PutName(record, "*.wkp");
    auto d = std::make_unique<FileDialog>("*.*", "Pick", "~N~ame", FileDialogOpenButton, 0);
    EXPECT_EQ(RunModalDialog(std::move(d), &record), CmdFileOpen);
    EXPECT_EQ(GetName(record), "C:\\Work\\Deep\\x.wkp");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FileDialogTest, ScriptedCancelLeavesTheRecord) {
    StartApp("type zzz\nkey Esc\n");
    ASSERT_EQ(ChangeDir("C:\\Work"), 0);
    NameRecord record;
    PutName(record, "*.wkp");
    auto d = std::make_unique<FileDialog>("*.*", "Pick", "~N~ame", FileDialogOpenButton, 0);
    EXPECT_EQ(RunModalDialog(std::move(d), &record), Cmd::Cancel);
    EXPECT_EQ(GetName(record), "*.wkp");
}

TEST_F(FileDialogTest, DrivesChosenNotReadyAndReread) {
    Application& app = StartApp();
    auto owned = Make();
    FileDialog* d = owned.get();
    app.GetDesktop()->Insert(std::move(owned));
    Drive* a = LookupDrive("A:");
    Drive* c = LookupDrive("C:");
    Drive* dd = LookupDrive("D:");
    ASSERT_TRUE(a && c && dd);

    // Another drive: its current directory is listed.
    d->DriveSel->SelectDrive(dd, true);
    EXPECT_EQ(d->Directory, "D:\\");
    EXPECT_TRUE(Items(*d->FileList).empty()); // only.txt is not a palette
    d->FileName->SetText("*.txt");
    EXPECT_FALSE(d->Validate(Cmd::Close));
    EXPECT_EQ(Items(*d->FileList), (std::vector<std::string>{"only.txt"}));

    // A drive without a medium: reported, the dialog stays where it was.
    d->DriveSel->SelectDrive(a, true);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Id, TextId::DriveNotReady);
    EXPECT_NE(Messages[0].Text.find("A:"), std::string::npos);
    EXPECT_EQ(d->Directory, "D:\\");
    EXPECT_EQ(d->DriveSel->CurrentDrive(), dd);

    // Picking the shown drive again re-reads it (854 through the desktop).
    drives_.WriteHostFile("d/new.txt", "n");
    d->DriveSel->SelectDrive(dd, true);
    EXPECT_EQ(Items(*d->FileList), (std::vector<std::string>{"new.txt", "only.txt"}));

    // The drive's medium goes away: a re-read empties the lists and the dialog still works.
    std::filesystem::remove_all(drives_.Host("d"));
    SendViewMessage(app.GetDesktop(), EvBroadcast, CmdDriveReread, dd);
    EXPECT_TRUE(Items(*d->FileList).empty());
    EXPECT_TRUE(Items(*d->DirList).empty());
    d->DriveSel->SelectDrive(c, true);
    EXPECT_EQ(d->Directory, "C:\\Work\\");
    EXPECT_EQ(Items(*d->FileList), (std::vector<std::string>{"a.txt", "b.TXT"}));
    Dispose(d);
}

} // namespace
} // namespace kit
