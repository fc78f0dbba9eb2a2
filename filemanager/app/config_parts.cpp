// The date-order setter.
#include "filemanager/app/config_parts.h"

#include <algorithm>

namespace norp {

void SetDateOrder(ConfigHost& host, std::uint16_t value) {
    host.SetCountryDateFormat(std::min<std::uint16_t>(value, 2));
}

} // namespace norp
