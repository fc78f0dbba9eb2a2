// Menu views: layout, drawing and the loops of menu boxes and the menu bar.
#include "kit/menus/menu_view.h"

#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {
// Draws the menus and runs them as nested modal loops. MenuBar::RunMenu opens a MenuBox under the
// highlighted title and calls its RunBox, which reads events and in turn runs another box for a
// submenu. Each loop ends with a MenuResult that the level above acts on or passes further up,
// until RunMenu posts the chosen command or Execute returns it. Selected links drawing and loops
// and is changed through SelectItem. A box must be inserted into the application before RunBox.
constexpr int BoxBorder = 3;
constexpr int SeparatorHeight = 6;
constexpr int TextPad = 8;
constexpr int KeyGap = 24;
constexpr int ArrowWidth = 12;
constexpr int TitlePad = 8;

// DrawItemText centres the text, so the 4 extra pixels leave 2 above and 2 below.
int ItemHeight(const Font& font) {
    return font.Height() + 4;
}

// Colour entries of menu views.
constexpr int ColorNormal = 1, ColorSelected = 2, ColorDisabled = 3, ColorHot = 4;
} // namespace

// --- MenuView -------------------------------------------------------------------------------

MenuView::MenuView(const Rect& bounds, Menu menu) : View(bounds), Items(std::move(menu)) {}

// Asked again at each draw and choice, so no state is cached. A submenu counts as enabled even
// when its items are all disabled; command 0 means no command, and without an application any
// other command counts as enabled.
bool MenuView::ItemEnabled(const MenuItem& item) const {
    if (item.Separator) return false;
    if (item.SubMenu) return true;
    if (item.Command == 0) return false;
    const Application* app = App();
    return app == nullptr || app->CommandEnabled(item.Command);
}

// Only separators are skipped, so the highlight can rest on a disabled item, which choosing then
// refuses. Starting from an item, the nth step comes back to it, so a lone item finds itself. An
// empty menu, or one of separators only, gives -1.
int MenuView::NextSelectable(int from, int direction) const {
    const int n = static_cast<int>(Items.Items.size());
    for (int step = 1; step <= n; ++step) {
        // The remainder keeps its sign in C++, hence the added n: with 5 items, one step back from
        // 0 gives -1 % 5 = -1, then 4.
        const int i = ((from + direction * step) % n + n) % n;
        const MenuItem& item = Items.Items[static_cast<std::size_t>(i)];
        if (!item.Separator) return i;
    }
    return -1;
}

int MenuView::ItemForLetter(char c) const {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // HotKeyOf gives 0 for a text without a marked letter, and a zero c must not match such an
    // item.
    if (up == 0) return -1;
    for (std::size_t i = 0; i < Items.Items.size(); ++i) {
        const MenuItem& item = Items.Items[i];
        if (!item.Separator && HotKeyOf(item.DisplayText()) == up) return static_cast<int>(i);
    }
    return -1;
}

void MenuView::SelectItem(int index) {
    if (index != Selected) {
        if (Selected >= 0) DrawViewRect(ItemRect(Selected));
        Selected = index;
        if (Selected >= 0) DrawViewRect(ItemRect(Selected));
    }
    // The hint follows even when the item stays (a title again after its box closed).
    if (Application* app = App()) {
        // 0 is sent while the menu runs with nothing highlighted; std::nullopt is sent when the
        // whole menu ends.
        std::uint16_t context = 0;
        if (Selected >= 0) context = Items.Items[static_cast<std::size_t>(Selected)].HelpCtx;
        app->SetMenuHelpContext(context);
    }
}

std::string_view MenuView::ColorTable() const {
    static const char table[] = {0x0A, 0x0B, 0x0C, 0x0D};
    // The length is passed explicitly because the table has no closing zero.
    return std::string_view(table, sizeof table);
}

void MenuView::HandleBroadcast(Event& event) {
    // DrawItemText asks ItemEnabled each time, so a redraw is enough to show the new command set.
    if (event.Command == Cmd::CommandsChanged) DrawView();
}

