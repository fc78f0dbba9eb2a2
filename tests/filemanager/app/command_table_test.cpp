// The resource file the build writes: no key of "MainMenu" and "StatusLine" gives two different
// commands, and the dialogs' buttons and hot letters. (That every command has a handler is
// checked on the running application, in application_test.cpp.)
#include "filemanager/app/application.h"
#include "filemanager/app/commands.h"
#include "filemanager/app/hint_status_bar.h"
#include "filemanager/app/stream_types.h"
#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/menus/menu_view.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace norp {
namespace {

void Collect(const kit::Menu& menu, std::vector<const kit::MenuItem*>& out) {
    for (const kit::MenuItem& item : menu.Items) {
        if (item.SubMenu)
            Collect(*item.SubMenu, out);
        else if (!item.Separator)
            out.push_back(&item);
    }
}

class CommandTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing::ProgramTypesRegistered());
        resources = testing::OpenBuiltResources();
        ASSERT_GT(resources->Count(), 0) << "NORP.WKR missing or empty";
        menu = resources->ReadResourceAs<kit::MenuBar>("MainMenu");
        status = resources->ReadResourceAs<HintStatusBar>("StatusLine");
        ASSERT_TRUE(menu);
        ASSERT_TRUE(status);
        Collect(menu->Items, items);
    }
    std::unique_ptr<kit::ResourceFile> resources;
    std::unique_ptr<kit::MenuBar> menu;
    std::unique_ptr<HintStatusBar> status;
    std::vector<const kit::MenuItem*> items;
};

TEST_F(CommandTable, NoKeyGivesTwoCommands) {
    // In the order the kit routes keys: the status line's definition for context 0, then the
    // menu bar's hot keys. Ctrl+PrtSc never reaches either: the program takes it first.
    std::map<std::uint16_t, std::uint16_t> byKey;
    auto bind = [&](std::uint16_t key, std::uint16_t command, const char* where) {
        if (key == 0) return;
        EXPECT_NE(key, CtrlPrtScKey) << where;
        auto [it, fresh] = byKey.emplace(key, command);
        EXPECT_TRUE(fresh || it->second == command)
            << std::hex << "key " << key << " gives " << std::dec << it->second << " and "
            << command << " (" << where << ")";
    };
    const kit::StatusDef* plain = status->DefFor(0);
    ASSERT_NE(plain, nullptr);
    for (const kit::StatusItem& item : plain->Items)
        bind(item.KeyCode, item.Command, "status");
    for (const kit::MenuItem* item : items)
        bind(item->KeyCode, item->Command, "menu");
    // The hinted definition only repeats keys of the plain one.
    const kit::StatusDef* hinted = status->DefFor(10020);
    ASSERT_NE(hinted, nullptr);
    for (const kit::StatusItem& item : hinted->Items)
        bind(item.KeyCode, item.Command, "hinted");
    EXPECT_EQ(byKey.at(0x1C0D), Command::Execute);
    EXPECT_EQ(byKey.at(0x2D00), Command::Exit);
}

TEST_F(CommandTable, WindowCommandsAreStoredDisabled) {
    for (const kit::MenuItem* item : items)
        EXPECT_EQ(item->Disabled, item->Command >= 4 && item->Command <= 8) << item->Command;
}

TEST_F(CommandTable, EveryResourceOfTheseCommandsLoads) {
    for (const char* key : {"SplashBox", "AboutBox", "AboutGvBox", "VideoInfoDlg", "DpmiInfoDlg",
                            "RunDialog", "PropertiesDlg", "FileListMenu", "DirListMenu", "Icons"})
        EXPECT_TRUE(resources->ReadResource(key)) << key;
}

} // namespace
} // namespace norp

namespace norp {
namespace {

// In the dialogs with the standard buttons, Tab goes through them left to right, and the Run
// dialog's command line has its history button.
TEST_F(CommandTable, StandardButtonsTabInTheOrderTheyAreSeen) {
    for (const char* key : {"RunDialog", "PropertiesDlg", "ConfirmOptsDlg"}) {
        SCOPED_TRACE(key);
        std::unique_ptr<kit::Dialog> d = resources->ReadResourceAs<kit::Dialog>(key);
        ASSERT_TRUE(d);
        std::vector<kit::Button*> buttons;
        for (kit::View* v : d->Children())
            if (auto* b = dynamic_cast<kit::Button*>(v)) buttons.push_back(b);
        ASSERT_GE(buttons.size(), 2u);
        std::sort(buttons.begin(), buttons.end(), [](const kit::Button* a, const kit::Button* b) {
            return a->Origin.X < b->Origin.X;
        });
        for (std::size_t i = 0; i + 1 < buttons.size(); ++i) {
            d->SetCurrent(buttons[i]);
            EXPECT_EQ(d->FindNext(true), buttons[i + 1]) << buttons[i]->Title;
        }
    }
    std::unique_ptr<kit::Dialog> run = resources->ReadResourceAs<kit::Dialog>("RunDialog");
    ASSERT_TRUE(run);
    bool history = false;
    for (kit::View* v : run->Children())
        if (auto* h = dynamic_cast<kit::HistoryButton*>(v))
            history = h->HistoryId == 102 && h->Link != nullptr && h->Link->HistoryId == 102;
    EXPECT_TRUE(history);
}

} // namespace
} // namespace norp

namespace norp {
namespace {

// Alt+letter reaches the first label or button with that letter, so no two controls of one
// stored dialog may share a hot letter (the kit's own dialogs among them).
TEST_F(CommandTable, NoTwoControlsOfAStoredDialogShareAHotLetter) {
    int dialogs = 0;
    for (int i = 0; i < resources->Count(); ++i) {
        const std::string key(resources->KeyAt(i));
        std::unique_ptr<kit::Object> object = resources->ReadResource(key);
        auto* d = dynamic_cast<kit::Dialog*>(object.get());
        if (d == nullptr) continue;
        ++dialogs;
        std::map<char, std::string> owner;
        auto claim = [&](const std::string& text) {
            const char hot = kit::HotKeyOf(text);
            if (hot == 0) return;
            const auto [it, fresh] = owner.emplace(hot, text);
            EXPECT_TRUE(fresh) << key << ": '" << hot << "' in " << it->second << " and " << text;
        };
        for (kit::View* v : d->Children()) {
            if (auto* label = dynamic_cast<kit::Label*>(v)) claim(label->Text());
            if (auto* button = dynamic_cast<kit::Button*>(v)) claim(button->Title);
        }
    }
    EXPECT_GE(dialogs, 6); // the kit's three and the program's own
}

} // namespace
} // namespace norp
