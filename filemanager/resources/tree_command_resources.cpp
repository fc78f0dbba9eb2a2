// The dialogs of the directory and file commands: "CopyDirDlg", "CreateDirDlg",
// "RenameDirDlg", "RenameFileDlg" and "SetAttrWhich".
#include "filemanager/app/commands.h"
#include "filemanager/resources/dialog_layout.h"
#include "filemanager/resources/program_resources.h"
#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/dialog_texts.h"

namespace norp {

namespace {

// Builds the dialogs as kit objects and passes them, under their resource names, to the given
// writer. Four of the five come from one builder that takes sizes and text numbers, where a 0
// leaves out the label or the history list. The fifth has no field to fill in: the command of the
// button pressed is the answer. Texts are fetched from the kit's string list while the dialogs are
// being built, so the list has to be filled before PutTreeCommandResources runs.
std::string Text(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}

// The answers of "SetAttrWhich".
constexpr std::uint16_t WhichAllTagged = 12;
constexpr std::uint16_t WhichCurrentOnly = 13;

kit::Rect At(int x, int y, int w, int h) {
    return kit::Rect::FromSize(x, y, w, h);
}

std::unique_ptr<kit::Dialog> NewDialog(int width, int height, std::uint16_t title) {
    auto d = std::make_unique<kit::Dialog>(kit::Rect::FromSize(0, 0, width, height), Text(title));
    // The option is added to those the constructor set, while Flags is assigned outright, so move
    // and close are the only window flags left.
    d->Options |= kit::OptionCentred;
    d->Flags = kit::WindowMove | kit::WindowClose;
    return d;
}

// Both buttons are placed from the right edge. At width 400 Ok spans 208 to 292 and Cancel 300 to
// 384, which leaves a gap of 8 and the same margin of 16 as on the left.
void AddOkCancel(kit::Dialog& d, int width, int top) {
    d.Insert(std::make_unique<kit::Button>(At(width - 192, top, 84, 30), Text(kit::TextId::Ok),
                                           Command::Ok, kit::ButtonDefault));
    d.Insert(std::make_unique<kit::Button>(At(width - 100, top, 84, 30), Text(kit::TextId::Cancel),
                                           Command::Cancel));
}

// A name or path dialog: the parameter text (its record field is a reference to a text),
// then a 255-character line, optionally labelled and with a history list.
std::unique_ptr<kit::Dialog> LineDialog(int width, int height, std::uint16_t title,
                                        std::uint16_t parameterText, std::uint16_t label,
                                        std::uint8_t history) {
    auto d = NewDialog(width, height, title);
    const int inner = width - 32;
    d->Insert(std::make_unique<kit::FormattedText>(At(16, 36, inner, 18), Text(parameterText),
                                                   kit::FormattedTextParams));
    // The history button takes its 24 pixels from the line. At width 488 the inner width is 456,
    // so the line is 432 wide and the button spans 448 to 472, ending at the right margin.
    const int lineWidth = history != 0 ? inner - 24 : inner;
    auto* line = d->Insert(std::make_unique<kit::InputLine>(At(16, 78, lineWidth, 24), 255));
    // The label stands above the line but is inserted after it, because it needs the pointer to
    // the line it belongs to.
    if (label != 0)
        d->Insert(std::make_unique<kit::Label>(At(16, 58, inner, 18), Text(label), line));
    if (history != 0)
        d->Insert(
            std::make_unique<kit::HistoryButton>(At(16 + lineWidth, 78, 24, 24), line, history));
    AddOkCancel(*d, width, height - 44);
    line->Select();
    return d;
}

// "Set Properties for which?": all tagged files (12) or the focused one (13).
std::unique_ptr<kit::Dialog> WhichDialog() {
    constexpr int width = 440, height = 150;
    auto d = NewDialog(width, height, 11002);
    d->Insert(std::make_unique<kit::StaticText>(At(16, 36, width - 32, 40), Text(11003)));
    d->Insert(std::make_unique<kit::Button>(At(16, 100, 120, 30), "~T~agged files", WhichAllTagged,
                                            kit::ButtonDefault));
    d->Insert(
        std::make_unique<kit::Button>(At(144, 100, 120, 30), "C~u~rrent file", WhichCurrentOnly));
    d->Insert(std::make_unique<kit::Button>(At(width - 100, 100, 84, 30), Text(kit::TextId::Cancel),
                                            Command::Cancel));
    return d;
}

} // namespace

bool PutTreeCommandResources(kit::ResourceWriter& writer, std::string& error) {
    // The numbers after each size are the title, the parameter text, the label and the history
    // list. Both rename dialogs share parameter text 11181 and have no label.
    layout::NamedResource entries[] = {
        {"CopyDirDlg", LineDialog(488, 168, 11195, 11191, 11194, 112)},
        {"CreateDirDlg", LineDialog(400, 160, 11170, 11171, 11172, 0)},
        {"RenameDirDlg", LineDialog(400, 160, 11180, 11181, 0, 0)},
        {"RenameFileDlg", LineDialog(400, 160, 11182, 11181, 0, 0)},
        {"SetAttrWhich", WhichDialog()},
    };
    return layout::PutNamedResources(writer, entries, error);
}

} // namespace norp
