// velorin_window_bench: the real main window on large bookmark exports, as
// a user meets it.
//
// The program starts as it does for a user (App's Open, then the main
// window), with a throwaway home folder, and each step is done through the
// window's own handlers: the File menu, the buttons, the encodings box, the
// keys. For every step it prints
//   - result: from the action until its result is on screen (the status line
//     says so and the text area has painted since),
//   - freeze: the longest time the event loop answered nothing (a 5 ms probe
//     timer that records the gaps between its ticks),
//   - CPU: the process's CPU time (all its threads) from the action until
//     the window is idle again (a 300 ms stretch at under 10% of a core),
//   - idle: when that was, from the action,
//   - peak / text: the process's resident high-water mark during the step
//     (reset before it through /proc/self/clear_refs), relative to the text.
// A step's set-up (restoring the text a destructive step changed, placing
// the caret) is not timed, and the window is idle before each step.
//
// "rewrite-stop" presses Stop at moments of a rewrite of ADD_DATE and gives,
// as its result, the time from the press until the status line answers
// ("User Cancelling...", or the rewrite's end where that came first), and
// beside the step's name when the window was back to editing.
//
// "open" goes through File > "Open File..." and the dialog the program
// shows (Qt's own where no platform theme gives another, as under Xvfb):
// once the dialog is idle, the export's path is typed into its file name
// field and Return pressed, and the step is timed from that key, so its
// result, freeze and CPU include the dialog's closing, which a user waits
// for as well.
//
// "replace" gives Replace as a user does, by real keys and clicks from the X
// server (xdotool, so X11 only): --search and --replace-with typed into the
// "Replace All" tab's fields, "Replace" pressed, timed from the press until
// the status says it completed or the program's own error box shows; the
// box is answered by a click on its OK, and the text must then be the one
// that was there. --runaway start,middle,end runs it once for each place,
// over the export with 1 MiB of lines on which "(a+)+$" explodes there.
//
// "bare-settext" times the text component alone on the same bytes: a fresh
// QsciScintilla of the same size with nothing attached, given the text with
// SCI_SETTEXT, timed the same way.
//
// With --a11y the window runs as it does under a screen reader: the
// accessibility bridge is on and a listener (this program with --listen)
// takes every object event the window sends. bench/window.sh starts the
// session and accessibility buses for that.
//
// With --ping a second process (this program with --ping WINDOW) sends the
// main window _NET_WM_PING every 20 ms, as a window manager does, and each
// step also gets the longest the window left one unanswered from the
// action on ("ping s"): the freeze as a user feels it, whichever event
// loop runs meanwhile. Side by side on every step the probe's freeze was
// within 2 ms of it or longer: up to 0.08 s longer where the window took
// its X events while the probe's timer waited (a paste with a bus).

#include "exploding_lines.h"
#include "make_bookmarks.h"
#include "window_ping.h"

// The tests' real input from the X server, which the replace step gives.
#include "platform/real_input.h"

#include "app/app.h"
#include "app/core/filetypes1.h"
#include "app/core/module1.h"
#include "mainwindow/window1.h"
// The text area, which sources older than the editor's own folder (see
// window.sh --before) keep among the platform's controls.
#if __has_include("editor/textarea.h")
#include "editor/textarea.h"
#else
#include "platform/controls/textarea.h"
#endif
// Sources that started themselves again in huge pages (up to 997077f; see
// window.sh --before) are started as they started; later ones, and older
// ones without it, start as they are.
#if __has_include("platform/core/huge_pages.h")
#include "platform/core/huge_pages.h"
#define VELORIN_BENCH_HUGE_PAGES 1
#endif
#include "platform/core/msgbox.h"
#include "platform/filedialogs.h"
#include "text/encodings.h"
// The start-up's hand-over of the window classes, which sources older than
// its own file name (see window.sh --before) keep in windows.h.
#if __has_include("register_windows.h")
#include "register_windows.h"
#else
#include "windows.h"
#endif

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The text area's Scintilla view, to which the benchmark sends keys, the
// mouse and Scintilla's messages (placing the caret, reading the
// selection): the area itself in sources where it was one (up to 092bd3c;
// see window.sh --before), else the view it holds.
template <class Area>
QsciScintillaBase& scintillaOf(Area& area) {
    if constexpr (std::is_base_of_v<QsciScintillaBase, Area>)
        return area;
    else
        return *area.template findChild<QsciScintillaBase*>();
}

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kConvertingRow = 94;  // windows-latin1: read through a converter
constexpr int kSystemDefaultRow = 78;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const auto keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0 && line[keyLength] == ':')
            return std::stol(line.substr(keyLength + 1));
    return 0;
}

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The event-loop probe: ticks every 5 ms and keeps the longest gap.
class Probe : public QObject {
public:
    Probe() {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }
    void reset() {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestSeconds() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e9; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Counts paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int count = 0;
    std::function<void()> afterPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            if (afterPaint)
                afterPaint();
        }
        return false;
    }

private:
    QWidget* m_widget;
};

