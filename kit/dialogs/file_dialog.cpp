// The standard file dialog and its two lists.
#include "kit/dialogs/file_dialog.h"

#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/core/stream.h"
#include "kit/core/string_collection.h"
#include "kit/core/string_list.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog_texts.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/dialogs/message_box.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/cp437_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit {

namespace dos = platform::dos;

namespace {

// One length byte can count up to 255 characters, so a whole name record is 256 bytes. The same
// limit bounds a mask read from a stream.
constexpr std::size_t NameFieldLength = 255;
constexpr std::uint8_t AttrDirectory = 0x10;

// Strips spaces at both ends and nothing else; text made up of spaces comes back empty, which
// callers treat as no name typed.
std::string Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

std::string Text(std::uint16_t id) {
    return std::string(TheStringList().Get(id));
}

// True for text that names a place rather than a file, such as "SUB\", "SUB/" or "D:". Callers
// then append the mask, so "SUB\" becomes "SUB\*.*".
bool EndsWithSeparator(std::string_view s) {
    return !s.empty() && (s.back() == '\\' || s.back() == '/' || s.back() == ':');
}

bool IsDirectory(const std::string& path) {
    std::uint8_t attr = 0;
    const bool dir = GetFileAttributes(path, attr) == 0 && (attr & AttrDirectory) != 0;
    // The probe often fails simply because the name does not exist yet, so its error is cleared
    // and does not linger as the last DOS error.
    ClearDosError();
    return dir;
}

// A search that matched nothing and a search that ran out of entries are both normal ends, not
// failures.
bool NoMoreEntries(DosError e) {
    return e == dos::ErrCode::FileNotFound || e == dos::ErrCode::NoMoreFiles;
}

// The names of the entries matching the pattern, sorted case-blind; directories only or
// files only. The error of the search (0 when it ran to its end).
DosError ListEntries(const std::string& pattern, bool directories, std::vector<std::string>& out) {
    SearchRecord rec;
    ClearDosError();
    // Asking DOS for directories returns ordinary files as well, so the attribute of each entry is
    // tested again in the loop.
    bool found = FindFirstEntry(pattern, directories ? AttrDirectory : 0, rec);
    while (found) {
        const bool isDir = (rec.attr & AttrDirectory) != 0;
        if (isDir == directories && rec.name != "." && rec.name != "..") out.push_back(rec.name);
        found = FindNextEntry(rec);
    }
    // Taken before EndFind, so that closing the search cannot replace the error that ended the
    // loop. Names found before a real error stay in out; ReadDirectory throws them away.
    const DosError e = LastDosError();
    EndFind(rec);
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return CompareTextNoCase(a, b) < 0;
    });
    return NoMoreEntries(e) ? DosError(0) : e;
}

std::unique_ptr<StringCollection> MakeList(const std::vector<std::string>& texts) {
    // The starting limit is the number of texts, capped at the largest collection size. When the
    // collection refuses a text, the loop stops and the list keeps what it has so far.
    auto list = std::make_unique<StringCollection>(
        static_cast<int>(std::min<std::size_t>(texts.size(), MaxCollectionSize)), 16);
    for (const std::string& t : texts)
        if (!list->InsertText(t)) break;
    return list;
}

void ShowError(std::uint16_t textId, std::string_view param) {
    const FormatParam params[] = {FormatParam(param)};
    MessageBox(MessageRef(textId), params, MessageError | MessageOk);
}

} // namespace

// --- Lists ---------------------------------------------------------------------------------

std::string FileListBox::ShownText(std::int32_t index) const {
    // Only the drawn text is converted. ItemText keeps the host name, which the dialog uses to
    // build paths and to fill the name line.
    return Utf8ToCp437(ItemText(index));
}

std::string DirListBox::ShownText(std::int32_t index) const {
    return Utf8ToCp437(ItemText(index));
}

std::size_t FileListBox::TransferData(int, void*) {
    return 0;
}

void DirListBox::HandleKey(Event& event) {
    // Enter on a focused entry is consumed here, so it enters the directory instead of travelling
    // on through the dialog. With an empty list or no focus the key goes to the base list box.
    if (event.KeyCode == KeyCode::Enter && FocusIndex >= 0 && FocusIndex < Range) {
        ConsumeEvent(event);
        ItemChosen(FocusIndex);
        return;
    }
    ListBox::HandleKey(event);
}

