// Menu views: the menu bar along the top of the application (titles with drop-down boxes,
// hot keys that become commands, Alt+letter titles) and the menu box, which also serves as
// a popup menu placed and run modally by a caller. Items follow the enabled command set.
#pragma once

#include "kit/views/command_set.h"
#include "kit/views/menu_items.h"
#include "kit/views/view.h"

#include <cstdint>
#include <memory>

namespace kit {

class Application;
class DrawContext;

// How a menu box's run ended.
enum class MenuExit {
    Chosen,    // an item was chosen: the command
    Cancelled, // Esc: this level closes
    CloseAll,  // a click outside every menu, or a hot key of another item
    MoveLeft,  // Left in a box under the bar: the title to the left
    MoveRight, // Right: the title to the right
    Forward,   // a click on a menu further up: that menu handles the event
};

struct MenuResult {
    MenuResult() = default;
    MenuResult(MenuExit exit, std::uint16_t command = 0) : Exit(exit), Command(command) {}
    MenuExit Exit = MenuExit::Cancelled;
    std::uint16_t Command = 0;
    Event Pending; // Forward: the click
};

class MenuView : public View {
public:
    MenuView() = default;
    MenuView(const Rect& bounds, Menu menu);

    Menu Items;
    MenuView* ParentMenu = nullptr;
    int Selected = -1; // the highlighted item, -1 none

    // An item can be chosen: not a separator, and a submenu or an enabled command.
    bool ItemEnabled(const MenuItem& item) const;
    // The first enabled item from index in a direction (wrapping), or -1.
    int NextSelectable(int from, int direction) const;
    // The item whose hot letter (the "~" letter) is c, or -1.
    int ItemForLetter(char c) const;
    // The item under a local point, or -1.
    virtual int ItemAt(Point local) const = 0;
    virtual Rect ItemRect(int index) const = 0;

    // Sets the highlight and the help context the status line shows.
    void SelectItem(int index);

    std::string_view ColorTable() const override;
    void HandleBroadcast(Event& event) override;

    // Stored form: the view's, then the menu.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    void DrawItemText(DrawContext& dc, const MenuItem& item, const Rect& r, bool selected,
                      bool withKeyText, bool withArrow);
};

class MenuBox : public MenuView {
public:
    MenuBox() = default;
    // A box for the menu with its top-left corner at origin (owner coordinates); the size
    // follows the items and the font.
    MenuBox(Point origin, Menu menu, MenuView* parent = nullptr);

    // The size the items need.
    Point NeededSize() const;
    int ItemAt(Point local) const override;
    Rect ItemRect(int index) const override;

    void Draw(DrawContext& dc) override;
    // Runs the box modally (ExecView): the chosen command, or 0.
    std::uint16_t Execute() override;
    // The box's loop; the caller has inserted the box into the application.
    MenuResult RunBox();
};

class MenuBar : public MenuView {
public:
    MenuBar() = default;
    MenuBar(const Rect& bounds, Menu menu);

    int ItemAt(Point local) const override;
    Rect ItemRect(int index) const override;

    void Draw(DrawContext& dc) override;
    // Hot keys of the items become commands (put in front of the queue); Alt+letter opens
    // the title with that letter.
    void HandleKey(Event& event) override;
    // Command 3 opens the first title.
    void HandleCommand(Event& event) override;
    void HandleMouseDown(Event& event) override;
    // The first time the bar shows, commands of items stored disabled are disabled.
    void StateChanged(std::uint16_t bit, bool on) override;

    // Runs the bar from a title (dropped: its box open) and puts the chosen command in
    // front of the queue; returns it (0 when nothing was chosen).
    std::uint16_t RunMenu(int title, bool dropped);

private:
    bool appliedInitialState_ = false;
};

// The commands of the items stored disabled (the submenus' included).
CommandSet InitiallyDisabled(const Menu& menu);

// Runs a popup menu for the menu at a screen point (kept on screen) over the application;
// the chosen command, or 0.
std::uint16_t ExecPopupMenu(Application& app, const Menu& menu, Point where);
// Lets windows show their control menu through ExecPopupMenu.
void InstallMenuSupport(Application& app);

} // namespace kit
