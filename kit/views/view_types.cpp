// Registration of the standard views' stream types.
#include "kit/views/view_types.h"

#include "kit/core/type_registry.h"
#include "kit/views/desktop.h"
#include "kit/views/scroll_bar.h"
#include "kit/views/window.h"

namespace kit {

// Registers the standard view classes under their stream ids. Each call stands to the left of "&&
// ok", so a failed registration doesn't stop the later ones, and the result is true only when all
// succeeded.
bool RegisterViewTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType<View>(TypeId::View);
    ok = registry.RegisterType<Group>(TypeId::Group) && ok;
    ok = registry.RegisterType<Frame>(TypeId::Frame) && ok;
    ok = registry.RegisterType<Window>(TypeId::Window) && ok;
    ok = registry.RegisterType<ScrollBar>(TypeId::ScrollBar) && ok;
    ok = registry.RegisterType<Desktop>(TypeId::Desktop) && ok;
    ok = registry.RegisterType<DesktopBackground>(TypeId::Background) && ok;
    return ok;
}

} // namespace kit
