// Menu items: copying, lookup and the stored form.
#include "kit/views/menu_items.h"

#include "kit/core/stream.h"
#include "kit/core/string_list.h"

namespace kit {

namespace {
// Builds menu trees in which an item owns its submenu, searches them depth first, and reads and
// writes them as streams. Copying, searching, loading and storing all recurse through SubMenu.
// These bits form the stored flags byte, which Store derives from an item's fields and Load turns
// back into them.
constexpr std::uint8_t ItemDisabled = 1;
constexpr std::uint8_t ItemSeparator = 2;
constexpr std::uint8_t ItemSubMenu = 4;
} // namespace

std::string MenuItem::DisplayText() const {
    if (TextId != 0) return std::string(TheStringList().Get(TextId));
    return Text;
}

Menu::Menu(const Menu& other) {
    *this = other;
}

Menu& Menu::operator=(const Menu& other) {
    // Without this test, clearing Items would empty the source as well.
    if (this == &other) return *this;
    Items.clear();
    for (const MenuItem& item : other.Items) {
        // The unique_ptr in MenuItem rules out a plain copy, so a field added to MenuItem must be
        // added here too.
        MenuItem copy;
        copy.Command = item.Command;
        copy.KeyCode = item.KeyCode;
        copy.HelpCtx = item.HelpCtx;
        copy.TextId = item.TextId;
        copy.Text = item.Text;
        copy.KeyText = item.KeyText;
        copy.Disabled = item.Disabled;
        copy.Separator = item.Separator;
        // The submenu is cloned with everything below it, so the two menus share nothing.
        if (item.SubMenu) copy.SubMenu = std::make_unique<Menu>(*item.SubMenu);
        Items.push_back(std::move(copy));
    }
    return *this;
}

MenuItem& Menu::AddItem(std::string text, std::uint16_t command, std::uint16_t keyCode,
                        std::uint16_t helpCtx, std::string keyText) {
    MenuItem item;
    item.Text = std::move(text);
    item.Command = command;
    item.KeyCode = keyCode;
    item.HelpCtx = helpCtx;
    item.KeyText = std::move(keyText);
    Items.push_back(std::move(item));
    // This refers to an element of Items, so it is valid only until the vector next reallocates.
    return Items.back();
}

void Menu::AddSeparator() {
    MenuItem item;
    item.Separator = true;
    Items.push_back(std::move(item));
}

Menu& Menu::AddSubMenu(std::string text, std::uint16_t helpCtx) {
    MenuItem item;
    item.Text = std::move(text);
    item.HelpCtx = helpCtx;
    item.SubMenu = std::make_unique<Menu>();
    Items.push_back(std::move(item));
    // The submenu has its own allocation, so this reference survives growth of Items, unlike the
    // one from AddItem.
    return *Items.back().SubMenu;
}

const MenuItem* Menu::FindKey(std::uint16_t keyCode) const {
    // Zero means no hot key and would otherwise match items that have none.
    if (keyCode == 0) return nullptr;
    for (const MenuItem& item : Items) {
        if (item.Separator) continue;
        if (item.SubMenu) {
            // A title's own key code is not compared, only the items below it. Disabled items are
            // found too.
            if (const MenuItem* found = item.SubMenu->FindKey(keyCode)) return found;
        } else if (item.KeyCode == keyCode && item.Command != 0) {
            return &item;
        }
    }
    return nullptr;
}

MenuItem* Menu::FindCommand(std::uint16_t command) {
    for (MenuItem& item : Items) {
        if (item.SubMenu) {
            if (MenuItem* found = item.SubMenu->FindCommand(command)) return found;
        } else if (!item.Separator && item.Command == command) {
            return &item;
        }
    }
    return nullptr;
}

void Menu::Load(Stream& stream, int depth) {
    Items.clear();
    // The top menu has depth 0, so depth 8 still loads and depth 9 is an error. This bounds the
    // recursion on damaged data.
    if (depth > MaxMenuDepth) {
        stream.Error(StreamDataError, depth);
        return;
    }
    const std::uint16_t count = stream.ReadU16();
    if (!stream.Ok()) return;
    if (count > MaxMenuItems) {
        stream.Error(StreamDataError, count);
        return;
    }
    for (std::uint16_t i = 0; i < count && stream.Ok(); ++i) {
        MenuItem item;
        const std::uint8_t flags = stream.ReadU8();
        item.Command = stream.ReadU16();
        item.KeyCode = stream.ReadU16();
        item.HelpCtx = stream.ReadU16();
        item.TextId = stream.ReadU16();
        item.Text = stream.ReadString();
        item.KeyText = stream.ReadString();
        // After a failed read the values mean nothing, so they are not examined.
        if (!stream.Ok()) break;
        // Flags 5, a disabled submenu title, passes; 8 is an unknown bit and fails the load.
        if (flags & ~(ItemDisabled | ItemSeparator | ItemSubMenu)) {
            stream.Error(StreamDataError, flags);
            break;
        }
        item.Disabled = (flags & ItemDisabled) != 0;
        item.Separator = (flags & ItemSeparator) != 0;
        if (flags & ItemSubMenu) {
            item.SubMenu = std::make_unique<Menu>();
            item.SubMenu->Load(stream, depth + 1);
        }
        Items.push_back(std::move(item));
    }
    // All or nothing: an error at any level, a submenu's included, leaves this menu empty.
    if (!stream.Ok()) Items.clear();
}

void Menu::Store(Stream& stream) const {
    // The same limit as in Load, checked before this menu writes its count.
    if (Items.size() > static_cast<std::size_t>(MaxMenuItems)) {
        stream.Error(StreamPutError, static_cast<int>(Items.size()));
        return;
    }
    stream.WriteU16(static_cast<std::uint16_t>(Items.size()));
    for (const MenuItem& item : Items) {
        std::uint8_t flags = 0;
        if (item.Disabled) flags |= ItemDisabled;
        if (item.Separator) flags |= ItemSeparator;
        if (item.SubMenu) flags |= ItemSubMenu;
        stream.WriteU8(flags);
        stream.WriteU16(item.Command);
        stream.WriteU16(item.KeyCode);
        stream.WriteU16(item.HelpCtx);
        stream.WriteU16(item.TextId);
        stream.WriteString(item.Text);
        stream.WriteString(item.KeyText);
        // The submenu follows its title's fields directly, where Load expects it.
        if (item.SubMenu) item.SubMenu->Store(stream);
    }
}

} // namespace kit
