// The operation gate: while a long file operation runs, its progress callback takes one event
// at a time, and only the events the gate admits are handled: input aimed at the operation's
// progress dialog (and its own close command), window moves and resizes by their frames,
// redraws and broadcasts. Everything else (closing windows, focus changes, menus, the status
// line, drags, Exit, keys for other views) is dropped, so nothing is closed or changed under
// the running operation. Gates nest.
#pragma once

#include "kit/views/event.h"

namespace kit {

class Application;
class View;

// Counts the running operations.
class OperationGate {
public:
    static void Enter();
    static void Leave();
    static bool Active();
};

// Holds the gate for its life.
class GatedOperation {
public:
    GatedOperation() { OperationGate::Enter(); }
    ~GatedOperation() { OperationGate::Leave(); }
    GatedOperation(const GatedOperation&) = delete;
    GatedOperation& operator=(const GatedOperation&) = delete;
};

// What the gate does with one event during an operation whose dialog is dialog (nil: none).
enum class GateVerdict { Drop, Dispatch, ToDialog, ToFrame };
GateVerdict JudgeGatedEvent(const Application& app, const Event& event, const View* dialog);

// Judges the event and carries it out: dispatches it through the application, hands it to
// the dialog, drags a window by its frame, or drops it. True when it was handled.
bool DispatchGatedEvent(Application& app, Event& event, View* dialog);

} // namespace kit
