// "ColorsDlg": the file dialog of command 138 over the palette files.
#include "filemanager/app/palette_dialog.h"
#include "filemanager/resources/program_resources.h"
#include "kit/core/string_list.h"

namespace norp {

bool PutPaletteResources(kit::ResourceWriter& writer, std::string& error) {
    PaletteDialog dialog(std::string(kit::TheStringList().Get(PaletteDialogTitleText)),
                         std::string(kit::TheStringList().Get(PaletteNameText)));
    if (!writer.Put(PaletteDialogKey, dialog)) {
        error = std::string(PaletteDialogKey);
        return false;
    }
    return true;
}

} // namespace norp
