// The configuration file: the byte layout written from known settings, the round trip, and
// damaged files, each of which keeps the defaults for what it could not deliver.
#include "app_test_support.h"
#include "config_test_support.h"
#include "filemanager/app/config_file.h"
#include "kit/core/history.h"
#include "kit/core/memory_stream.h"
#include "kit/dos/dos_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

namespace norp {
namespace {

using namespace norp::testing;
using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first, so 0x103 becomes 03 01. The helpers write into a buffer the caller
// has already sized: operator[] doesn't grow the vector or check the index.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
// Low byte first again, over four bytes: 0x0B becomes 0B 00 00 00.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}
// Writes a length byte, then the characters, with no terminator. Bytes past the text are left
// alone, so in a zeroed buffer the rest of a fixed-size field stays zero. The length must fit in
// one byte, at most 255.
void PutText(Bytes& b, std::size_t at, const std::string& text) {
    b[at] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&b[at + 1], text.data(), text.size());
}

// Settings different from every default.
ProgramSettings KnownSettings() {
    // VideoMode and the mouse fields are left at their defaults here. WriteConfig fills them from
    // the host, so tests that compare against a written file have to add the KnownHost values
    // themselves.
    ProgramSettings s;
    s.Display.FileMask = "*.TXT";
    s.Display.ShowHiddenSystem = 1;
    s.Display.NameCase = 2;
    s.Display.DisplayFields = 0x0B;
    s.Display.DateOrder = 1;
    s.Display.SortKey = 3;
    s.Display.SortDescending = 1;
    s.Display.WindowMoveMode = 2;
    // Six flags in file order: value i ends up at byte i of the flags block, as the byte-for-byte
    // test spells out.
    s.Confirmations = {1, 0, 1, 0, 0, 1};
    s.CustomViewerCommand = "C:\\BIN\\EDIT.EXE";
    return s;
}

// Supplies what WriteConfig takes from the running system rather than from the settings: video
// mode, mouse values, acceleration profile, colours and scheme. The values must be ones the reader
// accepts, because the round trip expects them back with no message box.
FakeHost KnownHost() {
    FakeHost host;
    host.Mode = 0x103;
    host.MouseNow = {40, 60, 64};
    host.Profile = 2;
    // Sixteen entries of four bytes, each entry distinct, so that a shifted or swapped entry shows
    // up in a comparison. Entry 3 is 30 FC 03 C0. The largest first byte is 15 * 16 = 240, so
    // nothing wraps.
    for (int i = 0; i < 16; ++i) {
        host.Colors[4 * i] = static_cast<std::uint8_t>(i * 16);
        host.Colors[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        host.Colors[4 * i + 2] = static_cast<std::uint8_t>(i);
        host.Colors[4 * i + 3] = 0xC0;
    }
    host.Scheme = "\x01\x02\x03";
    return host;
}

// The defaults a read starts from: start-up has put the mode in force into the record.
ProgramSettings StartupDefaults() {
    // The record's own default mode is 0x0101 and the written files carry 0x103. With 0x12 here, a
    // test can tell whether the mode came from the file, from start-up or from a freshly built
    // record.
    ProgramSettings s;
    s.Display.VideoMode = 0x12;
    return s;
}

// The history is global, so it is set up before and torn down after each test. The two members
// outlive both calls, since they are constructed before SetUp and destroyed after TearDown.
// Message boxes raised during a read are collected in boxes.Shown, which tests clear when they
// read more than once.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { kit::InitHistory(); }
    void TearDown() override { kit::DoneHistory(); }

    ProgramTextsInstalled texts;
    ScriptedMessageBoxes boxes;
};

TEST_F(ConfigFileTest, WritesTheFixedPartByteForByte) {
    ProgramSettings settings = KnownSettings();
    FakeHost host = KnownHost();
    testing::KeptAssociationList associations;
    kit::MemoryStream out;
    WriteConfig(out, settings, host, associations);
    ASSERT_TRUE(out.Ok());

    // Header, display record, flags, viewer command, colours, scheme (a length byte and three
    // characters) and the three words of an empty list: 652 bytes in all. Starting from zeros
    // means unused text space is checked as well.
    Bytes expected(32 + 284 + 6 + 256 + 64 + 4 + 6, 0);
    const std::uint8_t header[32] = {'N', 'O', 'R', 'P', ' ', '1', '.',  '5',  '3',  ' ', 'C',
                                     'o', 'n', 'f', 'i', 'g', 'u', 'r',  'a',  't',  'i', 'o',
                                     'n', ' ', 'F', 'i', 'l', 'e', 0x0D, 0x0A, 0x00, 0x1A};
    std::memcpy(expected.data(), header, 32);
    const std::size_t d = 32;
    PutText(expected, d + 0, "*.TXT");
    // Offsets are relative to the display record. The file mask takes bytes 0 to 255, a length
    // byte plus room for 255 characters, so the first number starts at 256. ShowHiddenSystem and
    // DisplayFields are four bytes wide, the other numbers two, which ends the record at 284.
    PutU32(expected, d + 256, 1);     // ShowHiddenSystem
    PutU16(expected, d + 260, 2);     // NameCase
    PutU32(expected, d + 262, 0x0B);  // DisplayFields
    PutU16(expected, d + 266, 1);     // DateOrder
    PutU16(expected, d + 268, 3);     // SortKey
    PutU16(expected, d + 270, 1);     // SortDescending
    PutU16(expected, d + 272, 2);     // WindowMoveMode
    PutU16(expected, d + 274, 0x103); // VideoMode, from the mode in force
    PutU16(expected, d + 276, 40);    // mouse, from the driver
    PutU16(expected, d + 278, 60);
    PutU16(expected, d + 280, 64);
    PutU16(expected, d + 282, 2); // acceleration profile
    const std::size_t c = d + 284;
    const std::uint8_t flags[6] = {1, 0, 1, 0, 0, 1};
    std::memcpy(&expected[c], flags, 6);
    const std::size_t v = c + 6;
    PutText(expected, v, "C:\\BIN\\EDIT.EXE");
    const std::size_t p = v + 256;
    std::memcpy(&expected[p], host.Colors.data(), 64);
    const std::size_t s = p + 64;
    PutText(expected, s, "\x01\x02\x03");
    const std::size_t a = s + 4; // an empty association list is still a collection
    // Count, limit and a third word, the same three words WriteFullFile puts in front of its two
    // associations.
    PutU16(expected, a, 0);
    PutU16(expected, a + 2, 10);
    PutU16(expected, a + 4, 5);

    EXPECT_EQ(out.Bytes(), expected);
    // The record carries what was filled in from the system.
    EXPECT_EQ(settings.Display.VideoMode, 0x103);
    // WriteConfig changes the settings passed to it, so a caller's record afterwards holds the
    // host's values, not those it had before the call.
    EXPECT_EQ(settings.Display.MouseAccelerationProfile, 2);
}

// Pins the defaults in their stored form: mask "*.*", name case 3, display fields 15 and mode
// 0x0101, with zero for the rest. Changing a default in DisplaySettings breaks this test.
TEST_F(ConfigFileTest, DefaultSettingsRecordLayout) {
    kit::MemoryStream out;
    StoreDisplaySettings(out, DisplaySettings{});
    Bytes expected(284, 0);
    PutText(expected, 0, "*.*");
    PutU16(expected, 260, 3);
    PutU32(expected, 262, 15);
    PutU16(expected, 274, 0x0101);
    EXPECT_EQ(out.Bytes(), expected);
}

TEST_F(ConfigFileTest, TextsReadWithOldBytesAfterTheirEndAreWrittenBackWithZeros) {
    kit::MemoryStream first;
    StoreDisplaySettings(first, KnownSettings().Display);
    Bytes bytes = first.Bytes();
    // Index 6 is the first byte after the length and the five characters. 250 bytes from there
    // reach index 255, the end of the mask field, without touching ShowHiddenSystem at 256.
    std::memset(&bytes[1 + 5], 'Q', 250); // what an old record held after "*.TXT"
    kit::MemoryStream in(bytes);
    DisplaySettings read;
    ASSERT_EQ(LoadDisplaySettings(in, read), 0);
    EXPECT_EQ(read.FileMask, "*.TXT");
    kit::MemoryStream again;
    StoreDisplaySettings(again, read);
    EXPECT_EQ(again.Bytes(), first.Bytes());
}

// A whole file: fixed part, then two windows, the trash position and two history entries.
struct FullFile {
    // The offsets are recorded while writing, so the damage cases can aim at a field without
    // repeating the sizes of the variable parts. They hold for the undamaged data and aren't
    // updated when Data is cut or extended.
    Bytes Data;
    std::size_t AssocItem = 0; // offset of the first association's type word
    std::size_t Desktop = 0;   // offset of the window count
    std::size_t History = 0;   // offset of the history length
};

// Builds the complete file and notes the offsets on the way. It fills the global history to have
// entries to write and empties it again before returning, so history found after a later read came
// from the file.
FullFile WriteFullFile() {
    ProgramSettings settings = KnownSettings();
    FakeHost host = KnownHost();
    testing::KeptAssociationList associations;
    {
        // The list is filled through its own Load from a hand-made stream. Each item is a type
        // word, the extension in a fixed field of 256 bytes, the command with a length byte, and a
        // flag byte.
        kit::MemoryStream list;
        list.WriteU16(2);
        list.WriteU16(10);
        list.WriteU16(5);
        for (auto [ext, cmd, fl] :
             {std::tuple{".txt", "C:\\BIN\\EDIT.EXE", 1}, std::tuple{".", "", 2}}) {
            list.WriteU16(AssociationStreamType);
            list.WriteFixedString(ext, 255);
            list.WriteString(cmd);
            list.WriteU8(static_cast<std::uint8_t>(fl));
        }
        // Writing leaves the position at the end; Load has to start at the count.
        list.Seek(0);
        EXPECT_TRUE(associations.Load(list));
    }
    FakeDesktop desktop;
    desktop.Open.push_back(std::make_unique<FakeWindow>(7));
    desktop.Open.push_back(std::make_unique<FakeWindow>(9));
    desktop.Trash = {17, -3};
    kit::TheHistory().Add(102, "*.BAK");
    kit::TheHistory().Add(134, "C:\\TOOLS");

    kit::MemoryStream out;
    // The registry has to be in place before windows pass through the stream. ReadFile sets the
    // same one on the reading side.
    out.SetTypeRegistry(&WindowRegistry());
    WriteConfig(out, settings, host, associations);
    FullFile file;
    // Steps back from the end of the list over both items. The first takes 2 + 256 + 1 + 15 + 1 =
    // 275 bytes, the second 260 because its command is empty. The list's three words sit just
    // before this offset, so the count is at AssocItem - 6. Changing the extensions is harmless,
    // but a change to a command's length must be repeated here.
    file.AssocItem =
        static_cast<std::size_t>(out.GetPos()) - (2 + 256 + 1 + 15 + 1) - (2 + 256 + 1 + 1) + 0;
    // Must be taken between the two write calls: the desktop part begins exactly where WriteConfig
    // stopped.
    file.Desktop = static_cast<std::size_t>(out.GetPos());
    WriteDesktopPart(out, desktop);
    // The history is the last thing in the file, a length word followed by Used() bytes, so its
    // start is found by counting back from the end. This has to happen before Clear below, which
    // would change Used().
    file.History = static_cast<std::size_t>(out.GetPos()) - 2 - kit::TheHistory().Used();
    EXPECT_TRUE(out.Ok());
    file.Data = out.Bytes();
    kit::TheHistory().Clear();
    return file;
}

// Everything a read can touch, starting from a fresh host, list and desktop. The optional members
// of the host show whether a setter was called at all, not just with which value.
struct ReadOutcome {
    ProgramSettings Settings = StartupDefaults();
    FakeHost Host;
    testing::KeptAssociationList Associations;
    FakeDesktop Desktop;
    ConfigReadResult Result;
    DesktopReadResult DesktopResult;
    int StreamStatus = 0;
};

// Runs both halves of the reading on one stream, in file order: the desktop part continues where
// ReadConfig left the position. History entries go to the global history, so a caller that reads
// again has to clear it first.
ReadOutcome ReadFile(const Bytes& data) {
    ReadOutcome o;
    kit::MemoryStream in(data);
    in.SetTypeRegistry(&WindowRegistry());
    o.Result = ReadConfig(in, o.Settings, o.Host, o.Associations);
    // The last argument is true only if the header was right and the first part undamaged. The
    // damage test expects a single message box per file, whichever half the damage is in.
    o.DesktopResult = ReadDesktopPart(in, o.Desktop, !o.Result.Damaged && o.Result.HeaderOk);
    // Taken after both parts, so it also reflects errors from the windows and the history.
    o.StreamStatus = in.Status;
    return o;
}

TEST_F(ConfigFileTest, RoundTripGivesBackEverything) {
    FullFile file = WriteFullFile();
    ReadOutcome o = ReadFile(file.Data);

    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_TRUE(o.Result.HeaderOk);
    EXPECT_FALSE(o.Result.Damaged);
    EXPECT_EQ(o.StreamStatus, 0);
    ProgramSettings expected = KnownSettings();
    // These five values were never in KnownSettings; they entered the file from the host when it
    // was written.
    expected.Display.VideoMode = 0x103;
    expected.Display.MouseHorizontalSpeed = 40;
    expected.Display.MouseVerticalSpeed = 60;
    expected.Display.MouseDoubleSpeedThreshold = 64;
    expected.Display.MouseAccelerationProfile = 2;
    EXPECT_EQ(o.Settings.Display, expected.Display);
    EXPECT_EQ(o.Settings.Confirmations, expected.Confirmations);
    EXPECT_EQ(o.Settings.CustomViewerCommand, expected.CustomViewerCommand);

    FakeHost written = KnownHost();
    EXPECT_EQ(o.Host.MouseSet, (MouseSensitivity{40, 60, 64}));
    EXPECT_EQ(o.Host.ProfileSelected, 2);
    // Date order 1 from the file has to reach the host too, not just the settings record.
    EXPECT_EQ(o.Host.DateFormatSet, 1);
    EXPECT_EQ(o.Host.ColorsSet, written.Colors);
    EXPECT_EQ(o.Host.SchemeSet, written.Scheme);

    ASSERT_EQ(o.Associations.Items().size(), 2u);
    EXPECT_EQ(o.Associations.Items()[0],
              (testing::KeptAssociationList::Item{".txt", "C:\\BIN\\EDIT.EXE", 1}));
    EXPECT_EQ(o.Associations.Items()[1], (testing::KeptAssociationList::Item{".", "", 2}));

    EXPECT_TRUE(o.DesktopResult.WindowsRestored);
    EXPECT_EQ(o.Desktop.Restored, (std::vector<std::uint16_t>{7, 9}));
    EXPECT_EQ(o.Desktop.TrashMoved, (TrashPosition{17, -3}));
    EXPECT_EQ(kit::TheHistory().Count(102), 1);
    EXPECT_EQ(kit::TheHistory().Text(134, 0), "C:\\TOOLS");

    // Written again, the same bytes.
    kit::MemoryStream again;
    again.SetTypeRegistry(&WindowRegistry());
    // Colours and scheme come from the host passed in, not from the settings, so an equal host is
    // needed to get equal bytes. The history isn't set up again: WriteDesktopPart takes the
    // entries that the read above restored, so the comparison covers them as well.
    WriteConfig(again, o.Settings, written, o.Associations);
    FakeDesktop desktop;
    desktop.Open.push_back(std::make_unique<FakeWindow>(7));
    desktop.Open.push_back(std::make_unique<FakeWindow>(9));
    desktop.Trash = {17, -3};
    WriteDesktopPart(again, desktop);
    EXPECT_EQ(again.Bytes(), file.Data);
}

TEST_F(ConfigFileTest, ZeroSavedWindowsEndTheReading) {
    FullFile file = WriteFullFile();
    // Keeps everything up to the window count and replaces the rest with a desktop part of its
    // own.
    Bytes data(file.Data.begin(), file.Data.begin() + static_cast<long>(file.Desktop));
    data.insert(data.end(), {0, 0, 5, 0, 6, 0, 0, 0}); // no windows, a trash position, history
    ReadOutcome o = ReadFile(data);
    EXPECT_FALSE(o.DesktopResult.WindowsRestored);
    EXPECT_FALSE(o.DesktopResult.Damaged);
    // The position (5, 6) is present in the data but must not be applied, because a window count
    // of zero stops the reading before it.
    EXPECT_FALSE(o.Desktop.TrashMoved.has_value());
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(ConfigFileTest, AWindowTheDesktopRejectsLetsTheOthersIn) {
    FullFile file = WriteFullFile();
    ReadOutcome o;
    // The first of the two saved windows, 7, is refused. That is not damage: window 9 and the
    // trash position after it must still arrive, so the stream has to stay in step.
    o.Desktop.RejectValue = 7;
    kit::MemoryStream in(file.Data);
    in.SetTypeRegistry(&WindowRegistry());
    ReadConfig(in, o.Settings, o.Host, o.Associations);
    DesktopReadResult r = ReadDesktopPart(in, o.Desktop);
    EXPECT_TRUE(r.WindowsRestored);
    EXPECT_FALSE(r.Damaged);
    EXPECT_EQ(o.Desktop.Restored, (std::vector<std::uint16_t>{9}));
    EXPECT_TRUE(o.Desktop.TrashMoved.has_value());
}

// What a damaged file must still give.
struct DamageCase {
    // The cases are filled in by position, so the order of these members matters. Five of the
    // flags share one declaration, and swapping two of them would still compile.
    const char* Name;
    std::function<void(FullFile&)> Damage;
    bool HeaderOk;
    bool DisplayTaken, FlagsTaken, CommandTaken, Applied, AssociationsTaken;
    // Values of the windows expected on the desktop, in file order. A window read before the
    // damaged spot stays.
    std::vector<std::uint16_t> Windows;
    bool HistoryKept;
    // Applied to the expected display record (the written one, or the defaults when the
    // block was not taken): the fields that keep their defaults.
    std::function<void(DisplaySettings&)> Defaulted = {};
    // Does the same for the confirmation flags. Setting either function also tells the loop that a
    // block held a bad value, and it then expects the colours and the scheme not to be applied.
    std::function<void(ConfirmationFlags&)> FlagsDefaulted = {};
};

// The size counts from the start of the file. A size beyond the end would extend the data with
// zeros instead of cutting it.
void Cut(FullFile& f, std::size_t size) {
    f.Data.resize(size);
}

// Absolute offsets of the fixed blocks: 32, 316, 322, 578 and 642. They must follow the layout
// checked in WritesTheFixedPartByteForByte.
const std::size_t Display = 32, Flags = 32 + 284, Command = Flags + 6, Colors = Command + 256,
                  Scheme = Colors + 64;

TEST_F(ConfigFileTest, DamagedFilesKeepTheDefaultsAndSaySo) {
    const DisplaySettings defaults = StartupDefaults().Display;
    // Two kinds of damage behave differently. A value out of range costs that field alone, and the
    // windows and history still arrive. A cut or a foreign object ends the reading there, so what
    // follows is lost: damage in the association list leaves no windows and no history, while a
    // cut at the second window still gives the first. The viewer command with a NUL falls in
    // between: the command is dropped and the reading goes on.
    const std::vector<DamageCase> cases = {
        {"empty file",
         [](FullFile& f) { Cut(f, 0); },
         false,
         false,
         false,
         false,
         false,
         false,
         {},
         false},
        {"other version",
         [](FullFile& f) { f.Data[8] = '4'; },
         false,
         false,
         false,
         false,
         false,
         false,
         {},
         false},
        {"last header byte",
         [](FullFile& f) { f.Data[31] = 0; },
         false,
         false,
         false,
         false,
         false,
         false,
         {},
         false},
        {"header only",
         [](FullFile& f) { Cut(f, 32); },
         true,
         false,
         false,
         false,
         false,
         false,
         {},
         false},
        {"cut in the display settings",
         [](FullFile& f) { Cut(f, Display + 100); },
         true,
         false,
         false,
         false,
         false,
         false,
         {},
         false},
        {"cut in the flags",
         [](FullFile& f) { Cut(f, Flags + 3); },
         true,
         true,
         false,
         false,
         false,
         false,
         {},
         false},
        {"cut in the colours",
         [](FullFile& f) { Cut(f, Colors + 10); },
         true,
         true,
         true,
         true,
         false,
         false,
         {},
         false},
        {"cut in the association list",
         [](FullFile& f) { Cut(f, f.AssocItem + 100); },
         true,
         true,
         true,
         true,
         true,
         false,
         {},
         false},
        {"cut in a window",
         [](FullFile& f) { Cut(f, f.Desktop + 6); },
         true,
         true,
         true,
         true,
         true,
         true,
         {7},
         false},
        {"cut in the history",
         [](FullFile& f) { Cut(f, f.History + 4); },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         false},
        {"name case 7",
         [](FullFile& f) { f.Data[Display + 260] = 7; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) { d.NameCase = 3; }},
        {"640x400 mode",
         [](FullFile& f) { PutU16(f.Data, Display + 274, 0x100); },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) { d.VideoMode = 0x12; }},
        {"date order 3",
         [](FullFile& f) { f.Data[Display + 266] = 3; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) { d.DateOrder = 0; }},
        {"four radio and bit fields out of range",
         [](FullFile& f) {
             // Changing the low byte is enough, since the high bytes of these small values are
             // zero. All four fields are damaged at once, and their neighbours DateOrder and
             // SortDescending must keep the values from the file.
             f.Data[Display + 256] = 2;
             f.Data[Display + 262] = 16;
             f.Data[Display + 268] = 5;
             f.Data[Display + 272] = 3;
         },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) {
             // The written values were 1, 0x0B, 3 and 2, so each of these can come only from the
             // defaults.
             d.ShowHiddenSystem = 0;
             d.DisplayFields = 15;
             d.SortKey = 0;
             d.WindowMoveMode = 0;
         }},
        {"empty file mask",
         [](FullFile& f) { f.Data[Display] = 0; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) { d.FileMask = "*.*"; }},
        {"mouse speed 101",
         [](FullFile& f) { f.Data[Display + 276] = 101; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) { d.MouseHorizontalSpeed = 0; }},
        {"acceleration profile 9",
         [](FullFile& f) { f.Data[Display + 282] = 9; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         [](DisplaySettings& d) { d.MouseAccelerationProfile = 0; }},
        {"confirmation byte 2",
         [](FullFile& f) { f.Data[Flags + 1] = 2; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         true,
         {},
         [](ConfirmationFlags& c) { c.DeleteMultipleFiles = 1; }},
        {"NUL in the viewer command",
         [](FullFile& f) { f.Data[Command + 3] = 0; },
         true,
         true,
         true,
         false,
         true,
         true,
         {7, 9},
         true},
        {"foreign object in the association list",
         [](FullFile& f) { PutU16(f.Data, f.AssocItem, 13002); },
         true,
         true,
         true,
         true,
         true,
         false,
         {},
         false},
        {"association count over the limit",
         [](FullFile& f) { PutU16(f.Data, f.AssocItem - 6, 11); },
         true,
         true,
         true,
         true,
         true,
         false,
         {},
         false},
        {"foreign window type",
         [](FullFile& f) { PutU16(f.Data, f.Desktop + 2, ForeignWindowType); },
         true,
         true,
         true,
         true,
         true,
         true,
         {},
         false},
        {"unregistered window type",
         [](FullFile& f) { PutU16(f.Data, f.Desktop + 6, 999); },
         true,
         true,
         true,
         true,
         true,
         true,
         {7},
         false},
        {"history block over its size",
         [](FullFile& f) {
             // Drops the length word together with the entries, then appends a new block. The low
             // byte goes first, so A0 0F is 0x0FA0 = 4000. All 4000 bytes really follow, so the
             // block is refused for its size and not because the data ran out.
             Cut(f, f.History);
             f.Data.push_back(0xA0); // 4000 bytes
             f.Data.push_back(0x0F);
             f.Data.resize(f.Data.size() + 4000, 'x');
         },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         false},
        {"malformed history chain",
         [](FullFile& f) { f.Data[f.History + 3] = 200; },
         true,
         true,
         true,
         true,
         true,
         true,
         {7, 9},
         false},
    };

    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture is shared by all cases in the loop, so boxes from the previous case must go
        // before the count is checked.
        boxes.Shown.clear();
        // A fresh file for each case, because Damage changes it in place.
        FullFile file = WriteFullFile();
        c.Damage(file);
        ReadOutcome o = ReadFile(file.Data);

        // Exactly one message, even where the damage affects several later parts.
        EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{ConfigText::Invalid}));
        // A failed EXPECT doesn't leave the test, so the index below needs its own guard.
        if (!boxes.Shown.empty()) {
            EXPECT_EQ(boxes.Shown[0].Text,
                      "\x03Invalid configuration file!\x0d\x03Using system default settings.");
        }
        EXPECT_EQ(o.Result.HeaderOk, c.HeaderOk);
        if (!c.HeaderOk) {
            EXPECT_EQ(o.StreamStatus, kit::StreamError);
        }
        EXPECT_EQ(o.Result.DisplayTaken, c.DisplayTaken);
        EXPECT_EQ(o.Result.ConfirmationsTaken, c.FlagsTaken);
        EXPECT_EQ(o.Result.ViewerCommandTaken, c.CommandTaken);
        EXPECT_EQ(o.Result.Applied, c.Applied);
        EXPECT_EQ(o.Result.AssociationsTaken, c.AssociationsTaken);
        EXPECT_EQ(o.Desktop.Restored, c.Windows);
        EXPECT_EQ(kit::TheHistory().Used() != 0, c.HistoryKept);

