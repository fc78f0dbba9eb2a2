// The standard file dialog: a name line with history, the files of the dialog's directory
// that match its mask, the subdirectories, the directory line and a drive selector. The name
// typed is taken against the dialog's own directory (the program's current directory is
// never changed); a mask or a directory typed updates the lists instead of ending the dialog.
#pragma once

#include "kit/controls/list_viewer.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/drive.h"

#include <cstdint>
#include <string>

namespace kit {

class InputLine;
class StaticText;
class DriveSelector;

// Command of the Open button (also a double click on a file).
constexpr std::uint16_t CmdFileOpen = 800;
// The program's "Replace" command, left to the program (a Replace button posts it).
constexpr std::uint16_t CmdFileReplace = 100;

// Buttons the standard layout adds.
constexpr std::uint16_t FileDialogOpenButton = 0x01;
constexpr std::uint16_t FileDialogOkButton = 0x02;
constexpr std::uint16_t FileDialogReplaceButton = 0x04;
constexpr std::uint16_t FileDialogHelpButton = 0x08;

// The file names of the dialog's directory (host names, drawn in code page 437); no data of
// its own.
class FileListBox : public ListBox {
public:
    using ListBox::ListBox;
    std::string ShownText(std::int32_t index) const override;
    std::size_t TransferData(int mode, void* record) override;
};

// ".." (below a root) and the subdirectories; Enter opens the focused one.
class DirListBox : public ListBox {
public:
    using ListBox::ListBox;
    std::string ShownText(std::int32_t index) const override;
    void HandleKey(Event& event) override;
    std::size_t TransferData(int mode, void* record) override;
};

class FileDialog : public Dialog {
public:
    FileDialog();
    // The standard layout (480 x 330 pixels): name line under nameLabel with the history id,
    // files, directories, directory line, the drive selector "Dri~v~e" with its drop-down,
    // the buttons asked for and Cancel.
    FileDialog(std::string mask, std::string title, std::string nameLabel, std::uint16_t buttons,
               std::uint8_t historyId);

    std::string WildCard = "*.*";
    // With a trailing backslash.
    std::string Directory;

    InputLine* FileName = nullptr;
    FileListBox* FileList = nullptr;
    DirListBox* DirList = nullptr;
    StaticText* DirLine = nullptr;
    DriveSelector* DriveSel = nullptr;

    // The name line made absolute against Directory; a missing name or extension comes
    // from the mask (an existing directory is given as it is).
    std::string ChosenPath() const;
    // Reads the lists of Directory again; the DOS error when the directory cannot be read
    // (the lists are empty then).
    DosError ReadDirectory();
    // Makes dir the dialog's directory when it can be read; otherwise the old one stays and
    // the error comes back.
    DosError ChangeDirectoryTo(std::string dir);

    // Cancel passes. The end check (4), OK and Open check the name: a mask or a directory
    // updates the lists and refuses; a bad path or a missing file is reported and refused.
    bool Validate(std::uint16_t command, void* info = nullptr) override;
    // Open (800) ends a modal run like the ending commands.
    void HandleCommand(Event& event) override;
    // The lists' notices (a focused file goes to the name line, a chosen file opens, a
    // chosen directory is entered), a drive chosen (853) and a drive to re-read (854).
    void HandleBroadcast(Event& event) override;
    // Data: the name line as string[255]; mode 1 also takes a mask or directory from it,
    // mode 2 gives ChosenPath.
    std::size_t TransferData(int mode, void* record) override;

    // The dialog's form, then the mask and the links to the name line, file list, directory
    // list, directory line and drive selector.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    // The name line shows host text in code page 437; what the user left of it still names
    // the same host file, what was typed is taken in code page 437.
    void SetNameLine(const std::string& hostText);
    std::string TypedName() const;
    // A name that is a mask or a directory: the lists follow it; true then.
    bool TakeMaskOrDirectory(const std::string& text);
    void ShowDirectory();
    void ChooseDrive(Drive* drive);
    bool reading_ = false;
    std::string nameLineHost_; // the host text the name line was last given
};

} // namespace kit
