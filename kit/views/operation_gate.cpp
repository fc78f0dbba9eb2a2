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

// The frame's corner a size drag starts from (the bottom-right cell of the border).
bool InGrowCorner(const Window& w, Point where) {
    const Point local = w.MakeLocal(where);
    const int corner = 12;
    return local.X >= w.Size.X - corner && local.Y >= w.Size.Y - corner;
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
        // Other windows may only be moved or sized by their frames.
        if (event.What != EvMouseDown || w->WindowFrame == nullptr) return GateVerdict::Drop;
        const Point local = w->WindowFrame->MakeLocal(event.Where);
        if ((w->Flags & WindowMove) && w->WindowFrame->TitleBarRect().Contains(local) &&
            !w->WindowFrame->CloseBoxRect().Contains(local) &&
            !w->WindowFrame->ZoomBoxRect().Contains(local))
            return GateVerdict::MoveWindow;
        if ((w->Flags & WindowGrow) && InGrowCorner(*w, event.Where))
            return GateVerdict::ResizeWindow;
        return GateVerdict::Drop;
    }
    if (event.What == EvKeyDown) return dialog != nullptr ? GateVerdict::ToDialog : GateVerdict::Drop;
    if (event.What == EvCommand) {
        // The dialog's Cancel and close box post Close; no other command may run now.
        if (event.Command == Cmd::Close && dialog != nullptr) return GateVerdict::ToDialog;
        return GateVerdict::Drop;
    }
    if (event.What == EvBroadcast) return GateVerdict::Dispatch;
    return GateVerdict::Drop;
}

bool DispatchGatedEvent(Application& app, Event& event, View* dialog) {
    switch (JudgeGatedEvent(app, event, dialog)) {
    case GateVerdict::Drop: return false;
    case GateVerdict::Dispatch: app.HandleEvent(event); return true;
    case GateVerdict::ToDialog: dialog->HandleEvent(event); return true;
    case GateVerdict::MoveWindow:
        if (Window* w = WindowAt(app, event.Where)) w->DragView(event, DragMode::Move);
        return true;
    case GateVerdict::ResizeWindow:
        if (Window* w = WindowAt(app, event.Where)) w->DragView(event, DragMode::Grow);
        return true;
    }
    return false;
}

} // namespace kit
