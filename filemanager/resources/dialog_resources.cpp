// The splash window and the dialogs of the global commands.
#include "filemanager/app/commands.h"
#include "filemanager/app/kit_subclasses.h"
#include "filemanager/app/picture_view.h"
#include "filemanager/resources/art.h"
#include "filemanager/resources/dialog_layout.h"
#include "filemanager/resources/program_resources.h"
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/controls/validator.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/system_dialogs.h"

#include <memory>

namespace norp {

namespace {

using namespace layout;

// Built directly and not through MakeDialog, which would add borders and a title bar to the size.
// W and H are the size of the splash bitmap and must change with it.
std::unique_ptr<kit::Window> SplashBox() {
    constexpr int W = 366, H = 229;
    auto w = std::make_unique<kit::Window>(kit::Rect::FromSize(0, 0, W, H), std::string());
    // Without the move and close flags the user can neither drag the window nor close it from its
    // frame.
    w->Flags = 0;
    w->Options |= kit::OptionCentred;
    // The picture covers the whole window, frame included.
    w->Insert(std::make_unique<BundlePictureView>(kit::Rect::FromSize(0, 0, W, H), ArtId::Splash));
    return w;
}

// The picture, a line of text and the OK button stand in one column, with a Margin around and
// between them.
std::unique_ptr<kit::Dialog> AboutBox() {
    constexpr int PicW = 366, PicH = 229;
    const int width = PicW + 2 * Margin;
    // The sum follows the column from top to bottom: 8 + 229 + 8 + 18 + 8 + 40 + 8 = 319 interior
    // pixels. A new item needs its height and a margin added here.
    const int height = Margin + PicH + Margin + 18 + Margin + BitmapButtonHeight + Margin;
    auto d = MakeDialog(width, height, Text(11000));
    const kit::Point in = Inside(*d);
    d->Insert(
        std::make_unique<BundlePictureView>(At(in, Margin, Margin, PicW, PicH), ArtId::Splash));
    // A hexadecimal escape takes in every hex digit that follows. It ends here because V is not
    // one; a text starting with a digit or a letter from A to F would have to be split into two
    // literals.
    d->Insert(
        std::make_unique<kit::StaticText>(At(in, Margin, Margin + PicH + Margin, PicW, 18),
                                          "\x03Version 1.53           Build Date 05:01:2003"));
    // Centred across the interior and placed from the bottom: x is (382 - 64) / 2 = 159 and y is
    // 319 - 8 - 40 = 271, one margin below the text, which ends at 263.
    d->Insert(std::make_unique<kit::BitmapButton>(
        At(in, (width - BitmapButtonWidth) / 2, height - Margin - BitmapButtonHeight,
           BitmapButtonWidth, BitmapButtonHeight),
        ArtId::OkButton, Text(kit::TextId::Ok), Command::Ok, kit::ButtonDefault));
    return d;
}

// Laid out like AboutBox but without the text line, and with the same title text. The interior is
// 528 x 244, which puts the button at (232, 196).
std::unique_ptr<kit::Dialog> KitAboutBox() {
    constexpr int PicW = 512, PicH = 180;
    const int width = PicW + 2 * Margin;
    const int height = Margin + PicH + Margin + BitmapButtonHeight + Margin;
    auto d = MakeDialog(width, height, Text(11000));
    const kit::Point in = Inside(*d);
    d->Insert(
        std::make_unique<BundlePictureView>(At(in, Margin, Margin, PicW, PicH), ArtId::KitAbout));
    d->Insert(std::make_unique<kit::BitmapButton>(
        At(in, (width - BitmapButtonWidth) / 2, height - Margin - BitmapButtonHeight,
           BitmapButtonWidth, BitmapButtonHeight),
        ArtId::OkButton, Text(kit::TextId::Ok), Command::Ok, kit::ButtonDefault));
    return d;
}

// Rows of "name: value" where each value is a formatted text taking its fields from the
// record, in the order the rows are inserted.
struct InfoRow {
    // An id in the installed string list; InfoRows adds the colon, so the text itself should not
    // end in one.
    std::uint16_t LabelId;
    // The conversions decide how many record fields the row uses: "%d.%d" takes two, "%s" takes
    // one.
    std::string Format;
};

// Fills the interior from the top margin down, RowHeight pixels a row. It does not check the
// dialog's size, so the caller must reserve rows.size() * RowHeight below the margin and
// labelWidth + valueWidth between the side margins.
void InfoRows(kit::Dialog& d, const std::vector<InfoRow>& rows, int labelWidth, int valueWidth) {
    const kit::Point in = Inside(d);
    int y = Margin;
    for (const InfoRow& row : rows) {
        d.Insert(std::make_unique<kit::StaticText>(At(in, Margin, y, labelWidth, 18),
                                                   Text(row.LabelId) + ":"));
        d.Insert(std::make_unique<kit::FormattedText>(
            At(in, Margin + labelWidth, y, valueWidth, 18), row.Format, kit::FormattedTextParams));
        // The texts are 18 pixels high and the step is 24, which leaves 6 pixels between rows.
        y += RowHeight;
    }
}

std::unique_ptr<kit::Dialog> VideoInfoDialog() {
    // The rows fix the record's layout: two numbers, a string, a number and two strings, six
    // fields for five rows. Reordering them or changing a format means changing the code that
    // fills the record too.
    const std::vector<InfoRow> rows = {
        {11241, "%d.%d"}, {11242, "%s"}, {11243, "%d kilobytes"}, {11244, "%s"}, {11245, "%s"}};
    constexpr int LabelW = 200, ValueW = 240;
    const int width = Margin + LabelW + ValueW + Margin;
    // Computed from the row count, so another row makes the dialog taller: five rows give 8 + 120
    // + 8 + 28 + 8 = 172.
    const int height =
        Margin + static_cast<int>(rows.size()) * RowHeight + Margin + ButtonHeight + Margin;
    auto d = MakeDialog(width, height, Text(11240));
    InfoRows(*d, rows, LabelW, ValueW);
    const kit::Point in = Inside(*d);
    d->Insert(
        std::make_unique<kit::Button>(At(in, (width - ButtonWidth) / 2,
                                         height - Margin - ButtonHeight, ButtonWidth, ButtonHeight),
                                      Text(kit::TextId::Ok), Command::Ok, kit::ButtonDefault));
    return d;
}

std::unique_ptr<kit::Dialog> DpmiInfoDialog() {
    // The record begins with five fields from these four rows: two numbers, a string and two
    // numbers. The check boxes are inserted after the rows, so their value follows.
    const std::vector<InfoRow> rows = {
        {11301, "%d.%d"}, {11305, "%s"}, {11306, "%d"}, {11307, "%d"}};
    constexpr int LabelW = 220, ValueW = 240;
    const int width = Margin + LabelW + ValueW + Margin;
    // Three items at 20 pixels each, and 8 pixels to spare.
    const int boxes = 3 * 20 + 8;
    const int height = Margin + static_cast<int>(rows.size()) * RowHeight + Margin + boxes +
                       Margin + ButtonHeight + Margin;
    auto d = MakeDialog(width, height, Text(11300));
    InfoRows(*d, rows, LabelW, ValueW);
    const kit::Point in = Inside(*d);
    // The cluster starts one margin below the last row, at 8 + 4 * 24 + 8 = 112, and spans the
    // interior between the side margins.
    auto caps = std::make_unique<CapabilityCheckBoxes>(
        At(in, Margin, Margin + static_cast<int>(rows.size()) * RowHeight + Margin,
           width - 2 * Margin, boxes),
        std::vector<std::string>{Text(11302), Text(11303), Text(11304)});
    caps->SetEnableMask(0); // information only: the user cannot change what the host is
    d->Insert(std::move(caps));
    d->Insert(
        std::make_unique<kit::Button>(At(in, (width - ButtonWidth) / 2,
                                         height - Margin - ButtonHeight, ButtonWidth, ButtonHeight),
                                      Text(kit::TextId::Ok), Command::Ok, kit::ButtonDefault));
    return d;
}

std::unique_ptr<kit::Dialog> RunDialog() {
    constexpr int width = 480;
    // From the top: the label (18) and a gap of 4, the input line (24), the directory text (18)
    // and the buttons, with margins between the groups. The total is 124, so the buttons start at
    // 88, one margin below the directory text.
    const int height = Margin + 18 + 4 + 24 + Margin + 18 + Margin + ButtonHeight + Margin;
    auto d = MakeDialog(width, height, Text(11160));
    const kit::Point in = Inside(*d);
    // Data order: the command line, then the directory the formatted text shows.
    constexpr int historyWidth = 20;
    // Holds up to 255 characters. The line is shortened by historyWidth so that it ends at x =
    // 452, just where the history button begins. Both controls must name the same history list,
    // 102.
    auto* line = d->Insert(std::make_unique<kit::InputLine>(
        At(in, Margin, Margin + 22, width - 2 * Margin - historyWidth, 24), 255, nullptr, 102));
    d->Insert(std::make_unique<kit::HistoryButton>(
        At(in, width - Margin - historyWidth, Margin + 22, historyWidth, 24), line, 102));
    // Inserted after the line although it stands above it, since the label needs the pointer to
    // the control it belongs to.
    d->Insert(std::make_unique<kit::Label>(At(in, Margin, Margin, 200, 18), Text(11162), line));
    d->Insert(std::make_unique<kit::FormattedText>(
        At(in, Margin, Margin + 22 + 24 + Margin, width - 2 * Margin, 18), Text(11161),
        kit::FormattedTextParams));
    StandardButtons(*d, width, height - Margin - ButtonHeight, true, true);
    // Selected once everything is inserted, so the starting control does not depend on the order
    // of the insertions.
    line->Select();
    return d;
}

// Unlike the other dialogs here it has a class of its own, whose NameText, TimeLine and DateLine
// must be set below. They point to controls that the dialog owns through Insert.
std::unique_ptr<PropertiesDialog> PropertiesDlg() {
    constexpr int width = 420;
    const int height =
        Margin + 18 + Margin + 4 * 20 + Margin + 24 + 4 + 24 + Margin + ButtonHeight + Margin;
    auto d = MakeDialog<PropertiesDialog>(width, height, "Change properties");
    const kit::Point in = Inside(*d);
    // Left empty at build time; the pointer gives the dialog's code access to the text.
    d->NameText = d->Insert(
        std::make_unique<kit::StaticText>(At(in, Margin, Margin, width - 2 * Margin, 18), ""));
    int y = Margin + 18 + Margin;
    auto* boxes = d->Insert(std::make_unique<kit::CheckBoxes>(
        At(in, Margin, y, 200, 4 * 20),
        std::vector<std::string>{"~A~rchive", "~R~ead-Only", "~S~ystem", "~H~idden"}));
    // Moves from the boxes' top at 34 to 122, the top of the date line; the time line stands 28
    // pixels lower, its 24 pixels of height plus a gap of 4.
    y += 4 * 20 + Margin;
    // Data order after the boxes: the time (low word), then the date (high word).
    const int lineX = Margin + 80;
    // Inserted before the date line although it stands below it: the insertion order sets the data
    // order, the coordinates set the place on screen. Swapping the two insertions would swap the
    // halves of the record's date and time value.
    d->TimeLine = d->Insert(std::make_unique<kit::InputLine>(
        At(in, lineX, y + 28, 120, 24), 11, std::make_unique<kit::TimeValidator>()));
    d->DateLine = d->Insert(std::make_unique<kit::InputLine>(
        At(in, lineX, y, 120, 24), 10, std::make_unique<kit::DateValidator>()));
    // The extra 3 pixels centre the 18-pixel label on the 24-pixel line, (24 - 18) / 2; the 31 of
    // the time label is 28 + 3.
    d->Insert(std::make_unique<kit::Label>(At(in, Margin, y + 3, 70, 18), "~D~ate", d->DateLine));
    d->Insert(std::make_unique<kit::Label>(At(in, Margin, y + 31, 70, 18), "~T~ime", d->TimeLine));
    StandardButtons(*d, width, height - Margin - ButtonHeight, true, true);
    boxes->Select();
    return d;
}

// Two check-box clusters, each under its label: the file operations (four boxes) and the
// directory operations (two boxes); the record is their two 32-bit values in that order.
std::unique_ptr<kit::Dialog> ConfirmOptionsDialog() {
    // A cluster row is the system font's line (15 pixels) plus one; the clusters get a few
    // pixels more than their rows so that no further row fits.
    constexpr int ClusterRow = 16, ClusterSlack = 4;
    constexpr int LabelHeight = 18, LabelGap = 4;
    // The longest item, "[X] Copy or move directory", is 27 glyphs: 191 pixels in the system
    // font, 245 even in the widest kit font (9 pixels a glyph).
    constexpr int width = 280;
    // Four rows give 4 * 16 + 4 = 68 pixels and two give 36. The slack must stay below ClusterRow,
    // or there would be room for a further row.
    const int fileBoxes = 4 * ClusterRow + ClusterSlack;
    const int directoryBoxes = 2 * ClusterRow + ClusterSlack;
    const int height = Margin + LabelHeight + LabelGap + fileBoxes + Margin + LabelHeight +
                       LabelGap + directoryBoxes + Margin + ButtonHeight + Margin;
    auto d = MakeDialog(width, height, Text(11100));
    const kit::Point in = Inside(*d);
    int y = Margin;
    auto* files = d->Insert(std::make_unique<kit::CheckBoxes>(
        At(in, Margin, y + LabelHeight + LabelGap, width - 2 * Margin, fileBoxes),
        std::vector<std::string>{Text(11101), Text(11102), Text(11103), Text(11104)}));
    d->Insert(std::make_unique<kit::Label>(At(in, Margin, y, width - 2 * Margin, LabelHeight),
                                           Text(11105), files));
    // Steps over the first group to 8 + 18 + 4 + 68 + 8 = 106, where the second label starts. The
    // height above sums the same parts, so both must change together.
    y += LabelHeight + LabelGap + fileBoxes + Margin;
    auto* directories = d->Insert(std::make_unique<kit::CheckBoxes>(
        At(in, Margin, y + LabelHeight + LabelGap, width - 2 * Margin, directoryBoxes),
        std::vector<std::string>{Text(11106), Text(11107)}));
    d->Insert(std::make_unique<kit::Label>(At(in, Margin, y, width - 2 * Margin, LabelHeight),
                                           Text(11108), directories));
    // No Help button here. Two buttons are right-aligned from x = 280 - 8 - 160 - 8 = 104, and
    // Cancel ends at 272, one margin from the edge.
    StandardButtons(*d, width, height - Margin - ButtonHeight, true, false);
    files->Select();
    return d;
}

} // namespace

// Needs the string list installed beforehand, because the builders look up their captions while
// they run. On failure error holds the key, and the resources stored before it stay in the writer.
bool PutDialogResources(kit::ResourceWriter& writer, std::string& error) {
    // All eight dialogs are built before the first is stored. The array owns them and the writer
    // is only passed references, so they are destroyed on return.
    layout::NamedResource entries[] = {
        {"SplashBox", SplashBox()},         {"AboutBox", AboutBox()},
        {"AboutGvBox", KitAboutBox()},      {"VideoInfoDlg", VideoInfoDialog()},
        {"DpmiInfoDlg", DpmiInfoDialog()},  {"RunDialog", RunDialog()},
        {"PropertiesDlg", PropertiesDlg()}, {"ConfirmOptsDlg", ConfirmOptionsDialog()},
    };
    if (!layout::PutNamedResources(writer, entries, error)) return false;
    // The kit's own: the window list, the mouse and the video-mode dialogs.
    for (const kit::KitDialogBuilder& builder : kit::KitDialogBuilders()) {
        // A builder that yields no dialog is reported like a failed write, under its key; the null
        // test must come first because the dialog is dereferenced for Put.
        std::unique_ptr<kit::Dialog> dialog = builder.Build();
        if (!dialog || !writer.Put(builder.Key, *dialog)) {
            error = std::string(builder.Key);
            return false;
        }
    }
    return true;
}

} // namespace norp