void MenuView::DrawItemText(DrawContext& dc, const MenuItem& item, const Rect& r, bool selected,
                            bool withKeyText, bool withArrow) {
    const bool enabled = ItemEnabled(item);
    const std::uint16_t normal = GetColor(selected ? ColorSelected : ColorNormal);
    const Application* app = App();
    const bool raised = app != nullptr && (app->Gfx.LookFlags & LookRaisedMenuSelection);
    // The raised look marks the selection by its bevel and keeps the normal colours; the flat look
    // switches to the selected colours.
    if (selected && raised) {
        dc.DrawBevelBox(r, GetColor(ColorNormal), {}, BevelFill | BevelRaised);
    } else {
        dc.FillRect(r, Background(normal));
    }
    const std::uint16_t textWord = raised ? GetColor(ColorNormal) : normal;
    const std::uint8_t fg = enabled ? Foreground(textWord) : Foreground(GetColor(ColorDisabled));
    // On a disabled item the marked letter takes the same colour as the rest, so it does not stand
    // out.
    const std::uint8_t hot = enabled ? Foreground(GetColor(ColorHot)) : fg;
    const Font& font = dc.CurrentFont();
    const int y = r.Top + (r.Height() - font.Height()) / 2;
    DrawHotText(dc, {r.Left + TextPad, y}, item.DisplayText(), fg, hot);
    if (withKeyText && !item.KeyText.empty()) {
        // Right-aligned: with r.Right at 200 and a key text 30 wide, it starts at 200 - 8 - 30 =
        // 162.
        const int w = font.TextWidth(item.KeyText);
        dc.DrawText({r.Right - TextPad - w, y}, item.KeyText, fg);
    }
    if (withArrow && item.SubMenu)
        dc.DrawText({r.Right - TextPad - font.CharWidth('>'), y}, ">", fg);
}

void MenuView::Load(Stream& stream) {
    View::Load(stream);
    // When the view's part failed, Items is left untouched.
    if (stream.Ok()) Items.Load(stream);
}

void MenuView::Store(Stream& stream) const {
    View::Store(stream);
    Items.Store(stream);
}

// --- MenuBox --------------------------------------------------------------------------------

MenuBox::MenuBox(Point origin, Menu menu, MenuView* parent) {
    Items = std::move(menu);
    ParentMenu = parent;
    Origin = origin;
    // Must follow the assignment of Items, which NeededSize measures.
    Size = NeededSize();
}

Point MenuBox::NeededSize() const {
    // A box is measured before it is inserted: with the font it will be drawn in, which the
    // application resolves (the fallback font alone would size the rows differently).
    const Application* app = App() != nullptr ? App() : TheApplication();
    const Font& font = app != nullptr ? app->ResolveFont(FontReference) : GetFont();
    // The height starts with both borders. With a font 16 high, two items and a separator make 6 +
    // 20 + 20 + 6 = 52.
    int textWidth = 0, keyWidth = 0, height = 2 * BoxBorder;
    bool arrows = false;
    for (const MenuItem& item : Items.Items) {
        if (item.Separator) {
            height += SeparatorHeight;
            continue;
        }
        height += ItemHeight(font);
        textWidth = std::max(textWidth, HotTextWidth(item.DisplayText(), font));
        keyWidth = std::max(keyWidth, font.TextWidth(item.KeyText));
        arrows = arrows || item.SubMenu != nullptr;
    }
    // Text and key text each get a column as wide as their widest entry: 50 and 30 give 6 + 16 +
    // 50 + 24 + 30 = 126, and 12 more if an item has a submenu.
    int width = 2 * BoxBorder + 2 * TextPad + textWidth;
    if (keyWidth > 0) width += KeyGap + keyWidth;
    if (arrows) width += ArrowWidth;
    return {std::max(width, 60), height};
}

