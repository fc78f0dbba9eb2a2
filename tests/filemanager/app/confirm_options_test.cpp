// The confirmation options dialog's record and the command that applies it.
#include "filemanager/app/confirm_options.h"
#include "filemanager/app/message_box.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

TEST(ConfirmOptionsTest, RecordBitsFollowTheFlags) {
    ConfirmationFlags flags{1, 0, 1, 1, 0, 1};
    ConfirmOptionsData data = MakeConfirmOptionsData(flags);
    // Item i becomes bit i: flags 0, 2 and 3 give 1 + 4 + 8 = 0b1101, and flag 5, the second
    // directory item, gives 0b10.
    EXPECT_EQ(data.FileBits, 0b1101u);
    EXPECT_EQ(data.DirectoryBits, 0b10u);

    ConfirmationFlags back{0, 0, 0, 0, 0, 0};
    ApplyConfirmOptionsData(data, back);
    EXPECT_EQ(back, flags);
    // Bits beyond the boxes' items change nothing.
    ApplyConfirmOptionsData({0xFFFFFFF0u, 0xFFFFFFFCu}, back);
    // Both masks have their item bits clear, so the four flags that were 1 drop to 0 and the high
    // bits leave no trace.
    EXPECT_EQ(back, (ConfirmationFlags{0, 0, 0, 0, 0, 0}));
}

TEST(ConfirmOptionsTest, OnlyOkChangesTheFlags) {
    for (std::uint16_t ending : {EndCommand::Ok, EndCommand::Cancel}) {
        ConfirmationFlags flags; // all 1
        std::string key;
        // Takes the place of the running dialog; the record comes by reference, so edits made here
        // reach EditConfirmations.
        auto run = [&](std::string_view k, ConfirmOptionsData& data) {
            key = std::string(k);
            EXPECT_EQ(data.FileBits, 0b1111u);
            EXPECT_EQ(data.DirectoryBits, 0b11u);
            data.FileBits = 0b0010; // the user unticks all but "Delete multiple files"
            data.DirectoryBits = 0;
            return ending;
        };
        EXPECT_EQ(EditConfirmations(run, flags), ending);
        EXPECT_EQ(key, "ConfirmOptsDlg");
        // After Ok, 0b0010 leaves just flag 1 set; after Cancel the edited record is dropped and
        // the flags stay all 1.
        const ConfirmationFlags expected =
            ending == EndCommand::Ok ? ConfirmationFlags{0, 1, 0, 0, 0, 0} : ConfirmationFlags{};
        EXPECT_EQ(flags, expected);
    }
    ConfirmationFlags flags;
    // With no callable to show the dialog, the result is Cancel.
    EXPECT_EQ(EditConfirmations({}, flags), EndCommand::Cancel);
}

} // namespace
} // namespace norp
