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
// then a 255-character line, optionally labelled (the label left of it) and with a history
// list; `bitmapButtons`: OK, Cancel and Help as bitmap buttons along the bottom (the
// directory commands' dialogs), else OK and Cancel as plain buttons.
std::unique_ptr<kit::Dialog> LineDialog(int width, int height, std::uint16_t title,
                                        std::uint16_t parameterText, std::uint16_t label,
                                        std::uint8_t history, bool bitmapButtons) {
    auto d = NewDialog(width, height, title);
    const int inner = width - 32;
    const int textTop = bitmapButtons ? 28 : 36;
    d->Insert(std::make_unique<kit::FormattedText>(At(16, textTop, inner, 18), Text(parameterText),
                                                   kit::FormattedTextParams));
    // The compact form puts the label beside the line, so the buttons fit below it.
    const int labelWidth = bitmapButtons && label != 0 ? 136 : 0;
    const int lineTop = bitmapButtons ? 50 : 78;
    const int lineLeft = 16 + labelWidth;
    const int lineWidth = inner - labelWidth - (history != 0 ? 24 : 0);
    auto* line =
        d->Insert(std::make_unique<kit::InputLine>(At(lineLeft, lineTop, lineWidth, 24), 255));
    if (label != 0) {
        const kit::Rect where =
            bitmapButtons ? At(16, lineTop + 3, labelWidth - 4, 18) : At(16, 58, inner, 18);
        d->Insert(std::make_unique<kit::Label>(where, Text(label), line));
    }
    if (history != 0)
        d->Insert(std::make_unique<kit::HistoryButton>(At(lineLeft + lineWidth, lineTop, 24, 24),
                                                       line, history));
    if (bitmapButtons) {
        // Help, OK, Cancel from the left, ending at the right margin, above the bottom edge.
        const int y = height - kit::FrameBorderWidths[kit::DefaultFrameStyle] - 4 -
                      layout::BitmapButtonHeight;
        const int step = layout::BitmapButtonWidth + 32;
        const int cancelX = width - 16 - layout::BitmapButtonWidth;
        layout::BitmapButtons(*d, cancelX - step, cancelX, cancelX - 2 * step, y);
    } else {
        AddOkCancel(*d, width, height - 44);
    }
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
    layout::NamedResource entries[] = {
        {"CopyDirDlg", LineDialog(488, 128, 11195, 11191, 11194, 112, true)},
        {"CreateDirDlg", LineDialog(400, 144, 11170, 11171, 11172, 0, true)},
        {"RenameDirDlg", LineDialog(400, 144, 11180, 11181, 0, 0, true)},
        {"RenameFileDlg", LineDialog(400, 160, 11182, 11181, 0, 0, false)},
        {"SetAttrWhich", WhichDialog()},
    };
    return layout::PutNamedResources(writer, entries, error);
}

} // namespace norp