// Rows stack below the top border with the heights NeededSize adds up, and the two must stay in
// step. With a font 16 high, the row after an item and a separator runs from 3 + 20 + 6 = 29 to
// 49. An index out of range gives an empty rectangle.
Rect MenuBox::ItemRect(int index) const {
    const Font& font = GetFont();
    int y = BoxBorder;
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i) {
        const int h =
            Items.Items[static_cast<std::size_t>(i)].Separator ? SeparatorHeight : ItemHeight(font);
        if (i == index) return {BoxBorder, y, Size.X - BoxBorder, y + h};
        y += h;
    }
    return {};
}

// Separators are hit too, unlike in the bar: RunBox keeps the highlight off them and its choose
// step refuses them.
int MenuBox::ItemAt(Point local) const {
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i)
        if (ItemRect(i).Contains(local)) return i;
    return -1;
}

void MenuBox::Draw(DrawContext& dc) {
    dc.FillRect(Extent(), Background(GetColor(ColorNormal)));
    DrawBevelEdge(dc, Extent(), true);
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i) {
        const MenuItem& item = Items.Items[static_cast<std::size_t>(i)];
        const Rect r = ItemRect(i);
        if (item.Separator) {
            // In a row 6 high the dark line falls at offset 2 and the white one at 3, which
            // together look like a groove.
            const int y = r.Top + r.Height() / 2 - 1;
            dc.HLine(r.Left + 2, r.Right - 3, y, HardwareColor::DarkGray);
            dc.HLine(r.Left + 2, r.Right - 3, y + 1, HardwareColor::White);
            continue;
        }
        DrawItemText(dc, item, r, i == Selected, true, true);
    }
}

std::uint16_t MenuBox::Execute() {
    if (Selected < 0) SelectItem(NextSelectable(-1, 1));
    const MenuResult r = RunBox();
    // Submenus go through RunBox and not through here, so closing one does not end the menu's
    // hint.
    if (Application* app = App()) app->SetMenuHelpContext(std::nullopt);
    return r.Exit == MenuExit::Chosen ? r.Command : 0;
}

