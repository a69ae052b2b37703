#pragma once
// A whole new text for a TextView, put into a Scintilla document of its own
// off the user-interface thread (Scintilla's loader), so that showing it is
// a swap of documents: the window is held only for as long as the swap
// takes, not for copying the new text in and finding its lines. Every
// whole-text change of the area comes in this way (TextSwap: setBytes, a
// relabelling, Replace, the appends onto a text the user has not edited);
// the date rewrite fills one itself, as its worker goes
// (TextSwap::orderLoading, TextSwap::showLoaded). Two appends go into the
// shown document instead, to keep the user's undo history: one after the
// user's edits, into the document put aside (DocumentAside, below), and
// the redo of an undone append, in place (TextView::appendInPlace).
//
// Ordered on the user-interface thread, made by LoadingOrder::make and
// filled on any one thread at a time, shown on the user-interface thread.
// Destroying one that was never shown frees its document.

#include "editor/scintilla_document.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class ILoader;  // Scintilla's
class QsciScintillaBase;

namespace editor {

// Whether lines stay within the length a whole text is shown without
// display breaks at (text::BreakRule's limit), followed across the parts of
// a text as they come.
class LineFit {
public:
    // Goes on from a last line of `column` bytes.
    explicit LineFit(qint64 column = 0) : m_column(column) {}
    // Whether every line, the one `utf8` goes on with included, fits; follows
    // the last line's length (all of it where a line is too long). Lines end
    // at a line feed, or within a long run between two, at a carriage return.
    bool fits(QByteArrayView utf8);
    // The last line goes on with `utf8`, whatever its lines.
    void goOn(QByteArrayView utf8);

private:
    qint64 m_column = 0;  // bytes of the last line so far
};

class LoadingText {
public:
    LoadingText(LoadingText&& other) noexcept;
    LoadingText& operator=(LoadingText&& other) noexcept;
    ~LoadingText();

    // Appends shown UTF-8. False, and from then on for every part, once the
    // text can no longer be shown as loaded: no memory was left, it holds a
    // line longer than a text is shown without display breaks at
    // (text::BreakRule's limit), or it grew past what a document made for a
    // smaller text holds (ScintillaDocument::optionsFor); the last two come
    // again whole.
    bool append(QByteArrayView utf8);
    // Appends shown UTF-8 known to hold no line too long to show whole (its
    // display breaks placed, or the whole text checked before): its lines
    // are not looked at. Throws std::bad_alloc where Scintilla has no room,
    // or its document does not hold it.
    void appendFitting(QByteArrayView utf8);
    // Whether it can still be shown as loaded: no part was refused.
    bool shownAsLoaded() const { return m_loader && !m_refused; }
    // Whether a whole text holds no line too long to show whole.
    static bool fits(QByteArrayView utf8) { return LineFit().fits(utf8); }
    // Whether a part was refused for want of memory (else for a long line).
    bool outOfRoom() const { return m_outOfRoom; }
    // The bytes appended so far.
    qint64 length() const { return m_length; }

private:
    friend class TextSwap;
    friend class LoadingOrder;
    LoadingText(ILoader* loader, qint64 holds) : m_loader(loader), m_holds(holds) {}
    // The loaded Scintilla document, released through `via`; only when
    // shownAsLoaded().
    ScintillaDocument takeDocument(QsciScintillaBase& via);
    void release();

    ILoader* m_loader = nullptr;
    qint64 m_holds = 0;  // the bytes its document holds
    LineFit m_lines;
    qint64 m_length = 0;
    bool m_refused = false;
    bool m_outOfRoom = false;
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

    // The document, with the room ordered, or with room for `room` bytes;
    // nullopt if Scintilla made none. Throws std::bad_alloc when there is
    // no room.
    std::optional<LoadingText> make() const { return make(m_room); }
    std::optional<LoadingText> make(qint64 room) const;
    // Lets go of a document with one reference left, which no view shows:
    // its room is freed on the thread that asks.
    void release(ScintillaDocument document) const;

private:
    friend class TextSwap;
    friend class LettingGo;
    explicit LoadingOrder(qint64 room = 0);

    std::unique_ptr<QsciScintillaBase> m_maker;
    qint64 m_room = 0;
};

// A view's document taken out of it for a while, so that it can be changed
// while the view shows another (TextSwap's appends after the user's edits,
// which must keep the document's undo history): held meanwhile by a hidden
// view of its own, as a LoadingOrder's, with undo not recorded and
// read-only lifted. Making its room (Scintilla writes a larger room whole,
// page by page) tells no view, and runs on any one thread while nothing
// else asks this one; a change of its text is told to the view that holds
// it, whose bookkeeping (its line display, its scroll bars) belongs to the
// user-interface thread, and is made there. Made and destroyed on the
// user-interface thread.
//
// One thread asks it at a time, and hands it to the next explicitly: the
// thread that makes it owns it, handOver() leaves it to nobody and
// takeOver() makes the calling thread its owner. Every call from a thread
// that does not own it ends the program (qFatal): Scintilla is not built
// for the sanitizers, which cannot see two threads inside it.
class DocumentAside {
public:
    // Its hidden view, made before a document leaves the view that shows
    // it, so that a view that cannot be had loses none: throws
    // std::bad_alloc where there is no room for it.
    DocumentAside();
    ~DocumentAside();
    DocumentAside(const DocumentAside&) = delete;
    DocumentAside& operator=(const DocumentAside&) = delete;

    // The calling thread, its owner, lets it go, until a thread takes it
    // over (none may own it then).
    void handOver();
    void takeOver();

    // Holds `document` with a reference of its own.
    void hold(const ScintillaDocument& document);

    qint64 length() const;
    qint64 lineCount() const;
    // `length` bytes of the text from `from`, where Scintilla keeps them:
    // valid until the text or its room next changes.
    QByteArrayView range(qint64 from, qint64 length) const;
    // Room for a text of `size` bytes in all, made here, on any one thread.
    // Throws std::bad_alloc where there is no room for it (base::roomFor,
    // asked first), Scintilla could not make it, or the document, made for
    // a smaller text, does not hold it (ScintillaDocument::optionsFor).
    void makeRoom(qint64 size);
    // On the user-interface thread: appends text, and removes the text from
    // a position on.
    void append(QByteArrayView utf8);
    void removeFrom(qint64 position);

    // Tests act out a hidden view that cannot be made: run before it is.
    using Making = void (*)();
    static inline Making makingHolder = nullptr;

private:
    // Ends the program unless the calling thread owns it.
    void asked() const;

    std::unique_ptr<QsciScintillaBase> m_holder;
    std::atomic<std::thread::id> m_owner;
};

}  // namespace editor
