#include "text/thread1.h"

#include <QCoreApplication>
#include <QMetaObject>

Thread1::Thread1(QByteArray text, text::DateField field, Handback handback, const text::EncodingRow& encoding)
    : m_text(std::move(text)),
      m_field(field),
      m_handback(std::move(handback)),
      m_encoding(encoding),
      m_thread(start([this](std::stop_token stop) { Event_Run(std::move(stop)); })) {}

Thread1::~Thread1() = default;  // std::jthread requests stop and joins

void Thread1::stop() { m_thread.request_stop(); }

void Thread1::Event_Run(std::stop_token stop) {
    Result result;
    try {
        auto rewritten = scan(std::move(m_text), m_encoding, m_field, stop, text::dateGenerator());
        if (!rewritten)
            return;  // stopped: nothing to hand back
        result.text = std::move(rewritten->text);
        result.count = rewritten->count;
    } catch (const std::exception&) {
        result.text.clear();
        result.error = text::dateRewriteError(m_field);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The stop token travels with the call: a Stop pressed after the scan
    // ended but before the call runs still drops the result.
    QMetaObject::invokeMethod(
        app,
        [stop, handback = m_handback, result = std::move(result)]() mutable {
            if (!stop.stop_requested())
                handback(std::move(result));
        },
        Qt::QueuedConnection);
}
