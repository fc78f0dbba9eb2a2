/*
 * Builds the state a file-operation test starts from and reads back what the operation left on the
 * host. SetUp caps the copy memory and hooks the progress callback, so it must run before a
 * derived fixture prepares its own files. Tests then get directory nodes from a per-drive cache of
 * roots, run an operation on them, and compare host contents, names and busy counts. TearDown
 * expects all copy memory to be released again.
 */
#include "copy_test_support.h"

#include "filemanager/operations/copy_streams.h"
#include "kit/dos/dos_layer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace norp::testing {

namespace dos = platform::dos;

std::string Pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    // The i / 251 term shifts the 61-step cycle by one every 251 bytes, so misplaced pieces show
    // up: offset 251 gives seed + 50, where i * 7 alone would give seed + 49.
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(seed + (i * 7 + i / 251) % 61);
    return s;
}

void CopyTestBase::SetUp() {
    ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error();
    CopyMemoryLimit = 64ull << 20;
    progress.Callback = [this](std::uint8_t phase, void*) {
        // Logged before cancelAt is asked, so the call that cancels is in phases too.
        phases.push_back(phase);
        return cancelAt ? cancelAt(phase) : false;
    };
}

void CopyTestBase::TearDown() {
    CopyMemoryLimit = 0;
    EXPECT_EQ(CopyMemory().Used(), 0u) << "copy buffers left behind";
}

DirectoryNode* CopyTestBase::Node(char drive, std::string_view path) {
    // The drive must be an upper-case letter, 'A' to 'Z', to stay inside the 26 roots.
    auto& root = roots[drive - 'A'];
    if (!root) root = drives.Root(drive, MaskAllDirectories);
    DirectoryNode* node = root.get();
    std::string rest(path);
    while (node != nullptr && !rest.empty()) {
        const std::size_t sep = rest.find('/');
        const std::string part = rest.substr(0, sep);
        // A directory made after the level was read joins it; a rescan would free the
        // nodes a test still holds.
        if (!node->HasChildren()) node->Rescan(true, false);
        DirectoryNode* child = node->FindChild(part);
        if (child == nullptr)
            child = node->InsertChild(
                DirectoryNode::Make(part, node, node->drive, node->attributeMask));
        node = child;
        // "SRC/SUB" leaves "SUB" for the next round; without a separator the rest becomes empty
        // and ends the loop.
        rest = sep == std::string::npos ? "" : rest.substr(sep + 1);
    }
    return node;
}

std::unique_ptr<FileItemList> CopyTestBase::Files(DirectoryNode& dir) {
    auto read = dir.ListFiles("*.*", AllFilesMask);
    auto list = std::make_unique<FileItemList>(16, 16, SortByName, false);
    // Items are taken from the front until none remain, and release() hands their ownership to the
    // new list.
    while (read && read->Count() > 0)
        list->Add(std::unique_ptr<FileItem>(static_cast<FileItem*>(read->AtDelete(0).release())));
    return list;
}

std::string CopyTestBase::Content(std::string_view relative) const {
    std::ifstream in(drives.Map.Host(relative), std::ios::binary);
    // The marker keeps a file that can't be opened distinct from an empty one, which yields "".
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::uint8_t CopyTestBase::Attributes(const std::string& dosPath) const {
    std::uint8_t attr = 0xFF;
    kit::GetFileAttributes(dosPath, attr);
    kit::ClearDosError();
    return attr;
}

std::uint32_t CopyTestBase::Time(const std::string& dosPath) const {
    kit::SearchRecord rec;
    std::uint32_t t = 0;
    if (kit::FindFirstEntry(dosPath, 0x27, rec)) {
        t = rec.time;
        kit::EndFind(rec);
    }
    kit::ClearDosError();
    return t;
}

std::vector<std::string> CopyTestBase::HostNames(std::string_view relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a directory that can't be opened gives no names instead of throwing, so TempFiles
    // counts 0 there.
    for (const auto& e : std::filesystem::directory_iterator(drives.Map.Host(relative), ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int CopyTestBase::TempFiles(std::string_view relative) const {
    int n = 0;
    for (const auto& name : HostNames(relative))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".TMP") ++n;
    return n;
}

void CopyTestBase::Fault(dos::FaultOp op, std::string pattern, dos::Err error, std::uint64_t after,
                         unsigned times) {
    dos::FaultRule rule;
    rule.op = op;
    rule.pattern = std::move(pattern);
    rule.error = error;
    rule.after = after;
    rule.times = times;
    drives.Map.Faults().AddRule(rule);
}

namespace {
void ExpectTreeIdle(const DirectoryNode& node) {
    EXPECT_EQ(node.busyCount, 0) << node.GetPath();
    for (int i = 0; i < node.ChildCount(); ++i)
        ExpectTreeIdle(*node.ChildAt(i));
}
} // namespace

void CopyTestBase::ExpectIdle() {
    // Drives that Node never opened have no root and are skipped.
    for (auto& root : roots)
        if (root) ExpectTreeIdle(*root);
    for (char d = 'A'; d <= 'Z'; ++d) {
        if (DosDrive* drive = drives.Drive(d)) {
            EXPECT_EQ(drive->busyCount, 0) << d;
        }
    }
}

} // namespace norp::testing
