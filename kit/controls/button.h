// Buttons: a titled button with a "~" hot key and a command it posts (or broadcasts to its
// owner), greyed while the command is disabled; the default button answers Enter. A bitmap
// button shows a bitmap of the bundle (64 x 40) instead of its title.
#pragma once

#include "kit/views/view.h"

#include <string>

namespace kit {

class Bitmap;

// Button flags.
constexpr std::uint8_t ButtonDefault = 0x01;   // pressed by Enter anywhere in the dialog
constexpr std::uint8_t ButtonBroadcast = 0x04; // broadcasts the command to the owner

// The broadcast a dialog sends for Enter: the default button presses itself.
constexpr std::uint16_t DefaultButtonBroadcast = 14;

namespace ControlColor {
constexpr char ButtonNormal = 0x41;
constexpr char ButtonDefault = 0x42;
constexpr char ButtonDisabled = 0x43;
constexpr char ButtonHot = 0x44;
} // namespace ControlColor

class Button : public View {
public:
    Button();
    Button(const Rect& bounds, std::string title, std::uint16_t command, std::uint8_t flags = 0);

    std::string Title;
    std::uint16_t Command = 0;
    std::uint8_t Flags = 0;

    // Posts the command (info: this button) or, with ButtonBroadcast, broadcasts it to the
    // owner.
    virtual void Press();
    // Greyed: disabled, or its command is disabled in the application.
    bool Greyed() const;

    // Drawn with the default outline: focused, or the default button while no other button
    // has the focus.
    bool ShowsDefault() const;
    void StateChanged(std::uint16_t bit, bool on) override;
    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
    // 258: follow the command set; 14: the default button presses itself.
    void HandleBroadcast(Event& event) override;

    // The view's form, then the title, u16 command and u8 flags.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    // The face inside the bevel: the title, or a subclass's picture.
    virtual void DrawFace(DrawContext& dc, const Rect& face, bool greyed);
    bool pressed_ = false;
};

class BitmapButton : public Button {
public:
    BitmapButton() = default;
    BitmapButton(const Rect& bounds, std::uint16_t bitmapId, std::string hotTitle,
                 std::uint16_t command, std::uint8_t flags = 0);
    ~BitmapButton() override;

    // The bundle bitmap shown; the title only gives the hot key.
    std::uint16_t BitmapId = 0;

    // The button's form, then u16 bitmap id.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    void DrawFace(DrawContext& dc, const Rect& face, bool greyed) override;

private:
    void ReleaseBitmap();
    Bitmap* bitmap_ = nullptr; // one reference in the application's bitmap cache
    bool fetched_ = false;
};

} // namespace kit