std::size_t DirListBox::TransferData(int, void*) {
    return 0;
}

// --- File dialog ---------------------------------------------------------------------------

FileDialog::FileDialog() {
    // Creates no child views: the view pointers stay null until Load links them, which is why the
    // other methods test them before use.
    Directory = AddTrailingBackslash(CurrentDirOfDrive(0));
}

FileDialog::FileDialog(std::string mask, std::string title, std::string nameLabel,
                       std::uint16_t buttons, std::uint8_t historyId)
    : Dialog(Rect(0, 0, 480, 330), std::move(title)) {
    Options |= OptionCentred;
    // An empty mask leaves the default "*.*" in place.
    if (!mask.empty()) WildCard = std::move(mask);
    Directory = AddTrailingBackslash(CurrentDirOfDrive(0));

    // Insert takes ownership and hands back a plain pointer. The name line has to exist before its
    // label and history button, which are given that pointer; the lists and the drive selector
    // follow the same order.
    FileName = Insert(
        std::make_unique<InputLine>(Rect(16, 52, 336, 72), MaxInputLength, nullptr, historyId));
    Insert(std::make_unique<Label>(Rect(16, 30, 336, 50), std::move(nameLabel), FileName));
    if (historyId != 0)
        Insert(std::make_unique<HistoryButton>(Rect(336, 52, 356, 72), FileName, historyId));

    auto* fileBar = Insert(std::make_unique<ScrollBar>(Rect(160, 100, 176, 250)));
    FileList = Insert(std::make_unique<FileListBox>(Rect(16, 100, 160, 250), 1, fileBar));
    Insert(std::make_unique<Label>(Rect(16, 78, 176, 98), Text(TextId::FileDialogFiles), FileList));
    auto* dirBar = Insert(std::make_unique<ScrollBar>(Rect(340, 100, 356, 250)));
    DirList = Insert(std::make_unique<DirListBox>(Rect(196, 100, 340, 250), 1, dirBar));
    Insert(std::make_unique<Label>(Rect(196, 78, 356, 98), Text(TextId::FileDialogDirectories),
                                   DirList));
    DirLine = Insert(std::make_unique<StaticText>(Rect(16, 256, 356, 274), std::string()));

    DriveSel = Insert(std::make_unique<DriveSelector>(Rect(80, 282, 330, 304)));
    Insert(std::make_unique<DriveDropDown>(Rect(330, 282, 352, 304), DriveSel));
    Insert(
        std::make_unique<Label>(Rect(16, 284, 80, 302), Text(TextId::FileDialogDrive), DriveSel));

    int y = 52;
    // Buttons are 26 pixels high and 32 apart. With Open and OK asked for, Open sits at 52, OK at
    // 84 and Cancel at 116; a button left out leaves no gap.
    auto addButton = [&](std::uint16_t textId, std::uint16_t command, std::uint8_t flags) {
        Insert(std::make_unique<Button>(Rect(372, y, 464, y + 26), Text(textId), command, flags));
        y += 32;
    };
    // Open takes the default flag when present and OK gets it otherwise, so two buttons never
    // share it.
    const bool openFirst = (buttons & FileDialogOpenButton) != 0;
    if (openFirst) addButton(TextId::FileDialogOpen, CmdFileOpen, ButtonDefault);
    if (buttons & FileDialogOkButton) addButton(TextId::Ok, Cmd::Ok, openFirst ? 0 : ButtonDefault);
    if (buttons & FileDialogReplaceButton) addButton(TextId::FileDialogReplace, CmdFileReplace, 0);
    addButton(TextId::Cancel, Cmd::Cancel, 0);
    if (buttons & FileDialogHelpButton) addButton(TextId::Help, Cmd::Help, 0);

    // These steps come last because ReadDirectory fills the lists, the directory line and the
    // drive selector, which must all be inserted by then.
    SetNameLine(WildCard);
    SetCurrent(FileName);
    ReadDirectory();
}