struct Result {
    QString step;
    double resultSeconds = -1;  // < 0: not seen within the limit
    double freezeSeconds = 0;
    double cpuSeconds = 0;
    double idleSeconds = -1;  // < 0: still busy at the limit
    double peakRatio = 0;
    double pingSeconds = -1;  // < 0: not asked
};

struct Options {
    double idleLimit = 60;  // seconds to wait for idle after a step
    bool tsv = false;
    // The "replace" step's pattern and replacement, and the places of the
    // export where it puts lines on which "(a+)+$" explodes ("start",
    // "middle", "end"), one run each; none: the export as it is.
    QString search = QStringLiteral(R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re");
    QString replaceWith = QStringLiteral(R"re($1="${2}000")re");
    QStringList runaway;
};

// Real input from the X server, as a user gives it (xdotool,
// platform/real_input.h): a click at the middle of a widget (or at `at` in
// it), keys typed into the widget that has the focus, a key pressed.
bool mouseOn(QWidget* widget, std::optional<QPoint> at, const char* action) {
    return xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync")} +
                   xdotoolPoint(widget->mapToGlobal(at.value_or(widget->rect().center()))) +
                   QStringList{QString::fromLatin1(action), QStringLiteral("1")});
}
bool clickOn(QWidget* widget, std::optional<QPoint> at = std::nullopt) { return mouseOn(widget, at, "click"); }
bool typeKeys(const QString& keys) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), keys});
}
bool pressKey(const char* key) { return xdotool({QStringLiteral("key"), QString::fromLatin1(key)}); }

// Waits until the process's CPU use falls under 10% of a core for 300 ms, or
// the limit passes; returns the start of that quiet stretch (seconds since
// `since`) and the CPU spent until then, or a negative time at the limit.
std::pair<double, double> waitQuiet(const QElapsedTimer& since, double cpuAtStart, double limit) {
    struct Sample {
        double wall, cpu;
    };
    std::vector<Sample> samples{{since.nsecsElapsed() / 1e9, cpuSeconds()}};
    while (true) {
        settle(50);
        const Sample now{since.nsecsElapsed() / 1e9, cpuSeconds()};
        samples.push_back(now);
        for (const Sample& s : samples) {
            if (now.wall - s.wall < 0.3)
                break;
            if ((now.cpu - s.cpu) / (now.wall - s.wall) < 0.1) {
                // The latest sample at least 300 ms back that is quiet up to now.
                Sample quiet = s;
                for (const Sample& later : samples)
                    if (later.wall > s.wall && now.wall - later.wall >= 0.3 &&
                        (now.cpu - later.cpu) / (now.wall - later.wall) < 0.1)
                        quiet = later;
                return {quiet.wall, quiet.cpu - cpuAtStart};
            }
        }
        if (now.wall > limit)
            return {-1, now.cpu - cpuAtStart};
    }
}

class Bench {
public:
    Bench(Window1* w, Probe& probe, bench::PingWatch* ping, const Options& options)
        : m_w(w), m_probe(probe), m_ping(ping), m_options(options) {}

    // Times one action: `done` tells that its result is in; then the text
    // area (or `painted`) must have painted once more, unless the action
    // shows nothing (`Shows::Nothing`, a copy by key).
    enum class Shows { Something, Nothing };
    Result measure(const QString& name, qint64 textBytes, const std::function<void()>& act,
                   const std::function<bool()>& done, QWidget* painted = nullptr, Shows shows = Shows::Something) {
        return measureFrom(
            name, textBytes,
            [&act](const std::function<void()>& start) {
                start();
                act();
            },
            done, painted, shows);
    }