        // Builds the expected record in three steps: the start-up defaults; if the block was
        // taken, the written settings with the host's values; then the single fields that fall
        // back. The fallback must come last, or the mode and mouse values set here would overwrite
        // what the case expects.
        DisplaySettings display = defaults;
        if (c.DisplayTaken) {
            display = KnownSettings().Display;
            display.VideoMode = 0x103;
            display.MouseHorizontalSpeed = 40;
            display.MouseVerticalSpeed = 60;
            display.MouseDoubleSpeedThreshold = 64;
            display.MouseAccelerationProfile = 2;
            if (c.Defaulted) c.Defaulted(display);
        }
        EXPECT_EQ(o.Settings.Display, display);
        ConfirmationFlags flags;
        if (c.FlagsTaken) {
            // For the byte 2 case, the file held 0 for DeleteMultipleFiles and the default is 1,
            // so the fallback is visible.
            flags = KnownSettings().Confirmations;
            if (c.FlagsDefaulted) c.FlagsDefaulted(flags);
        }
        EXPECT_EQ(o.Settings.Confirmations, flags);
        EXPECT_EQ(o.Settings.CustomViewerCommand,
                  c.CommandTaken ? KnownSettings().CustomViewerCommand : "");
        // Nothing is applied from a block that was not read whole, and a refused mouse value
        // never reaches the driver.
        // The colours and the scheme only after blocks that were sound.
        const bool colorsTaken = c.Applied && c.CommandTaken && !c.Defaulted && !c.FlagsDefaulted;
        // Colours need more than Applied. With the NUL in the viewer command the settings are
        // applied but the colours are not; with the cut in the colours the command is taken but
        // nothing is applied.
        EXPECT_EQ(o.Host.ColorsSet.has_value(), colorsTaken);
        EXPECT_EQ(o.Host.SchemeSet.has_value(), colorsTaken);
        EXPECT_EQ(o.Result.ColorsTaken, colorsTaken);
        // Speed 101 is refused and falls back to 0, and then the mouse must not be set at all. In
        // the other applied cases the speed is 40.
        EXPECT_EQ(o.Host.MouseSet.has_value(), c.Applied && display.MouseHorizontalSpeed != 0);
        // A list that failed part way must be left empty and with its normal limit, not with the
        // items or the limit read so far.
        if (!c.AssociationsTaken) {
            EXPECT_TRUE(o.Associations.Items().empty());
            EXPECT_EQ(o.Associations.Limit(), AssociationListLimit);
        }
        // Entries restored by this case would otherwise be written into the next case's file.
        kit::TheHistory().Clear();
    }
}

