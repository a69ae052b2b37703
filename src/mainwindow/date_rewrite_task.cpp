#include "mainwindow/date_rewrite_task.h"

#include <stdexcept>
#include <utility>

namespace window1 {

DateRewriteTask::DateRewriteTask(Finished finished) : m_finished(std::move(finished)) {}

DateRewriteTask::~DateRewriteTask() = default;  // the worker's destructor stops and joins it

void DateRewriteTask::start(QByteArray text, text::DateField field, const text::EncodingRow& encoding,
                            std::optional<platform::LoadingText> loading) {
    cancel();
    m_field = field;
    m_loading = std::move(loading);
    text::DatePartTaker takePart;
    if (m_loading)
        takePart = [loading = &*m_loading](QByteArrayView part) { return loading->append(part); };
    // The worker reports through the event loop only, so never before the
    // caller has finished starting it.
    m_worker = std::make_unique<Thread1>(
        std::move(text), field, [this](Thread1::Result result) { handBack(std::move(result)); }, encoding,
        std::move(takePart));
}

void DateRewriteTask::stop() {
    m_stopped = true;
    m_outcome.reset();
    if (!m_worker)
        throw std::logic_error("no rewrite to stop");
    m_worker->stop();
}

void DateRewriteTask::cancel() {
    m_worker.reset();
    m_loading.reset();
    m_outcome.reset();
    m_stopped = false;
}

std::optional<DateRewriteTask::Outcome> DateRewriteTask::takeOutcome() { return std::exchange(m_outcome, {}); }

// On the user-interface thread, once the worker is done with the text to
// load; a stopped worker's result never comes here.
void DateRewriteTask::handBack(Thread1::Result result) {
    std::optional<platform::LoadingText> loaded = std::exchange(m_loading, std::nullopt);
    if (result.error.isEmpty())
        m_outcome = Outcome{std::move(result.text), result.count, result.inParts ? std::move(loaded) : std::nullopt};
    m_finished(result.error);
}

}  // namespace window1
