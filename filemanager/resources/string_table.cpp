// The program's string list from the kit's and the file manager's tables.
#include "filemanager/resources/string_table.h"

namespace norp {

// Merges both tables into one list, the kit's texts first, checking each id before it is stored.
// The check also covers repeats within a single table. On success clashId is -1; at the first
// conflict the partly built list is discarded.
std::unique_ptr<kit::StringList> BuildStringList(std::span<const kit::KitText> kitTexts,
                                                 std::span<const kit::KitText> programTexts,
                                                 int& clashId) {
    clashId = -1;
    auto list = std::make_unique<kit::StringList>();
    for (const auto& table : {kitTexts, programTexts}) {
        for (const kit::KitText& t : table) {
            if (list->Has(t.Id) && list->Get(t.Id) != t.Text) {
                clashId = t.Id;
                return nullptr;
            }
            list->Put(t.Id, std::string(t.Text));
        }
    }
    return list;
}

} // namespace norp
