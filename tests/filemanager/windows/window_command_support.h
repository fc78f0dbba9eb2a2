// Test support for the tree window's commands: the built resources, the dialogs answered
// by a script (each answer fills the record the way the user would), the popup menus, the
// file operations' confirmations and broadcasts, and the path notices, all delivered to the
// test's desk.
#pragma once

#include "kit/gfx/geometry.h"
#include "kit/views/event.h"
#include "kit/views/group.h"
#include "kit/views/view.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace norp::testing {

// The resource file the build wrote (NORP.WKR), installed for the life of the object.
class WindowResources {
public:
    WindowResources();
    ~WindowResources();
    bool Ok() const;
};

struct DialogAnswer {
    std::string Key;                 // the dialog expected
    std::uint16_t Command = 10;      // its ending command
    std::function<void(void*)> Fill; // changes the record before it goes back
};

class CommandHooks {
public:
    explicit CommandHooks(kit::Group& desk);
    ~CommandHooks();
    std::deque<DialogAnswer> Dialogs;
    std::vector<std::string> DialogsRun;
    std::deque<std::uint16_t> PopupAnswers;
    std::vector<std::string> PopupsRun;
    std::vector<std::uint16_t> Confirmations; // the operations' questions (answered Yes)
    std::vector<std::string> ConfirmationTexts; // their first text parameters
    std::uint16_t ConfirmationAnswer = kit::Cmd::Yes;
};

// Fills a string[255] field of a record at offset.
std::function<void(void*)> SetLine(std::size_t offset, std::string text);

// A mouse-down event at a view-local point.
kit::Event MouseDown(const kit::View& view, kit::Point local, std::uint16_t buttons,
                     std::uint8_t shift = 0, bool doubleClick = false);

// A view that counts the tag notices (3104) its window sends.
class TagNoticeCounter : public kit::View {
public:
    int Count = 0;
    void HandleBroadcast(kit::Event& event) override;
};

} // namespace norp::testing