void FileDialog::ShowDirectory() {
    if (DirLine != nullptr) {
        const int width = DirLine->Size.X;
        // Converted before shortening, because the width has to be measured on the characters that
        // are drawn.
        const std::string shown = Utf8ToCp437(Directory);
        DirLine->SetText(width > 0 ? ShortenPathToWidth(shown, width, DirLine->GetFont()) : shown);
    }
    if (DriveSel != nullptr) {
        // The first two characters name the drive: "C:\DOCS\" gives "C:". SetDrive announces
        // nothing, so updating the selector here does not come back as a drive choice.
        Drive* drive = Directory.size() >= 2 ? LookupDrive(Directory.substr(0, 2)) : nullptr;
        if (drive != DriveSel->CurrentDrive()) DriveSel->SetDrive(drive);
    }
}

DosError FileDialog::ReadDirectory() {
    std::vector<std::string> files, dirs;
    DosError error = ListEntries(Directory + WildCard, false, files);
    // Directories are searched with "*.*" rather than the mask, so a mask like "*.TXT" does not
    // hide them.
    if (error == 0) error = ListEntries(Directory + "*.*", true, dirs);
    // An error in either search empties both lists, so a half-read directory is not shown.
    if (error != 0) {
        files.clear();
        dirs.clear();
    } else if (Directory.size() > 3) {
        // A root such as "C:\" is three characters long and gets no parent entry; "C:\DOCS\" is
        // longer and does.
        dirs.insert(dirs.begin(), "..");
    }
    // While the lists are being replaced, HandleBroadcast ignores focus notices; otherwise they
    // could overwrite the mask or name in the name line.
    reading_ = true;
    if (FileList != nullptr) FileList->SetList(MakeList(files));
    if (DirList != nullptr) DirList->SetList(MakeList(dirs));
    reading_ = false;
    ShowDirectory();
    return error;
}

DosError FileDialog::ChangeDirectoryTo(std::string dir) {
    std::string absolute;
    // A relative dir is resolved against the dialog's own Directory. From "C:\A\B\", the entry
    // ".." arrives as "C:\A\B\.." and leads to "C:\A\".
    DosError error = NormalizePath(dir, PathLongAll | PathExists, absolute, Directory);
    if (error == 0 && !IsDirectory(absolute)) error = dos::ErrCode::PathNotFound;
    // Up to here nothing has changed, so the lists are not read again. A caller that has set a new
    // mask must do that itself, as TakeMaskOrDirectory does.
    if (error != 0) return error;
    const std::string old = Directory;
    Directory = AddTrailingBackslash(absolute);
    error = ReadDirectory();
    if (error != 0) {
        // The failed read has emptied the lists, so the old directory is restored and read once
        // more. The first error is the one returned.
        Directory = old;
        ReadDirectory();
    }
    return error;
}

void FileDialog::SetNameLine(const std::string& hostText) {
    // The host text is remembered beside its converted form, because the conversion to code page
    // 437 can lose characters. TypedName needs both to recover the host name, so setting FileName
    // directly would leave the two out of step.
    nameLineHost_ = hostText;
    if (FileName != nullptr) FileName->SetText(Utf8ToCp437(hostText));
}

std::string FileDialog::TypedName() const {
    return FileName != nullptr ? EditedHostText(FileName->Text(), nameLineHost_) : std::string();
}

std::string FileDialog::ChosenPath() const {
    std::string text = FileName != nullptr ? Trimmed(TypedName()) : std::string();
    if (text.empty()) text = WildCard;
    if (EndsWithSeparator(text)) text += WildCard;
    std::string path;
    NormalizePath(text, PathWildcards | PathLongAll, path, Directory);
    // An existing directory is returned before the mask can lend it an extension.
    if (IsDirectory(path)) return path;
    std::string dir, name, ext, maskDir, maskName, maskExt;
    SplitPath(path, dir, name, ext);
    SplitPath(WildCard, maskDir, maskName, maskExt);
    if (name.empty()) name = maskName;
    // "NAME." asks for no extension; the mask's is taken only when it is a plain one.
    const bool dotTyped = !text.empty() && text.back() == '.';
    // With the mask "*.TXT", "NOTES" in "C:\DOCS\" becomes "C:\DOCS\NOTES.TXT"; with "*.*" it
    // stays "C:\DOCS\NOTES", since a wildcard extension cannot complete a name.
    if (ext.empty() && !dotTyped && !dos::HasWildcards(maskExt)) ext = maskExt;
    if (dotTyped && ext == ".") ext.clear();
    return dir + name + ext;
}