// A right header over a body of one repeated byte: the system's colours stay (they are what
// makes the message readable), and the file written at exit reads back without complaint.
TEST_F(ConfigFileTest, AFilledBodyKeepsTheSystemColoursAndWritesASoundFile) {
    for (const std::uint8_t fill : {0x00, 0xFF, 0x10}) {
        SCOPED_TRACE(static_cast<int>(fill));
        boxes.Shown.clear();
        Bytes data = WriteFullFile().Data;
        // Cutting to the header first is necessary: resize gives the fill value only to bytes it
        // adds. The 8000 new bytes go well past the 610 of the blocks up to the scheme, so these
        // are refused for their content and not for a short file.
        data.resize(32);
        data.resize(32 + 8000, fill);
        ReadOutcome o = ReadFile(data);
        EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{ConfigText::Invalid}));
        EXPECT_TRUE(o.Result.HeaderOk);
        EXPECT_FALSE(o.Host.ColorsSet.has_value());
        EXPECT_FALSE(o.Host.SchemeSet.has_value());

        // At exit: the settings as read, the colours of the running system.
        FakeHost running = KnownHost();
        kit::MemoryStream saved;
        saved.SetTypeRegistry(&WindowRegistry());
        // The list and settings written here are what survived the damaged read, so both must have
        // been left in a state that can be stored and accepted again.
        WriteConfig(saved, o.Settings, running, o.Associations);
        FakeDesktop desktop;
        WriteDesktopPart(saved, desktop);
        // The first read has put its message in the list; without this the check after the second
        // read would find it.
        boxes.Shown.clear();
        ReadOutcome again = ReadFile(saved.Bytes());
        EXPECT_TRUE(boxes.Shown.empty());
        EXPECT_FALSE(again.Result.Damaged);
        EXPECT_EQ(again.Host.ColorsSet, running.Colors);
        kit::TheHistory().Clear();
    }
}

