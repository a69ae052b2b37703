#pragma once
// A new text that work on threads of its own makes from a text area's
// text, beyond the command that starts it, and that the area shows in its
// place once the work is done: the date rewrite's.
//
// While one lives, the area's text is lent to it: the area takes no change
// (TextArea's header), so the work reads the text where the area keeps it
// (text()). The work hands the new text over whole, or, where the area can
// show it as it comes (its label shows the bytes as they are, and no line
// is too long to show whole), in parts (takePart()). The parts go into a
// Scintilla document of their own, made on a thread of its own as the work
// starts: making its room takes a while, which the work's first pass
// overlaps, and showing the new text is then a swap. Made, shown and
// destroyed on the user-interface thread; text(), takesParts() and
// takePart() may be used from the work's thread. It outlives its work, and
// the area outlives it.

#include <QByteArray>
#include <QByteArrayView>
#include <QPointer>

#include <memory>
#include <optional>

namespace editor {

class TextArea;
class TextView;
struct RewriteLoading;

class TextRewrite {
public:
    // Lends the area's text, and orders the document for its parts where
    // they can be shown as they come. Throws std::logic_error where the
    // text is lent already.
    explicit TextRewrite(TextArea& area);
    // Returns the text, if the work did not; a document still being made
    // goes once it is made, without waiting for it here.
    ~TextRewrite();
    TextRewrite(const TextRewrite&) = delete;
    TextRewrite& operator=(const TextRewrite&) = delete;

    // The text as lent, and its label.
    const QByteArray& text() const { return m_text; }
    int label() const { return m_label; }
    // Whether the new text may come in parts.
    bool takesParts() const { return m_loading != nullptr; }
    // On the work's thread, in order: a part of the new text, put in once
    // its document is made. False, from then on, once one was refused (no
    // room; a line too long to show whole; a first part that starts with a
    // byte-order mark the label reads, or may) or the rewrite abandoned:
    // the work then makes the whole text.
    bool takePart(QByteArrayView part);
    // The work is to end: a takePart() waiting, or to come, is refused.
    void abandon();
    // The work no longer reads the text: the area takes changes again.
    void returnText();
    // Shows the new text in place of the area's, as TextArea::setBytes()
    // does under its label: the parts taken (nullopt), or a whole text.
    // The text must have been returned. Parts that cannot be shown (one
    // was refused) throw std::runtime_error, the area's text as it was.
    void show(std::optional<QByteArray> whole);

private:
    // Lets go of the document: at once where its making is done, else once
    // it is (the view keeps it meanwhile).
    void letLoadingGo();

    struct Lent;  // the area's loan of its text

    QPointer<TextView> m_view;
    std::unique_ptr<Lent> m_lent;
    QByteArray m_text;  // as lent, read in place
    int m_label = 0;
    RewriteLoading* m_loading = nullptr;  // the view's, until let go
};

}  // namespace editor
