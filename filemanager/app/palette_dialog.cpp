// The palette dialog and command 138.
#include "filemanager/app/palette_dialog.h"

#include "filemanager/app/palette_file.h"
#include "filemanager/app/program_seams.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "kit/views/event.h"

#include <cstring>

namespace norp {

PaletteDialog::PaletteDialog(std::string title, std::string nameLabel)
    : kit::FileDialog(std::string(PaletteMask), std::move(title), std::move(nameLabel),
                      kit::FileDialogOpenButton | kit::FileDialogReplaceButton |
                          kit::FileDialogHelpButton,
                      PaletteHistoryId) {
    SaveColors();
}

void PaletteDialog::SaveColors() {
    if (kit::Application* app = kit::TheApplication()) {
        SavedScheme = app->Gfx.AppColors.Get();
        SavedColors = app->Gfx.SystemColors();
    }
}

void PaletteDialog::Load(kit::Stream& stream) {
    kit::FileDialog::Load(stream);
    SaveColors();
}

void PaletteDialog::HandleCommand(kit::Event& event) {
    if (event.What == kit::EvCommand &&
        (event.Command == kit::CmdFileReplace || event.Command == kit::Cmd::Ok)) {
        kit::Application* app = kit::TheApplication();
        if (app == nullptr || !kit::FileDialog::Validate(kit::Cmd::Close)) {
            ConsumeEvent(event);
            return;
        }
        LoadPaletteFile(*app, ChosenPath());
        // Replace only tries the file out; the command (also "new window") goes no further.
        if (event.Command == kit::CmdFileReplace) {
            ConsumeEvent(event);
            return;
        }
    }
    kit::FileDialog::HandleCommand(event);
}

bool PaletteDialog::Validate(std::uint16_t command, void* info) {
    bool accepted = kit::FileDialog::Validate(command, info);
    kit::Application* app = kit::TheApplication();
    if (app == nullptr) return accepted;
    if (accepted && command == kit::CmdFileOpen) {
        // A file that cannot be loaded keeps the dialog open for another choice.
        accepted = LoadPaletteFile(*app, ChosenPath());
    } else if (command == kit::Cmd::Cancel) {
        app->LockDrawing();
        app->Gfx.AppColors.Set(SavedScheme);
        app->Gfx.SetSystemColors(SavedColors);
        app->Invalidate(app->Gfx.ScreenClip());
        app->UnlockDrawing();
    }
    return accepted;
}

void ChoosePalette() {
    const std::string saved = kit::CurrentDirOfDrive(0);
    kit::ChangeDir(kit::StripTrailingBackslash(kit::ProgramDirectory()));
    std::uint8_t record[256] = {};
    record[0] = static_cast<std::uint8_t>(PaletteMask.size());
    std::memcpy(record + 1, PaletteMask.data(), PaletteMask.size());
    // In the desktop, where the messages about a file that cannot be loaded are shown too
    // (over the application the dialog would hide them).
    kit::RunModalDialog(PaletteDialogKey, record);
    kit::ChangeDir(saved);
    kit::ClearDosError();
}

void InstallPaletteSeams(ProgramSeams& seams) {
    seams.ChoosePalette = ChoosePalette;
}

} // namespace norp