TEST_F(ConfigFileTest, AColourSchemeOfLengthZeroKeepsTheColours) {
    ProgramSettings settings;
    // A default host has an empty scheme, so the file gets a length byte of zero and no
    // characters. A second host does the reading, which keeps what was set by the read apart from
    // what was used for writing.
    FakeHost host;
    testing::KeptAssociationList associations;
    kit::MemoryStream out;
    WriteConfig(out, settings, host, associations);
    out.Seek(0);
    FakeHost reader;
    ConfigReadResult r = ReadConfig(out, settings, reader, associations);
    // A scheme of length zero is valid: it isn't reported as damage, the scheme isn't set, and the
    // associations after it are still read.
    EXPECT_FALSE(r.Damaged);
    EXPECT_TRUE(r.AssociationsTaken);
    EXPECT_FALSE(reader.SchemeSet.has_value());
    EXPECT_FALSE(reader.ProfileSelected.has_value()); // -1: the driver reports none
}

TEST(ConfigSetters, DateOrderIsLimitedAndNameCaseGoesThroughItsTable) {
    FakeHost host;
    SetDateOrder(host, 1);
    EXPECT_EQ(host.DateFormatSet, 1);
    // A value past the end is brought down to the highest order, 2, rather than ignored.
    SetDateOrder(host, 9);
    EXPECT_EQ(host.DateFormatSet, 2);

    // NameCaseMode is global and shared with other tests, so the old value is put back at the end.
    const int saved = kit::NameCaseMode;
    // The stored setting is an index, not the mode itself. The two differ from index 2 on: 2
    // selects mode 3, and 3 selects mode 4.
    const int expected[] = {0, 1, 3, 4};
    for (std::uint16_t i = 0; i < 4; ++i) {
        SetNameCaseMode(i);
        EXPECT_EQ(kit::NameCaseMode, expected[i]);
    }
    SetNameCaseMode(4);
    EXPECT_EQ(kit::NameCaseMode, 4); // out of the table: unchanged
    kit::NameCaseMode = saved;
}

} // namespace
} // namespace norp
