// Associations: the stored form and its round trip through the configuration file, refused
// lists, the lookup, the list box's rows, the validators, Add, Change and Delete with the
// program search, and the "AssocDlg" of the built resource file with Cancel and OK.
#include "filemanager/app/association_dialog.h"
#include "filemanager/app/associations.h"
#include "filemanager/app/config_file.h"
#include "filemanager/app/stream_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/dos_layer.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/app/config_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace norp {
namespace {

// Checks associations from their stored bytes up to the dialogs that edit them. The tests compare
// plain copies: Rows turns a list into Row values, Fill does the reverse for the program's list,
// and Text and Put move strings out of and into the length-prefixed fields of the edit record. The
// program's association list and the modal dialog hook are global, so set-up makes the list and
// tear-down removes both. The hook plays the user: it receives the record a dialog would edit,
// changes it and returns the ending command.
std::string Text(const std::uint8_t (&field)[256]) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}
// Writes the length to byte 0 and the text after it, with zeros behind: ".txt" becomes 4, '.',
// 't', 'x', 't', 0 and so on. The text may have at most 255 characters, as much as the length byte
// can tell and the field can hold. Taking the array by reference makes sizeof give 256 and not the
// size of a pointer.
void Put(std::uint8_t (&field)[256], std::string_view text) {
    std::memset(field, 0, sizeof field);
    field[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

struct Row {
    std::string Extension, Command;
    bool Prompt = false, Wait = false;
    bool operator==(const Row&) const = default;
};

// A null list gives no rows, so it compares equal to an empty one. The strings are copied, so a
// result taken before a change still shows the old state afterwards.
std::vector<Row> Rows(const AssociationList* list) {
    std::vector<Row> rows;
    for (int i = 0; list != nullptr && i < list->Count(); ++i)
        rows.push_back({list->At(i)->Extension, list->At(i)->Command,
                        list->At(i)->PromptForParameters, list->At(i)->WaitForEsc});
    return rows;
}

void Fill(const std::vector<Row>& rows) {
    InitAssociations();
    for (const Row& r : rows)
        TheAssociations()->Append(
            std::make_unique<Association>(r.Extension, r.Command, r.Prompt, r.Wait));
}

class Associations : public ::testing::Test {
protected:
    void SetUp() override { InitAssociations(); }
    // The hooks set by the tests capture locals of the test or the fixture itself, so they must
    // not outlive it.
    void TearDown() override {
        DoneAssociations();
        kit::ModalDialogHook() = nullptr;
    }
    testing::ProgramTextsInstalled texts;
    testing::ScriptedMessageBoxes boxes;
};

TEST_F(Associations, StoredFormByteForByte) {
    Association a(".txt", "/usr/bin/ed", true, false);
    kit::MemoryStream out;
    a.Store(out);
    const std::vector<std::uint8_t> bytes = out.Bytes();
    // A fixed 256-byte extension field (length, then up to 255 characters), the command as length
    // and its 11 characters, and one flags byte: 269 bytes, with the flags at index 268.
    ASSERT_EQ(bytes.size(), 256u + 1 + 11 + 1);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 5), ".txt");
    for (std::size_t i = 5; i < 256; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i; // unused bytes are zero
    EXPECT_EQ(bytes[256], 11);
    EXPECT_EQ(std::string(bytes.begin() + 257, bytes.begin() + 268), "/usr/bin/ed");
    EXPECT_EQ(bytes[268], 1);
    // Flags: WaitForEsc x 2 + PromptForParameters; reading tests each bit alone.
    for (std::uint8_t flags : {0, 1, 2, 3, 0xFE, 0xFF}) {
        // Swaps the last byte, the flags. 0xFE has bit 0 clear and bit 1 set, so it must read as
        // waiting without a prompt; the higher bits must have no effect.
        std::vector<std::uint8_t> b = bytes;
        b.back() = flags;
        kit::MemoryStream in(b);
        Association back;
        back.Load(in);
        ASSERT_TRUE(in.Ok());
        EXPECT_EQ(back.PromptForParameters, (flags & 1) != 0);
        EXPECT_EQ(back.WaitForEsc, (flags & 2) != 0);
        EXPECT_EQ(back.Extension, ".txt");
        EXPECT_EQ(back.Command, "/usr/bin/ed");
    }
}

TEST_F(Associations, RoundTripThroughTheConfigurationFile) {
    const std::vector<Row> rows = {{".txt", "/usr/bin/ed -R", true, false},
                                   {".", "", false, true},
                                   {".averyverylongextension", "/bin/view", true, true},
                                   {".txt", "/bin/second", false, false}};
    Fill(rows);
    // The configuration the program writes is the one the kept list writes for the same items:
    // the layout of the file does not change.
    ProgramSettings settings;
    testing::FakeHost host;
    AssociationConfigPart part;
    kit::MemoryStream out;
    WriteConfig(out, settings, host, part);
    kit::MemoryStream keptOut;
    {
        // The kept list gets its items by loading the bytes the program's list stores, and both
        // configurations are written from default settings, so a difference can come from the
        // association part alone.
        kit::MemoryStream list;
        TheAssociations()->Store(list);
        kit::MemoryStream in(list.Bytes());
        testing::KeptAssociationList kept;
        ASSERT_TRUE(kept.Load(in));
        ProgramSettings keptSettings;
        WriteConfig(keptOut, keptSettings, host, kept);
    }
    EXPECT_EQ(out.Bytes(), keptOut.Bytes());

    DoneAssociations();
    InitAssociations();
    kit::MemoryStream in(out.Bytes());
    ProgramSettings read;
    const ConfigReadResult result = ReadConfig(in, read, host, part);
    EXPECT_TRUE(result.AssociationsTaken);
    EXPECT_FALSE(result.Damaged);
    EXPECT_EQ(Rows(TheAssociations()), rows);
    EXPECT_TRUE(boxes.Shown.empty());

    // Without a list an empty collection is written, so that readers find the list.
    DoneAssociations();
    kit::MemoryStream none;
    part.Store(none);
    // Three 16-bit words, low byte first: count 0, limit 10, growth 5.
    EXPECT_EQ(none.Bytes(), (std::vector<std::uint8_t>{0, 0, 10, 0, 5, 0}));
}

TEST_F(Associations, OnlyAWholeListOfAssociationsIsTaken) {
    Fill({{".c", "/bin/cc", false, false}});
    const std::vector<Row> before = Rows(TheAssociations());
    kit::MemoryStream good;
    AssociationList two(3, 7);
    two.Append(std::make_unique<Association>(".a", "/bin/a", false, false));
    two.Append(std::make_unique<Association>(".b", "/bin/b", false, false));
    two.Store(good);
    const std::vector<std::uint8_t> bytes = good.Bytes();

    struct Case {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    } cases[] = {
        {"cut inside the second item", {bytes.begin(), bytes.end() - 3}},
        {"cut after the header", {bytes.begin(), bytes.begin() + 6}},
        {"a tree window among the items", [&] {
             std::vector<std::uint8_t> b = bytes;
             // The header takes bytes 0 to 5, so the first item's type number is at 6 and 7, low
             // byte first: 12000 is 0x2EE0, stored as 0xE0, 0x2E. One item of another type makes
             // the whole list be refused.
             b[6] = 12000 & 0xFF;
             b[7] = 12000 >> 8;
             return b;
         }()},
        {"a nil item", [&] {
             std::vector<std::uint8_t> b = bytes;
             b[6] = b[7] = 0;
             return b;
         }()},
        {"count above the limit", [&] {
             std::vector<std::uint8_t> b = bytes;
             b[0] = 9;
             return b;
         }()},
        {"a command running past the end", [&] {
             std::vector<std::uint8_t> b = bytes;
             // Byte 264 is the length of the first command: 6 bytes of header, 2 of type number
             // and 256 of extension come before it. With 200 in place of 6 the command takes bytes
             // 265 to 464 and the flags 465, so the next type number is read from 466 and 467,
             // zero padding inside the second item's extension.
             b[8 + 256] = 200;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        kit::MemoryStream in(c.Bytes);
        // A refusal must leave the list in use as it was, so the new list can take its place only
        // once it has been read whole. Clearing the old one first and loading into it would fail
        // the comparison here.
        EXPECT_FALSE(LoadAssociations(in)) << c.What;
        EXPECT_EQ(Rows(TheAssociations()), before) << c.What;
    }

    kit::MemoryStream in(bytes);
    ASSERT_TRUE(LoadAssociations(in));
    EXPECT_EQ(Rows(TheAssociations()),
              (std::vector<Row>{{".a", "/bin/a", false, false}, {".b", "/bin/b", false, false}}));
    EXPECT_EQ(TheAssociations()->Limit(), 3);
    EXPECT_EQ(TheAssociations()->Delta(), 7);

    // Count 0: an empty list with the stored capacity and growth.
    const std::vector<std::uint8_t> empty = {0, 0, 12, 0, 4, 0};
    kit::MemoryStream zero(empty);
    ASSERT_TRUE(LoadAssociations(zero));
    EXPECT_EQ(TheAssociations()->Count(), 0);
    EXPECT_EQ(TheAssociations()->Limit(), 12);
    EXPECT_EQ(TheAssociations()->Delta(), 4);
}

TEST_F(Associations, LookupByExtension) {
    EXPECT_EQ(FindAssociation(".txt"), nullptr);
    Fill({{".txt", "/bin/first", false, false},
          {".", "/bin/bare", false, false},
          {".txt", "/bin/second", false, false},
          {".gz", "/bin/gz", false, false}});
    struct Case {
        const char* Name;
        const char* Command; // nullptr: none
    } cases[] = {
        {"README", "/bin/bare"},         {"notes.txt", "/bin/first"},
        {"NOTES.TXT", "/bin/first"},     {"archive.tar.gz", "/bin/gz"},
        {"archive.gz.tar", nullptr},     {"notes.txta", nullptr},
        {"name.", "/bin/bare"},          {".txt", "/bin/first"},
    };
    for (const Case& c : cases) {
        // ExtensionOf goes by the last dot: "archive.tar.gz" gives ".gz" and "archive.gz.tar"
        // gives ".tar", which has no association. "README" and "name." both come to ".". Case
        // makes no difference, and of the two ".txt" rows the first one wins.
        const Association* a = FindAssociation(ExtensionOf(c.Name));
        if (c.Command == nullptr)
            EXPECT_EQ(a, nullptr) << c.Name;
        else
            EXPECT_TRUE(a != nullptr && a->Command == c.Command) << c.Name;
    }
    // Without the "." association a name without a dot matches nothing.
    Fill({{".txt", "/bin/first", false, false}});
    EXPECT_EQ(FindAssociation(ExtensionOf("README")), nullptr);
    DoneAssociations();
    EXPECT_EQ(FindAssociation(".txt"), nullptr);
}

TEST_F(Associations, ListRowsAndValidators) {
    AssociationList list;
    list.Append(std::make_unique<Association>(".TXT", "/bin/ed", false, false));
    list.Append(std::make_unique<Association>(".averyverylongextension", "/bin/v", false, false));
    list.Append(std::make_unique<Association>(".c", "", false, false));
    AssociationListBox box(kit::Rect{0, 0, 100, 100}, 1, nullptr);
    box.SetBorrowedList(&list);
    // The extension is shown in lower case, cut or padded to 13 characters, with one more space
    // before the command: ".txt" gets 9 spaces of padding and then that one. Index 3 below is one
    // past the end and gives an empty text.
    EXPECT_EQ(box.ItemText(0), ".txt          /bin/ed");
    EXPECT_EQ(box.ItemText(1), ".averyverylon /bin/v");
    EXPECT_EQ(box.ItemText(2), ".c            ");
    EXPECT_EQ(box.ItemText(3), "");
    EXPECT_EQ(list.At(1)->Extension, ".averyverylongextension"); // the stored value is whole

    ExtensionValidator extension;
    EXPECT_TRUE(extension.AcceptsText(".txt"));
    EXPECT_TRUE(extension.AcceptsText("."));
    EXPECT_FALSE(extension.AcceptsText("TXT"));
    EXPECT_FALSE(extension.AcceptsText(""));
    // Check puts up a message when it refuses, AcceptsText doesn't: the refusals above leave no
    // box, and the two Check calls account for the two counted below.
    EXPECT_FALSE(extension.Check("txt"));
    NonBlankValidator command("@*[@]", false);
    EXPECT_TRUE(command.AcceptsText("ed"));
    EXPECT_FALSE(command.Check(""));
    ASSERT_EQ(boxes.Shown.size(), 2u);
    // The literal is split because a hex escape takes in the hex digits that follow it:
    // "\x03Enter" would read the E as part of the number. The same goes for the F and the D that
    // begin the other messages.
    EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                   "Enter a valid file extension in the form \".xxx\"");
    EXPECT_EQ(boxes.Shown[1].Text, "\x03"
                                   "Field can not be blank.");
}

// Add, Change and Delete with "EditAssocDlg" answered by the test and a PATH of its own.
class EditingAssociations : public Associations {
protected:
    void SetUp() override {
        Associations::SetUp();
        ASSERT_TRUE(drives.Ok()) << drives.Error();
        // viewer lies outside drive C: but in a folder on the PATH; local lies on C: but in no
        // PATH folder. The tests of the program search rest on this difference.
        drives.WriteHostFile("bin/viewer", "#!/bin/sh\n");
        ::chmod(drives.Host("bin/viewer").c_str(), 0755);
        drives.WriteHostFile("c/local", "#!/bin/sh\n");
        ::chmod(drives.Host("c/local").c_str(), 0755);
        if (const char* p = std::getenv("PATH")) oldPath = p;
        ::setenv("PATH", (drives.Host("nothing") + ":" + drives.Host("bin")).c_str(), 1);
        kit::DriveFactory = nullptr;
        kit::InitDosLayer();
        // Stands for the user in the edit dialog. It notes what the dialog was given before
        // changing it, then takes the next answer; with no answers left it cancels. Offered thus
        // shows what the program filled in, and a test that wants a cancel just leaves Answers
        // empty.
        kit::ModalDialogHook() = [this](kit::View&, void* record) {
            auto* data = static_cast<AssociationEditData*>(record);
            Offered.push_back({Text(data->Extension), Text(data->Command),
                               (data->Flags & 1) != 0, (data->Flags & 2) != 0});
            if (Answers.empty()) return EndCommand::Cancel;
            const Row r = Answers.front();
            Answers.erase(Answers.begin());
            Put(data->Extension, r.Extension);
            Put(data->Command, r.Command);
            data->Flags = (r.Prompt ? 1 : 0) | (r.Wait ? 2 : 0);
            return EndCommand::Ok;
        };
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        kit::DoneDosLayer();
        Associations::TearDown();
    }
    platform::dos::ScopedDriveMap drives{"C:=%T/c"};
    testing::BuiltResourcesInstalled resources;
    std::string oldPath;
    std::vector<Row> Offered;
    std::vector<Row> Answers;
    std::string Viewer() const { return drives.Host("bin/viewer"); }
};

TEST_F(EditingAssociations, AddLooksUpTheFirstWordAndLowerCasesTheExtension) {
    AssociationList list;
    Answers = {{".TXT", "viewer -r --x ", true, false}};
    EXPECT_TRUE(AddAssociation(list, ".Txt"));
    EXPECT_EQ(Offered, (std::vector<Row>{{".Txt", "", true, true}}));
    // The first word alone is replaced by the full path found; the rest is kept to the letter,
    // even the trailing space. The extension typed as ".TXT" is stored in lower case, though the
    // offered ".Txt" was left as given.
    EXPECT_EQ(Rows(&list), (std::vector<Row>{{".txt", Viewer() + " -r --x ", true, false}}));

    // Not on the path (the current directory is not searched): 20205, nothing added.
    Answers = {{".c", "local", false, false}};
    // Makes the folder that holds local the current one, so the failure below shows that it isn't
    // searched.
    kit::ChangeDir("C:\\");
    EXPECT_FALSE(AddAssociation(list, ""));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{AssociationText::NotFound}));
    // A path is taken as given; a second .txt goes after the first.
    Answers = {{".txt", "C:\\local", false, true}};
    EXPECT_TRUE(AddAssociation(list, ""));
    EXPECT_EQ(list.At(1)->Command, drives.Host("c/local"));
    // Cancel adds nothing.
    EXPECT_FALSE(AddAssociation(list, ".x"));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(EditingAssociations, ChangeAndDelete) {
    AssociationList list;
    EXPECT_FALSE(ChangeAssociation(list, 0));
    EXPECT_FALSE(DeleteAssociation(list, 0));
    EXPECT_TRUE(Offered.empty());
    EXPECT_TRUE(boxes.Shown.empty());

    list.Append(std::make_unique<Association>(".txt", "/old/ed -x", false, true));
    Answers = {{".DOC", "viewer", true, false}};
    EXPECT_TRUE(ChangeAssociation(list, 0));
    // Change offers the stored values, where Add offers an empty command with both flags set.
    EXPECT_EQ(Offered, (std::vector<Row>{{".txt", "/old/ed -x", false, true}}));
    EXPECT_EQ(Rows(&list), (std::vector<Row>{{".doc", Viewer(), true, false}}));

    // A program not found: the same message as Add, nothing changes.
    Answers = {{".md", "no-such-viewer", false, false}};
    EXPECT_FALSE(ChangeAssociation(list, 0));
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{AssociationText::NotFound}));
    EXPECT_EQ(Rows(&list), (std::vector<Row>{{".doc", Viewer(), true, false}}));

    // Delete asks; only Yes deletes.
    boxes.Shown.clear();
    boxes.Replies = {EndCommand::No, EndCommand::Yes};
    EXPECT_FALSE(DeleteAssociation(list, 0));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(DeleteAssociation(list, 0));
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                   "Delete association for .doc?");
}

