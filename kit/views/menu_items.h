// Menu items as data: command, key code, help context, text (by string-list id or literal),
// the initially-disabled flag, the key text, separators and submenus. The menu bar, menu
// boxes and a window's control menu are built from these; their stored form lives here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Stream;
class CommandSet;

// How deep submenus may nest, and how many items one menu may hold, in a stored form.
constexpr int MaxMenuDepth = 8;
constexpr int MaxMenuItems = 256;

class Menu;

struct MenuItem {
    std::uint16_t Command = 0; // 0: a submenu title or a separator
    std::uint16_t KeyCode = 0; // 0: no hot key (the key text is only a label)
    std::uint16_t HelpCtx = 0;
    std::uint16_t TextId = 0; // string-list id; 0: Text is used
    std::string Text;         // "~" marks the hot letter
    std::string KeyText;      // shown at the right ("F9", "Alt+X")
    bool Disabled = false;    // stored: initially disabled
    bool Separator = false;
    std::unique_ptr<Menu> SubMenu;

    // The text to show: the string-list text for TextId, else Text.
    std::string DisplayText() const;
};

class Menu {
public:
    Menu() = default;
    Menu(const Menu& other);
    Menu& operator=(const Menu& other);
    Menu(Menu&&) = default;
    Menu& operator=(Menu&&) = default;

    std::vector<MenuItem> Items;

    MenuItem& AddItem(std::string text, std::uint16_t command, std::uint16_t keyCode = 0,
                      std::uint16_t helpCtx = 0, std::string keyText = {});
    void AddSeparator();
    // A submenu under a title; returns the new submenu.
    Menu& AddSubMenu(std::string text, std::uint16_t helpCtx = 0);

    // The first item of this menu or its submenus whose key matches.
    const MenuItem* FindKey(std::uint16_t keyCode) const;
    // The first item with this command (a submenu's items included).
    MenuItem* FindCommand(std::uint16_t command);

    // Stored form: u16 count, then per item u8 flags (1 disabled, 2 separator, 4 submenu),
    // u16 command, u16 key code, u16 help context, u16 text id, text, key text, and the
    // submenu's stored form when flag 4 is set. Loading checks the count and the nesting.
    void Load(Stream& stream, int depth = 0);
    void Store(Stream& stream) const;
};

} // namespace kit