bool FileDialog::TakeMaskOrDirectory(const std::string& text) {
    std::string typed = Trimmed(text);
    if (typed.empty()) return false;
    if (EndsWithSeparator(typed)) typed += WildCard;
    std::string path;
    if (NormalizePath(typed, PathWildcards | PathLongAll, path, Directory) != 0) return false;
    if (IsDirectory(path)) {
        ChangeDirectoryTo(path);
        if (FileName != nullptr) SetNameLine(WildCard);
        return true;
    }
    std::string dir, name, ext;
    SplitPath(path, dir, name, ext);
    // A plain file name returns false with mask and lists untouched, and the caller goes on to
    // treat it as a file.
    if (!dos::HasWildcards(name + ext)) return false;
    // Set before the directory change, which reads the lists with it. In "C:\SRC\LIB\", typing
    // "..\*.CPP" gives the mask "*.CPP" and the directory "C:\SRC\".
    WildCard = name + ext;
    // ChangeDirectoryTo can fail before reading anything, so the lists of the old directory are
    // read here to follow the new mask.
    if (ChangeDirectoryTo(dir) != 0) ReadDirectory();
    if (FileName != nullptr) SetNameLine(WildCard);
    return true;
}

bool FileDialog::Validate(std::uint16_t command, void* info) {
    // Command 0 asks whether the dialog is usable: the name line and both lists are required, the
    // directory line and drive selector are not.
    if (command == 0)
        return Dialog::Validate(command, info) && FileName != nullptr && FileList != nullptr &&
               DirList != nullptr;
    if (command == Cmd::Cancel) return Dialog::Validate(command, info);
    if (command != Cmd::Close && command != Cmd::Ok && command != CmdFileOpen)
        return Dialog::Validate(command, info);
    if (FileName == nullptr) return false;
    // A mask or a directory changes what the lists show; the dialog stays.
    if (TakeMaskOrDirectory(TypedName())) {
        FileName->TakeFocus();
        return false;
    }
    // By now the text is neither a mask nor a directory, so the completed path must name an
    // existing file. Each failure reports its own message and puts the focus back in the name
    // line.
    const std::string path = ChosenPath();
    std::string checked;
    const DosError error = NormalizePath(path, PathExists, checked);
    if (error == dos::ErrCode::FileNotFound) {
        ShowError(TextId::FileNotFound, path);
    } else if (error == dos::ErrCode::NotReady) {
        ShowError(TextId::DriveNotReady, path.substr(0, 2));
    } else if (error != 0) {
        ShowError(TextId::InvalidDirectory, path);
    } else {
        return command == Cmd::Close || Dialog::Validate(command, info);
    }
    FileName->TakeFocus();
    return false;
}

void FileDialog::HandleCommand(Event& event) {
    // Outside a modal run there is nothing to end, so the command goes to the base dialog.
    if (event.What == EvCommand && event.Command == CmdFileOpen && Modal()) {
        ConsumeEvent(event);
        EndModal(CmdFileOpen);
        return;
    }
    Dialog::HandleCommand(event);
}

void FileDialog::ChooseDrive(Drive* drive) {
    if (drive == nullptr) return;
    const std::string dir = AddTrailingBackslash(CurrentDirOfDrive(drive->Letter()));
    // The shortest usable directory is a root such as "D:\", three characters; anything shorter
    // counts as an invalid drive.
    const DosError error = dir.size() >= 3 ? ChangeDirectoryTo(dir) : dos::ErrCode::InvalidDrive;
    if (error == 0) {
        if (FileName != nullptr) SetNameLine(WildCard);
        return;
    }
    // The old drive stays shown.
    ShowDirectory();
    ShowError(error == dos::ErrCode::NotReady ? TextId::DriveNotReady : TextId::InvalidDirectory,
              drive->text);
}