TEST_F(Associations, TheDialogWorksOnACopy) {
    testing::BuiltResourcesInstalled resources;
    ASSERT_TRUE(resources.Ok());
    Fill({{".txt", "/bin/ed", false, false}, {".c", "/bin/cc", true, true}});
    const std::vector<Row> before = Rows(TheAssociations());

    std::string defaultExtension;
    // Captured by reference, so the one hook serves both runs: it makes the same edits first with
    // Cancel and then with Ok as the ending.
    std::uint16_t ending = EndCommand::Cancel;
    kit::ModalDialogHook() = [&](kit::View& view, void* record) {
        auto& dialog = dynamic_cast<AssociationDialog&>(view);
        defaultExtension = dialog.DefaultExtension;
        EXPECT_NE(dialog.EntryList, nullptr);
        auto* data = static_cast<AssociationListData*>(record);
        auto* list = dynamic_cast<AssociationList*>(data->List);
        // The dialog must get a list of its own. The edits below go straight into it, so on the
        // program's list they would survive a Cancel.
        EXPECT_NE(list, TheAssociations());
        // The user deletes one and adds two.
        list->AtFree(0);
        list->Append(std::make_unique<Association>(".md", "/bin/md", false, false));
        list->Append(std::make_unique<Association>(".h", "/bin/h", false, false));
        return ending;
    };
    EditAssociations(".bmp");
    EXPECT_EQ(defaultExtension, ".bmp");
    EXPECT_EQ(Rows(TheAssociations()), before);

    ending = EndCommand::Ok;
    EditAssociations("");
    EXPECT_EQ(Rows(TheAssociations()), (std::vector<Row>{{".c", "/bin/cc", true, true},
                                                         {".md", "/bin/md", false, false},
                                                         {".h", "/bin/h", false, false}}));
}

} // namespace
} // namespace norp
