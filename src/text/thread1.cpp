#include "text/thread1.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>

namespace {

// A part of a lent text copied between two looks at Stop: well under a
// millisecond.
constexpr qsizetype kCopyPart = qsizetype(1) << 20;

}  // namespace

Thread1::Thread1(QByteArray text, text::DateField field, Handback handback, const text::EncodingRow& encoding)
    : m_text(std::move(text)),
      m_field(field),
      m_handback(std::move(handback)),
      m_encoding(encoding),
      m_thread(start([this](std::stop_token stop) { Event_Run(std::move(stop)); })) {}

Thread1::~Thread1() = default;  // std::jthread requests stop and joins

void Thread1::stop() {
    m_thread.request_stop();
    m_textReleased.wait(false);
}

std::optional<QByteArray> Thread1::takeText(const std::stop_token& stop) {
    const auto release = qScopeGuard([this] {
        m_text = QByteArray();
        m_textReleased.test_and_set();
        m_textReleased.notify_all();
    });
    if (m_text.isDetached())
        return std::move(m_text);
    QByteArray copy(m_text.size(), Qt::Uninitialized);
    for (qsizetype at = 0; at < m_text.size(); at += kCopyPart) {
        if (stop.stop_requested())
            return std::nullopt;
        std::memcpy(copy.data() + at, m_text.constData() + at, std::min(kCopyPart, m_text.size() - at));
    }
    return copy;
}

void Thread1::Event_Run(std::stop_token stop) {
    Result result;
    try {
        std::optional<QByteArray> text = takeText(stop);
        if (!text)
            return;  // stopped while copying
        auto rewritten = scan(std::move(*text), m_encoding, m_field, stop, text::dateGenerator());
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
