#include "editor/text_rewrite.h"

#include "editor/rewrite_loading.h"
#include "editor/textarea.h"
#include "editor/textarea_view.h"
#include "text/encodings.h"

#include <QCoreApplication>

#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace editor {

struct TextRewrite::Lent {
    explicit Lent(TextView& view) : loan(view.lend()) {}
    TextView::Loan loan;
};

void RewriteLoading::settle(std::optional<LoadingText> document) {
    {
        const std::lock_guard lock(mutex);
        text = std::move(document);
        made = true;
    }
    settled.notify_all();
}

TextRewrite::TextRewrite(TextArea& area) : m_view(area.m_view) {
    TextView& view = *area.m_view;
    if (view.isLent())
        throw std::logic_error("the text area's text is lent");
    m_lent = std::make_unique<Lent>(view);
    m_text = m_lent->loan.bytes();
    m_label = m_lent->loan.label();
    m_loading = view.orderRewrite(view.byteLength());
    if (!m_loading)
        return;
    // Settled whatever happens: the work waits for it.
    try {
        m_loading->maker = std::jthread([loading = m_loading, shown = m_view] {
            std::optional<LoadingText> made;
            try {
                if (const TextSwap::Pause pause = TextSwap::makingPause.load())
                    pause();
                made = loading->order.make();
            } catch (const std::bad_alloc&) {
                // No room: the work makes the whole text instead.
            }
            loading->settle(std::move(made));
            loading->done = true;
            // Should its rewrite have let go of it meanwhile, it goes now
            // rather than with the next one.
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application,
                    [shown] {
                        if (shown)
                            shown->reapLoadings();
                    },
                    Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        m_loading->settle(std::nullopt);  // no thread to make it: the text comes whole
    } catch (const std::bad_alloc&) {
        m_loading->settle(std::nullopt);  // nor room for one
    }
}

TextRewrite::~TextRewrite() {
    abandon();
    letLoadingGo();
    m_lent.reset();
}

bool TextRewrite::takePart(QByteArrayView part) {
    RewriteLoading* const loading = m_loading;
    if (!loading)
        return false;
    std::unique_lock lock(loading->mutex);
    if (!loading->settled.wait(lock, loading->abandoned.get_token(), [loading] { return loading->made; }))
        return false;
    // A text that starts with a mark its label reads, or may (a first part
    // shorter than a mark), is never shown as it comes: it comes whole, and
    // is shown with its mark kept apart (TextModel::showingFor).
    if (loading->text && loading->text->length() == 0 && !part.isEmpty() &&
        text::mayLeadWithMark(part, text::encodingRow(m_label)))
        loading->text.reset();
    if (loading->text && !loading->text->append(part))
        loading->text.reset();  // refused: the whole text comes instead, without it
    return loading->text.has_value();
}

void TextRewrite::abandon() {
    if (m_loading && m_view)
        m_loading->abandoned.request_stop();
}

void TextRewrite::returnText() { m_lent.reset(); }

void TextRewrite::show(std::optional<QByteArray> whole) {
    if (m_lent || !m_view)
        throw std::logic_error("no rewritten text to show");
    TextView& view = *m_view;
    if (whole) {
        letLoadingGo();
        view.setBytes(std::move(*whole), view.label());
        return;
    }
    std::optional<LoadingText> loaded;
    if (m_loading) {
        // The work took its last part, so the document was settled before:
        // its maker ends at once.
        if (m_loading->maker.joinable())
            m_loading->maker.join();
        loaded = std::move(m_loading->text);
    }
    letLoadingGo();
    if (!loaded || !view.showLoaded(std::move(*loaded)))
        throw std::runtime_error("the rewritten text could not be shown");  // the text stays as it was
}

void TextRewrite::letLoadingGo() {
    // Gone with its view, where the view went first.
    if (!m_loading || !m_view) {
        m_loading = nullptr;
        return;
    }
    m_loading->abandoned.request_stop();
    m_loading->released = true;
    m_loading = nullptr;
    if (m_view)
        m_view->reapLoadings();
}

}  // namespace editor
