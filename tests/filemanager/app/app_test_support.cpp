// Test support for the application layer.
#include "app_test_support.h"

#include "filemanager/resources/program_texts.h"
#include "filemanager/resources/string_table.h"
#include "kit/core/string_list.h"

#include <gtest/gtest.h>

namespace norp::testing {

ProgramTextsInstalled::ProgramTextsInstalled() {
    int clash = -1;
    auto list = BuildStringList(kit::KitTexts(), ProgramTexts(), clash);
    EXPECT_NE(list, nullptr) << "text id " << clash << " has two texts";
    kit::InstallStringList(std::move(list));
}

ProgramTextsInstalled::~ProgramTextsInstalled() {
    kit::InstallStringList(nullptr);
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    MessageBoxInRectHook = [this](const MessageText& message,
                                  std::span<const kit::FormatParam> params, std::uint16_t options,
                                  std::uint16_t help, const MessageBounds& bounds) {
        Shown.push_back(
            {kit::FormatText(message.Format(), params), message.Id, options, help, bounds});
        if (Replies.empty()) return EndCommand::Ok;
        std::uint16_t reply = Replies.front();
        Replies.pop_front();
        return reply;
    };
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    MessageBoxInRectHook = nullptr;
}

std::vector<std::uint16_t> ScriptedMessageBoxes::Ids() const {
    std::vector<std::uint16_t> ids;
    for (const ShownMessage& m : Shown)
        ids.push_back(m.Id);
    return ids;
}

} // namespace norp::testing