    // The same for an action that a user begins before the moment that
    // counts (a dialog answered): it calls `start` at that moment, from
    // which the step's result, freeze, CPU and peak count.
    Result measureFrom(const QString& name, qint64 textBytes,
                       const std::function<void(const std::function<void()>& start)>& act,
                       const std::function<bool()>& done, QWidget* painted = nullptr, Shows shows = Shows::Something) {
        Result r{name};
        PaintCounter paints(painted ? painted : scintillaOf(*m_w->TextArea1).viewport());
        // Only a paint after the text's last change shows the result: a text
        // made while the window answers is swapped in after paints of the
        // old one.
        const QMetaObject::Connection changes = QObject::connect(
            m_w->TextArea1, &std::remove_pointer_t<decltype(m_w->TextArea1)>::TextChange, [&paints, painted] {
                if (!painted)
                    paints.count = 0;
            });
        settle(20);
        long baseKb = 0;
        QElapsedTimer clock;
        double cpu0 = 0;
        const auto start = [&] {
            resetPeak();
            baseKb = statusKb("VmRSS");
            paints.count = 0;
            clock.start();
            cpu0 = cpuSeconds();
            startFreezeProbes();
        };
        bool acted = false;
        QTimer::singleShot(0, [&] {
            act(start);
            acted = true;
        });
        // The result is shown once the action's result is in and the text
        // area has painted since the action began: checked every
        // millisecond and right after each paint.
        QEventLoop loop;
        const auto check = [&] {
            if (!acted || r.resultSeconds >= 0)
                return;
            if (!clock.isValid()) {
                std::fprintf(stderr, "%s: the action did not start\n", qPrintable(name));
                clock.start();
                cpu0 = cpuSeconds();
                loop.quit();
            } else if ((paints.count > 0 || shows == Shows::Nothing) && done()) {
                r.resultSeconds = clock.nsecsElapsed() / 1e9;
                loop.quit();
            } else if (clock.elapsed() > m_options.idleLimit * 1000) {
                loop.quit();
            }
        };
        paints.afterPaint = [&] { QTimer::singleShot(0, &loop, check); };
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, &loop, check);
        ticks.start();
        loop.exec();
        ticks.stop();
        QObject::disconnect(changes);
        paints.afterPaint = nullptr;
        if (qEnvironmentVariableIsSet("VELORIN_BENCH_DEBUG"))
            std::fprintf(stderr, "%s: paints %d, %lld bytes, %.0f MiB resident before\n", qPrintable(name),
                         paints.count, static_cast<long long>(m_w->TextArea1->byteLength()), baseKb / 1024.0);
        finish(r, clock, cpu0, textBytes);
        return r;
    }

    // Times how soon a request made while an action runs is answered: starts
    // the action, makes the request `delayMs` later (as a user's click, once
    // the event loop takes it), and gives the time from when the request was
    // due until `answered` names the window's answer; the step's name gets
    // that answer and, where it is not the end, when `ended` held.
    Result answer(const QString& name, qint64 textBytes, const std::function<void()>& start, int delayMs,
                  const std::function<void()>& request, const std::function<QString()>& answered,
                  const std::function<bool()>& ended) {
        Result r{name};
        settle(20);
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuSeconds();
        startFreezeProbes();
        start();
        QTimer::singleShot(delayMs, Qt::PreciseTimer, request);
        const auto sinceRequest = [&] { return clock.nsecsElapsed() / 1e9 - delayMs / 1e3; };
        QEventLoop loop;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
            if (clock.elapsed() < delayMs)
                return;
            if (r.resultSeconds < 0) {
                if (const QString what = answered(); !what.isEmpty()) {
                    r.resultSeconds = sinceRequest();
                    r.step += QStringLiteral(" (%1)").arg(what);
                }
            }
            if (r.resultSeconds >= 0 && ended()) {
                if (sinceRequest() > r.resultSeconds + 0.002)
                    r.step += QStringLiteral(", ended %1").arg(sinceRequest(), 0, 'f', 3);
                loop.quit();
            } else if (clock.elapsed() > m_options.idleLimit * 1000) {
                loop.quit();
            }
        });
        ticks.start();
        loop.exec();
        ticks.stop();
        finish(r, clock, cpu0, textBytes);
        return r;
    }

    // Leaves the window idle with this text and no status.
    void setText(const QByteArray& text, int row = kSystemDefaultRow) {
        m_w->TextArea1->setBytes(text, row);
        m_w->Label2->setText(QStringLiteral("Status : "));
        scintillaOf(*m_w->TextArea1).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        waitIdle();
    }

    void waitIdle() {
        QElapsedTimer clock;
        clock.start();
        waitQuiet(clock, cpuSeconds(), m_options.idleLimit);
    }

    bool statusStarts(const char* text) const { return m_w->Label2->text().startsWith(QLatin1String(text)); }

    void print(const Result& r) const {
        const auto seconds = [](double s, const char* unseen) {
            return s < 0 ? QString::fromLatin1(unseen) : QString::number(s, 'f', 3);
        };
        const QString limit = QStringLiteral(">%1").arg(m_options.idleLimit, 0, 'f', 0);
        if (m_options.tsv)
            std::printf("%s\t%s\t%.3f\t%.3f\t%s\t%.2f", qPrintable(r.step), qPrintable(seconds(r.resultSeconds, "-")),
                        r.freezeSeconds, r.cpuSeconds, qPrintable(seconds(r.idleSeconds, "-")), r.peakRatio);
        else
            std::printf("%-36s %9s %9.3f %9.3f %9s %9.2f", qPrintable(r.step),
                        qPrintable(seconds(r.resultSeconds, qPrintable(limit))), r.freezeSeconds, r.cpuSeconds,
                        qPrintable(seconds(r.idleSeconds, qPrintable(limit))), r.peakRatio);
        if (m_ping)
            std::printf(m_options.tsv ? "\t%.3f" : " %9.3f", r.pingSeconds);
        std::printf("\n");
        std::fflush(stdout);
    }

    Window1* w() const { return m_w; }
    const Options& options() const { return m_options; }

private:
    // The figures after a step's result: the longest freeze, the CPU until
    // idle, the memory peak; printed.
    void finish(Result& r, const QElapsedTimer& clock, double cpu0, qint64 textBytes) {
        r.freezeSeconds = m_probe.longestSeconds();
        const auto [idle, cpu] = waitQuiet(clock, cpu0, m_options.idleLimit);
        r.idleSeconds = idle;
        r.cpuSeconds = cpu;
        r.freezeSeconds = std::max(r.freezeSeconds, m_probe.longestSeconds());
        if (m_ping) {
            const std::int64_t end = bench::monotonicNs();
            settle(30);  // the answers due by then read in
            r.pingSeconds = m_ping->longestSeconds(m_startNs, end);
        }
        r.peakRatio = statusKb("VmHWM") * 1024.0 / double(std::max<qint64>(textBytes, 1));
        print(r);
    }

    // The freeze probes count from here.
    void startFreezeProbes() {
        m_probe.reset();
        m_startNs = bench::monotonicNs();
    }

    Window1* m_w;
    Probe& m_probe;
    bench::PingWatch* m_ping;
    std::int64_t m_startNs = 0;
    const Options& m_options;
};

