// The kit's own dialogs the program loads by key: the window list ("WindowListDlg"), the
// mouse options ("MouseDlg") and the video modes ("ChangeVideoDlg", run by
// RunVideoModeDialog); with the builders the resource builder writes them with.
#pragma once

#include "kit/controls/list_viewer.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/screen.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kit {

class Application;
class Desktop;
class InputLine;
class RadioButtons;

// The window list's Delete button.
constexpr std::uint16_t CmdWindowListDelete = 801;

// Resource keys.
inline constexpr std::string_view WindowListDialogKey = "WindowListDlg";
inline constexpr std::string_view MouseDialogKey = "MouseDlg";
inline constexpr std::string_view VideoModeDialogKey = "ChangeVideoDlg";

// --- Window list ---------------------------------------------------------------------------

// The desktop's windows, front to back, by title (not owned); no data of its own.
class WindowListBox : public ListBox {
public:
    using ListBox::ListBox;
    std::vector<View*> Windows;
    void SetWindows(std::vector<View*> windows);
    View* FocusedWindow() const;
    std::string ItemText(std::int32_t index) const override;
    std::size_t TransferData(int mode, void* record) override;
};

class WindowListDialog : public Dialog {
public:
    WindowListDialog() = default;
    WindowListDialog(const Rect& bounds, std::string title);

    WindowListBox* List = nullptr;
    // Lists the desktop's visible windows (the dialog itself and modal views left out).
    void ListWindows(Desktop* desktop);

    // Data: one pointer; in the desktop, out the focused window (nil when none).
    std::size_t TransferData(int mode, void* record) override;
    // Delete sends Close (4) to the focused window and lists again.
    void HandleCommand(Event& event) override;
    bool Validate(std::uint16_t command, void* info = nullptr) override;

    // The dialog's form, then the link to the list.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    Desktop* desktop_ = nullptr;
};

// --- Mouse options -------------------------------------------------------------------------

// The three sensitivity values and the acceleration profile (-1: the driver has none).
struct MouseSettings {
    std::uint16_t Horizontal = 50;
    std::uint16_t Vertical = 50;
    std::uint16_t Threshold = 64;
    std::int16_t Profile = -1;
    bool operator==(const MouseSettings&) const = default;
};
constexpr std::uint16_t MaxMouseSpeed = 100;
constexpr std::uint16_t MaxMouseThreshold = 9999;
constexpr int MouseProfiles = 4;

MouseSettings ReadMouseSettings(Application& app);
// Sets the sensitivity (clamped); a profile is applied only where the driver has one.
void ApplyMouseSettings(Application& app, const MouseSettings& settings);

class MouseDialog : public Dialog {
public:
    MouseDialog() = default;
    MouseDialog(const Rect& bounds, std::string title);

    InputLine* HorizontalLine = nullptr;
    InputLine* VerticalLine = nullptr;
    InputLine* ThresholdLine = nullptr;
    RadioButtons* ProfileButtons = nullptr;

    void ShowSettings(const MouseSettings& settings);
    // The values edited, clamped to their ranges.
    MouseSettings EditedSettings() const;

    // Shows the application's settings, runs, and applies the edited ones after OK.
    std::uint16_t Execute() override;
    // No data.
    std::size_t TransferData(int mode, void* record) override;

    // The dialog's form, then the links to the three lines and the profile buttons.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    std::int16_t profile_ = -1;
};

// --- Video modes ---------------------------------------------------------------------------

class VideoModeDialog : public Dialog {
public:
    VideoModeDialog() = default;
    VideoModeDialog(const Rect& bounds, std::string title);

    ListBox* List = nullptr;
    // The modes listed, in list order.
    std::vector<std::uint16_t> Modes;
    // Lists the given modes (the runners give the display's modes of at least 640 x 480).
    void ListModes(std::span<const VideoModeInfo> modes);

    // Data: u16 mode; mode 1 focuses it, mode 2 gives the focused one.
    std::size_t TransferData(int mode, void* record) override;
    // Run by RunVideoModeDialog, the modes are listed already and the runner changes the
    // mode. Run on its own (RunModalDialog on the resource, without a record), the dialog
    // lists the modes with the one in force focused and, on OK, changes the mode itself.
    std::uint16_t Execute() override;

    // The dialog's form, then the link to the list.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

// Loads the dialog by key (or takes the one given), lists the display's modes of at least
// 640 x 480 with the mode in force focused, and changes the mode through the graphics state
// when another one was chosen with OK. A failed change keeps the old mode and is reported.
// The ending command.
std::uint16_t RunVideoModeDialog(std::string_view key = VideoModeDialogKey);
std::uint16_t RunVideoModeDialog(std::unique_ptr<View> dialog);

// --- Builders ------------------------------------------------------------------------------

std::unique_ptr<Dialog> BuildWindowListDialog();
std::unique_ptr<Dialog> BuildMouseDialog();
std::unique_ptr<Dialog> BuildVideoModeDialog();

struct KitDialogBuilder {
    std::string_view Key;
    std::unique_ptr<Dialog> (*Build)();
};
// "WindowListDlg", "MouseDlg" and "ChangeVideoDlg" with their builders.
std::span<const KitDialogBuilder> KitDialogBuilders();

} // namespace kit
