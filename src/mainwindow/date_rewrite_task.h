#pragma once
// The date rewrite the main window runs: its worker, and the outcome the
// worker hands back until the timer brings it into the main text.
//
// The main window owns the one task. Destroying it, or cancel(), stops and
// joins the worker, and nothing of that rewrite arrives afterwards: closing
// the main window cancels its rewrite, and only there.

#include "platform/controls/textarea_loading.h"
#include "text/date_rewrite.h"
#include "text/encodings.h"
#include "text/thread1.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace window1 {

class DateRewriteTask {
public:
    // finished runs on the user-interface thread when the worker has ended
    // and left its outcome here (or failed, with its box text).
    using Finished = std::function<void(const QString& error)>;
    explicit DateRewriteTask(Finished finished);
    ~DateRewriteTask();
    DateRewriteTask(const DateRewriteTask&) = delete;
    DateRewriteTask& operator=(const DateRewriteTask&) = delete;

    // Starts a worker on the text, read in the encoding; the text may be
    // lent (see Thread1) until stop() returns or the worker ends. Given a
    // text to load, the worker puts the rewritten text there as it goes, and
    // the outcome holds it rather than the bytes (unless it was refused).
    // Throws std::system_error when no thread can start; nothing runs then.
    void start(QByteArray text, text::DateField field, const text::EncodingRow& encoding,
               std::optional<platform::LoadingText> loading = std::nullopt);

    // Stop: the worker is told to end, and an outcome that came already is
    // dropped. Throws std::logic_error when no worker was started.
    void stop();

    // Forgets the worker and its outcome; the worker is stopped and joined.
    void cancel();

    bool started() const { return bool(m_worker); }
    bool stopped() const { return m_stopped; }
    text::DateField field() const { return m_field; }
    Thread1* worker() const { return m_worker.get(); }

    // The rewritten text and the number of values rewritten, once the worker
    // has ended and nobody stopped it; taking it leaves nothing behind.
    struct Outcome {
        QByteArray text;  // empty when loaded
        std::int64_t count = 0;
        std::optional<platform::LoadingText> loaded{};
    };
    const Outcome* outcome() const { return m_outcome ? &*m_outcome : nullptr; }
    std::optional<Outcome> takeOutcome();

private:
    void handBack(Thread1::Result result);

    Finished m_finished;
    // The worker's alone while it runs: it goes before the worker is gone.
    std::optional<platform::LoadingText> m_loading;
    std::unique_ptr<Thread1> m_worker;
    text::DateField m_field = text::DateField::AddDate;
    bool m_stopped = false;
    std::optional<Outcome> m_outcome;
};

}  // namespace window1
