// Application: the root group of the kit. Built in two phases (the constructor calls nothing
// virtual; Init runs the overridable construction steps in their fixed order), it owns the
// screen, the event queue, the enabled command set and the help context, and runs the event
// loop: fetch (waiting for input with a timeout when nothing is pending), idle, modal runs,
// and the routing of keys nobody took to the status line and the menu bar.
#pragma once

#include "kit/gfx/graphics.h"
#include "kit/views/command_set.h"
#include "kit/views/group.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class EventPump;
} // namespace platform

namespace kit {

class Desktop;
class Menu;
class Window;

// Kit options a program sets before it builds its application.
// Ticks between two idle passes; 0: an idle pass whenever nothing is waiting.
inline std::uint32_t IdleInterval = 0;
// Window dragging: hide the window while it is dragged; move it live instead of an outline.
inline bool HideWhileDragging = false;
inline bool LiveWindowDrag = false;

class Application : public Group {
public:
    // Nothing virtual runs here; call Init next.
    explicit Application(platform::EventPump& pump);
    // Tears down in this order: desktop, menu bar, status line (and any other views),
    // history, input drivers, fonts, string list, resources.
    ~Application() override;

    // Runs the construction steps in order: OpenResources; the string list ("Icons" object 0
    // when the resource file has it); LoadFonts; the screen, input drivers and history;
    // SetupScreen; CreateMenuBar; CreateStatusBar; the desktop; the three inserted;
    // InitMessageBoxes.
    void Init();

    // --- Construction steps (each may be replaced by the program) -----------------------
    virtual void OpenResources();                                      // 4209
    virtual void LoadFonts();                                          // 4204
    virtual void SetupScreen();                                        // 4211
    virtual std::unique_ptr<View> CreateMenuBar(const Rect& bounds);   // 4207
    virtual std::unique_ptr<View> CreateStatusBar(const Rect& bounds); // 4212
    virtual std::unique_ptr<Desktop> CreateDesktop(const Rect& bounds);
    virtual void InitMessageBoxes(); // 4208
    virtual void ReportLowMemory();  // 4213
    virtual void ShellBanner();      // 4217
    // The application's modal run; ends with the command that ended it (1 = Exit).
    virtual std::uint16_t Run(); // 4214

    // --- The loop -----------------------------------------------------------------------
    // The next event: the front of the queue, else keyboard and mouse input; when there is
    // none, the idle pass runs and the fetch waits (at most about one tick) unless a view
    // has pending work. The program's version calls this one first, then filters.
    virtual void FetchEvent(Event& event);
    // The kit's idle step: enables the window commands 4-8 after the focused window,
    // broadcasts 258 when the command set changed, and sends idle events to the views whose
    // mask asks (the status line's update among them).
    virtual void IdleStep();
    // The next event when one is waiting (the queue, then input taken in from the host, or
    // the script's next step when it is due); never waits and runs no idle pass. For long
    // operations that look for input between their steps.
    bool PollEvent(Event& event);
    // What a modal loop calls: FetchEvent, after freeing views disposed meanwhile.
    void GetEvent(Event& event);
    // An event nobody consumed in the modal view: keys go to the status line's bindings,
    // then (while the application itself is the modal view) to the menu bar; a click on
    // the status line reaches it during a modal run too.
    virtual void RouteUnhandled(Event& event, View* modal);
    // The kit's idle processing for long operations: the idle step and pending work, host
    // events taken in (not dispatched), and the screen presented.
    void IdleProc();
    // In front of the queue: the next fetch returns it.
    void PutEvent(const Event& event);
    bool EventPending() const { return !queue_.empty(); }
    // The innermost modal view (the application itself while only it runs).
    View* ModalView() const { return modal_.empty() ? nullptr : modal_.back(); }

    void HandleCommand(Event& event) override;

    // --- Commands -----------------------------------------------------------------------
    // Enables or disables the commands of the set; 258 follows at the next idle step when
    // anything changed.
    void SetCommandsEnabled(const CommandSet& commands, bool on);
    bool CommandEnabled(int command) const { return enabled_.Has(command); }
    const CommandSet& EnabledCommands() const { return enabled_; }

    // --- Help context -------------------------------------------------------------------
    // The context now: the highlighted menu item's while a menu runs, else the first
    // non-zero context up from the focused view, else the application's own (HelpCtx).
    std::uint16_t CurrentHelpContext() const;
    // Set by a running menu (nullopt when it closes).
    void SetMenuHelpContext(std::optional<std::uint16_t> context);

    // --- The three views ----------------------------------------------------------------
    Desktop* GetDesktop() const { return desktop_; }
    View* GetMenuBar() const { return menuBar_; }
    View* GetStatusBar() const { return statusBar_; }

    // --- Screen, drawing, fonts, colours ------------------------------------------------
    platform::EventPump& Pump() const { return *pump_; }
    // The graphics state: screen and video mode, colours and scheme, fonts, bitmap cache,
    // cursor and presentation.
    Graphics Gfx;
    Rect ScreenRect() const { return Gfx.ScreenClip(); }
    // Marks part of the screen for redrawing; drawn at the next flush.
    void Invalidate(const Rect& screenRect);
    // Redraws what was marked: every view over the marked part, back to front.
    void FlushDrawing();
    void LockDrawing() { ++lockCount_; }
    void UnlockDrawing();
    // A rectangle drawn over everything (the outline of a window being dragged).
    void SetDragOutline(std::optional<Rect> screenRect);

    // A view's font: the system font for an empty reference, else the font lookup's.
    const Font& ResolveFont(const FontRef& ref) const;

    // Runs a popup menu at a screen point and gives the chosen command or 0 (installed by
    // the menu library); a window's control menu uses it.
    std::function<std::uint16_t(const Menu& menu, Point where)> PopupMenuHook;

    // --- New views ----------------------------------------------------------------------
    // Low memory: frees the view and calls ReportLowMemory. A failing Validate(0): frees it
    // and shows its message through InvalidViewHook. Otherwise hands it back.
    std::unique_ptr<View> CheckNewView(std::unique_ptr<View> view);
    std::function<void(View& view)> InvalidViewHook;
    // CheckNewView, a mode-1 transfer when there is a record, then inserted in front of the
    // desktop's windows; the view, or nil.
    View* AddWindowToDesktop(std::unique_ptr<View> view, void* record = nullptr);

private:
    friend class Group;
    void EnterGraphics();
    void LeaveGraphics();
    void VideoModeChanged();
    void LoadStringList();
    bool PollInput(Event& event);
    void WaitForInput();
    bool RunPendingWork();
    void UpdateWindowCommands();
    void DrawTree(View& view, const Rect& clip);
    void PushModal(View* view) { modal_.push_back(view); }
    void PopModal() {
        if (!modal_.empty()) modal_.pop_back();
    }

    platform::EventPump* pump_;
    std::deque<Event> queue_;
    std::vector<View*> modal_;
    CommandSet enabled_ = CommandSet::AllCommands();
    bool commandsChanged_ = false;
    std::optional<std::uint16_t> menuHelp_;
    Desktop* desktop_ = nullptr;
    View* menuBar_ = nullptr;
    View* statusBar_ = nullptr;
    Rect dirty_;
    int lockCount_ = 0;
    bool flushing_ = false;
    std::optional<Rect> dragOutline_;
    std::uint32_t lastIdleTick_ = 0;
    bool initialised_ = false;
};

// The application most recently built and not yet destroyed (nil when none), and its views;
// for program code. The kit itself reaches its application through the owner chain.
Application* TheApplication();
Desktop* TheDesktop();
View* TheMenuBar();
View* TheStatusBar();

} // namespace kit