MenuResult MenuBox::RunBox() {
    Application* app = App();
    // The default result is Cancelled, so the bar closes an empty drop-down and does not open it
    // again at once.
    if (app == nullptr || Items.Items.empty()) return MenuResult{};
    if (Selected < 0) SelectItem(NextSelectable(-1, 1));
    // An event handed back by a submenu; the loop takes it once, ahead of the queue.
    std::optional<Event> replay;
    // Chooses an item: a command ends the run; a submenu runs below it. True (with out set)
    // when the run of this box ends.
    auto choose = [&](int index, MenuResult& out) -> bool {
        // -1 comes from a release on the border or from having no highlight. Like a disabled item
        // below, it leaves this box running.
        if (index < 0) return false;
        const MenuItem& item = Items.Items[static_cast<std::size_t>(index)];
        if (!ItemEnabled(item)) return false;
        if (!item.SubMenu) {
            out = MenuResult{MenuExit::Chosen, item.Command};
            return true;
        }
        const Rect r = ItemRect(index);
        // The new box works on its own Menu argument; this becomes its parent, the start of the
        // chain that keys and clicks travel up.
        auto sub = std::make_unique<MenuBox>(Point{}, *item.SubMenu, this);
        // Right of the item, or left of the box when it would leave the screen.
        const Rect screen = app->Extent();
        // Overlaps this box's right border. A box at x 400, 120 wide, puts the submenu at 517; if
        // that is 150 wide on a 640 screen, 667 is too far and it goes to 400 - 150 = 250.
        Point pos = app->MakeLocal(MakeGlobal({Size.X - BoxBorder, r.Top}));
        if (pos.X + sub->Size.X > screen.Right)
            pos.X = std::max(0, app->MakeLocal(MakeGlobal({0, 0})).X - sub->Size.X);
        // The inner max keeps the upper bound from falling below 0, as std::clamp requires; a box
        // taller than the screen starts at the top.
        pos.Y = std::clamp(pos.Y, 0, std::max(0, screen.Bottom - sub->Size.Y));
        sub->Origin = pos;
        MenuBox* box = app->Insert(std::move(sub));
        // This box's loop waits here until the submenu's ends. The result is held by value, so it
        // survives Dispose.
        const MenuResult inner = box->RunBox();
        Dispose(box);
        // The submenu's highlight changed the status hint; this brings back the hint of the item
        // that opened it.
        SelectItem(index);
        switch (inner.Exit) {
        // These three end each box on the way up; under a bar, RunMenu then posts the command,
        // closes or moves to the next title.
        case MenuExit::Chosen:
        case MenuExit::CloseAll:
        case MenuExit::MoveRight:
            out = inner;
            return true;
        case MenuExit::Forward:
            // The click landed on this box, so its own loop handles it like a new one.
            if (inner.Pending.What == EvMouseDown && Contains(inner.Pending.Where)) {
                replay = inner.Pending;
                return false;
            }
            if (ParentMenu != nullptr) {
                out = inner;
                return true;
            }
            // The top box of a popup has no menu above it, so it handles a forwarded key itself.
            replay = inner.Pending;
            return false;
        default:
            return false; // Esc and Left close only the submenu
        }
    };
    for (;;) {
        Event e;
        if (replay) {
            e = *replay;
            replay.reset();
        } else {
            app->GetEvent(e);
        }
        MenuResult result;
        if (e.What == EvKeyDown) {
            switch (e.KeyCode) {
            case KeyCode::Up:
                SelectItem(NextSelectable(Selected, -1));
                continue;
            case KeyCode::Down:
                SelectItem(NextSelectable(Selected, 1));
                continue;
            case KeyCode::Home:
                // Stepping on from -1 starts at the first item. End steps back from 0, which wraps
                // to the last one.
                SelectItem(NextSelectable(-1, 1));
                continue;
            case KeyCode::End:
                SelectItem(NextSelectable(0, -1));
                continue;
            case KeyCode::Esc:
                return MenuResult{MenuExit::Cancelled};
            case KeyCode::Left:
                // Only a box directly under the bar moves to another title. A deeper one just
                // closes, and a popup's top box ignores the key.
                if (dynamic_cast<MenuBar*>(ParentMenu) != nullptr)
                    return MenuResult{MenuExit::MoveLeft};
                if (ParentMenu != nullptr) return MenuResult{MenuExit::Cancelled};
                continue;
            case KeyCode::Right:
                if (Selected >= 0 && Items.Items[static_cast<std::size_t>(Selected)].SubMenu) {
                    if (choose(Selected, result)) return result;
                    continue;
                }
                // From a deeper submenu this travels through each box up to the bar.
                if (ParentMenu != nullptr) return MenuResult{MenuExit::MoveRight};
                continue;
            case KeyCode::Enter:
                if (choose(Selected, result)) return result;
                continue;
            default:
                break;
            }
            if (e.CharCode >= 0x20 && e.CharCode < 0x7F) {
                // A letter picks the item it marks.
                const int i = ItemForLetter(static_cast<char>(e.CharCode));
                if (i >= 0) {
                    SelectItem(i);
                    if (choose(i, result)) return result;
                }
                // A letter that marks no item is dropped here and not forwarded, so it cannot open
                // a title of the bar by accident.
                continue;
            }
            // Other keys (Alt+letter titles, hot keys) belong to the menu above, if any.
            if (ParentMenu != nullptr) {
                result.Exit = MenuExit::Forward;
                result.Pending = e;
                return result;
            }
            // Reached only without a parent, as in a popup; under a bar the key was forwarded
            // above.
            if (const MenuItem* item = Items.FindKey(e.KeyCode);
                item != nullptr && ItemEnabled(*item))
                return MenuResult{MenuExit::Chosen, item->Command};
            continue;
        }
        if (e.What == EvMouseDown) {
            if (Contains(e.Where)) {
                // The item under the pointer follows it while the button is held; the
                // release chooses.
                Event m = e;
                auto track = [&](Point where) {
                    const int i = ItemAt(MakeLocal(where));
                    // Over a separator or the border the previous highlight stays.
                    if (i >= 0 && !Items.Items[static_cast<std::size_t>(i)].Separator)
                        SelectItem(i);
                };
                track(m.Where);
                while (NextMouseEvent(m, EvMouseMove | EvMouseAuto))
                    if (Contains(m.Where)) track(m.Where);
                // A release outside the box chooses nothing and leaves it open.
                if (Contains(m.Where) && choose(ItemAt(MakeLocal(m.Where)), result)) return result;
                continue;
            }
            // The click may belong to a menu several levels up. Forward closes the boxes in
            // between until that menu is reached; a click outside them all closes everything and
            // is not passed on.
            for (MenuView* p = ParentMenu; p != nullptr; p = p->ParentMenu)
                if (p->Contains(e.Where)) {
                    result.Exit = MenuExit::Forward;
                    result.Pending = e;
                    return result;
                }
            return MenuResult{MenuExit::CloseAll};
        }
        if (e.What == EvCommand && e.Command == Cmd::Exit) {
            // The window was closed meanwhile: the exit goes on after the menu.
            app->PutEvent(e);
            // No level reads another event while CloseAll travels up, so the exit stays queued
            // until the menus are gone.
            return MenuResult{MenuExit::CloseAll};
        }
    }
}

