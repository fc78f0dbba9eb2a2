// The path validator over a temporary drive map: the table of texts and options against the
// status each must give, the message of a refusal, the shown and stored forms, and the
// stored form of the validator itself.
#include "filemanager/fsmodel/path_validator.h"

#include "kit/controls/input_line.h"
#include "kit/core/memory_stream.h"
#include "kit/dialogs/message_box.h"
#include "kit/dos/dos_layer.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace norp {
namespace {

using namespace PathOption;

class PathValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        map.MakeHostDir("c/Work/Deep");
        map.MakeHostDir("c/Work/pics.d");
        map.MakeHostDir("c/Work/.cache");
        map.WriteHostFile("c/Work/notes.txt", "n");
        map.WriteHostFile("c/Work/readme", "r");
        map.WriteHostFile("c/Work/.profile", "p");
        map.WriteHostFile("c/FOO.BAT", "f");
        kit::DriveFactory = nullptr;
        kit::InitDosLayer();
        ASSERT_EQ(kit::ChangeDir("C:\\Work"), 0);
    }
    void TearDown() override {
        kit::DoneDosLayer();
        kit::DriveFactory = nullptr;
    }

    std::uint16_t Check(std::uint16_t options, std::string_view text) {
        PathValidator v(options);
        return CheckPath(v, text);
    }

    platform::dos::ScopedDriveMap map{"C:=%T/c;D:=%T/d"};
};

TEST_F(PathValidatorTest, StatusOfEachTextAndOptions) {
    struct Case {
        std::uint16_t options;
        const char* text;
        std::uint16_t status;
    } cases[] = {
        // An empty text, whatever the options.
        {0, "", 1},
        {MustExist | NamesFile, "", 1},
        {EntryInDirectory | MustNotExist, "", 1},
        // No existence asked: any well-formed path.
        {0, "C:\\Work\\new.txt", 0},
        {0, "C:\\nowhere\\new.txt", 1},
        {0, "Q:\\x", 13},
        {0, "C:\\Work\\*.txt", 11},
        {0, "C:\\W*\\x", 11},
        {WildcardsAllowed, "C:\\Work\\*.txt", 0},
        // An existing file.
        {MustExist | NamesFile, "notes.txt", 0},
        {MustExist | NamesFile, "C:\\WORK\\NOTES.TXT", 0},
        {MustExist | NamesFile, "missing.txt", 2},
        {MustExist | NamesFile, "C:\\nowhere\\x.txt", 3},
        {MustExist | NamesFile, "Q:\\x.txt", 13},
        // Without an extension required, a file of the name with any extension is in the
        // way of a new one.
        {MustExist | NamesFile, "notes.doc", 2},
        {MustNotExist | NamesFile, "notes.doc", 5},
        {MustNotExist | NamesFile | NeedsExtension, "notes.doc", 0},
        {MustExist | NamesFile | NeedsExtension, "readme", 10},
        {MustExist | NamesFile, "readme", 0},
        // Hidden files are seen.
        {MustExist | NamesFile, ".profile", 0},
        {MustNotExist | NamesFile, ".profile", 5},
        // Wildcards in the name.
        {MustExist | NamesFile | WildcardsAllowed, "*.txt", 0},
        {MustExist | NamesFile | WildcardsAllowed, "*.xyz", 0},
        {MustExist | NamesFile | WildcardsAllowed | NeedsExtension, "*.xyz", 2},
        {MustExist | NamesFile | WildcardsAllowed | NeedsExtension, "n*.txt", 0},
        {MustExist | NamesFile, "*.txt", 11},
        // A new file: "already exists" only when something is there.
        {MustNotExist | NamesFile, "fresh.txt", 0},
        {MustNotExist | NamesFile, "notes.txt", 5},
        {MustNotExist | NamesFile, "C:\\nowhere\\fresh.txt", 1},
        {MustNotExist | NamesFile, "Deep", 6},
        // Directories: they must be directories, names with an extension included.
        {MustExist, "Deep", 0},
        {MustExist, "C:\\Work\\pics.d", 0},
        {MustExist, ".cache", 0},
        {MustExist, "gone", 3},
        {MustExist, "notes.txt", 3},
        {MustExist, "C:\\", 0},
        {MustNotExist, "newdir", 0},
        {MustNotExist, "Deep", 6},
        {MustNotExist, "pics.d", 6},
        {MustNotExist, "notes.txt", 5},
        // An entry inside a directory: the directory that remains is examined.
        {EntryInDirectory | MustExist, "C:\\Work\\Deep\\new.txt", 0},
        {EntryInDirectory | MustExist, "C:\\Work\\Deep\\", 0},
        {EntryInDirectory | MustExist, "C:\\Work\\gone\\new.txt", 4},
        {EntryInDirectory | MustExist, "C:\\Work\\gone\\deeper\\new.txt", 4},
        {EntryInDirectory | MustExist | NamesFile, "C:\\Work\\notes.txt\\new.txt", 3},
        {EntryInDirectory | MustExist, "C:\\Work\\notes.txt\\new.txt", 4},
        // "C:\FOO" lies in the root, whatever the current directory of C: is.
        {EntryInDirectory | MustExist, "C:\\FOO.BAT", 0},
        {EntryInDirectory | MustExist, "C:\\FOO", 0},
        // A drive root alone and a bare name have no directory to examine.
        {EntryInDirectory, "C:\\", 1},
        {EntryInDirectory, "C:", 1},
        {EntryInDirectory, "readme", 1},
        {EntryInDirectory, "\\readme", 1},
        {EntryInDirectory | MustExist, "Q:\\x\\y", 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.options, c.text), c.status)
            << "'" << c.text << "' options " << std::hex << c.options;
}

