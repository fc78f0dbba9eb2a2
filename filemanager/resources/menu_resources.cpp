// The menu bar "MainMenu", the status line "StatusLine" and the popup menus.
#include "filemanager/app/commands.h"
#include "filemanager/app/hint_status_bar.h"
#include "filemanager/resources/program_resources.h"
#include "kit/menus/menu_view.h"

namespace norp {

namespace {

namespace Key {
// Builds the menu bar, the status line and two popup menus and stores them as four named
// resources. The key codes below serve both the menu entries and the status items, which turn keys
// into commands. PutMenuResources wraps the result of each builder in its view and writes the
// views in turn, stopping at the first failure. The popups repeat commands, key texts and hint ids
// of the bar, so a change to one of these usually has to be made in both places.
constexpr std::uint16_t F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F6 = 0x4000, F9 = 0x4300,
                        F10 = 0x4400;
constexpr std::uint16_t ShiftF4 = 0x5700, ShiftF6 = 0x5900, CtrlF4 = 0x6100, CtrlF5 = 0x6200;
constexpr std::uint16_t AltF3 = 0x6A00, AltF4 = 0x6B00, AltF10 = 0x7100;
// The high byte is the keyboard scan code and the low byte the character. Enter, 0x1C0D, is scan
// code 0x1C with a carriage return, 0x0D; Alt+Enter below has the same scan code but no character,
// 0x1C00, which keeps the two apart.
constexpr std::uint16_t Ins = 0x5200, Del = 0x5300, Home = 0x4700, Enter = 0x1C0D;
constexpr std::uint16_t AltIns = 0xA200, AltEnter = 0x1C00, Alt0 = 0x8100;
constexpr std::uint16_t AltA = 0x1E00, AltD = 0x2000, AltM = 0x3200, AltP = 0x1900, AltR = 0x1300,
                        AltS = 0x1F00, AltV = 0x2F00, AltW = 0x1100, AltX = 0x2D00, AltZ = 0x2C00;
// This has the scan code of Backspace, 0x0E, but the character 0x7F, where plain Backspace gives
// 0x08.
constexpr std::uint16_t CtrlBackspace = 0x0E7F;
// The value equals the plain 0 of entries without a key; the name only tells the reader that the
// key works elsewhere.
constexpr std::uint16_t Label = 0; // the key text is shown, some other view handles the key
} // namespace Key

using namespace Command;

// Each submenu is filled completely before its parent receives the next entry, so no reference
// returned by AddSubMenu is used after the parent has grown. Keep this order when adding entries,
// as a growing container may move its elements.
kit::Menu MainMenu() {
    kit::Menu bar;
    kit::Menu& file = bar.AddSubMenu("~F~ile", 10000);
    // The key code and the key text are independent arguments: the code is what the entry answers
    // to, the text is what it displays. A changed shortcut needs both, and the popup menus repeat
    // the text.
    file.AddItem("~E~xecute...", Execute, Key::F9, 10002, "F9");
    kit::Menu& view = file.AddSubMenu("~V~iew", 10003);
    view.AddItem("View as ~T~ext", ViewText, Key::CtrlF4, 10004, "Ctrl+F4");
    view.AddItem("View as ~H~ex", ViewHex, Key::AltF4, 10005, "Alt+F4");
    view.AddItem("View as ~B~itmap", ViewBitmap, Key::ShiftF4, 10006, "Shift+F4");
    view.AddItem("Custom Editor", CustomEditor, Key::F4, 10007, "F4");
    file.AddSeparator();
    file.AddItem("~A~ssociate...", Associate, Key::AltA, 10008, "Alt+A");
    file.AddItem("~C~opy...", Copy, Key::Ins, 10009, "Ins");
    file.AddItem("~D~elete...", Delete, Key::Del, 10010, "Del");
    file.AddItem("~R~ename...", Rename, Key::AltR, 10011, "Alt+R");
    file.AddItem("~P~roperties...", Properties, Key::AltEnter, 10012, "Alt+Enter");
    file.AddItem("~S~earch...", Search, Key::AltS, 10013, "Alt+S");
    file.AddSeparator();
    kit::Menu& tags = file.AddSubMenu("~T~ags", 10014);
    tags.AddItem("~R~everse all tags", ReverseTags, 0, 10015);
    // Home is the key of the menu entry; the status line binds Ctrl+Backspace to the same command.
    tags.AddItem("~C~lear tags", ClearTags, Key::Home, 10016, "Home");
    tags.AddItem("Tag per ~w~ildcard...", TagWildcard, Key::AltW, 10017, "Alt+W");
    file.AddSeparator();
    file.AddItem("Cr~e~ate directory...", CreateDirectory, Key::AltIns, 10022, "Alt+Ins");
    // Enter belongs to the status line (Execute, 106); here it is only shown.
    file.AddItem("R~u~n...", Run, Key::Label, 10018, "Enter");
    file.AddItem("~D~OS shell", DosShell, Key::AltD, 10019, "Alt+D");
    file.AddSeparator();
    file.AddItem("E~x~it", Exit, Key::AltX, 10020, "Alt+X");
    file.AddItem("Exit to c~u~rrent dir", ExitToCurrentDir, Key::AltZ, 10021, "Alt+Z");

    kit::Menu& disk = bar.AddSubMenu("~D~isk", 10023);
    disk.AddItem("~C~opy Disk...", CopyDisk, 0, 10024);
    disk.AddItem("~L~abel Disk...", LabelDisk, 0, 10025);
    disk.AddSeparator();
    disk.AddItem("~F~ormat Floppy Disk...", FormatFloppy, 0, 10026);
    disk.AddItem("~M~ake System Disk...", MakeSystemDisk, 0, 10027);

    // The tree view handles these keys itself; the menu only names them.
    kit::Menu& tree = bar.AddSubMenu("~T~ree", 10028);
    tree.AddItem("~E~xpand one level", ExpandOne, Key::Label, 10029, "+");
    tree.AddItem("~E~xpand branch", ExpandBranch, Key::Label, 10030, "*");
    tree.AddItem("Expand ~A~ll levels", ExpandAll, Key::Label, 10032, "Alt+=");
    tree.AddSeparator();
    tree.AddItem("~C~ollapse branch", CollapseBranch, Key::Label, 10031, "-");

    kit::Menu& options = bar.AddSubMenu("~O~ptions", 10033);
    options.AddItem("~M~ouse settings...", MouseSettings, Key::AltM, 10034, "Alt+M");
    options.AddItem("~V~ideo Mode...", VideoMode, Key::AltV, 10035, "Alt+V");
    options.AddItem("~P~alette...", Palette, 0, 10039);
    options.AddSeparator();
    options.AddItem("~I~nstall custom editor...", InstallEditor, 0, 10036);
    options.AddItem("~D~isplay preferences...", DisplayPreferences, Key::AltP, 10037, "Alt+P");
    options.AddItem("~C~onfirmations...", Confirmations, 0, 10038);
    options.AddSeparator();
    options.AddItem("Refresh Display", RefreshDisplay, Key::AltF10, 10043, "Alt+F10");
    // Ctrl+PrtSc is taken by the program's event filter before any view sees it.
    options.AddItem("~S~creen Dump", ScreenDump, Key::Label, 10044, "Ctrl+PrtScr");

    kit::Menu& window = bar.AddSubMenu("~W~indow", 10047);
    window.AddItem("~N~ew window", NewWindow, Key::F3, 10001, "F3");
    window.AddSeparator();
    window.AddItem("~T~ile", Tile, 0, 65312);
    window.AddItem("C~a~scade", Cascade, 0, 65313);
    window.AddItem("Cl~o~se all", CloseAll, 0, 65314);
    window.AddSeparator();
    // AddItem returns the new entry, which is how the flag is set here. This entry and the four
    // after it are stored disabled and stay so until other code enables them, while the remaining
    // window entries start enabled.
    window.AddItem("~S~ize/Move", Resize, Key::CtrlF5, 65315, "Ctrl+F5").Disabled = true;
    window.AddItem("~Z~oom", Zoom, Key::F5, 65316, "F5").Disabled = true;
    window.AddItem("~N~ext", Next, Key::F6, 65317, "F6").Disabled = true;
    window.AddItem("~P~revious", Prev, Key::ShiftF6, 65318, "Shift+F6").Disabled = true;
    window.AddItem("~C~lose", Close, Key::AltF3, 65319, "Alt+F3").Disabled = true;
    window.AddSeparator();
    window.AddItem("~L~ist...", WindowList, Key::Alt0, 65320, "Alt+0");

    kit::Menu& help = bar.AddSubMenu("~H~elp", 65520);
    help.AddItem("Video System Information...", VideoInfo, 0, 10045);
    help.AddItem("DPMI Server information...", DpmiInfo, 0, 10046);
    help.AddSeparator();
    help.AddItem("~A~bout File Manager...", About, 0, 10041);
    help.AddItem("About the ~W~indowing Kit...", AboutKit, 0, 10042);
    return bar;
}

std::vector<kit::StatusDef> StatusLine() {
    // The two numbers are the range of contexts a definition serves. This one covers only 0, the
    // next one 1 to 65535, so together they span all 16-bit values without a gap or an overlap.
    // Items with text id 0 show no caption and are there for their key alone, as with Enter for
    // Execute.
    kit::StatusDef plain{0, 0, {}};
    plain.Items = {
        {Key::AltX, Exit, kit::TextId::AltXExit, {}},
        {Key::F3, NewWindow, 11600, {}},
        {Key::F4, CustomEditor, 11601, {}},
        {Key::Ins, Copy, 11602, {}},
        {Key::Del, Delete, 11603, {}},
        {Key::AltF3, Close, 0, {}},
        {Key::Enter, Execute, 0, {}},
        {Key::F10, Menu, 0, {}},
        {Key::CtrlBackspace, ClearTags, 0, {}},
        {Key::AltF10, RefreshDisplay, 0, {}},
    };
    // A context such as 10002, the hint id of Execute, falls into this range. Only the exit and
    // refresh keys are kept here, and only the exit item has a caption.
    kit::StatusDef hinted{1, 65535, {}};
    hinted.Items = {
        {Key::AltX, Exit, kit::TextId::AltXExit, {}},
        {Key::AltF10, RefreshDisplay, 0, {}},
    };
    return {plain, hinted};
}

// The key codes are all 0 although key texts are given: the texts only remind the user of
// shortcuts bound in the menu bar or the status line. Copy, for example, shows "Ins" here, while
// the code Key::Ins is attached in MainMenu and StatusLine.
kit::Menu FileListMenu() {
    kit::Menu m;
    // This entry sends PopupExecute, not the Execute command of the menu bar, but shares its hint
    // id 10002.
    m.AddItem("~E~xecute...", PopupExecute, 0, 10002, "Enter");
    m.AddSeparator();
    m.AddItem("View as ~T~ext", ViewText, 0, 10004, "Ctrl+F4");
    m.AddItem("View as ~H~ex", ViewHex, 0, 10005, "Alt+F4");
    m.AddItem("View as ~B~itmap", ViewBitmap, 0, 10006, "Shift+F4");
    m.AddItem("Custom ~E~ditor", CustomEditor, 0, 10007, "F4");
    m.AddSeparator();
    m.AddItem("~C~opy...", Copy, 0, 10009, "Ins");
    m.AddItem("~D~elete...", Delete, 0, 10010, "Del");
    m.AddSeparator();
    m.AddItem("~A~ssociate...", Associate, 0, 10008, "Alt+A");
    m.AddItem("~R~ename...", Rename, 0, 10011, "Alt+R");
    m.AddItem("~P~roperties...", Properties, 0, 10012, "Alt+Enter");
    return m;
}

// As in the file popup, the keys are shown and not bound. The entries for running, viewing and
// associating files are left out, and creating a directory and searching are added with the hint
// ids of the File menu.
kit::Menu DirListMenu() {
    kit::Menu m;
    m.AddItem("~C~opy...", Copy, 0, 10009, "Ins");
    m.AddItem("~D~elete...", Delete, 0, 10010, "Del");
    m.AddSeparator();
    m.AddItem("~R~ename...", Rename, 0, 10011, "Alt+R");
    m.AddItem("~P~roperties...", Properties, 0, 10012, "Alt+Enter");
    m.AddSeparator();
    m.AddItem("Cr~e~ate directory...", CreateDirectory, 0, 10022, "Alt+Ins");
    m.AddSeparator();
    m.AddItem("~S~earch...", Search, 0, 10013, "Alt+S");
    return m;
}

} // namespace

bool PutMenuResources(kit::ResourceWriter& writer, std::string& error) {
    // The application places the bars; the sizes here are those of a 640 x 480 screen.
    kit::MenuBar bar({0, 0, 640, 19}, MainMenu());
    // The four numbers are edges, not a position and a size: 461 to 480 gives a height of 19, the
    // same as the menu bar's.
    HintStatusBar status({0, 461, 640, 480}, StatusLine());
    kit::MenuBox files({0, 0}, FileListMenu());
    kit::MenuBox dirs({0, 0}, DirListMenu());
    // Each Put runs only if the one before it succeeded, so error names the first resource that
    // failed and the later ones are not attempted.
    if (!writer.Put("MainMenu", bar))
        error = "MainMenu";
    else if (!writer.Put("StatusLine", status))
        error = "StatusLine";
    else if (!writer.Put("FileListMenu", files))
        error = "FileListMenu";
    else if (!writer.Put("DirListMenu", dirs))
        error = "DirListMenu";
    // Success is read from error itself, so the caller must pass the string in empty; text left
    // from an earlier step would turn success into false.
    return error.empty();
}

} // namespace norp
