#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

class QRect;
class QWindow;

// Every dialog of the application goes through this seam: the error alert, the question with its
// buttons and suppression box, the open and save panels, and placing a window at the screen's
// right edge. Texts are shown as given; callers localise them first.
//
// Alerts never nest: at most one is shown at a time, and it is shown without an event loop of its
// own. Later alerts wait in a queue and come up one after the other, each answer reaching its
// caller through a callback. Pages and service replies can ask for alerts faster than anyone can
// answer them, so the queue stays short: an alert identical to one already waiting is not queued
// again but shown once for all who asked, and an alert past `kMaxWaitingAlerts` is not shown at
// all. Every caller still gets exactly one answer: the shown alert's answer goes to each caller of
// an identical one, in the order they asked, and an alert not shown answers as if cancelled. One
// waiting alert takes at most `kMaxCallersPerAlert` callers, who keep at most
// `kMaxCallerBytesPerAlert` bytes together (see AskedFrom); a caller past either is answered at
// once as if the alert had been cancelled.
//
// An alert or panel that a page's request raised belongs to that page's window: the page's
// request names it (AskedFrom, around the request's work), every alert and panel work queued
// meanwhile keeps it, and it is named again while their answers are handled, so that what an
// answer opens next belongs to the same window. So does what a window of the application asks
// for itself (a tool as it is opened, its jobs): it names its own window. Identical alerts of
// different windows are shown once, for the window of the first that asked. Dialogs no page or
// window asked for have no such window and the implementation picks one. An alert that only
// windows asked for goes when every window that asked for it has closed: it is taken down, or
// never shown, and answered as cancelled.
//
// Once the application quits, nothing new comes up (endForQuit): what is shown is closed and what
// waits is answered as cancelled, so that quitting never waits for the user.
//
// The real implementation shows widgets and lives with the interface code; the process starts
// with one that shows nothing and answers "cancelled". Tests put a scripted one in place.
namespace orvane::platform {

// The picture beside an alert's text: failures carry the warning sign, everything else the
// application's own icon.
enum class AlertIcon { application, warning };

struct AlertRequest {
    std::string title;
    std::string message;
    AlertIcon icon = AlertIcon::application;
    // None: one button titled with the localised "Global.OK". Empty: the toolkit's default button.
    std::optional<std::vector<std::string>> buttons;
    // The suppression box shows only with a title; without a state it starts unticked.
    std::optional<std::string> suppressionTitle;
    std::optional<bool> suppressionState;
    // The button that Escape and the alert's close button answer with, by its place in `buttons`
    // (from 0); none: they close the alert without an answer.
    std::optional<std::size_t> cancelButton;

    bool operator==(const AlertRequest&) const = default;
};

struct AlertAnswer {
    // 1, 2 or 3 for the first three buttons; none for a fourth button or for closing the alert
    // without a button (Escape or the close button of an alert without a cancel button).
    std::optional<int> button;
    // Whether the suppression box is ticked; false when none was shown.
    bool suppressed = false;

    bool operator==(const AlertAnswer&) const = default;
};

struct SavePanelRequest {
    std::string title;
    std::string prompt;  // the confirm button's title
    std::string message;
    std::string directory;               // empty: the toolkit's choice
    std::vector<std::string> fileTypes;  // extensions without the point; empty: any type

    bool operator==(const SavePanelRequest&) const = default;
};

struct SavePanelAnswer {
    std::optional<std::string> path;  // use only when not cancelled
    bool cancelled = true;

    bool operator==(const SavePanelAnswer&) const = default;
};

struct OpenPanelRequest {
    std::string title;
    std::string prompt;
    std::string message;
    std::string directory;
    std::vector<std::string> fileTypes;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool canCreateDirectories = false;
    bool allowsMultipleSelection = false;

    bool operator==(const OpenPanelRequest&) const = default;
};

struct OpenPanelAnswer {
    bool cancelled = true;
    std::vector<std::string> paths;  // in the panel's order; empty when nothing was chosen

    bool operator==(const OpenPanelAnswer&) const = default;
};

// Where a window was put at the right edge: the size of the main screen's available area and the
// window's new left edge, which is also the room left of the window.
struct WindowPlacement {
    double screenWidth = 0;
    double screenHeight = 0;
    double left = 0;

