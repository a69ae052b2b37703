#include "mainwindow/date_rewrite_task.h"

#include <stdexcept>
#include <utility>

namespace window1 {

DateRewriteTask::DateRewriteTask(Finished finished) : m_finished(std::move(finished)) {}

DateRewriteTask::~DateRewriteTask() = default;  // the worker's destructor stops and joins it

void DateRewriteTask::start(QByteArray text, text::DateField field, const text::EncodingRow& encoding) {
    cancel();
    m_field = field;
    // The worker reports through the event loop only, so never before the
    // caller has finished starting it.
    m_worker = std::make_unique<Thread1>(
        std::move(text), field, [this](Thread1::Result result) { handBack(std::move(result)); }, encoding);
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
    m_outcome.reset();
    m_stopped = false;
}

std::optional<DateRewriteTask::Outcome> DateRewriteTask::takeOutcome() { return std::exchange(m_outcome, {}); }

// On the user-interface thread; a stopped worker's result never comes here.
void DateRewriteTask::handBack(Thread1::Result result) {
    if (result.error.isEmpty())
        m_outcome = Outcome{std::move(result.text), result.count};
    m_finished(result.error);
}

}  // namespace window1
