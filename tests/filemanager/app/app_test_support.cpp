// Test support for the application layer.
#include "app_test_support.h"

#include "filemanager/app/stream_types.h"
#include "filemanager/resources/program_texts.h"
#include "filemanager/resources/string_table.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace norp::testing {

// Each fixture sets process-wide kit state in its constructor and clears it in its destructor.
// Clearing sets null and restores no earlier value, so two live objects of one type must not
// overlap.
ProgramTextsInstalled::ProgramTextsInstalled() {
    int clash = -1;
    auto list = BuildStringList(kit::KitTexts(), ProgramTexts(), clash);
    // Non-fatal, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_NE(list, nullptr) << "text id " << clash << " has two texts";
    kit::InstallStringList(std::move(list));
}

ProgramTextsInstalled::~ProgramTextsInstalled() {
    kit::InstallStringList(nullptr);
}

BuiltResourcesInstalled::BuiltResourcesInstalled() {
    EXPECT_TRUE(ProgramTypesRegistered());
    kit::TheResourceFile = OpenBuiltResources();
    EXPECT_TRUE(Ok()) << "NORP.WKR missing or empty";
}

BuiltResourcesInstalled::~BuiltResourcesInstalled() {
    kit::TheResourceFile.reset();
}

// Reads the global on each call, so it is false again once the file is reset.
bool BuiltResourcesInstalled::Ok() const {
    return kit::TheResourceFile && kit::TheResourceFile->Count() > 0;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    // The hook captures this, so the object must stay at its address while installed.
    MessageBoxInRectHook = [this](const MessageText& message,
                                  std::span<const kit::FormatParam> params, std::uint16_t options,
                                  std::uint16_t help, const MessageBounds& bounds) {
        // Formatted now, since the span only borrows the caller's parameters.
        Shown.push_back(
            {kit::FormatText(message.Format(), params), message.Id, options, help, bounds});
        // With one scripted reply, the first box gets it and the second gets Ok; both are
        // recorded.
        if (Replies.empty()) return EndCommand::Ok;
        std::uint16_t reply = Replies.front();
        Replies.pop_front();
        return reply;
    };
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    MessageBoxInRectHook = nullptr;
}

// Ids in the order shown, repeats included.
std::vector<std::uint16_t> ScriptedMessageBoxes::Ids() const {
    std::vector<std::uint16_t> ids;
    for (const ShownMessage& m : Shown)
        ids.push_back(m.Id);
    return ids;
}

} // namespace norp::testing