// --- MenuBar --------------------------------------------------------------------------------

MenuBar::MenuBar(const Rect& bounds, Menu menu) : MenuView(bounds, std::move(menu)) {
    GrowMode = GrowRight;
    // Without this the bar would not get the CommandsChanged broadcast that redraws its titles.
    EventMask |= EvBroadcast;
}

Rect MenuBar::ItemRect(int index) const {
    const Font& font = GetFont();
    int x = 4;
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i) {
        const MenuItem& item = Items.Items[static_cast<std::size_t>(i)];
        // Titles stand side by side from x 4: a text 32 wide takes 32 + 16 = 48, so the next title
        // begins at 52. A separator is a gap of 8.
        const int w =
            item.Separator ? TitlePad : HotTextWidth(item.DisplayText(), font) + 2 * TitlePad;
        if (i == index) return {x, 1, x + w, Size.Y - 1};
        x += w;
    }
    return {};
}

int MenuBar::ItemAt(Point local) const {
    // Separators are left out, so RunMenu treats a click on one like a click beside the titles.
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i)
        if (!Items.Items[static_cast<std::size_t>(i)].Separator && ItemRect(i).Contains(local))
            return i;
    return -1;
}

void MenuBar::Draw(DrawContext& dc) {
    dc.FillRect(Extent(), Background(GetColor(ColorNormal)));
    DrawBevelEdge(dc, Extent(), true);
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i) {
        const MenuItem& item = Items.Items[static_cast<std::size_t>(i)];
        if (item.Separator) continue;
        const Rect r = ItemRect(i);
        DrawItemText(dc, item, {r.Left, r.Top, r.Right, r.Bottom}, i == Selected, false, false);
    }
}

void MenuBar::StateChanged(std::uint16_t bit, bool on) {
    MenuView::StateChanged(bit, on);
    if ((bit & StateExposed) && on && !appliedInitialState_) {
        // Applied once only: when the bar is exposed again, commands enabled in the meantime keep
        // their state.
        appliedInitialState_ = true;
        if (Application* app = App()) {
            const CommandSet off = InitiallyDisabled(Items);
            if (!off.Empty()) app->SetCommandsEnabled(off, false);
        }
    }
}

void MenuBar::HandleKey(Event& event) {
    // Item hot keys come before Alt+letter titles. The key of a disabled item is not consumed here
    // and may still match a title.
    if (const MenuItem* item = Items.FindKey(event.KeyCode)) {
        if (ItemEnabled(*item)) {
            PutEvent(Event::MakeCommand(item->Command));
            ConsumeEvent(event);
            return;
        }
    }
    // A code with a non-zero low byte is not compared with the Alt codes, so typed characters go
    // on to other views.
    if ((event.KeyCode & 0xFF) != 0) return;
    for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i) {
        const char c = HotKeyOf(Items.Items[static_cast<std::size_t>(i)].DisplayText());
        if (c != 0 && AltCodeOf(c) == event.KeyCode) {
            // Consumed first, because RunMenu runs its own event loop and returns only when the
            // menu has ended.
            ConsumeEvent(event);
            RunMenu(i, true);
            return;
        }
    }
}

