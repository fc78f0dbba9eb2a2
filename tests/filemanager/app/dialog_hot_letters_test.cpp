// Every dialog of the resource file the build writes: no two targets of one dialog (a label, a
// button, an item of check boxes or radio buttons) share a hot letter, so that each Alt+letter
// reaches the one control it names.
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/static_text.h"
#include "kit/dialogs/dialog.h"
#include "kit/views/event.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace norp {
namespace {

// The texts with a hot letter, by that letter, of the group and the groups inside it.
void CollectHotTexts(const kit::Group& group, std::map<char, std::vector<std::string>>& out) {
    auto add = [&out](const std::string& text) {
        if (const char hot = kit::HotKeyOf(text); hot != 0) out[hot].push_back(text);
    };
    for (const kit::View* v : group.Children()) {
        if (const auto* label = dynamic_cast<const kit::Label*>(v))
            add(label->Text());
        else if (const auto* button = dynamic_cast<const kit::Button*>(v))
            add(button->Title);
        else if (const auto* cluster = dynamic_cast<const kit::Cluster*>(v))
            for (const std::string& item : cluster->Items)
                add(item);
        else if (const auto* inner = dynamic_cast<const kit::Group*>(v))
            CollectHotTexts(*inner, out);
    }
}

TEST(DialogHotLetters, NoTwoControlsOfADialogShareALetter) {
    ASSERT_TRUE(testing::ProgramTypesRegistered());
    auto resources = testing::OpenBuiltResources();
    ASSERT_GT(resources->Count(), 0) << "NORP.WKR missing or empty";
    int dialogs = 0;
    for (int i = 0; i < resources->Count(); ++i) {
        const std::string key(resources->KeyAt(i));
        std::unique_ptr<kit::Object> object = resources->ReadResource(key);
        const auto* dialog = dynamic_cast<const kit::Dialog*>(object.get());
        if (dialog == nullptr) continue;
        ++dialogs;
        std::map<char, std::vector<std::string>> byLetter;
        CollectHotTexts(*dialog, byLetter);
        for (const auto& [letter, texts] : byLetter) {
            std::string all;
            for (const std::string& t : texts)
                all += " \"" + t + "\"";
            EXPECT_EQ(texts.size(), 1u) << key << ": Alt+" << letter << " is marked in" << all;
        }
    }
    EXPECT_GT(dialogs, 0);
}

} // namespace
} // namespace norp