    bool operator==(const WindowPlacement&) const = default;
};

enum class WindowLevel { normal, floating };

// The window a dialog belongs to, held weakly: gone, the implementation picks one as for a dialog
// no page or window asked for. Any object inside the window names it.
using DialogOwner = QPointer<QObject>;

// Called once with the answer of an alert, on the GUI thread.
using AlertAnswered = std::function<void(const AlertAnswer&)>;

class Dialogs {
public:
    // Distinct alerts waiting behind the one shown; one more is not shown, logged, and answered
    // as cancelled.
    static constexpr std::size_t kMaxWaitingAlerts = 32;
    // Callers of one waiting alert; one more is answered at once as cancelled. Enough for every
    // check a page or the user could raise in earnest while one alert is up.
    static constexpr std::size_t kMaxCallersPerAlert = 4096;
    // What the callers of one waiting alert keep together while they wait, in the bytes their
    // askers named (AskedFrom); a caller that would take them past it is answered at once as
    // cancelled. Room for every caller of kMaxCallersPerAlert to keep a page function's name of
    // a kibibyte.
    static constexpr std::size_t kMaxCallerBytesPerAlert = kMaxCallersPerAlert * 1024;

    virtual ~Dialogs() = default;

    // Queues a one-button alert with the warning sign and returns at once; any thread.
    virtual void showAlert(const std::string& title, const std::string& message);

    // Queues the alert and returns at once; any thread (the queue itself lives on the GUI thread).
    // `answered` runs exactly once, on the GUI thread: once the alert (or the identical one shown
    // for it) is answered, before the next alert comes up; or, for an alert the full queue does
    // not take and for a caller past kMaxCallersPerAlert or kMaxCallerBytesPerAlert, at once with
    // the cancelled answer (see cancelledAnswer) while other alerts may be up. It may run before
    // runAlert returns. Only dialogs destroyed first (tests make short-lived ones) leave it
    // unanswered.
    void runAlert(AlertRequest request, AlertAnswered answered = {});
    // As above, and `acted` runs once for the alert shown, before the answers of all who asked for
    // it: what a choice does beyond answering (opening a page, the settings) happens once however
    // many callers an identical alert was shown for. Not for an alert the full queue does not take.
    void runAlert(AlertRequest request, AlertAnswered acted, AlertAnswered answered);

    // What an alert answers when it is closed without a choice: its cancel button, or no button
    // when it has none among the first three.
    static AlertAnswer cancelledAnswer(const AlertRequest& request);

    // Queues work that opens a panel so that it runs once no alert is up and no other such work
    // runs; the next alert waits for it. Any thread; the work runs on the GUI thread. Work is
    // never turned away: it is what a user asked for by answering an alert, and each caller has
    // at most a few pieces waiting.
    void runInTurn(std::function<void()> work);

    // Names the window that the dialogs asked for in its extent belong to (the window of the
    // page whose request is being handled, or the window whose own work it is), and the bytes
    // each caller asking in it keeps while it waits: what the request holds that its page chose
    // the size of (where its answer goes). GUI thread; scopes nest, the innermost names the
    // window.
    class AskedFrom {
    public:
        AskedFrom(Dialogs& dialogs, DialogOwner owner, std::size_t keeps = 0);
        ~AskedFrom();
        AskedFrom(const AskedFrom&) = delete;
        AskedFrom& operator=(const AskedFrom&) = delete;

    private:
        Dialogs& m_dialogs;
        DialogOwner m_previous;
        std::size_t m_previousKeeps;
    };
    // The window the dialog being asked for, shown or answered belongs to; null when no page or
    // window asked for it (GUI thread). Implementations read it in presentAlert and the panels.
    QObject* askingWindow() const { return m_asking.data(); }
    // What each caller asking now keeps while it waits: a scope that names another window for
    // the same request passes it on.
    std::size_t askingKeeps() const { return m_askingKeeps; }

    // Holds the alerts back while it lives, and the work waiting for its turn: what is asked for
    // meanwhile waits, and comes up once the last hold has ended (GUI thread; holds nest). Held
    // while a panel runs its modal loop, and while a window is built and brought up, so that what
    // building it asks for comes up once it is on screen, over it.
    class Hold {
    public:
        explicit Hold(Dialogs& dialogs);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Dialogs& m_dialogs;
    };

    // Whether an alert is shown or its answer is being acted on (GUI thread).
    bool alertShown() const { return m_showing; }

    // The application is quitting: from now on no alert or panel comes up. The alert shown and
    // the panels open are closed without a choice, every alert waiting and every one asked for
    // later is answered as cancelled, and work waiting for its turn runs at once, its panels
    // answering cancelled. For good; GUI thread.
    void endForQuit();
    bool quitting() const { return m_quitting; }
    // Distinct alerts waiting behind the one shown (GUI thread).
    std::size_t waitingAlerts() const;

    // The panels run on the GUI thread and block it until the user answers; no alert comes up
    // while one is open.
    virtual SavePanelAnswer runSavePanel(const SavePanelRequest& request) = 0;
    virtual OpenPanelAnswer runOpenPanel(const OpenPanelRequest& request) = 0;

    // Brings the window to the front and moves its top-left corner to the right edge of the main
    // screen's available area, at `top` or, when asked, at the area's top. A null window is not
    // moved; the answer then has the area's width as left edge.
    virtual WindowPlacement placeWindowAtRightEdge(QWindow* window, double top,
                                                   bool useDefaultTop) = 0;

