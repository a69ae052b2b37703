#pragma once
// The date rewrite the main window runs: its worker, and the outcome the
// worker hands back until the timer brings it into the main text.
//
// The main window owns the one task. Destroying it, or cancel(), stops and
// joins the worker, and nothing of that rewrite arrives afterwards: closing
// the main window cancels its rewrite, and only there.

#include "editor/textarea.h"
#include "editor/textarea_loading.h"
#include "text/date_rewrite.h"
#include "text/encodings.h"
#include "text/thread1.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace window1 {

class DateRewriteTask {
public:
    // finished runs on the user-interface thread when the worker has left
    // its outcome here (or failed, with its box text); the outcome of a
    // rewrite into a text to load may come as its count first
    // (waitingForText), its text following; finished then runs again only
    // should the rest fail.
    using Finished = std::function<void(const QString& error)>;
    explicit DateRewriteTask(Finished finished);
    ~DateRewriteTask();
    DateRewriteTask(const DateRewriteTask&) = delete;
    DateRewriteTask& operator=(const DateRewriteTask&) = delete;

    // Starts a worker on the text lent to it, read in the encoding; the loan
    // is returned once the worker no longer reads it: when it has ended,
    // stop() has returned or the task is cancelled. Given an
    // order of a text to load, its document is made on a thread of its own
    // once the worker runs (making its room takes a while, which the
    // worker's count overlaps, and the window goes on answering); the
    // worker puts the rewritten text there as it goes, and the outcome
    // holds it rather than the bytes (unless none was made or a part was
    // refused). Throws std::system_error when no worker can start; nothing
    // runs then.
    void start(editor::TextArea::Loan text, text::DateField field, const text::EncodingRow& encoding,
               std::optional<editor::LoadingOrder> loading = std::nullopt);

    // How the document of a text to load is made, on its own thread; tests
    // swap it to act out a making that takes long.
    using MakeDocument = std::optional<editor::LoadingText> (*)(const editor::LoadingOrder&);
    static inline MakeDocument makeDocument = [](const editor::LoadingOrder& order) { return order.make(); };

    // Stop: the worker is told to end, and an outcome that came already is
    // dropped, with whatever waits for it. Throws std::logic_error when no
    // worker was started.
    void stop();

    // Forgets the worker and its outcome; the worker is stopped and joined.
    // A document still being made is left to its thread, which is joined
    // once it is done (or with the task), so the window never waits for it.
    void cancel();

    bool started() const { return bool(m_worker); }
    bool stopped() const { return m_stopped; }
    text::DateField field() const { return m_field; }
    Thread1* worker() const { return m_worker.get(); }

    // The rewritten text and the number of values rewritten, once the worker
    // has ended and nobody stopped it; taking it leaves nothing behind.
    struct Outcome {
        QByteArray text{};  // empty when loaded
        std::int64_t count = 0;
        std::optional<editor::LoadingText> loaded{};
        bool waiting = false;  // the count alone so far
    };
    const Outcome* outcome() const { return m_outcome ? &*m_outcome : nullptr; }
    std::optional<Outcome> takeOutcome();
    // The count has come, the text is still being loaded; `then` runs once
    // it has come (not after Stop, a failure or cancel()).
    bool waitingForText() const { return m_outcome && m_outcome->waiting; }
    void whenComplete(std::function<void()> then) { m_whenComplete = std::move(then); }

private:
    void handBack(Thread1::Result result);

    // The text to load: made by `maker` after the worker has started, and
    // the worker's alone from then until it ends; the worker waits for it
    // to be settled, or for the rewrite to be abandoned (Stop, cancel()).
    // Destroyed on the user-interface thread, the maker joined first.
    struct Loading {
        explicit Loading(editor::LoadingOrder toMake) : order(std::move(toMake)) {}
        void settle(std::optional<editor::LoadingText> made);

        const editor::LoadingOrder order;
        std::mutex mutex;
        std::condition_variable_any settled;
        std::stop_source abandoned;
        bool made = false;
        std::optional<editor::LoadingText> text;  // dropped once a part is refused
        std::atomic<bool> done = false;           // the maker has nothing left to do
        std::jthread maker;
    };
    void abandonLoading();
    // Lets go of a text to load: at once where its maker is done, else once
    // it is (reapRetired, called from the maker through the event loop).
    void retire(std::unique_ptr<Loading> loading);
    void reapRetired();

    Finished m_finished;
    std::stop_source m_alive;  // stopped as the task goes: a maker's late call then does nothing
    std::vector<std::unique_ptr<Loading>> m_retired;
    std::optional<editor::TextArea::Loan> m_text;  // the text the worker reads, until it no longer does
    std::unique_ptr<Loading> m_loading;            // goes after the worker
    std::unique_ptr<Thread1> m_worker;
    text::DateField m_field = text::DateField::AddDate;
    bool m_stopped = false;
    std::optional<Outcome> m_outcome;
    std::function<void()> m_whenComplete;
};

}  // namespace window1
