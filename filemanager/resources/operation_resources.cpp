// The copy dialogs "Copy1FileDlg" and "CopyFilesDlg".
#include "filemanager/app/commands.h"
#include "filemanager/resources/art.h"
#include "filemanager/resources/program_resources.h"
#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/dialog_texts.h"

namespace norp {

namespace {

// Builds the two copy dialogs from one shared layout and stores each under its own key.
// PutOperationResources walks a small table of keys and text ids, CopyDialog makes the controls
// for each row, and Text fetches the captions from the string list, which must therefore be filled
// beforehand.
std::string Text(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}

// A copy dialog: the source directory (a reference to its path fills "Current Dir: %s") and
// the target line of 255 characters, with OK and Cancel. 440 x 168 pixels.
std::unique_ptr<kit::Dialog> CopyDialog(std::uint16_t title, std::uint16_t label) {
    auto d = std::make_unique<kit::Dialog>(kit::Rect::FromSize(0, 0, 440, 168), Text(title));
    d->Options |= kit::OptionCentred;
    d->Flags = kit::WindowMove | kit::WindowClose;
    auto at = [](int x, int y, int w, int h) { return kit::Rect::FromSize(x, y, w, h); };
    d->Insert(std::make_unique<kit::FormattedText>(at(16, 36, 408, 18), Text(11191),
                                                   kit::FormattedTextParams));
    // The line is inserted before its label, although the label sits above it, because the label
    // needs the pointer.
    auto* line = d->Insert(std::make_unique<kit::InputLine>(at(16, 78, 408, 24), 255));
    d->Insert(std::make_unique<kit::Label>(at(16, 58, 300, 18), Text(label), line));
    d->Insert(std::make_unique<kit::Button>(at(248, 120, 84, 30), Text(kit::TextId::Ok),
                                            Command::Ok, kit::ButtonDefault));
    d->Insert(std::make_unique<kit::Button>(at(340, 120, 84, 30), Text(kit::TextId::Cancel),
                                            Command::Cancel));
    line->Select();
    return d;
}

} // namespace

bool PutOperationResources(kit::ResourceWriter& writer, std::string& error) {
    // The dialogs differ only in title and target label, so another one with this layout needs
    // just a new row.
    const struct {
        const char* key;
        std::uint16_t title, label;
    } dialogs[] = {{"Copy1FileDlg", 11190, 11192}, {"CopyFilesDlg", 11193, 11194}};
    for (const auto& d : dialogs) {
        std::unique_ptr<kit::Dialog> dialog = CopyDialog(d.title, d.label);
        // A failure ends the loop: if the second row fails, the first dialog has already been
        // passed to the writer.
        if (!writer.Put(d.key, *dialog)) {
            error = d.key;
            return false;
        }
    }
    return true;
}

} // namespace norp
