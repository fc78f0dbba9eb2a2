// The file search: "SearchCriterea" (mask and start directory) and "SearchDialog" (the search
// window with its found list, counters, criteria and stop button).
#include "filemanager/app/commands.h"
#include "filemanager/resources/art.h"
#include "filemanager/resources/program_resources.h"
#include "filemanager/windows/search_window.h"
#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/dialog_texts.h"

#include <memory>

namespace norp {

namespace {

// Builds the two dialogs of the file search and stores each under its key. CriteriaDialog makes
// the form that asks for the mask and the start directory, with most captions taken from the
// string list; SearchDialog makes the window that shows criteria, counters and found files, with
// its texts written in place. PutSearchResources writes the form first and the window only if that
// succeeded.
constexpr int ButtonW = 64, ButtonH = 40;
constexpr std::uint16_t CancelBitmap = 31;
// The lines hold the record's string[255].
constexpr int LineLength = 255;

std::string Text(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}

kit::Rect Box(int x, int y, int w, int h) {
    return kit::Rect::FromSize(x, y, w, h);
}

// Record: SearchCriteriaRecord (the mask line, then the start directory line).
std::unique_ptr<kit::Dialog> CriteriaDialog() {
    auto d = std::make_unique<kit::Dialog>(Box(0, 0, 480, 176), Text(SearchCriteriaTitleText));
    d->Options |= kit::OptionCentred;
    d->Flags = kit::WindowMove | kit::WindowClose;
    // The insertion order of the two input lines must follow the record, so the mask line has to
    // stay ahead of the start line.
    auto* mask = d->Insert(std::make_unique<kit::InputLine>(Box(152, 40, 288, 24), LineLength,
                                                            nullptr, SearchMaskHistory));
    // The button gets the same history id as its line, which ties both to one list of earlier
    // entries. It starts at x 440, where the line ends (152 + 288).
    d->Insert(std::make_unique<kit::HistoryButton>(Box(440, 40, 24, 24), mask, SearchMaskHistory));
    d->Insert(std::make_unique<kit::Label>(Box(16, 43, 132, 18), Text(SearchMaskLabelText), mask));
    auto* start = d->Insert(std::make_unique<kit::InputLine>(Box(152, 76, 288, 24), LineLength,
                                                             nullptr, SearchStartHistory));
    d->Insert(
        std::make_unique<kit::HistoryButton>(Box(440, 76, 24, 24), start, SearchStartHistory));
    d->Insert(
        std::make_unique<kit::Label>(Box(16, 79, 132, 18), Text(SearchStartLabelText), start));
    d->Insert(std::make_unique<kit::BitmapButton>(Box(304, 120, ButtonW, ButtonH), ArtId::OkButton,
                                                  "O~K~", Command::Ok, kit::ButtonDefault));
    d->Insert(std::make_unique<kit::BitmapButton>(Box(400, 120, ButtonW, ButtonH), CancelBitmap,
                                                  Text(kit::TextId::Cancel), Command::Cancel));
    mask->Select();
    return d;
}

std::unique_ptr<SearchWindow> SearchDialog() {
    auto w = std::make_unique<SearchWindow>(Box(0, 0, 560, 384), "File Search");
    w->Options |= kit::OptionCentred;
    w->Flags = kit::WindowMove | kit::WindowClose;
    // The window keeps pointers to the children it must reach later; Insert has taken ownership of
    // the controls themselves. The format takes two strings, the mask first and then the
    // directory, with \r separating the lines.
    w->CriteriaText = w->Insert(std::make_unique<kit::FormattedText>(
        Box(16, 32, 352, 36), "Search Mask: %s\rStarting from: %s"));
    w->CountersText = w->Insert(std::make_unique<kit::FormattedText>(
        Box(384, 32, 160, 36), "Files found: %d\rDirs searched: %d"));
    w->Insert(std::make_unique<kit::BoxFrame>(Box(8, 74, 544, 246)));
    // The scroll bar comes before the list because the list's constructor takes it. It stands at x
    // 528, the list's right edge (16 + 512), with the same top and height.
    auto* bar = w->Insert(std::make_unique<kit::ScrollBar>(Box(528, 100, 16, 212)));
    w->FoundList = w->Insert(std::make_unique<FoundFileList>(Box(16, 100, 512, 212), 1, bar));
    w->Insert(std::make_unique<kit::Label>(Box(16, 80, 200, 18), "~F~ound files", w->FoundList));
    w->StopButton = w->Insert(
        std::make_unique<kit::Button>(Box(224, 332, 112, 36), "~S~top", StopSearchCommand));
    w->FoundList->Select();
    return w;
}

} // namespace

bool PutSearchResources(kit::ResourceWriter& writer, std::string& error) {
    // The temporary dialog lives until the whole condition has been evaluated, so it is still
    // valid during Put and is freed right after.
    if (!writer.Put(SearchCriteriaKey, *CriteriaDialog())) {
        error = std::string(SearchCriteriaKey);
        return false;
    }
    if (!writer.Put(SearchDialogKey, *SearchDialog())) {
        error = std::string(SearchDialogKey);
        return false;
    }
    return true;
}

} // namespace norp
