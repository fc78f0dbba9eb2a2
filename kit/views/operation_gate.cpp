// The operation gate.
#include "kit/views/operation_gate.h"

#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"

namespace kit {

namespace {

int gateCount = 0;

// The window at a screen point, the front one first.
Window* WindowAt(const Application& app, Point where) {
    Desktop* desktop = app.GetDesktop();
    if (desktop == nullptr) return nullptr;
    return dynamic_cast<Window*>(desktop->DropTargetAt(where));
}

// Whether a view is the dialog or lies inside it.
bool Inside(const View* view, const View* dialog) {
    for (; view != nullptr; view = view->Owner)
        if (view == dialog) return true;
    return false;
}

} // namespace

void OperationGate::Enter() {
    ++gateCount;
}

void OperationGate::Leave() {
    if (gateCount > 0) --gateCount;
}

bool OperationGate::Active() {
    return gateCount > 0;
}

GateVerdict JudgeGatedEvent(const Application& app, const Event& event, const View* dialog) {
    if (event.What == EvNothing) return GateVerdict::Drop;
    if (event.What & EvMouse) {
        Window* w = WindowAt(app, event.Where);
        if (w == nullptr) return GateVerdict::Drop;
        if (w == dialog) return GateVerdict::Dispatch;
        // Other windows may only be moved or sized by their frames: not closed, zoomed or
        // given their control menu.
        if (event.What != EvMouseDown || w->WindowFrame == nullptr || event.Double ||
            !(event.Buttons & ButtonLeft) ||
            w->InteriorBounds(0).Contains(w->MakeLocal(event.Where)))
            return GateVerdict::Drop;
        const Point local = w->WindowFrame->MakeLocal(event.Where);
        if (w->WindowFrame->CloseBoxRect().Contains(local) ||
            w->WindowFrame->ZoomBoxRect().Contains(local))
            return GateVerdict::Drop;
        return GateVerdict::ToFrame;
    }
    if (event.What == EvKeyDown)
        return dialog != nullptr ? GateVerdict::ToDialog : GateVerdict::Drop;
    if (event.What == EvCommand) {
        // The dialog's own Cancel button and close box post Close; no other command runs now.
        if (event.Command == Cmd::Close && dialog != nullptr &&
            (event.Info == nullptr || Inside(static_cast<const View*>(event.Info), dialog)))
            return GateVerdict::ToDialog;
        return GateVerdict::Drop;
    }
    if (event.What == EvBroadcast) return GateVerdict::Dispatch;
    return GateVerdict::Drop;
}

bool DispatchGatedEvent(Application& app, Event& event, View* dialog) {
    switch (JudgeGatedEvent(app, event, dialog)) {
    case GateVerdict::Drop:
        return false;
    case GateVerdict::Dispatch:
        app.HandleEvent(event);
        return true;
    case GateVerdict::ToDialog:
        dialog->HandleEvent(event);
        return true;
    case GateVerdict::ToFrame:
        if (Window* w = WindowAt(app, event.Where)) w->WindowFrame->HandleEvent(event);
        return true;
    }
    return false;
}

} // namespace kit
