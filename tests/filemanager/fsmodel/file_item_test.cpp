// File items: kinds by extension and attributes, extensions, attribute changes, deletion marks
// and paths.
#include "filemanager/fsmodel/file_item.h"
#include "fsmodel_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

// Builds items directly, without a parent or a disk, to check how name and attributes give the
// kind and how attribute changes and deletion marks alter an item. The last test needs mapped
// drives, since paths are put together along the parent links and the full path takes its spelling
// from the disk.
TEST(FileItem, KindsFollowExtensionThenAttributes) {
    struct Case {
        const char* name;
        std::uint8_t attr;
        std::uint8_t kind;
    } cases[] = {
        {"README", 0, KindOther},
        {"ARCHIVE.TAR.BAT", 0, KindProgram},
        {".BAT", 0, KindProgram}, // the whole name is the extension
        {"run.exe", 0x20, KindProgram},
        {"RUN.EXE", FileAttr::Hidden, KindOther},
        {"RUN.EXE", FileAttr::Hidden | FileAttr::System, KindSystem},
        {"IO.COM", FileAttr::System, KindProgram}, // a system program is a program
        {"IO.SYS", FileAttr::System, KindSystem},
        {"notes.txt", FileAttr::Hidden, KindText},
        {"view.jpeg", 0, KindPicture},
        {"VIEW.JPEG", FileAttr::ReadOnly, KindPicture},
        {"view.jpe", 0, KindOther},
        {"SETUP.INI", FileAttr::Directory, KindOther},
        {"LABEL.TXT", FileAttr::Volume, KindOther},
    };
    // Hidden alone takes a program out of its kind, hidden with system makes it a system file, and
    // system alone leaves a .COM a program; a text file stays text though hidden.
    for (const auto& c : cases) {
        FileItem item(c.name, nullptr, c.attr, 0, 0);
        EXPECT_EQ(item.kind, c.kind) << c.name << " attr " << int(c.attr);
    }
}

TEST(FileItem, Extensions) {
    EXPECT_EQ(FileItem("README", nullptr, 0, 0, 0).GetExtension(), "");
    EXPECT_EQ(FileItem("a.tar.gz", nullptr, 0, 0, 0).GetExtension(), ".gz");
    EXPECT_EQ(FileItem(".bashrc", nullptr, 0, 0, 0).GetExtension(), ".bashrc");
}

TEST(FileItem, SetAttributesChangesOnlyTheFourBitsAndReclassifies) {
    FileItem item("RUN.EXE", nullptr, FileAttr::Hidden, 0, 0);
    EXPECT_EQ(item.kind, KindOther);
    // 0x20 replaces the hidden bit, so the kind is worked out again and the item turns into a
    // program.
    item.SetAttributes(0x20);
    EXPECT_EQ(item.attributes, 0x20);
    EXPECT_EQ(item.kind, KindProgram);
    EXPECT_TRUE(item.changed);
    item.SetAttributes(FileAttr::Hidden | FileAttr::Directory);
    EXPECT_EQ(item.attributes, FileAttr::Hidden) << "the directory bit is not the setter's";
    EXPECT_EQ(item.kind, KindOther);

    // Starts at 0x1B; setting 0 takes away read-only (0x01) and hidden (0x02) and leaves 0x18,
    // which the setter does not touch.
    FileItem odd("X", nullptr, FileAttr::ReadOnly | FileAttr::Hidden | 0x18, 0, 0);
    odd.SetAttributes(0);
    EXPECT_EQ(odd.attributes, 0x18);
}

TEST(FileItem, DeletionKeepsTheRealName) {
    FileItem item("LETTER.TXT", nullptr, 0, 0, 0);
    item.MarkDeleted();
    EXPECT_TRUE(item.deleted);
    EXPECT_TRUE(item.changed);
    EXPECT_EQ(item.name, "LETTER.TXT");
    EXPECT_EQ(item.kind, KindText);
}

TEST(FileItem, PathsFollowTheParentChain) {
    testing::ModelDrives drives;
    ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error();
    ASSERT_TRUE(drives.Dir("c/Sub"));
    ASSERT_TRUE(drives.File("c/Sub/Edit.com"));
    auto root = drives.Root('C');
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetPath(), "C:");
    EXPECT_EQ(root->GetFullPath(), "C:");
    root->Rescan(true, false);
    DirectoryNode* sub = root->FindChild("SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetPath(), "C:\\Sub");
    // Spelled unlike the file on disk, so that GetPath, which uses the stored name, and
    // GetFullPath give different results.
    FileItem file("EDIT.COM", sub, 0x20, 1, 0);
    EXPECT_EQ(file.GetPath(), "C:\\Sub\\EDIT.COM");
    EXPECT_EQ(file.GetFullPath(), "C:\\Sub\\Edit.com") << "the on-disk spelling";
    EXPECT_EQ(file.GetName(), "Edit.com");

    // The copy takes name and size but hangs under the new parent. Its path still reads EDIT.COM,
    // so looking up the disk spelling left the stored name alone.
    FileItem copy(file, root.get());
    EXPECT_EQ(copy.GetPath(), "C:\\EDIT.COM");
    EXPECT_EQ(copy.size, 1u);
}

} // namespace
} // namespace norp