// Answers the open dialog as a user does, once it is shown and idle: the
// path typed into its file name field, then Return, at which `start` is
// called. Runs within the dialog's own event loop.
void typeAndConfirm(Bench& b, QFileDialog& dialog, const QString& path, const std::function<void()>& start) {
    b.waitIdle();  // the folder listed
    QWindow* window = dialog.windowHandle();
    if (!qobject_cast<QLineEdit*>(dialog.focusWidget()) || !window) {
        std::fprintf(stderr, "open: the dialog's file name field has no focus\n");
        dialog.reject();
        return;
    }
    for (const QChar c : path) {
        if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    b.waitIdle();
    // Where the field's completion list is open, the first Return takes the
    // name from it, and a second one confirms the dialog.
    if (QApplication::activePopupWidget()) {
        QTest::keyClick(window, Qt::Key_Return);
        b.waitIdle();
    }
    start();
    QTest::keyClick(window, Qt::Key_Return);
}

// The steps on one export, in the order a user might take them.
void runExport(Bench& b, const QString& file, const QString& label, const QStringList& only, const QString& scratch) {
    Window1* w = b.w();
    // The export is read afresh for each step that needs it and not kept,
    // so that the window's memory alone is measured.
    const auto read = [&file] {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.toStdString());
        return in.readAll();
    };
    const qint64 n = QFileInfo(file).size();
    std::printf("# %s: %s, %.1f MiB\n", qPrintable(label), qPrintable(QFileInfo(file).fileName()), double(n) / kMiB);
    const auto wanted = [&](const char* step) { return only.isEmpty() || only.contains(QLatin1String(step)); };
    const auto named = [&](const char* step) { return QStringLiteral("%1 %2").arg(label, QLatin1String(step)); };

    // Open goes through the program's own dialog; Save is answered at once.
    platform::setFileDialogs({{}, [&](QWidget*, const QString&, const QString&) { return scratch + "/saved.html"; }});

    // File > "Open File..." into the text as it is, through the program's
    // own dialog.
    const auto open = [&](const char* step) {
        b.measureFrom(
            named(step), n,
            [&](const std::function<void()>& start) {
                // The dialog's loop runs within the menu's handler and
                // answers it from there.
                QTimer shown;
                shown.setInterval(10);
                QObject::connect(&shown, &QTimer::timeout, [&] {
                    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    if (!dialog || !dialog->isVisible())
                        return;
                    shown.stop();
                    typeAndConfirm(b, *dialog, file, start);
                });
                shown.start();
                w->handleMenu(QStringLiteral("FileOpen"), 0);
            },
            [&] { return b.statusStarts("Status : (Open File) Completed."); });
    };
    if (wanted("open")) {
        b.setText({});
        open("open");
    }
    if (wanted("open-after-key")) {
        // The same after one key typed into the empty text: the user's edit
        // in the text's undo history, which the open keeps.
        b.setText({});
        QTest::keyClick(&scintillaOf(*w->TextArea1), Qt::Key_X);
        b.waitIdle();
        open("open-after-key");
    }
    // The window's paste button: the second half pasted after the first,
    // which is `typed` into first where asked.
    const auto paste = [&](const char* step, bool typed) {
        const qint64 half = n / 2;
        b.setText(read().left(half));
        if (typed) {
            QTest::keyClick(&scintillaOf(*w->TextArea1), Qt::Key_X);
            b.waitIdle();
        }
        QGuiApplication::clipboard()->setText(QString::fromUtf8(read().mid(half)));
        b.measure(
            named(step), n, [w] { w->BevelButton1->click(); },
            [&] { return b.statusStarts("Status : (Paste) Completed."); });
        QGuiApplication::clipboard()->clear();
    };
    if (wanted("paste"))
        paste("paste", false);
    if (wanted("paste-after-key"))
        paste("paste-after-key", true);
    if (wanted("delete-all-tags")) {
        b.setText(read());
        b.measure(
            named("delete-all-tags"), n, [w] { w->BevelButton4->click(); },
            [&] { return b.statusStarts("Status : (Delete All Tags) Completed"); });
    }
    if (wanted("replace-groups")) {
        b.setText(read());
        w->TextField2->setText(QStringLiteral(R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re"));
        w->TextField3->setText(QStringLiteral(R"re($1="${2}000")re"));
        w->CheckBox1->setChecked(true);
        b.measure(
            named("replace-groups"), n, [w] { w->BevelButton2->click(); },
            [&] { return b.statusStarts("Status : (Replace All) Completed"); });
    }
    if (wanted("replace")) {
        // Replace as a user gives it, by real keys and clicks from the X
        // server: the "Replace All" tab, the search pattern and the
        // replacement typed over what the fields held, the "Replace All" box
        // ticked, "Replace" pressed. Timed from the press until the status
        // says it completed or the program's own error box shows, which a
        // click on its OK answers; a text the box was shown for must be the
        // one that was there.
        const Options& options = b.options();
        if (const QString why = noRealInput(); !why.isEmpty())
            throw std::runtime_error("the replace step needs real input: " + why.toStdString());
        const auto typedInto = [&](QLineEdit* field, const QString& text) {
            if (!clickOn(field) || !pressKey("ctrl+a") || !typeKeys(text) ||
                !QTest::qWaitFor([&] { return field->text() == text; }, 10000))
                throw std::runtime_error("typing into a field of the Replace All tab failed");
        };
        QTabBar* tabs = w->TabPanel2->tabBar();
        clickOn(tabs, tabs->tabRect(1).center());
        if (!QTest::qWaitFor([&] { return w->TextField2->isVisible(); }, 10000))
            throw std::runtime_error("the Replace All tab did not show");
        typedInto(w->TextField2, options.search);
        typedInto(w->TextField3, options.replaceWith);
        if (!w->CheckBox1->isChecked())
            clickOn(w->CheckBox1, QPoint(8, w->CheckBox1->height() / 2));
        if (!QTest::qWaitFor([&] { return w->CheckBox1->isChecked(); }, 10000))
            throw std::runtime_error("the Replace All box is not ticked");
        // The program's own box, in place of the benchmark's, which only
        // prints its text.
        const platform::MsgBoxHandler printed = platform::setMsgBoxHandler(platform::ShowMessageDialog);
        for (const QString& place : options.runaway.isEmpty() ? QStringList{QString()} : options.runaway) {
            QByteArray text = read();
            if (place == QLatin1String("start"))
                bench::putExplodingRegion(text, bench::RegionAt::Start);
            else if (place == QLatin1String("middle"))
                bench::putExplodingRegion(text, bench::RegionAt::Middle);
            else if (place == QLatin1String("end"))
                bench::putExplodingRegion(text, bench::RegionAt::End);
            else if (!place.isEmpty())
                throw std::runtime_error("--runaway takes start, middle and end");
            // Only its digest is kept, so that the step's peak is the
            // window's alone.
            const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
            b.setText(std::exchange(text, {}));
            QString boxText;  // once the box has shown
            const auto boxShown = [&] {
                if (!boxText.isEmpty())
                    return true;
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                    return false;
                boxText = box->text();
                // Answered once the step has its time.
                QTimer::singleShot(0, box, [box] { clickOn(box->button(QMessageBox::Ok)); });
                return true;
            };
            const QString step =
                place.isEmpty() ? QStringLiteral("replace") : QStringLiteral("replace, runaway at the %1").arg(place);
            // Timed from the press as the window takes it, not from the
            // start of the xdotool that sends it; the button acts once
            // released.
            b.measureFrom(
                QStringLiteral("%1 %2").arg(label, step), n,
                [w](const std::function<void()>& start) {
                    bool pressed = false;
                    QObject::connect(
                        w->BevelButton2, &QToolButton::pressed, w,
                        [&pressed, start] {
                            pressed = true;
                            start();
                        },
                        Qt::SingleShotConnection);
                    if (!mouseOn(w->BevelButton2, std::nullopt, "mousedown") ||
                        !QTest::qWaitFor([&] { return pressed; }, 10000))
                        std::fprintf(stderr, "replace: the press on Replace did not come\n");
                    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
                },
                [&] { return b.statusStarts("Status : (Replace All) Completed") || boxShown(); }, nullptr,
                Bench::Shows::Nothing);
            if (!boxText.isEmpty())
                std::printf("#   the box \"%s\"; the text %s\n", qPrintable(boxText),
                            QCryptographicHash::hash(w->TextArea1->bytes(), QCryptographicHash::Sha256) == digest
                                ? "as it was"
                                : "CHANGED");
        }
        platform::setMsgBoxHandler(printed);
    }
    const struct {
        const char* step;
        QToolButton* Window1::*button;
        const char* completed;
    } rewrites[] = {
        {"rewrite-add-date", &Window1::PushButton4, "Status : Rewrite ADD_DATE Completed ("},
        {"rewrite-last-modified", &Window1::PushButton3, "Status : Rewrite LAST_MODIFIED Completed ("},
    };
    for (const auto& rewrite : rewrites) {
        if (!wanted(rewrite.step))
            continue;
        b.setText(read());
        QToolButton* button = w->*rewrite.button;
        b.measure(
            named(rewrite.step), n, [button] { button->click(); }, [&] { return b.statusStarts(rewrite.completed); });
    }
    if (wanted("rewrite-stop")) {
        // Stop pressed at moments of a rewrite of ADD_DATE: how soon the
        // status line answers ("User Cancelling...", or the rewrite's end
        // where it came first), from the moment of the press, and when the
        // window is back to editing.
        for (const int delay : {0, 10, 25, 50, 100, 200, 400}) {
            b.setText(read());
            b.answer(
                named("Stop at %1 ms").arg(delay), n, [w] { w->PushButton4->click(); }, delay,
                [w] { w->PushButton6->click(); },
                [&] {
                    if (b.statusStarts("Status : User Cancel"))
                        return QStringLiteral("cancelling");
                    if (b.statusStarts("Status : Rewrite ADD_DATE Completed ("))
                        return QStringLiteral("done");
                    return QString();
                },
                [&] { return !Module1::rrn && !b.statusStarts("Status : User Cancelling"); });
        }
    }
    if (wanted("relabel")) {
        b.setText(read());
        b.measure(
            named("relabel-latin1"), n, [w] { w->ComboBox2->setCurrentIndex(kConvertingRow); },
            [&] { return b.statusStarts("Status : (Encode TEXT) Completed."); });
        w->Label2->setText(QStringLiteral("Status : "));
        b.measure(
            named("relabel-back"), n, [w] { w->ComboBox2->setCurrentIndex(kSystemDefaultRow); },
            [&] { return b.statusStarts("Status : (Encode TEXT) Completed."); });
    }
    if (wanted("save")) {
        b.setText(read());
        b.measure(
            named("save"), n, [w] { w->PushButton5->click(); },
            [&] { return b.statusStarts("Status : (Save File) Completed."); }, w->Label2);
        QFile::remove(scratch + "/saved.html");
    }
    if (wanted("selection")) {
        // The whole text selected, copied and removed by key, as a user
        // clearing an export does, taken back, and pasted over itself; then
        // the window's Copy.
        b.setText(read());
        QsciScintillaBase* area = &scintillaOf(*w->TextArea1);
        area->setFocus();
        const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {{"select all", Qt::Key_A, Qt::ControlModifier},
                    {"copy selection", Qt::Key_C, Qt::ControlModifier},
                    {"delete selection", Qt::Key_Delete, Qt::NoModifier},
                    {"undo", Qt::Key_Z, Qt::ControlModifier},
                    {"paste by key", Qt::Key_V, Qt::ControlModifier}};
        // A copy shows nothing: it is done once the clipboard has changed.
        bool copied = false;
        const QMetaObject::Connection clipboardWatch =
            QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [&copied] { copied = true; });
        for (const auto& key : keys) {
            const bool copy = key.key == Qt::Key_C;
            copied = false;
            b.measure(
                QStringLiteral("%1 %2").arg(label, QLatin1String(key.name)), n,
                [area, &key] { QTest::keyClick(area, key.key, key.modifiers); },
                [&copied, copy] { return !copy || copied; }, nullptr,
                copy ? Bench::Shows::Nothing : Bench::Shows::Something);
        }
        QObject::disconnect(clipboardWatch);
        b.measure(
            named("copy"), n, [w] { w->BevelButton3->click(); },
            [&] { return b.statusStarts("Status : (Copy) Completed."); }, w->Label2);
    }
    for (const bool byWords : {false, true}) {
        // Most of the text selected with the mouse: pressed at the start
        // (by words: a double click there), the view taken to the end with
        // the button held (as the wheel takes it), the pointer moved there,
        // held still for half a second (a selection's autoscroll runs all
        // the while), and released.
        if (!wanted(byWords ? "drag-words" : "drag"))
            continue;
        const auto dragNamed = [&](const char* what) {
            return named((std::string(byWords ? "drag by words " : "drag ") + what).c_str());
        };
        b.setText(read());
        QsciScintillaBase* area = &scintillaOf(*w->TextArea1);
        QWidget* view = area->viewport();
        area->setFocus();
        const auto mouse = [view](QEvent::Type type, QPoint at) {
            QMouseEvent event(type, QPointF(at), QPointF(view->mapTo(view->window(), at)),
                              QPointF(view->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        };
        const auto selected = [area] {
            return scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) -
                   scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        };
        const QPoint start(20, 10);
        const QPoint there(view->width() / 2, view->height() / 2);
        b.measure(
            dragNamed("press"), n,
            [&] {
                mouse(QEvent::MouseButtonPress, start);
                if (byWords) {
                    mouse(QEvent::MouseButtonRelease, start);
                    mouse(QEvent::MouseButtonDblClick, start);
                }
            },
            [] { return true; });
        b.measure(
            dragNamed("over the text"), n,
            [&] {
                scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                                                 scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
                mouse(QEvent::MouseMove, there);
            },
            [&] { return selected() > n / 2; });
        QElapsedTimer held;
        b.measure(
            dragNamed("held"), n,
            [&] {
                mouse(QEvent::MouseMove, there + QPoint(1, 0));
                held.start();
            },
            [&] { return held.isValid() && held.elapsed() >= 500; }, nullptr, Bench::Shows::Nothing);
        b.measure(
            dragNamed("release"), n, [&] { mouse(QEvent::MouseButtonRelease, there + QPoint(1, 0)); },
            [] { return true; }, nullptr, Bench::Shows::Nothing);
    }
    if (wanted("typing")) {
        b.setText(read());
        // The caret gets there as a user takes it: Ctrl+End, a click after
        // scrolling (the caret put there), Ctrl+Home. The end comes first:
        // where a text that just came in leaves the caret, with the lines
        // before it still being wrapped.
        QsciScintillaBase* area = &scintillaOf(*w->TextArea1);
        const struct {
            const char* where;
            std::function<void()> go;
        } places[] = {
            {"end", [area] { QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier); }},
            {"middle",
             [area] {
                 const auto middle = scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2;
                 scintillaOf(*area).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(middle));
             }},
            {"start", [area] { QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier); }},
        };
        const struct {
            const char* name;
            Qt::Key key;
        } keys[] = {{"letter", Qt::Key_X},
                    {"Return", Qt::Key_Return},
                    {"BackSpace", Qt::Key_Backspace},
                    {"Left", Qt::Key_Left},
                    {"Page Up", Qt::Key_PageUp}};
        area->setFocus();
        for (const auto& place : places) {
            b.measure(QStringLiteral("%1 caret to %2").arg(label, QLatin1String(place.where)), n, place.go,
                      [] { return true; });
            for (const auto& key : keys) {
                b.measure(
                    QStringLiteral("%1 %2 at %3").arg(label, QLatin1String(key.name), QLatin1String(place.where)), n,
                    [area, &key] { QTest::keyClick(area, key.key); }, [] { return true; });
            }
        }
    }
    if (wanted("bare-settext")) {
        b.setText({});
        const QByteArray original = read();
        QsciScintilla bare;
        bare.resize(w->TextArea1->size());
        bare.show();
        if (!QTest::qWaitForWindowExposed(&bare))
            std::fprintf(stderr, "warning: the bare component is not shown\n");
        b.waitIdle();
        b.measure(
            named("bare-settext"), n,
            [&] { bare.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, original.constData()); }, [] { return true; },
            bare.viewport());
        b.waitIdle();
        b.measure(
            named("bare-wrapped"), n,
            [&] {
                bare.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
                bare.setWrapMode(QsciScintilla::WrapWord);
                bare.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, original.constData());
            },
            [] { return true; }, bare.viewport());
    }
    b.setText({});
}

