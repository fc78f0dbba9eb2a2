// Builds the desktop's settings files and pictures and writes them into a directory.
#include "shell/assets/asset_set.h"

#include "shell/assets/bmp_encoder.h"
#include "shell/assets/desktop_art.h"

#include <fstream>
#include <system_error>

namespace wenlo {

using namespace palette;
using namespace layout;

namespace {

std::string ColourFields(Rgb c) {
    return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

// The file joins the list only after it has encoded, so a failure adds no partial entry. The
// encoder's reason is prefixed with the file name to show which picture failed.
bool AddPicture(std::vector<AssetFile>& files, const char* name, const Canvas& canvas, int bits,
                std::string& error) {
    AssetFile file{name, {}};
    if (!EncodeBmp(canvas, bits, file.Bytes, error)) {
        error = std::string(name) + ": " + error;
        return false;
    }
    files.push_back(std::move(file));
    return true;
}

void AddText(std::vector<AssetFile>& files, const char* name, const std::string& text) {
    files.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
}

} // namespace

std::string BackgroundSettingsText() {
    return std::string(BackgroundFileName) + "\r\n";
}

std::string ThemeSelectionText() {
    return std::string(ThemeFileName) + "\r\n";
}

// The first three lines carry no key, so only their order tells the colours apart.
std::string ThemeFileText() {
    // Window body, title-bar base and title text colours, then the taskbar, start button and
    // clock groups, one key and its values to a line.
    return ColourFields(Body) + "\r\n" + ColourFields(TitleBase) + "\r\n" +
           ColourFields(TitleText) + "\r\n" + "tsbar," + TaskbarFileName + "\r\n" + "start," +
           StartButtonFileName + "\r\n" + "clock," + ColourFields(Clock) + "\r\n";
}

// Clearing first lets a caller reuse the vector without collecting duplicates. On failure it still
// holds the files added before the picture that failed.
bool BuildDesktopAssets(std::vector<AssetFile>& files, std::string& error) {
    files.clear();
    AddText(files, "bkrnd.ini", BackgroundSettingsText());
    AddText(files, "theme.ini", ThemeSelectionText());
    AddText(files, ThemeFileName, ThemeFileText());

    // These three are drawn once and kept, because each is both a file of its own and the backdrop
    // for smaller pictures.
    const Canvas background = DrawBackground();
    const Canvas taskbar = DrawTaskbar();
    const Canvas menu = DrawStartMenu();
    // Each icon is painted over the piece of background at its own desktop position, so the
    // picture's surroundings match what it will cover.
    auto underIcon = [&](int i) { return background.Crop(IconX, IconY[i], IconSize, IconSize); };
    // Entry positions share the menu's coordinate system, while the menu canvas starts at its own
    // corner, hence the subtraction: a menu at 10 with an entry at 14 crops from 4.
    auto underEntry = [&](int y) {
        return menu.Crop(EntryX - MenuX, y - MenuY, EntrySize, EntrySize);
    };
    // The chain stops at the first failure, so later pictures are neither drawn nor encoded and
    // error keeps the reason for that one.
    return AddPicture(files, BackgroundFileName, background, 24, error) &&
           AddPicture(files, TaskbarFileName, taskbar, 24, error) &&
           AddPicture(files, StartButtonFileName, DrawStartButton(taskbar), 8, error) &&
           AddPicture(files, "system.BMP", DrawComputerIcon(underIcon(0)), 8, error) &&
           AddPicture(files, "mestel.bmp", DrawNotepadIcon(underIcon(1)), 8, error) &&
           AddPicture(files, "haldo.bmp", DrawVideoIcon(underIcon(2)), 8, error) &&
           AddPicture(files, "ribbe.bmp", DrawPictureIcon(underIcon(3)), 8, error) &&
           AddPicture(files, "menu.bmp", menu, 24, error) &&
           AddPicture(files, "run.bmp", DrawRunEntry(underEntry(RunY)), 8, error) &&
           AddPicture(files, "additem.bmp", DrawAddItemEntry(underEntry(AddItemY)), 8, error) &&
           AddPicture(files, "exit2.bmp", DrawShutDownEntry(underEntry(ShutDownY)), 8, error) &&
           AddPicture(files, "exit.bmp", DrawShutDownPicture(), 8, error) &&
           AddPicture(files, "xbut.bmp", DrawCloseButton(), 4, error);
}

// Everything is built in memory before the directory is touched, so an encoding failure leaves the
// disk as it was. Files are replaced one at a time, however: a write that fails midway leaves the
// earlier ones already renamed into place.
bool WriteDesktopAssets(const std::filesystem::path& dir, std::string& error) {
    std::vector<AssetFile> files;
    if (!BuildDesktopAssets(files, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = dir.string() + ": " + ec.message();
        return false;
    }
    for (const AssetFile& file : files) {
        const std::filesystem::path target = dir / file.Name;
        std::filesystem::path temp = target;
        // Appends to the whole name, giving start.bmp.new beside start.bmp, so the rename stays
        // within one directory.
        temp += ".new";
        {
            // Binary mode keeps the pictures and the CR LF line ends from being translated; trunc
            // discards a leftover temporary file.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.Bytes.data()),
                      static_cast<std::streamsize>(file.Bytes.size()));
            // Closing flushes the buffer, so a full disk may show up only here. The test must
            // therefore come after it, and it also catches a failed open. The file must be closed
            // before the rename as well, since Windows can refuse to rename an open file.
            out.close();
            if (!out) {
                std::filesystem::remove(temp, ec);
                error = temp.string() + ": write failed";
                return false;
            }
        }
        // An existing target is replaced only now, when its successor has been written completely.
        std::filesystem::rename(temp, target, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            error = target.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace wenlo