    // The level of the window that has the keyboard focus (normal when none has).
    virtual WindowLevel keyWindowLevel() = 0;
    virtual void setKeyWindowLevel(WindowLevel level) = 0;

    // Places the window as above and leaves the focused window at the level it had before.
    void placeWindowKeepingKeyLevel(QWindow* window, double top, bool useDefaultTop);

protected:
    // Shows the alert without running an event loop of its own and calls `done` exactly once
    // with the answer, later or before returning. GUI thread.
    virtual void presentAlert(const AlertRequest& request, AlertAnswered done) = 0;
    // Takes down the alert shown, whose askers have all gone; its `done` is no longer heeded.
    virtual void withdrawAlert() {}

    // Closes the alert shown (which then reports its answer as closed without a choice) and the
    // panels open (which answer cancelled). Called as the application quits.
    virtual void closeShownDialogs() {}

private:
    // One who asked for an alert, with the window that asked and the bytes it keeps.
    struct Caller {
        AlertAnswered answered;
        DialogOwner owner;
        std::size_t keeps = 0;
        // Whether a window asked (the owner was there when it asked).
        bool fromPage = false;
    };
    // An alert with the callbacks of everyone who asked for it, in the order they asked, or work
    // queued with runInTurn (no request). `owner`: the first asker's window.
    struct WaitingAlert {
        std::optional<AlertRequest> request;
        std::vector<Caller> callers;
        std::function<void()> work;
        AlertAnswered acted;
        DialogOwner owner;
        // What the callers keep together.
        std::size_t callerBytes = 0;
        // Whether a caller past kMaxCallersPerAlert or kMaxCallerBytesPerAlert was turned away
        // (logged once).
        bool turnedAway = false;
    };
    // An answer owed to a caller whose alert is not shown.
    struct OwedAnswer {
        AlertAnswer answer;
        Caller caller;
    };

    // Queues on the GUI thread: at once there, else through it (dropped when the dialogs are gone).
    void enqueueFromAnyThread(WaitingAlert waiting);
    void enqueue(WaitingAlert waiting);
    // Adds the callers to the alert while it has room for them, in number and in bytes; owes the
    // others the cancelled answer.
    void admit(WaitingAlert& alert, std::vector<Caller> callers);
    // Pays owed answers and shows waiting alerts one at a time. A loop, not recursion: an
    // implementation that answers at once, or callbacks that ask again, must not deepen the stack
    // with every alert.
    void showNext();
    void finish(const AlertAnswer& answer, WaitingAlert shown);
    // Owed the cancelled answer, paid from the loop of showNext.
    void owe(const AlertRequest& request, std::vector<Caller> callers);
    // Follows a window that asks, to tell when it closes.
    void watch(const DialogOwner& owner);
    // Takes away the alerts whose every asker's window has gone: the one that hid, or any that
    // was destroyed.
    void dropGone(const QObject* hidden);

    class Watcher;
    std::shared_ptr<Watcher> m_watcher;
    // The alert shown, and whether its answer is still heeded.
    std::optional<WaitingAlert> m_shownAlert;
    std::shared_ptr<bool> m_shownHeeded;

    std::deque<WaitingAlert> m_waiting;
    std::deque<OwedAnswer> m_owed;
    // Alerts asked for on other threads reach the queue later, on the GUI thread, where this
    // tells whether the dialogs still exist (tests put short-lived ones in place).
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    DialogOwner m_asking;
    std::size_t m_askingKeeps = 0;
    bool m_showing = false;
    bool m_advancing = false;
    bool m_quitting = false;
    // Holds alive (open panels among them).
    int m_holds = 0;
};

// The arithmetic of the right-edge placement, for a window whose frame is `windowWidth` wide on a
// screen whose available area is `available`: the left edge is the area's width minus the
// window's width, the top the given one or the area's top.
struct RightEdgeFrame {
    WindowPlacement placement;
    double top = 0;
};
RightEdgeFrame rightEdgeFrame(const QRect& available, double windowWidth, double top,
                              bool useDefaultTop);

// Shows nothing: alerts answer no button, panels answer cancelled, nothing is placed. In place
// until the application installs the real dialogs, and in programs without a display.
class HeadlessDialogs final : public Dialogs {
public:
    void showAlert(const std::string& title, const std::string& message) override;
    SavePanelAnswer runSavePanel(const SavePanelRequest& request) override;
    OpenPanelAnswer runOpenPanel(const OpenPanelRequest& request) override;
    WindowPlacement placeWindowAtRightEdge(QWindow* window, double top,
                                           bool useDefaultTop) override;
    WindowLevel keyWindowLevel() override;
    void setKeyWindowLevel(WindowLevel level) override;

protected:
    void presentAlert(const AlertRequest& request, AlertAnswered done) override;
};

}  // namespace orvane::platform
