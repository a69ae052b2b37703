#pragma once
// A whole new text for a TextArea, put into a Scintilla document of its own
// off the user-interface thread (Scintilla's loader), so that showing it
// (TextArea::showLoaded) is a swap of documents: the window is held only
// for as long as freeing the old text takes, not for copying the new one
// in and finding its lines.
//
// Made by TextArea::startLoading and shown by TextArea::showLoaded on the
// user-interface thread; filled in between on any one thread at a time.
// Destroying one that was never shown frees its document.

#include <QByteArrayView>
#include <QtGlobal>

class ILoader;  // Scintilla's

namespace platform {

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

}  // namespace platform
