// Layout helpers of the resource builder's dialogs: the spacing, a centred dialog of a given
// interior size, positions inside it and the row of standard buttons.
#pragma once

#include "filemanager/app/commands.h"
#include "filemanager/resources/art.h"
#include "kit/controls/button.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/dialog_texts.h"

#include <memory>
#include <span>
#include <string>

namespace norp::layout {

constexpr int Margin = 8;
constexpr int RowHeight = 24;
constexpr int ButtonWidth = 80, ButtonHeight = 28;
constexpr int BitmapButtonWidth = 64, BitmapButtonHeight = 40;

inline std::string Text(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}

// A centred dialog whose interior is width x height pixels.
template <class D = kit::Dialog>
std::unique_ptr<D> MakeDialog(int width, int height, std::string title) {
    const int border = kit::FrameBorderWidths[kit::DefaultFrameStyle];
    auto d = std::make_unique<D>(
        kit::Rect::FromSize(0, 0, width + 2 * border, height + 2 * border + kit::TitleBarHeight),
        std::move(title));
    d->Options |= kit::OptionCentred;
    d->Flags = kit::WindowMove | kit::WindowClose;
    return d;
}

// The interior's top-left corner in the dialog's coordinates.
inline kit::Point Inside(const kit::Window& w) {
    const kit::Rect r = w.InteriorBounds(0);
    return {r.Left, r.Top};
}

inline kit::Rect At(kit::Point origin, int x, int y, int w, int h) {
    return kit::Rect::FromSize(origin.X + x, origin.Y + y, w, h);
}

// OK, Cancel and Help along the bottom, right-aligned, inserted left to right so that Tab
// follows the order they are seen in.
inline void StandardButtons(kit::Dialog& d, int interiorWidth, int y, bool withCancel,
                            bool withHelp) {
    const kit::Point in = Inside(d);
    const int count = 1 + (withCancel ? 1 : 0) + (withHelp ? 1 : 0);
    int x = interiorWidth - Margin - count * ButtonWidth - (count - 1) * Margin;
    auto add = [&](std::string text, std::uint16_t command, std::uint16_t flags) {
        d.Insert(std::make_unique<kit::Button>(At(in, x, y, ButtonWidth, ButtonHeight),
                                               std::move(text), command, flags));
        x += ButtonWidth + Margin;
    };
    add(Text(kit::TextId::Ok), Command::Ok, kit::ButtonDefault);
    if (withCancel) add(Text(kit::TextId::Cancel), Command::Cancel, 0);
    if (withHelp) add(Text(kit::TextId::Help), Command::Help, 0);
}

// OK, Cancel and Help as bitmap buttons (faces 30, 31, 32), 64 x 40, at the x positions
// given (dialog coordinates), on one row; inserted Help, OK, Cancel.
inline void BitmapButtons(kit::Dialog& d, int okX, int cancelX, int helpX, int y) {
    auto at = [y](int x) {
        return kit::Rect::FromSize(x, y, BitmapButtonWidth, BitmapButtonHeight);
    };
    d.Insert(
        std::make_unique<kit::BitmapButton>(at(helpX), ArtId::HelpButton, "~H~elp", Command::Help));
    d.Insert(std::make_unique<kit::BitmapButton>(at(okX), ArtId::OkButton, "O~K~", Command::Ok,
                                                 kit::ButtonDefault));
    d.Insert(std::make_unique<kit::BitmapButton>(at(cancelX), ArtId::CancelButton,
                                                 Text(kit::TextId::Cancel), Command::Cancel));
}

// A resource the builder stores under its key.
struct NamedResource {
    const char* Key;
    std::unique_ptr<kit::View> View;
};

// Stores each resource under its key; false with the failing key in error.
inline bool PutNamedResources(kit::ResourceWriter& writer, std::span<NamedResource> resources,
                              std::string& error) {
    for (NamedResource& r : resources) {
        if (!writer.Put(r.Key, *r.View)) {
            error = r.Key;
            return false;
        }
    }
    return true;
}

} // namespace norp::layout
