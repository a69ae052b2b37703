#include "text/thread1.h"

#include "base/huge_pages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>

namespace {

// A part of a lent text copied, or rewritten and taken, between two looks at
// Stop: about a millisecond.
constexpr qsizetype kCopyPart = qsizetype(1) << 20;

}  // namespace

Thread1::Thread1(QByteArray text, text::DateField field, Handback handback, const text::EncodingRow& encoding,
                 text::DatePartTaker takePart)
    : m_text(std::move(text)),
      m_field(field),
      m_handback(std::move(handback)),
      m_encoding(encoding),
      m_takePart(std::move(takePart)),
      m_thread(start([this](std::stop_token stop) { Event_Run(std::move(stop)); })) {}

Thread1::~Thread1() = default;  // std::jthread requests stop and joins

void Thread1::stop() {
    m_thread.request_stop();
    m_textReleased.wait(false);
}

void Thread1::releaseText() {
    m_text = QByteArray();
    m_textReleased.test_and_set();
    m_textReleased.notify_all();
}

std::optional<QByteArray> Thread1::takeText(const std::stop_token& stop) {
    const auto release = qScopeGuard([this] { releaseText(); });
    if (m_text.isDetached())
        return std::move(m_text);
    QByteArray copy(m_text.size(), Qt::Uninitialized);
    base::adviseHugePages(copy.constData(), std::size_t(copy.size()));
    for (qsizetype at = 0; at < m_text.size(); at += kCopyPart) {
        if (stop.stop_requested())
            return std::nullopt;
        std::memcpy(copy.data() + at, m_text.constData() + at, std::min(kCopyPart, m_text.size() - at));
    }
    return copy;
}

// The rewrite handed on in parts; nullopt when stopped, or when a part was
// refused. The lent text is read until the last part is taken (stop() waits
// no longer than one part) and let go of when the run ends.
std::optional<Thread1::Result> Thread1::rewriteInParts(const std::stop_token& stop) {
    const auto count = scanInParts.load()(m_text, m_field, stop, text::dateGenerator(), m_takePart, kCopyPart);
    if (!count)
        return std::nullopt;
    return Result{.count = *count, .inParts = true};
}

std::optional<Thread1::Result> Thread1::rewriteWhole(const std::stop_token& stop) {
    std::optional<QByteArray> text = takeText(stop);
    if (!text)
        return std::nullopt;  // stopped while copying
    auto rewritten = scan.load()(std::move(*text), m_encoding, m_field, stop, text::dateGenerator());
    if (!rewritten)
        return std::nullopt;  // stopped: nothing to hand back
    return Result{.text = std::move(rewritten->text), .count = rewritten->count};
}

void Thread1::Event_Run(std::stop_token stop) {
    // However the run ends, the lent text is let go of by then.
    const auto released = qScopeGuard([this] { releaseText(); });
    Result result;
    try {
        std::optional<Result> done;
        if (m_takePart && text::isAsciiTransparent(m_encoding)) {
            // The count goes ahead: the timer that hands the outcome back
            // runs while the parts are taken.
            const std::optional<std::int64_t> count = text::countDates(m_text, m_field, stop, kCopyPart);
            if (!count)
                return;  // stopped
            handBack(stop, Result{.count = *count, .complete = false});
            done = rewriteInParts(stop);
        }
        if (!done && !stop.stop_requested())
            done = rewriteWhole(stop);
        if (!done)
            return;  // stopped
        result = std::move(*done);
    } catch (const std::exception&) {
        result = Result{.error = text::dateRewriteError(m_field)};
    }
    handBack(stop, std::move(result));
}

void Thread1::handBack(const std::stop_token& stop, Result result) const {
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
