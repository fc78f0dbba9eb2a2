// The format dialog "FormatDlg".
#include "filemanager/app/commands.h"
#include "filemanager/operations/format_dialog.h"
#include "filemanager/resources/art.h"
#include "filemanager/resources/program_resources.h"
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog_texts.h"

namespace norp {

namespace {

// Builds the format dialog in code and stores it under its key. The storing function first
// registers the dialog's stream types, then has the factory insert the controls in data order and
// hand the dialog pointers to the two it must reach directly. Captions come from the global string
// list, which has to be installed before the factory runs.
std::string Text(std::uint16_t id) { return std::string(kit::TheStringList().Get(id)); }

// "FormatDlg": 272 x 256 pixels; positions are the dialog's own.
std::unique_ptr<FormatDialog> FormatDlg() {
    auto d = std::make_unique<FormatDialog>(kit::Rect::FromSize(0, 0, 272, 256), Text(11454));
    d->Options |= kit::OptionCentred;
    d->Flags = kit::WindowMove | kit::WindowClose;
    auto at = [](int x, int y, int w, int h) { return kit::Rect::FromSize(x, y, w, h); };
    // Data order: the drive, the capacity, the label, the options.
    auto* selector = d->Insert(std::make_unique<FormatDriveSelector>(at(96, 35, 148, 19)));
    d->Insert(std::make_unique<kit::Label>(at(16, 36, 78, 18), Text(11455), selector));
    // Starts at 96 + 148 = 244, flush with the selector's right edge, and is given the selector it
    // works with.
    d->Insert(std::make_unique<FloppyDriveList>(at(244, 35, 19, 19), selector));
    auto* capacity = d->Insert(std::make_unique<kit::RadioButtons>(
        at(16, 60, 240, 32),
        std::vector<std::string>{Text(11230), Text(11231), Text(11232), Text(11233)}));
    // The last argument is the line's capacity, 11 characters.
    auto* label = d->Insert(std::make_unique<kit::InputLine>(at(120, 104, 136, 24), 11));
    d->Insert(std::make_unique<kit::Label>(at(16, 107, 100, 18), Text(11456), label));
    auto* options = d->Insert(std::make_unique<kit::CheckBoxes>(
        at(16, 140, 240, 48), std::vector<std::string>{Text(11457), Text(11458), Text(11459)}));
    // One bit per box, lowest first: 0x4 is binary 100, so only the third box stays enabled and
    // the first two are greyed.
    options->SetEnableMask(0x4); // making system disks and quick formats are not offered
    // OK, Cancel and Help as bitmap buttons, like every dialog's.
    d->Insert(std::make_unique<kit::BitmapButton>(at(16, 204, 64, 40), ArtId::OkButton,
                                                  Text(kit::TextId::Ok), Command::Ok,
                                                  kit::ButtonDefault));
    d->Insert(std::make_unique<kit::BitmapButton>(at(104, 204, 64, 40), ArtId::CancelButton,
                                                  Text(kit::TextId::Cancel), Command::Cancel));
    d->Insert(std::make_unique<kit::BitmapButton>(at(192, 204, 64, 40), ArtId::HelpButton,
                                                  Text(kit::TextId::Help), Command::Help));
    // The selector and capacity buttons belong to the dialog once inserted; these fields merely
    // point at them.
    d->driveSelector = selector;
    d->capacity = capacity;
    selector->Select();
    return d;
}

} // namespace

bool PutFormatResources(kit::ResourceWriter& writer, std::string& error) {
    // Comes before the dialog is stored, since writing it relies on its types being registered. On
    // failure the error names the types instead of a resource key.
    if (!RegisterFormatDialogTypes(kit::TheTypeRegistry())) {
        error = "the format dialog's types";
        return false;
    }
    std::unique_ptr<FormatDialog> dialog = FormatDlg();
    // The writer gets a reference, so the dialog stays owned here and is freed on return.
    if (!writer.Put("FormatDlg", *dialog)) {
        error = "FormatDlg";
        return false;
    }
    return true;
}

} // namespace norp
