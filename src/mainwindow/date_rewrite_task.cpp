#include "mainwindow/date_rewrite_task.h"

#include "text/encodings.h"

#include <stdexcept>
#include <utility>

namespace window1 {

DateRewriteTask::DateRewriteTask(Finished finished) : m_finished(std::move(finished)) {}

DateRewriteTask::~DateRewriteTask() { cancel(); }

void DateRewriteTask::start(editor::TextArea& area, text::DateField field) {
    cancel();
    m_field = field;
    auto rewrite = std::make_unique<editor::TextRewrite>(area);
    text::DatePartTaker takePart;
    if (rewrite->takesParts())
        takePart = [rewrite = rewrite.get()](QByteArrayView part) { return rewrite->takePart(part); };
    // The hand-back is a queued call, never before the caller has finished
    // starting the worker: what fails there is told as a failed scan is,
    // never passed on into the event loop.
    const auto handedBack = [this](Thread1::Result result) {
        try {
            handBack(std::move(result));
        } catch (...) {
            m_outcome.reset();
            m_finished(text::dateRewriteError(m_field));
        }
    };
    m_worker = std::make_unique<Thread1>(rewrite->text(), field, handedBack, text::encodingRow(rewrite->label()),
                                         std::move(takePart));
    m_text = std::move(rewrite);
}

void DateRewriteTask::stop() {
    m_stopped = true;
    m_outcome.reset();
    m_whenComplete = nullptr;
    if (!m_worker)
        throw std::logic_error("no rewrite to stop");
    m_text->abandon();
    m_worker->stop();
    m_text->returnText();  // the worker no longer reads it
}

void DateRewriteTask::cancel() {
    if (m_text)
        m_text->abandon();
    m_worker.reset();
    m_text.reset();
    m_outcome.reset();
    m_whenComplete = nullptr;
    m_stopped = false;
}

std::optional<std::int64_t> DateRewriteTask::count() const {
    if (!m_outcome)
        return std::nullopt;
    return m_outcome->count;
}

std::optional<std::int64_t> DateRewriteTask::showOutcome() {
    if (waitingForText())
        return std::nullopt;
    std::optional<Outcome> outcome = std::exchange(m_outcome, {});
    if (!outcome || m_stopped || !m_text)
        return std::nullopt;
    m_text->show(outcome->inParts ? std::nullopt : std::optional(std::move(outcome->text)));
    return outcome->count;
}

// On the user-interface thread: the count ahead of the rest, or the
// complete result once the worker is done with the text. A stopped
// worker's result never comes here.
void DateRewriteTask::handBack(Thread1::Result result) {
    if (!result.complete) {
        m_outcome = Outcome{.count = result.count, .waiting = true};
        m_finished(QString());
        return;
    }
    const bool announced = waitingForText();
    std::function<void()> then = std::exchange(m_whenComplete, nullptr);
    // The worker has done with the text.
    m_text->returnText();
    if (!result.error.isEmpty()) {
        m_outcome.reset();
        m_finished(result.error);
        return;
    }
    m_outcome = Outcome{std::move(result.text), result.count, result.inParts};
    if (!announced)
        m_finished(QString());
    else if (then)
        then();
}

}  // namespace window1