void MenuBar::HandleCommand(Event& event) {
    if (event.Command != Cmd::Menu) return;
    ConsumeEvent(event);
    // In a bar without titles NextSelectable gives -1, which RunMenu turns into a return of 0.
    RunMenu(NextSelectable(-1, 1), true);
}

void MenuBar::HandleMouseDown(Event& event) {
    const int i = ItemAt(MakeLocal(event.Where));
    // Clicks beside the titles are consumed as well.
    ConsumeEvent(event);
    if (i >= 0) RunMenu(i, true);
}

// The loop has two states: with dropped set and a submenu under Selected, a box runs and its
// result decides what follows; otherwise the bar reads events itself. The parameter dropped is the
// state variable and changes as the loop goes.
std::uint16_t MenuBar::RunMenu(int title, bool dropped) {
    Application* app = App();
    if (app == nullptr || title < 0 || title >= static_cast<int>(Items.Items.size())) return 0;
    std::uint16_t chosen = 0;
    SelectItem(title);
    bool done = false;
    std::optional<Event> pending;
    // Captures by reference: it reports back by setting dropped, chosen and done, and RunMenu acts
    // on them in its next pass.
    auto handleBarEvent = [&](Event& e) {
        if (e.What == EvKeyDown) {
            switch (e.KeyCode) {
            case KeyCode::Left:
                SelectItem(NextSelectable(Selected, -1));
                return;
            case KeyCode::Right:
                SelectItem(NextSelectable(Selected, 1));
                return;
            case KeyCode::Down:
            case KeyCode::Enter:
                if (Selected >= 0) {
                    const MenuItem& item = Items.Items[static_cast<std::size_t>(Selected)];
                    // The box is not opened here; the next pass of the loop does it. A title
                    // without a submenu gives its command directly.
                    if (item.SubMenu)
                        dropped = true;
                    else if (ItemEnabled(item)) {
                        chosen = item.Command;
                        done = true;
                    }
                }
                return;
            case KeyCode::Esc:
                done = true;
                return;
            default:
                break;
            }
            // 0 for keys without a printable character; those are compared as Alt codes below,
            // while a plain letter is enough once the bar is running.
            const char letter =
                e.CharCode >= 0x20 && e.CharCode < 0x7F ? static_cast<char>(e.CharCode) : 0;
            for (int i = 0; i < static_cast<int>(Items.Items.size()); ++i) {
                const char c = HotKeyOf(Items.Items[static_cast<std::size_t>(i)].DisplayText());
                if (c == 0) continue;
                if ((letter != 0 && std::toupper(static_cast<unsigned char>(letter)) == c) ||
                    (letter == 0 && AltCodeOf(c) == e.KeyCode)) {
                    SelectItem(i);
                    // On a title without a submenu this opens nothing: the loop checks SubMenu
                    // before making a box, so the title is only highlighted.
                    dropped = true;
                    return;
                }
            }
            if (const MenuItem* item = Items.FindKey(e.KeyCode);
                item != nullptr && ItemEnabled(*item)) {
                chosen = item->Command;
                done = true;
            }
            return;
        }
        if (e.What == EvMouseDown) {
            // A click outside the bar or between titles gives -1 and ends the menu.
            const int i = Contains(e.Where) ? ItemAt(MakeLocal(e.Where)) : -1;
            if (i >= 0) {
                SelectItem(i);
                dropped = Items.Items[static_cast<std::size_t>(i)].SubMenu != nullptr;
                if (!dropped && ItemEnabled(Items.Items[static_cast<std::size_t>(i)])) {
                    chosen = Items.Items[static_cast<std::size_t>(i)].Command;
                    done = true;
                }
            } else {
                done = true;
            }
            return;
        }
        if (e.What == EvCommand && e.Command == Cmd::Exit) {
            app->PutEvent(e);
            done = true;
        }
    };
    while (!done) {
        // An event forwarded by a box goes to the bar before a box can open again. If it changes
        // nothing, dropped is still set and the same title opens anew.
        if (pending) {
            Event e = *pending;
            pending.reset();
            handleBarEvent(e);
            continue;
        }
        if (dropped && Selected >= 0 && Items.Items[static_cast<std::size_t>(Selected)].SubMenu) {
            const Rect r = ItemRect(Selected);
            const Point at = MakeGlobal({r.Left, Size.Y});
            auto box = std::make_unique<MenuBox>(
                Point{}, *Items.Items[static_cast<std::size_t>(Selected)].SubMenu, this);
            Point pos = app->MakeLocal(at);
            const Rect screen = app->Extent();
            // Moves the box left to fit: at x 600, 120 wide on a 640 screen, it goes to 520.
            if (pos.X + box->Size.X > screen.Right) pos.X = std::max(0, screen.Right - box->Size.X);
            box->Origin = pos;
            MenuBox* raw = app->Insert(std::move(box));
            const int title = Selected;
            const MenuResult result = raw->RunBox();
            Dispose(raw);
            // The box's items changed the status hint; selecting the title again restores its own.
            SelectItem(title);
            switch (result.Exit) {
            case MenuExit::Chosen:
                chosen = result.Command;
                done = true;
                break;
            case MenuExit::CloseAll:
                done = true;
                break;
            case MenuExit::Cancelled:
                // Esc closes the box but keeps the title highlighted; a second Esc ends the bar.
                dropped = false;
                break;
            case MenuExit::MoveLeft:
                // dropped stays set, so the neighbouring title's box opens in the next pass.
                SelectItem(NextSelectable(Selected, -1));
                break;
            case MenuExit::MoveRight:
                SelectItem(NextSelectable(Selected, 1));
                break;
            case MenuExit::Forward:
                pending = result.Pending;
                break;
            }
            continue;
        }
        Event e;
        app->GetEvent(e);
        handleBarEvent(e);
    }
    SelectItem(-1);
    // Must follow SelectItem(-1), which sets the context to 0 and would otherwise have the last
    // word.
    app->SetMenuHelpContext(std::nullopt);
    // Posted only after the boxes are disposed of and the highlight is gone, so the command runs
    // with the menu closed.
    if (chosen != 0) PutEvent(Event::MakeCommand(chosen));
    return chosen;
}

