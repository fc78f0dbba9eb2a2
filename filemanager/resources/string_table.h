// The program's string list: the kit's own texts joined with the file manager's, which
// replaces the kit's built-in list when the program starts.
#pragma once

#include "kit/core/string_list.h"

#include <memory>
#include <span>
#include <string>

namespace norp {

// Joins the tables. A program text may stand for a kit text only when both are the same;
// any other clash of ids is an error (its id in clashId, nil result).
std::unique_ptr<kit::StringList> BuildStringList(std::span<const kit::KitText> kitTexts,
                                                 std::span<const kit::KitText> programTexts,
                                                 int& clashId);

} // namespace norp
