#pragma once
// The date rewrite the main window runs: its worker, and the outcome the
// worker hands back until the timer brings it into the main text.
//
// The main window owns the one task. Destroying it, or cancel(), stops and
// joins the worker, and nothing of that rewrite arrives afterwards: closing
// the main window cancels its rewrite, and only there.

#include "editor/text_rewrite.h"
#include "text/date_rewrite.h"
#include "text/thread1.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace editor {
class TextArea;
}

namespace window1 {

class DateRewriteTask {
public:
    // finished runs on the user-interface thread when the worker has left
    // its outcome here (or failed, with its box text); the outcome of a
    // rewrite whose text comes in parts may come as its count first
    // (waitingForText), its text following; finished then runs again only
    // should the rest fail.
    using Finished = std::function<void(const QString& error)>;
    explicit DateRewriteTask(Finished finished);
    ~DateRewriteTask();
    DateRewriteTask(const DateRewriteTask&) = delete;
    DateRewriteTask& operator=(const DateRewriteTask&) = delete;

    // Starts a worker on the area's text, lent to it (editor::TextRewrite)
    // until the worker no longer reads it: when it has ended, stop() has
    // returned or the task is cancelled. Where the area can show the new
    // text as it comes, the worker hands it over in parts, which go into a
    // document made meanwhile, and the hand-back only swaps it in. Throws
    // std::system_error when no worker can start; nothing runs then.
    void start(editor::TextArea& area, text::DateField field);

    // Stop: the worker is told to end, and an outcome that came already is
    // dropped, with whatever waits for it. Throws std::logic_error when no
    // worker was started.
    void stop();

    // Forgets the worker and its outcome; the worker is stopped and joined.
    // A document still being made is left to its thread, so the window
    // never waits for it.
    void cancel();

    bool started() const { return bool(m_worker); }
    bool stopped() const { return m_stopped; }
    text::DateField field() const { return m_field; }
    Thread1* worker() const { return m_worker.get(); }

    // The number of values rewritten, once the worker has ended and nobody
    // stopped it.
    std::optional<std::int64_t> count() const;
    // The count has come, the text is still being handed over; `then` runs
    // once it has come (not after Stop, a failure or cancel()).
    bool waitingForText() const { return m_outcome && m_outcome->waiting; }
    void whenComplete(std::function<void()> then) { m_whenComplete = std::move(then); }
    // Shows the rewritten text in the area in place of its own, and gives
    // the count; none where there is no outcome (or it was stopped). Takes
    // the outcome: nothing is left behind. Throws where the text cannot be
    // shown, the area's text as it was.
    std::optional<std::int64_t> showOutcome();

private:
    struct Outcome {
        QByteArray text{};  // empty when it came in parts
        std::int64_t count = 0;
        bool inParts = false;
        bool waiting = false;  // the count alone so far
    };
    void handBack(Thread1::Result result);

    Finished m_finished;
    std::unique_ptr<editor::TextRewrite> m_text;  // goes after the worker
    std::unique_ptr<Thread1> m_worker;
    text::DateField m_field = text::DateField::AddDate;
    bool m_stopped = false;
    std::optional<Outcome> m_outcome;
    std::function<void()> m_whenComplete;
};

}  // namespace window1
