// The model's seams: drive records made by the program's factory, and notices and the
// directory-changed broadcast reaching the views of the desktop.
#include "filemanager/fsmodel/fsmodel_seams.h"

#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "kit/views/desktop.h"
#include "kit/views/event.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

// A view on the desktop that writes down the broadcasts it gets.
class ListeningView : public kit::View {
public:
    explicit ListeningView(std::vector<std::pair<std::uint16_t, std::string>>& log)
        : kit::View({0, 0, 10, 10}), log_(log) {}
    void HandleBroadcast(kit::Event& event) override {
        std::string text;
        if (event.Command == CmdPathChanged)
            text = event.Info != nullptr ? *static_cast<const std::string*>(event.Info) : "(all)";
        else if (event.Command == CmdDriveBusy)
            text = static_cast<DosDrive*>(event.Info)->text;
        log_.emplace_back(event.Command, text);
    }

private:
    std::vector<std::pair<std::uint16_t, std::string>>& log_;
};

TEST(FileSystemSeams, FactoryNotifierAndBroadcastReachTheDesktop) {
    platform::dos::ScopedDriveMap map;
    ASSERT_TRUE(map.Ok()) << map.Error();
    ProgramSeams seams;
    std::uint32_t ticks = 77;
    InstallFileSystemSeams(seams, [&ticks] { return ticks; });
    ASSERT_TRUE(seams.NewDosDrive && seams.SetChangeNotifier && seams.BroadcastDirChanged);
    kit::InitDosLayer();
    DosDrive* c = DosDriveFor("C:");
    ASSERT_NE(c, nullptr) << "drives scanned after the install are the program's";
    EXPECT_EQ(ModelTickCount(), 77u);

    std::vector<std::pair<std::uint16_t, std::string>> log;
    {
        kit::Desktop desktop({0, 0, 100, 100});
        desktop.Insert(std::make_unique<ListeningView>(log));
        seams.SetChangeNotifier(&desktop);
        c->Lock();
        const std::string path = "C:\\WORK";
        seams.BroadcastDirChanged(&path);
        seams.BroadcastDirChanged(nullptr);
        c->Unlock();
        SetChangeNotifier(nullptr, nullptr);
        DirChangedReceiver = nullptr;
        DirChangedProc = nullptr;
    }
    using Log = std::vector<std::pair<std::uint16_t, std::string>>;
    EXPECT_EQ(log, (Log{{CmdDriveBusy, "C:"},
                        {CmdPathChanged, "C:\\WORK"},
                        {CmdPathChanged, "(all)"},
                        {CmdDriveFree, ""}}));
    kit::DoneDosLayer();
    kit::DriveFactory = nullptr;
    ModelTickCount = nullptr;
}

// The Run dialog's line starts with the file list's focused item: its directory (a root with
// its backslash, never "C:", which is the drive's current directory) and its own name.
TEST(FileSystemSeams, FocusedItemGivesItsDirectoryAndName) {
    platform::dos::ScopedDriveMap map;
    ASSERT_TRUE(map.Ok()) << map.Error();
    ProgramSeams seams;
    InstallFileSystemSeams(seams, [] { return 0u; });
    ASSERT_TRUE(seams.FocusedItemPath);
    kit::InitDosLayer();
    DosDrive* c = DosDriveFor("C:");
    ASSERT_NE(c, nullptr);
    std::unique_ptr<DirectoryNode> root = c->NewRootDirectory(0x37);
    ASSERT_NE(root, nullptr);
    FileItem inRoot("a b.txt", root.get(), 0, 0, 0);
    std::string parent, name;
    seams.FocusedItemPath(&inRoot, parent, name);
    EXPECT_EQ(parent, "C:\\");
    EXPECT_EQ(name, "a b.txt");
    parent.clear();
    name.clear();
    seams.FocusedItemPath(nullptr, parent, name);
    EXPECT_TRUE(parent.empty() && name.empty());
    root.reset();
    kit::DoneDosLayer();
    kit::DriveFactory = nullptr;
    ModelTickCount = nullptr;
}

} // namespace
} // namespace norp
