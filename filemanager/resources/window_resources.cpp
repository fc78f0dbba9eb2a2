// The tree window and its dialogs: "TreeWindow" (the default window every new tree window is
// read from, laid out by the window's module), "DisplayPref" (the window's display settings) and "SetVolLabelDlg".
#include "filemanager/resources/dialog_layout.h"
#include "filemanager/resources/program_resources.h"
#include "filemanager/windows/tree_window.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"

#include <memory>
#include <vector>

namespace norp {

namespace {

using namespace layout;
using kit::Rect;

const kit::FontRef SmallFont{"WK System", 12};

// The dialog's controls in the small system font (the frame keeps its own).
void UseSmallFont(kit::Dialog& d) {
    for (kit::View* v : d.Children())
        if (v != d.WindowFrame) v->FontReference = SmallFont;
}

// A labelled cluster: the label above, the items below, one row per item.
template <class C>
C* LabelledCluster(kit::Dialog& d, int x, int y, int width, std::uint16_t labelId,
                   std::vector<std::string> items) {
    // A cluster's row is its font's height and one pixel: 16 in "WK System" 12.
    constexpr int LabelHeight = 14, ItemRow = 16;
    const kit::Point in = Inside(d);
    const int rows = static_cast<int>(items.size());
    auto* cluster = d.Insert(std::make_unique<C>(
        At(in, x, y + LabelHeight + 2, width, rows * ItemRow + 3), std::move(items)));
    d.Insert(std::make_unique<kit::Label>(At(in, x, y, width, LabelHeight), Text(labelId),
                                          cluster));
    return cluster;
}

std::vector<std::string> Texts(std::uint16_t first, std::uint16_t last) {
    std::vector<std::string> texts;
    for (std::uint16_t id = first; id <= last; ++id)
        texts.push_back(Text(id));
    return texts;
}

std::unique_ptr<kit::Dialog> DisplayPrefDialog() {
    const int border = kit::FrameBorderWidths[kit::DefaultFrameStyle];
    const int width = 320 - 2 * border, height = 416 - 2 * border - kit::TitleBarHeight;
    auto d = MakeDialog(width, height, Text(11130));
    d->FontReference = SmallFont;
    const kit::Point in = Inside(*d);
    const int full = width - 2 * Margin, half = (full - Margin) / 2;
    const int right = Margin + half + Margin;
    // The data order is the settings record's: mask, hidden/system, case, fields, date
    // order, sort key, direction, window moves.
    constexpr int historyWidth = 20;
    auto* mask = d->Insert(std::make_unique<kit::InputLine>(
        At(in, Margin, 24, full - historyWidth, 20), 255, nullptr, 135));
    d->Insert(std::make_unique<kit::HistoryButton>(
        At(in, Margin + full - historyWidth, 24, historyWidth, 20), mask, 135));
    d->Insert(std::make_unique<kit::Label>(At(in, Margin, 8, full, 14), Text(11131), mask));
    d->Insert(std::make_unique<kit::CheckBoxes>(At(in, Margin, 50, full, 16),
                                                std::vector<std::string>{Text(11132)}));
    // Left column: case, date order, sort direction; right column: fields, sort key; the
    // window move options across the width below them.
    LabelledCluster<kit::RadioButtons>(*d, Margin, 72, half, 11137, Texts(11133, 11136));
    LabelledCluster<kit::CheckBoxes>(*d, right, 72, half, 11142, Texts(11138, 11141));
    LabelledCluster<kit::RadioButtons>(*d, Margin, 150, half, 11146, Texts(11143, 11145));
    LabelledCluster<kit::RadioButtons>(*d, right, 150, half, 11152, Texts(11147, 11151));
    LabelledCluster<kit::RadioButtons>(*d, Margin, 212, half, 11155, Texts(11153, 11154));
    LabelledCluster<kit::RadioButtons>(*d, Margin, 262, full, 11156, Texts(11157, 11159));
    // OK, Cancel and Help as bitmap buttons, spread over the width below the clusters.
    const int step = (width - 2 * Margin - BitmapButtonWidth) / 2;
    BitmapButtons(*d, Margin, Margin + step, Margin + 2 * step, height - BitmapButtonHeight - 6);
    UseSmallFont(*d);
    mask->Select();
    return d;
}

std::unique_ptr<kit::Dialog> SetVolumeLabelDialog() {
    const int border = kit::FrameBorderWidths[kit::DefaultFrameStyle];
    const int width = 288 - 2 * border, height = 117 - 2 * border - kit::TitleBarHeight;
    auto d = MakeDialog(width, height, Text(11196));
    d->FontReference = SmallFont;
    const kit::Point in = Inside(*d);
    // Data: the current label for the prompt, then the new label.
    d->Insert(std::make_unique<kit::FormattedText>(At(in, Margin, 8, 130, 20), Text(11181),
                                                   kit::FormattedTextParams));
    auto* line =
        d->Insert(std::make_unique<kit::InputLine>(At(in, 140, 8, 120, 20), 11, nullptr, 0));
    StandardButtons(*d, width, height - ButtonHeight - 4, true, true);
    UseSmallFont(*d);
    line->Select();
    return d;
}

} // namespace

bool PutWindowResources(kit::ResourceWriter& writer, std::string& error) {
    layout::NamedResource entries[] = {
        {"TreeWindow", BuildTreeWindowLayout()},
        {"DisplayPref", DisplayPrefDialog()},
        {"SetVolLabelDlg", SetVolumeLabelDialog()},
    };
    return layout::PutNamedResources(writer, entries, error);
}

} // namespace norp