// The generated exports, and the same without line breaks (minified HTML).
QString ensureInput(const QString& dir, int mib, bool flat) {
    const QString path = QStringLiteral("%1/bookmarks-%2MiB%3.html").arg(dir).arg(mib).arg(flat ? "-flat" : "");
    if (QFileInfo::exists(path))
        return path;
    std::string bytes;
    {
        std::ostringstream out;
        bench::writeBookmarks(out, {.sizeBytes = std::int64_t{mib} * 1024 * 1024});
        bytes = std::move(out).str();
    }
    if (flat)
        std::replace(bytes.begin(), bytes.end(), '\n', ' ');
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// --listen: an assistive technology's side. Asks the registry for every
// object event and takes them off the accessibility bus until killed.
int listen() {
    QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                       QDBusConnection::sessionBus());
    const QDBusReply<QString> address = bus.call(QStringLiteral("GetAddress"));
    if (!address.isValid()) {
        std::fprintf(stderr, "listener: no accessibility bus (%s)\n", qPrintable(address.error().message()));
        return 1;
    }
    QDBusConnection a11y = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    QDBusInterface registry(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                            QStringLiteral("org.a11y.atspi.Registry"), a11y);
    for (const char* event : {"object:", "focus:", "window:"}) {
        QDBusMessage reply = registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event));
        if (reply.type() == QDBusMessage::ErrorMessage)
            reply = registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event), QStringList(),
                                  a11y.baseService());
        if (reply.type() == QDBusMessage::ErrorMessage)
            std::fprintf(stderr, "listener: %s\n", qPrintable(reply.errorMessage()));
    }
    // Every object event is routed to this connection, as to a reader, and
    // dropped here.
    QDBusMessage match =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("AddMatch"));
    match << QStringLiteral("type='signal',interface='org.a11y.atspi.Event.Object'");
    a11y.call(match);
    std::fprintf(stderr, "listener: registered\n");
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 2 && qstrcmp(argv[1], "--ping") == 0)
        return bench::pingWindow(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)));
