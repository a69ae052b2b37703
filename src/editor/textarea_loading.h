#pragma once
// A whole new text for a TextArea, put into a Scintilla document of its own
// off the user-interface thread (Scintilla's loader), so that showing it
// (TextArea::showLoaded) is a swap of documents: the window is held only
// for as long as freeing the old text takes, not for copying the new one
// in and finding its lines.
//
// Ordered by TextArea::orderLoading on the user-interface thread, made by
// LoadingOrder::make and filled on any one thread at a time, shown by
// TextArea::showLoaded on the user-interface thread. Destroying one that was
// never shown frees its document.

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>
#include <optional>

class ILoader;  // Scintilla's
class QsciScintillaBase;

namespace editor {

class LoadingText {
public:
    LoadingText(LoadingText&& other) noexcept;
    LoadingText& operator=(LoadingText&& other) noexcept;
    ~LoadingText();

    // Appends shown UTF-8. False, and from then on for every part, once the
    // text can no longer be shown as loaded: no memory was left, or it holds
    // a line longer than a text is shown without display breaks at
    // (text::BreakRule's limit).
    bool append(QByteArrayView utf8);
    // Whether it can still be shown as loaded: no part was refused.
    bool shownAsLoaded() const { return m_loader && !m_refused; }

private:
    friend class TextArea;
    friend class LoadingOrder;
    explicit LoadingText(ILoader* loader) : m_loader(loader) {}
    // The loaded Scintilla document, one reference handed to the caller;
    // only when shownAsLoaded().
    void* takeDocument();
    void release();
    bool linesFit(QByteArrayView utf8);

    ILoader* m_loader = nullptr;
    qint64 m_column = 0;  // bytes of the last line so far
    bool m_refused = false;
};

// The making of a LoadingText's document, which may run off the
// user-interface thread: Scintilla makes a new document's room whole, page
// by page, on the thread that asks (0.06-0.3 s for 100 MiB, by machine).
// Built and destroyed on the user-interface thread; make() runs on any one
// thread in between. It asks a hidden view of its own, never shown and
// deaf to the events sent to it, so that nothing on the user-interface
// thread calls into that view's Scintilla meanwhile (asking resets the
// view's line display, so it is never a view that shows a text).
class LoadingOrder {
public:
    LoadingOrder(LoadingOrder&& other) noexcept;
    LoadingOrder& operator=(LoadingOrder&& other) noexcept;
    ~LoadingOrder();

    // The document, with the room ordered; nullopt if Scintilla made none.
    // Throws std::bad_alloc when there is no room.
    std::optional<LoadingText> make() const;

private:
    friend class TextArea;
    explicit LoadingOrder(qint64 room);

    std::unique_ptr<QsciScintillaBase> m_maker;
    qint64 m_room = 0;
};

}  // namespace editor
