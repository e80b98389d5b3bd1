// SPDX-License-Identifier: MIT
// The application object, the message loop, timers and the clock.
#include "platform/qt/qt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStyle>
#include <QStyleFactory>
#include <QTimerEvent>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::qt {
namespace {

// Static initialisation runs on the thread that runs main().
const std::thread::id mainThread = std::this_thread::get_id();

backend::EventSink* Sink = nullptr;
bool QuitPosted = false;
uint64_t Delivered = 0; // events handed to the GUI layer, and wake-ups seen

// Posted by WakeMainThread so that a waiting loop returns.
const QEvent::Type WakeEvent = QEvent::Type(QEvent::User + 0x3A0);

class Pump final : public QObject {
public:
    std::map<int, backend::TimerId> Timers; // Qt's timer id to ours

protected:
    void timerEvent(QTimerEvent* event) override {
        const auto it = Timers.find(event->timerId());
        if (it != Timers.end()) {
            backend::Event e{.Kind = backend::EventKind::Timer, .Timer = it->second};
            Send(e);
        }
    }
    void customEvent(QEvent* event) override {
        if (event->type() == WakeEvent) {
            ++Delivered;
        }
    }
};

Pump* ThePump = nullptr;
bool leaving = false;

std::vector<QPointer<QWidget>>& Doomed() {
    static auto& doomed = *new std::vector<QPointer<QWidget>>;
    return doomed;
}

// Widgets go only between events, never under one of their own handlers.
void DeleteDoomed() {
    auto doomed = std::move(Doomed());
    Doomed().clear();
    for (QPointer<QWidget>& widget : doomed) {
        delete widget.data(); // a parent deleted before took its children with it
    }
}

} // namespace

bool Leaving() {
    return leaving;
}

bool OnMainThread() {
    return std::this_thread::get_id() == mainThread;
}

void EnsureApp() {
    if (QApplication::instance() != nullptr) {
        return;
    }
    // Every coordinate of the program is a physical pixel of the screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // The program's own name names its windows' class for the desktop (its entry, its icon).
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    // Never destroyed: windows may still go while the process exits.
    auto* app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The classic desktop's look for what Qt draws itself (menus, edits, message boxes): plain
    // fills and bevels, like the rest of the program.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(classic);
    }
    (void)app;
    ThePump = new Pump;
    WatchScreens();
    WatchKeyboard();
    // Runs before the destructors of the program's statics made before the application object
    // (its forms), and after Qt's own, made since.
    std::atexit([] { leaving = true; });
}

void PostWake() {
    // Thread-safe: the event ends a waiting loop, or is seen by the next one.
    if (ThePump != nullptr) {
        QCoreApplication::postEvent(ThePump, new QEvent(WakeEvent));
    }
}

bool Send(backend::Event& e) {
    if (Sink == nullptr) {
        return false;
    }
    ++Delivered;
    Sink->Dispatch(e);
    return true;
}

void DeleteLater(QWidget* widget) {
    Doomed().emplace_back(widget);
}

} // namespace vx::qt

namespace vx::backend {

using namespace vx::qt;

void SetEventSink(EventSink* sink) {
    Sink = sink;
}

Pumped ProcessMessage(bool wait) {
    EnsureApp();
    DeleteDoomed();
    if (QuitPosted) {
        QuitPosted = false;
        return Pumped::Quit;
    }
    const uint64_t before = Delivered;
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    if (wait) {
        flags |= QEventLoop::WaitForMoreEvents;
    }
    const bool any = QAbstractEventDispatcher::instance()->processEvents(flags);
    DeleteDoomed();
    if (QuitPosted) {
        QuitPosted = false;
        return Pumped::Quit;
    }
    return any || wait || Delivered != before ? Pumped::Message : Pumped::Nothing;
}

void PostQuit() {
    QuitPosted = true;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        d->wakeUp();
    }
}

TimerId StartTimer(uint32_t intervalMs) {
    EnsureApp();
    static TimerId next = 1;
    const int id = ThePump->startTimer(int(intervalMs), Qt::PreciseTimer);
    if (id == 0) {
        return 0;
    }
    ThePump->Timers[id] = next;
    return next++;
}

void StopTimer(TimerId timer) {
    if (ThePump == nullptr || Leaving()) {
        return;
    }
    for (auto it = ThePump->Timers.begin(); it != ThePump->Timers.end(); ++it) {
        if (it->second == timer) {
            ThePump->killTimer(it->first);
            ThePump->Timers.erase(it);
            return;
        }
    }
}

} // namespace vx::backend

namespace wapi {

DWORD GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace wapi
