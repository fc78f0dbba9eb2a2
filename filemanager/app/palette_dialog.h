// PaletteDialog: the file dialog of command 138 that lists the palette files of the program's
// directory. "~R~eplace" tries a file out while the dialog stays open, "~O~pen" applies it
// and ends the dialog, Cancel returns to the colours in force when the dialog opened.
// ChoosePalette runs it; InstallPaletteSeams puts it into the program's seams.
#pragma once

#include "kit/dialogs/file_dialog.h"
#include "kit/gfx/colors.h"

#include <string>
#include <string_view>

namespace norp {

struct ProgramSeams;

inline constexpr std::string_view PaletteDialogKey = "ColorsDlg";
inline constexpr std::string_view PaletteMask = "*.wkp";
constexpr std::uint16_t PaletteDialogTitleText = 11220;
constexpr std::uint16_t PaletteNameText = 11221;
constexpr std::uint8_t PaletteHistoryId = 11;

class PaletteDialog : public kit::FileDialog {
public:
    PaletteDialog() = default;
    // The standard file-dialog layout with "~O~pen", "~R~eplace", Cancel and Help.
    PaletteDialog(std::string title, std::string nameLabel);

    // The application's colour table and its 16 system colours when the dialog was loaded.
    std::string SavedScheme;
    kit::SystemColorSet SavedColors{};
    // Takes the application's colours as they are now into SavedScheme and SavedColors.
    void SaveColors();

    // Replace (100) and OK: when the dialog's end check accepts the name, the file is tried
    // out; otherwise the command is consumed. Then the file dialog's handling.
    void HandleCommand(kit::Event& event) override;
    // The file dialog's validation; Open then loads the file (and stays when that failed),
    // Cancel puts the saved colours back.
    bool Validate(std::uint16_t command, void* info = nullptr) override;

    // The file dialog's form; loading also saves the colours in force.
    void Load(kit::Stream& stream) override;
};

// Command 138: lists the palette files of the program's directory and runs the dialog; the
// current directory is the same afterwards.
void ChoosePalette();

// Fills the seam of command 138.
void InstallPaletteSeams(ProgramSeams& seams);

} // namespace norp
