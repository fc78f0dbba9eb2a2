// The small views of a tree window: the divider the user drags between the tree and the file
// list, the totals of the listed and of the tagged files, and the free space of the drive.
#pragma once

#include "filemanager/windows/window_notices.h"
#include "kit/views/view.h"

#include <cstdint>
#include <string>

namespace kit {
class Bitmap;
class Drive;
} // namespace kit

namespace norp {

class PaneDivider : public kit::View {
public:
    PaneDivider() = default;
    PaneDivider(const kit::Rect& bounds, kit::View* left, kit::View* right);
    ~PaneDivider() override;

    kit::View* leftPane = nullptr;
    kit::View* rightPane = nullptr;
    kit::Bitmap* cursor = nullptr;

    // The distance the divider may move: at most so far left that the left pane keeps its
    // minimum width, and so far right that the right pane keeps its own.
    void Slack(int& left, int& right) const;

    void Draw(kit::DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleMouseDown(kit::Event& event) override;
    void HandleBroadcast(kit::Event& event) override;
    // The view's form, then the two sibling links.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;
};

// " 1,234 bytes in 5 files".
std::string TotalsText(std::uint64_t bytes, std::uint64_t files, bool tagged);
// "1.5Mb free", "1,023kb free"; empty when the free space is unknown.
std::string FreeSpaceText(std::int64_t kilobytes);

class FileTotalsView : public kit::View {
public:
    FileTotalsView() = default;
    explicit FileTotalsView(const kit::Rect& bounds) : kit::View(bounds) {}

    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool shown = false; // nothing is drawn before the first totals arrive

    virtual std::string Text() const;
    void Draw(kit::DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleBroadcast(kit::Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;

protected:
    void FollowDivider(int delta);
};

class TaggedTotalsView : public FileTotalsView {
public:
    TaggedTotalsView() = default;
    explicit TaggedTotalsView(const kit::Rect& bounds) : FileTotalsView(bounds) {}

    std::string Text() const override;
    void HandleBroadcast(kit::Event& event) override;
};

class FreeSpaceView : public kit::View {
public:
    FreeSpaceView() = default;
    explicit FreeSpaceView(const kit::Rect& bounds) : kit::View(bounds) {}

    kit::Drive* drive = nullptr;
    std::string text;

    void Update() override;
    void Draw(kit::DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleBroadcast(kit::Event& event) override;
};

} // namespace norp
