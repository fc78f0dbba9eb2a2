// The sorted runs of a file list scan give the order one sorted insertion each gives,
// equal names newest first, whether merged step by step or taken at once; unsorted, the
// reading order itself.
#include "filemanager/windows/item_runs.h"

#include "filemanager/fsmodel/file_item_list.h"

#include <gtest/gtest.h>

#include <random>

namespace norp {
namespace {

std::unique_ptr<FileItem> Item(int i, std::mt19937& rng) {
    // Few distinct names in two spellings, so that many entries compare equal.
    const int n = static_cast<int>(rng() % 400);
    std::string name = (n % 2 ? "File" : "file") + std::to_string(n / 2) + ".t" +
                       std::to_string(n % 3);
    return std::make_unique<FileItem>(name, nullptr, 0x20, std::uint64_t(rng() % 50),
                                      std::uint32_t(i));
}

TEST(ItemRunsTest, StepByStepAndAtOnceGiveTheOrderOfOneInsertionEach) {
    for (FileSortKey key : {SortByName, SortBySize, SortUnsorted}) {
        for (bool descending : {false, true}) {
            std::mt19937 rng(7);
            FileItemList order(10, 10, key, descending);
            FileItemList reference(10, 10, key, descending);
            ItemRuns stepped, atOnce;
            auto less = [&order](const FileItem& a, const FileItem& b) {
                return order.Compare(&a, &b) < 0;
            };
            if (key != SortUnsorted) {
                stepped.SetOrder(less);
                atOnce.SetOrder(less);
            }
            for (int i = 0; i < 20000; ++i) {
                auto item = Item(i, rng);
                reference.Add(std::make_unique<FileItem>(*item, nullptr));
                atOnce.Add(std::make_unique<FileItem>(*item, nullptr));
                stepped.Add(std::move(item));
                if (i % 16 == 15) stepped.EndBatch();
            }
            int steps = 0;
            while (!stepped.MergeOnce())
                ++steps;
            EXPECT_GT(steps, 0);
            const auto a = stepped.Take();
            const auto b = atOnce.Take();
            ASSERT_EQ(a.size(), std::size_t(reference.Count()));
            ASSERT_EQ(b.size(), a.size());
            for (int i = 0; i < reference.Count(); ++i) {
                const std::uint32_t expected =
                    key == SortUnsorted ? std::uint32_t(i) : reference.ItemAt(i)->time;
                ASSERT_EQ(a[std::size_t(i)]->time, expected) << "key " << int(key) << " at " << i;
                ASSERT_EQ(b[std::size_t(i)]->time, expected);
            }
        }
    }
}

} // namespace
} // namespace norp
