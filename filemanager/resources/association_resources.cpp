// The dialogs of launching and associations: "ExeDlg" (parameters for a program),
// "CustomViewerDlg" (the custom editor's command), "AssocDlg" (the association list) and
// "EditAssocDlg" (one association).
#include "filemanager/app/association_dialog.h"
#include "filemanager/app/associations.h"
#include "filemanager/app/commands.h"
#include "filemanager/app/launcher.h"
#include "filemanager/resources/art.h"
#include "filemanager/resources/dialog_layout.h"
#include "filemanager/resources/program_resources.h"
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/dialog_texts.h"

#include <memory>

namespace norp {

namespace {

// Builds four dialogs as trees of controls and stores each in the resource file under its own key.
// Each factory creates an empty centred dialog, inserts the controls and picks the one that starts
// selected. The fields named in the comment above a factory come in the order its data controls
// are inserted, so moving an insertion changes which field a control stands for. Most captions are
// looked up in the global string list while the dialogs are built, so that list must be installed
// beforehand.
constexpr int ButtonW = 64, ButtonH = 40;
// Bundle bitmaps of the list's own buttons.
constexpr std::uint16_t AddBitmap = ArtId::AddButton, DeleteBitmap = ArtId::DeleteButton,
                        ChangeBitmap = ArtId::ChangeButton;
// The line's capacity: the record's string[255]. Paths and parameters are not cut shorter.
constexpr int LineLength = 255;

std::string Text(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}

// Takes a width and height, not a second corner: Box(440, 40, 24, 24) reaches from x 440 to x 464.
kit::Rect Box(int x, int y, int w, int h) {
    return kit::Rect::FromSize(x, y, w, h);
}

// A dialog of the given outer size, centred, that can be moved and closed.
template <class D = kit::Dialog> std::unique_ptr<D> MakeDialog(int w, int h, std::string title) {
    // The size is used as given, unlike layout::MakeDialog, which adds borders and title bar to an
    // interior size. The origin stays 0, 0 because the centring option decides the position.
    auto d = std::make_unique<D>(Box(0, 0, w, h), std::move(title));
    d->Options |= kit::OptionCentred;
    d->Flags = kit::WindowMove | kit::WindowClose;
    return d;
}

using layout::BitmapButtons;

// Record: the program text (a pointer), then the parameter line.
std::unique_ptr<kit::Dialog> ExecuteDialog() {
    auto d = MakeDialog(480, 160, Text(LaunchText::ExecuteTitle));
    // Inserted ahead of the input line because the record starts with the pointer this text
    // formats.
    d->Insert(std::make_unique<kit::FormattedText>(Box(16, 32, 448, 18),
                                                   Text(LaunchText::Executing),
                                                   kit::FormattedTextParams));
    // The pointer is kept because the label below is linked to the line, so the line has to be
    // inserted first.
    auto* line =
        d->Insert(std::make_unique<kit::InputLine>(Box(120, 64, 344, 24), LineLength));
    d->Insert(std::make_unique<kit::Label>(Box(16, 67, 100, 18), Text(LaunchText::Parameters),
                                           line));
    // The x positions are for OK, Cancel and Help in that order, so Help at 208 stands leftmost,
    // then OK at 304 and Cancel at 400, with 32 pixels between the 64-pixel faces.
    BitmapButtons(*d, 304, 400, 208, 108);
    line->Select();
    return d;
}

// Record: the command, string[255].
std::unique_ptr<kit::Dialog> CustomViewerDialog() {
    auto d = MakeDialog(480, 140, Text(LaunchText::EditorTitle));
    // No validator is set here. The line ends at 136 + 304 = 440, exactly where the history button
    // starts, and both are given the same history id so that the button serves this line's
    // history.
    auto* line = d->Insert(std::make_unique<kit::InputLine>(Box(136, 40, 304, 24), LineLength,
                                                            nullptr, CustomEditorHistory));
    d->Insert(std::make_unique<kit::HistoryButton>(Box(440, 40, 24, 24), line,
                                                   CustomEditorHistory));
    d->Insert(std::make_unique<kit::Label>(Box(16, 43, 116, 18), Text(LaunchText::EditorLabel),
                                           line));
    BitmapButtons(*d, 304, 400, 208, 88);
    line->Select();
    return d;
}

// Record: AssociationListData (the list box's data).
std::unique_ptr<AssociationDialog> AssociationListDialog() {
    auto d = MakeDialog<AssociationDialog>(528, 248, "File Associations");
    d->Insert(std::make_unique<kit::BoxFrame>(Box(8, 30, 512, 158)));
    // The scroll bar is created before the list because the list box takes it in its constructor.
    // The list ends at 16 + 480 = 496, where the bar begins, and both are 128 high.
    auto* bar = d->Insert(std::make_unique<kit::ScrollBar>(Box(496, 48, 16, 128)));
    auto* list = d->Insert(std::make_unique<AssociationListBox>(Box(16, 48, 480, 128), 1, bar));
    d->Insert(std::make_unique<kit::Label>(Box(16, 31, 480, 15), "Extension      Command line",
                                           list));
    // These three buttons start at 8, 96 and 184, a step of 88. Help, OK and Cancel carry the step
    // on at 280, 368 and 456, so the six form one even row ending at 520.
    d->Insert(std::make_unique<kit::BitmapButton>(Box(8, 200, ButtonW, ButtonH), AddBitmap,
                                                  "~A~dd", AssociationCommand::Add));
    d->Insert(std::make_unique<kit::BitmapButton>(Box(96, 200, ButtonW, ButtonH), ChangeBitmap,
                                                  "~E~dit", AssociationCommand::Change));
    d->Insert(std::make_unique<kit::BitmapButton>(Box(184, 200, ButtonW, ButtonH), DeleteBitmap,
                                                  "~D~elete", AssociationCommand::Delete));
    BitmapButtons(*d, 368, 456, 280, 200);
    // A plain pointer to a control the dialog already holds; it tells the dialog which of its
    // views is the association list.
    d->EntryList = list;
    list->Select();
    return d;
}

// Record: AssociationEditData (extension line, command line, check boxes).
std::unique_ptr<kit::Dialog> EditAssociationDialog() {
    auto d = MakeDialog(480, 168, Text(AssociationText::EditTitle));
    d->Insert(std::make_unique<kit::BoxFrame>(Box(8, 28, 464, 80)));
    // Extension, command and check boxes are inserted in the order of the record's fields; labels
    // and frame may sit between them.
    auto* extension = d->Insert(std::make_unique<kit::InputLine>(
        Box(112, 36, 80, 16), LineLength, std::make_unique<ExtensionValidator>()));
    d->Insert(std::make_unique<kit::Label>(Box(16, 36, 94, 16),
                                           Text(AssociationText::ExtensionLabel), extension));
    auto* command = d->Insert(std::make_unique<kit::InputLine>(
        Box(112, 80, 352, 16), LineLength, std::make_unique<NonBlankValidator>("@*[@]", false)));
    d->Insert(std::make_unique<kit::Label>(Box(16, 80, 94, 16),
                                           Text(AssociationText::CommandLabel), command));
    // A little wider than the line's right edge, so that the longer item fits in the font.
    d->Insert(std::make_unique<kit::CheckBoxes>(
        Box(200, 36, 268, 32), std::vector<std::string>{Text(AssociationText::PromptBox),
                                                        Text(AssociationText::WaitBox)}));
    BitmapButtons(*d, 304, 400, 208, 116);
    extension->Select();
    return d;
}

} // namespace

bool PutAssociationResources(kit::ResourceWriter& writer, std::string& error) {
    // All four dialogs are built before the first is stored, and the array owns them until the
    // function returns. Storing stops at the first failure with that key in error; entries stored
    // earlier stay in the writer.
    layout::NamedResource entries[] = {
        {"ExeDlg", ExecuteDialog()},
        {"CustomViewerDlg", CustomViewerDialog()},
        {"AssocDlg", AssociationListDialog()},
        {"EditAssocDlg", EditAssociationDialog()},
    };
    return layout::PutNamedResources(writer, entries, error);
}

} // namespace norp
