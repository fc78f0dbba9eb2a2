// The drive selector at the top of a tree window: the kit's selector, which the user works
// with the keyboard (a drive letter, Enter to read the drive again) and by a double click,
// showing a drive as soon as the window's tree announces one.
#pragma once

#include "kit/dialogs/drive_selector.h"

#include <cstdint>

namespace norp {

struct DisplaySettings;

class TreeDriveSelector : public kit::DriveSelector {
public:
    TreeDriveSelector() = default;
    explicit TreeDriveSelector(const kit::Rect& bounds) : kit::DriveSelector(bounds) {}

    std::int16_t busyCount = 0;
    DisplaySettings* settings = nullptr;

    void HandleBroadcast(kit::Event& event) override;
    void HandleMouseDown(kit::Event& event) override;
    void HandleKey(kit::Event& event) override;
};

} // namespace norp