// --- Free functions -------------------------------------------------------------------------

CommandSet InitiallyDisabled(const Menu& menu) {
    CommandSet set;
    for (const MenuItem& item : menu.Items) {
        // For an item with a submenu only the items inside count; its own Disabled flag is not
        // looked at. Command 0 is left out as it names no command.
        if (item.SubMenu)
            set.Add(InitiallyDisabled(*item.SubMenu));
        else if (item.Disabled && item.Command != 0)
            set.Add(item.Command);
    }
    return set;
}

std::uint16_t ExecPopupMenu(Application& app, const Menu& menu, Point where) {
    auto box = std::make_unique<MenuBox>(Point{}, menu);
    const Rect screen = app.Extent();
    Point pos = app.MakeLocal(where);
    // The constructor has already measured the box, so it can be kept on screen: a click at x 600
    // with a box 120 wide on a 640 screen gives 520.
    pos.X = std::clamp(pos.X, 0, std::max(0, screen.Right - box->Size.X));
    pos.Y = std::clamp(pos.Y, 0, std::max(0, screen.Bottom - box->Size.Y));
    box->Origin = pos;
    // The box stays owned here and is destroyed on return, after ExecView has ended.
    return app.ExecView(box.get());
}

void InstallMenuSupport(Application& app) {
    // The hook holds a reference to app, so it must not be called once the application is gone.
    app.PopupMenuHook = [&app](const Menu& menu, Point where) {
        return ExecPopupMenu(app, menu, where);
    };
}

} // namespace kit