#ifdef VELORIN_BENCH_HUGE_PAGES
    platform::restartWithHugePages(argv);  // as that program started
#endif
    const bool listener = argc > 1 && qstrcmp(argv[1], "--listen") == 0;
    if (listener) {
        QCoreApplication app(argc, argv);
        return listen();
    }
    QTemporaryDir home;  // the preferences of a first start, thrown away
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the main window on large bookmark exports."));
    parser.addHelpOption();
    const QCommandLineOption sizes(QStringLiteral("sizes"), QStringLiteral("Export sizes in MiB."),
                                   QStringLiteral("list"), QStringLiteral("20,100"));
    const QCommandLineOption flat(QStringLiteral("flat"), QStringLiteral("Sizes in MiB of texts without line breaks."),
                                  QStringLiteral("list"), QStringLiteral("2,20"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Measure this file instead."),
                                  QStringLiteral("path"));
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Folder for the generated inputs (kept)."),
                                 QStringLiteral("path"));
    const QCommandLineOption only(
        QStringLiteral("only"),
        QStringLiteral("Steps: open, open-after-key, paste, paste-after-key, delete-all-tags, replace-groups, "
                       "replace, rewrite-add-date, rewrite-last-modified, rewrite-stop, relabel, save, selection, "
                       "drag, drag-words, typing, bare-settext."),
        QStringLiteral("list"));
    const QCommandLineOption idle(QStringLiteral("idle-limit"),
                                  QStringLiteral("Seconds to wait for the window to be idle after a step."),
                                  QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption a11y(QStringLiteral("a11y"),
                                  QStringLiteral("Run with a listening assistive technology (needs the buses)."));
    const QCommandLineOption ping(QStringLiteral("ping"),
                                  QStringLiteral("Also give the longest wait of a _NET_WM_PING sent to the window "
                                                 "every 20 ms by a second process (X11 only)."));
    const QCommandLineOption tsv(QStringLiteral("tsv"), QStringLiteral("Tab-separated output."));
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("The replace step's search pattern, typed (X11, xdotool)."),
                                    QStringLiteral("pattern"));
    const QCommandLineOption replaceWith(QStringLiteral("replace-with"),
                                         QStringLiteral("The replace step's replacement, typed."),
                                         QStringLiteral("text"));
    const QCommandLineOption runaway(
        QStringLiteral("runaway"),
        QStringLiteral("Places (start, middle, end) where the replace step puts 1 MiB of lines on which "
                       "\"(a+)+$\" explodes, one run each."),
        QStringLiteral("list"));
    parser.addOptions({sizes, flat, file, dir, only, idle, a11y, ping, tsv, search, replaceWith, runaway});
    parser.process(application);

    Options options;
    options.idleLimit = parser.value(idle).toDouble();
    options.tsv = parser.isSet(tsv);
    if (parser.isSet(search))
        options.search = parser.value(search);
    if (parser.isSet(replaceWith))
        options.replaceWith = parser.value(replaceWith);
    options.runaway = parser.value(runaway).split(',', Qt::SkipEmptyParts);
    QTemporaryDir scratch;
    const QString inputs = parser.isSet(dir) ? parser.value(dir) : scratch.path();
    QDir().mkpath(inputs);

    QProcess listenerProcess;
    if (parser.isSet(a11y)) {
        listenerProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        listenerProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listen")});
        listenerProcess.waitForStarted();
        settle(1500);
    }

    platform::setMsgBoxHandler([](const QString& text) { std::fprintf(stderr, "box: %s\n", qPrintable(text)); });
    registerWindows();
    FileTypes1::_Initialize();
    App app;
    app.Event_Open();
    Window1* w = Window1::instance();
    if (!QTest::qWaitForWindowExposed(w))
        std::fprintf(stderr, "warning: the main window is not shown\n");
    if (parser.isSet(a11y)) {
        // The reader looks at the window, as it does when the window is
        // activated: the main text's interface is made and asked for.
        settle(500);
        if (!QAccessible::isActive())
            std::fprintf(stderr, "warning: the accessibility bridge is not active\n");
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&scintillaOf(*w->TextArea1)))
            if (QAccessibleTextInterface* text = iface->textInterface())
                Q_UNUSED(text->cursorPosition());
    }
    Probe probe;
    bench::PingWatch pingWatch;
    const bool pinged = parser.isSet(ping);
    if (pinged && !pingWatch.start(QCoreApplication::applicationFilePath(), static_cast<std::uint32_t>(w->winId()))) {
        std::fprintf(stderr, "velorin_window_bench: the window does not answer pings\n");
        return 1;
    }
    Bench bench(w, probe, pinged ? &pingWatch : nullptr, options);
    const QStringList steps = parser.value(only).split(',', Qt::SkipEmptyParts);

    std::printf("# accessibility %s, platform %s, empty window %.0f MB resident\n",
                QAccessible::isActive() ? "on (listened to)" : "off", qPrintable(QGuiApplication::platformName()),
                statusKb("VmRSS") / 1024.0);
    if (options.tsv)
        std::printf("step\tresult_s\tfreeze_s\tcpu_s\tidle_s\tpeak_per_text%s\n", pinged ? "\tping_s" : "");
    else
        std::printf("%-36s %9s %9s %9s %9s %9s%s\n", "step", "result s", "freeze s", "CPU s", "idle s", "peak/text",
                    pinged ? "    ping s" : "");
    try {
        if (parser.isSet(file)) {
            runExport(bench, parser.value(file), QFileInfo(parser.value(file)).fileName(), steps, scratch.path());
        } else {
            for (const QString& size : parser.value(sizes).split(',', Qt::SkipEmptyParts))
                runExport(bench, ensureInput(inputs, size.toInt(), false), size + "MiB", steps, scratch.path());
            const QStringList flatSteps = steps.isEmpty() ? QStringList{"open", "paste", "typing"} : steps;
            for (const QString& size : parser.value(flat).split(',', Qt::SkipEmptyParts))
                runExport(bench, ensureInput(inputs, size.toInt(), true), size + "MiB-flat", flatSteps, scratch.path());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velorin_window_bench: %s\n", e.what());
    }
    if (listenerProcess.state() != QProcess::NotRunning) {
        listenerProcess.kill();
        listenerProcess.waitForFinished();
    }
    w->close();
    app.Event_Close();
    return 0;
}
