// The status line (stream type 62): definitions per help-context range, each with items of
// key, command and optional text. The items of the definition for the current context are
// shown (those with text) and their keys become commands while the command is enabled; the
// hint for a non-zero context is shown after them.
#pragma once

#include "kit/views/view.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Limits of a stored status line.
constexpr int MaxStatusDefs = 64;
constexpr int MaxStatusItems = 64;

struct StatusItem {
    std::uint16_t KeyCode = 0;
    std::uint16_t Command = 0;
    std::uint16_t TextId = 0; // string-list id; 0: Text is used
    std::string Text;         // empty (with id 0): a key binding without text
    std::string DisplayText() const;
};

struct StatusDef {
    std::uint16_t Min = 0, Max = 0xFFFF; // the help contexts it serves
    std::vector<StatusItem> Items;
};

class StatusBar : public View {
public:
    StatusBar();
    StatusBar(const Rect& bounds, std::vector<StatusDef> defs);

    std::vector<StatusDef> Defs;

    // The definition serving a context (the first whose range holds it), or nil.
    const StatusDef* DefFor(std::uint16_t context) const;
    // The text shown after the items while the context is not 0; the kit's is empty.
    virtual std::string Hint(std::uint16_t context);
    // Follows the application's help context (redrawn when it or its definition changed).
    void Update() override;
    std::uint16_t ShownContext() const { return context_; }

    // The item rectangles of the definition in force (items with text only).
    Rect ItemRect(int index) const;
    int ItemAt(Point local) const;

    void Draw(DrawContext& dc) override;
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
    void HandleBroadcast(Event& event) override;
    std::string_view ColorTable() const override;

    // The view's form, then u16 definition count and per definition u16 min, u16 max,
    // u16 item count and per item u16 key, u16 command, u16 text id, text.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    bool CommandEnabled(std::uint16_t command) const;
    const StatusDef* Current() const { return DefFor(context_); }
    std::uint16_t context_ = 0;
    bool contextKnown_ = false;
    int pressed_ = -1;
};

} // namespace kit
