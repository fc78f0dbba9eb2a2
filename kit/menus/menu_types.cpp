// Registration of the menus' stream types.
#include "kit/menus/menu_types.h"

#include "kit/core/type_registry.h"
#include "kit/menus/menu_view.h"
#include "kit/menus/status_bar.h"

namespace kit {

// Registers the bar, the box and the status line under their ids; "&& ok" comes last so a failure
// does not skip later registrations.
bool RegisterMenuTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType<MenuBar>(TypeId::MenuBar);
    ok = registry.RegisterType<MenuBox>(TypeId::MenuBox) && ok;
    ok = registry.RegisterType<StatusBar>(TypeId::StatusBar) && ok;
    return ok;
}

} // namespace kit