void FileDialog::HandleBroadcast(Event& event) {
    Dialog::HandleBroadcast(event);
    // Tested after the base call, which may already have consumed the event.
    if (event.What != EvBroadcast) return;
    switch (event.Command) {
    case CmdListFocusNotice:
        // The focused file goes to the name line while the user moves in the file list.
        if (!reading_ && FileList != nullptr && event.Info == FileList && FileList->Focused() &&
            FileName != nullptr && FileList->FocusIndex >= 0)
            SetNameLine(FileList->ItemText(FileList->FocusIndex));
        break;
    case CmdListItemChosen:
        if (FileList != nullptr && event.Info == FileList && FileList->FocusIndex >= 0) {
            ConsumeEvent(event);
            if (FileName != nullptr) SetNameLine(FileList->ItemText(FileList->FocusIndex));
            // The name line is set first, because the posted Open command is checked against its
            // text when it is handled later.
            PutEvent(Event::MakeCommand(CmdFileOpen, this));
        } else if (DirList != nullptr && event.Info == DirList && DirList->FocusIndex >= 0) {
            ConsumeEvent(event);
            const std::string name = DirList->ItemText(DirList->FocusIndex);
            if (ChangeDirectoryTo(Directory + name) == 0 && FileName != nullptr)
                SetNameLine(WildCard);
        }
        break;
    case CmdDriveChanged:
        // The selector shows the new drive before it announces it, so comparing with its current
        // drive tells this dialog's selector from another one. If the drive cannot be read,
        // ChooseDrive sets the selector back.
        if (DriveSel != nullptr && event.Info == DriveSel->CurrentDrive()) {
            auto* drive = static_cast<Drive*>(event.Info);
            ConsumeEvent(event);
            ChooseDrive(drive);
        }
        break;
    case CmdDriveReread:
        // Never consumed: every view of the drive reads it again.
        if (event.Info != nullptr && Directory.size() >= 2 &&
            static_cast<Drive*>(event.Info) == LookupDrive(Directory.substr(0, 2)))
            ReadDirectory();
        break;
    default:
        break;
    }
}

std::size_t FileDialog::TransferData(int mode, void* record) {
    constexpr std::size_t size = NameFieldLength + 1;
    // Without a record, or in mode 0, just the size is reported and nothing is touched.
    if (record == nullptr || mode == 0) return size;
    auto* bytes = static_cast<std::uint8_t*>(record);
    if (mode == 1) {
        const std::size_t n = std::min<std::size_t>(bytes[0], NameFieldLength);
        const std::string text(reinterpret_cast<const char*>(bytes + 1), n);
        if (FileName != nullptr) SetNameLine(text);
        // TakeMaskOrDirectory refreshes the lists when it accepts the text; for a plain name or
        // empty text they are read here.
        if (!TakeMaskOrDirectory(text)) ReadDirectory();
    } else if (mode == 2) {
        std::string path = ChosenPath();
        // Cut to 255 because the length byte would wrap: 256 would be stored as 0.
        if (path.size() > NameFieldLength) path.resize(NameFieldLength);
        // Clears the whole record, so no bytes of an earlier, longer name remain behind the new
        // one.
        std::memset(bytes, 0, size);
        bytes[0] = static_cast<std::uint8_t>(path.size());
        std::memcpy(bytes + 1, path.data(), path.size());
    }
    return size;
}

void FileDialog::Load(Stream& stream) {
    Dialog::Load(stream);
    // The read order must match Store exactly, and the links come after Dialog::Load because they
    // refer to children it has loaded.
    WildCard = stream.ReadString();
    FileName = ReadChildLink<InputLine>(stream);
    FileList = ReadChildLink<FileListBox>(stream);
    DirList = ReadChildLink<DirListBox>(stream);
    DirLine = ReadChildLink<StaticText>(stream);
    DriveSel = ReadChildLink<DriveSelector>(stream);
    if (!stream.Ok()) return;
    // An empty or overlong mask marks the stream as bad and returns before any directory is read.
    if (WildCard.empty() || WildCard.size() > NameFieldLength) {
        stream.Error(StreamDataError, 0);
        return;
    }
    // The directory is not part of the stored form, so a loaded dialog starts in the current one.
    // ReadDirectory then also gives the loaded selector its drive.
    Directory = AddTrailingBackslash(CurrentDirOfDrive(0));
    ReadDirectory();
}

void FileDialog::Store(Stream& stream) const {
    Dialog::Store(stream);
    stream.WriteString(WildCard);
    WriteChildLink(stream, FileName);
    WriteChildLink(stream, FileList);
    WriteChildLink(stream, DirList);
    WriteChildLink(stream, DirLine);
    WriteChildLink(stream, DriveSel);
}

} // namespace kit