TEST_F(PathValidatorTest, TheRootOfADriveIsNotItsCurrentDirectory) {
    // C:'s current directory is C:\Work, which has no FOO.BAT: only the root has one.
    ASSERT_EQ(kit::CurrentDirOfDrive('C'), "C:\\Work");
    EXPECT_EQ(Check(MustExist | NamesFile, "C:FOO.BAT"), 2);
    EXPECT_EQ(Check(MustExist | NamesFile, "C:\\FOO.BAT"), 0);
}

TEST_F(PathValidatorTest, ARefusalShowsItsCentredMessageInAnErrorBox) {
    std::vector<std::pair<std::string, std::uint16_t>> shown;
    kit::MessageBoxFunction saved = kit::MessageBoxHook();
    kit::MessageBoxHook() = [&](kit::MessageRef m, std::span<const kit::FormatParam>,
                                std::uint16_t options, std::uint16_t) {
        shown.emplace_back(m.Resolve(), options);
        return kit::Cmd::Ok;
    };
    PathValidator v(MustExist | NamesFile);
    EXPECT_TRUE(v.Check("notes.txt"));
    EXPECT_FALSE(v.Check("missing.txt"));
    EXPECT_EQ(v.Status, PathStatus::FileMissing);
    EXPECT_FALSE(v.Check("Q:\\x"));
    // A status past the table shows the last message.
    v.Status = 99;
    v.ReportInvalid();
    kit::MessageBoxHook() = saved;

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "\x03"
                              "File does not exist");
    EXPECT_EQ(shown[0].second, 0x401);
    EXPECT_EQ(shown[1].first, "\x03Invalid drive");
    EXPECT_EQ(shown[2].first, "\x03Status contains an unknown error code");
    // Every message is a centred line; 7 says what 1 says.
    for (std::size_t i = 1; i < ValidatorMessages.size(); ++i)
        EXPECT_EQ(ValidatorMessages[i].substr(0, 1), "\x03") << i;
    EXPECT_EQ(ValidatorMessages[7], ValidatorMessages[1]);
}

// string[255] records as an input line of 255 characters moves them.
std::string Shown(kit::InputLine& line, std::string_view data) {
    std::uint8_t record[256] = {};
    record[0] = static_cast<std::uint8_t>(data.size());
    std::memcpy(record + 1, data.data(), data.size());
    EXPECT_EQ(line.TransferData(1, record), 256u);
    return line.Text();
}
std::string Stored(kit::InputLine& line, std::string_view typed) {
    line.SetText(typed);
    std::uint8_t record[256] = {};
    EXPECT_EQ(line.TransferData(2, record), 256u);
    return std::string(reinterpret_cast<const char*>(record + 1), record[0]);
}

TEST_F(PathValidatorTest, ShownRelativeAndStoredAbsoluteThroughTheLine) {
    kit::InputLine plain(kit::Rect(0, 0, 200, 20), 255, std::make_unique<PathValidator>(NamesFile));
    EXPECT_EQ(Shown(plain, "C:\\Work\\notes.txt"), "C:\\Work\\notes.txt");
    EXPECT_EQ(Stored(plain, "notes.txt"), "notes.txt");

    kit::InputLine both(kit::Rect(0, 0, 200, 20), 255,
                        std::make_unique<PathValidator>(ShowRelative | StoreAbsolute));
    EXPECT_EQ(both.TransferData(0, nullptr), 256u);
    EXPECT_EQ(Shown(both, "C:\\Work\\notes.txt"), "notes.txt");
    EXPECT_EQ(Shown(both, "C:\\WORK\\Deep"), "Deep");
    // Outside the current directory, or not there at all: the data as it is.
    EXPECT_EQ(Shown(both, "C:\\FOO.BAT"), "C:\\FOO.BAT");
    EXPECT_EQ(Shown(both, "D:\\x\\y"), "D:\\x\\y");
    EXPECT_EQ(Stored(both, "notes.txt"), "C:\\Work\\notes.txt");
    EXPECT_EQ(Stored(both, "..\\FOO.BAT"), "C:\\FOO.BAT");
    EXPECT_EQ(Stored(both, "Deep\\new.txt"), "C:\\Work\\Deep\\new.txt");
}

TEST_F(PathValidatorTest, StoredFormIsTheFilterValidatorsAndKeystrokesAreFiltered) {
    PathValidator v(MustExist | NamesFile | NeedsExtension | WildcardsAllowed |
                    kit::ValidatorTransfer);
    v.Allowed.reset(static_cast<std::size_t>('|'));
    kit::MemoryStream stream;
    v.Store(stream);
    EXPECT_EQ(stream.GetSize(), 2 + 32);
    stream.Seek(0);
    PathValidator back;
    back.Load(stream);
    ASSERT_TRUE(stream.Ok());
    EXPECT_EQ(back.Options, v.Options);
    EXPECT_EQ(back.Allowed, v.Allowed);

    std::string typed = "C:\\a|b";
    EXPECT_FALSE(back.AcceptsInput(typed, false));
    typed = "C:\\Work\\*.txt";
    EXPECT_TRUE(back.AcceptsInput(typed, false));
    // The end check is the path check, not the character filter.
    EXPECT_TRUE(back.AcceptsText("C:\\Work\\*.txt"));
    EXPECT_FALSE(back.AcceptsText("C:\\Work\\*.xyz"));
}

} // namespace
} // namespace norp
