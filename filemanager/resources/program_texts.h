// The file manager's own texts, by string-list id (status hints from 10000, dialog texts and
// messages from 11000, progress texts from 12000, operation texts from 20000, DOS error
// texts from 21000).
#pragma once

#include "kit/core/string_list.h"

#include <span>

namespace norp {

std::span<const kit::KitText> ProgramTexts();
// The tree window's texts (part of ProgramTexts).
std::span<const kit::KitText> WindowTexts();

} // namespace norp
