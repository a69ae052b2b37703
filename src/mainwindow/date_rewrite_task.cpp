#include "mainwindow/date_rewrite_task.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace window1 {

DateRewriteTask::DateRewriteTask(Finished finished) : m_finished(std::move(finished)) {}

DateRewriteTask::~DateRewriteTask() {
    m_alive.request_stop();
    cancel();           // stops and joins the worker
    m_retired.clear();  // and any maker still making a document
}

void DateRewriteTask::start(editor::TextArea::Loan text, text::DateField field, const text::EncodingRow& encoding,
                            std::optional<editor::LoadingOrder> loading) {
    cancel();
    m_field = field;
    // Returned where no worker starts.
    const QByteArray& lent = m_text.emplace(std::move(text)).bytes();
    auto returned = qScopeGuard([this] { m_text.reset(); });
    text::DatePartTaker takePart;
    if (loading) {
        m_loading = std::make_unique<Loading>(std::move(*loading));
        takePart = [loading = m_loading.get()](QByteArrayView part) {
            std::unique_lock lock(loading->mutex);
            if (!loading->settled.wait(lock, loading->abandoned.get_token(), [loading] { return loading->made; }))
                return false;
            if (loading->text && !loading->text->append(part))
                loading->text.reset();  // refused: the whole text is rewritten instead, without it
            return loading->text.has_value();
        };
    }
    // The worker reports through the event loop only, so never before the
    // caller has finished starting it.
    // The hand-back is a queued call: what fails there is told as a failed
    // scan is, never passed on into the event loop.
    const auto handedBack = [this](Thread1::Result result) {
        try {
            handBack(std::move(result));
        } catch (...) {
            m_outcome.reset();
            m_finished(text::dateRewriteError(m_field));
        }
    };
    m_worker = std::make_unique<Thread1>(lent, field, handedBack, encoding, std::move(takePart));
    returned.dismiss();
    if (m_loading) {
        // Settled whatever happens: the worker waits for it.
        try {
            m_loading->maker = std::jthread([this, loading = m_loading.get(), alive = m_alive.get_token()] {
                std::optional<editor::LoadingText> made;
                try {
                    made = makeDocument(loading->order);
                } catch (const std::bad_alloc&) {
                    // No room: the worker rewrites the whole text instead.
                }
                loading->settle(std::move(made));
                loading->done = true;
                // Should the rewrite have let go of it meanwhile, it is freed
                // and its thread joined now rather than at the next rewrite.
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app,
                        [this, alive] {
                            if (!alive.stop_requested())
                                reapRetired();
                        },
                        Qt::QueuedConnection);
            });
        } catch (const std::system_error&) {
            m_loading->settle(std::nullopt);  // no thread to make it: rewritten whole
        } catch (const std::bad_alloc&) {
            m_loading->settle(std::nullopt);  // nor room for one
        }
    }
}

void DateRewriteTask::Loading::settle(std::optional<editor::LoadingText> made) {
    {
        const std::lock_guard lock(mutex);
        text = std::move(made);
        this->made = true;
    }
    settled.notify_all();
}

void DateRewriteTask::abandonLoading() {
    if (m_loading)
        m_loading->abandoned.request_stop();
}

void DateRewriteTask::stop() {
    m_stopped = true;
    m_outcome.reset();
    m_whenComplete = nullptr;
    if (!m_worker)
        throw std::logic_error("no rewrite to stop");
    abandonLoading();
    m_worker->stop();
    m_text.reset();  // the worker no longer reads it
}

// One whose maker is done is destroyed here, its thread joined as it ends.
void DateRewriteTask::retire(std::unique_ptr<Loading> loading) {
    if (loading && !loading->done)
        m_retired.push_back(std::move(loading));
    reapRetired();
}

void DateRewriteTask::reapRetired() {
    std::erase_if(m_retired, [](const std::unique_ptr<Loading>& loading) { return loading->done.load(); });
}

void DateRewriteTask::cancel() {
    abandonLoading();
    m_worker.reset();
    m_text.reset();
    retire(std::move(m_loading));
    m_outcome.reset();
    m_whenComplete = nullptr;
    m_stopped = false;
}

std::optional<DateRewriteTask::Outcome> DateRewriteTask::takeOutcome() {
    if (waitingForText())
        return std::nullopt;
    return std::exchange(m_outcome, {});
}

// On the user-interface thread: the count ahead of the rest, or the
// complete result once the worker is done with the text to load. A stopped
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
    m_text.reset();
    if (!result.error.isEmpty()) {
        // A failed scan may not have waited for its document.
        abandonLoading();
        retire(std::move(m_loading));
        m_outcome.reset();
        m_finished(result.error);
        return;
    }
    // The worker has taken its last part, so the document was settled
    // before: its maker ends at once.
    std::optional<editor::LoadingText> loaded;
    if (const std::unique_ptr<Loading> loading = std::move(m_loading)) {
        if (loading->maker.joinable())
            loading->maker.join();
        loaded = std::move(loading->text);
    }
    m_outcome = Outcome{std::move(result.text), result.count, result.inParts ? std::move(loaded) : std::nullopt};
    if (!announced)
        m_finished(QString());
    else if (then)
        then();
}

}  // namespace window1
