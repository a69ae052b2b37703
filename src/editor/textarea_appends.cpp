// TextSwap's appends (textarea_swap.h): open, the paste button, a dropped
// text, appendBytes.
//
// - An append makes a document of the old shown text followed by the new
//   one (IntoNewDocument): the old text is copied in where Scintilla keeps
//   it, unchanged meanwhile. Scintilla keeps its undo history with its
//   document: only the program's appends, which it records as markers
//   alone, are given to the new document again.
// - Where the history holds more (the user's edits), the shown document
//   takes the appended text itself (appendAside): making its room writes
//   all of it, old and new, as a new document's does, so it is put aside
//   (DocumentAside), its room made off the user-interface thread and its
//   text put in there in steps of a few MiB (IntoAside), the window
//   answering between them. Then it comes back, the append one step of its
//   undo history.

#include "base/parallel.h"
#include "base/room.h"
#include "editor/textarea_making.h"
#include "editor/textarea_swap.h"
#include "platform/while_answering.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace editor {

// The shown text the making copies, where Scintilla keeps it.
struct TextSwap::Before {
    QByteArray shown;  // in place, unchanged until the swap
    qint64 column = 0;
    bool asSource = true;
    // An empty text: its label's row, whose mark the appended bytes may
    // start with (kept apart, never shown); else none.
    const text::EncodingRow* startsUnder = nullptr;
};

// A text added after the shown one, as the making gets it.
struct TextSwap::Added {
    text::DisplayText shown;
    QByteArray source;
};

namespace {

// The lines a text adds to Scintilla's, where it follows a carriage return
// or not (`afterCr`, then whether it ends with one): each carriage return
// and each line feed that follows none ends a line, as Scintilla counts
// them. Found with memchr, which runs at memory speed, where counting byte
// by byte took 1 ms a MiB.
qint64 lineEnds(QByteArrayView text, bool& afterCr) {
    qint64 count = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end; ++at, ++count) {
        at = static_cast<const char*>(std::memchr(at, '\r', std::size_t(end - at)));
        if (!at)
            break;
    }
    for (const char* at = begin; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (!at)
            break;
        if (!(at == begin ? afterCr : at[-1] == '\r'))
            ++count;
    }
    if (!text.isEmpty())
        afterCr = text.back() == '\r';
    return count;
}

// Shown text goes into a document put aside this much at a time, a step on
// the user-interface thread: Scintilla copies it into room made before and
// finds its lines, a few milliseconds a step.
constexpr qint64 kStepBytes = qint64{4} << 20;

// The document put aside owned by the calling thread for a scope
// (DocumentAside::takeOver).
class Owning {
public:
    explicit Owning(DocumentAside& aside) : m_aside(aside) { m_aside.takeOver(); }
    ~Owning() { m_aside.handOver(); }
    Owning(const Owning&) = delete;
    Owning& operator=(const Owning&) = delete;

private:
    DocumentAside& m_aside;
};

// The end of a document put aside, which an append continues: found on the
// user-interface thread before the making takes the document over.
struct AsideEnd {
    qint64 length = 0;
    qint64 lineCount = 0;
    qint64 column = 0;     // the bytes of its last line
    bool afterCr = false;  // whether it ends with a carriage return
};

class IntoAside final : public AppendInto {
public:
    // The steps are handed to `here`, and the text for the next one is
    // taken while one runs there. Owns the document while it lives, but for
    // the steps: what the making needs of it (its length, its lines) is
    // counted here, never asked while a step runs.
    IntoAside(DocumentAside& aside, const platform::StepHere& here, const AsideEnd& end)
        : m_owning(aside),
          m_aside(aside),
          m_here(here),
          m_oldLength(end.length),
          m_length(end.length),
          m_oldLineCount(end.lineCount),
          m_lineCount(end.lineCount),
          m_oldAfterCr(end.afterCr),
          m_afterCr(end.afterCr),
          m_column(end.column),
          m_lines(end.column) {}
    // A step still under way reads what is kept here: it ends first. Its
    // failure is not told where one already is, which brought us here.
    ~IntoAside() {
        try {
            finish();
        } catch (...) {
            // The failure that ended the append is the one told.
        }
    }
    IntoAside(const IntoAside&) = delete;
    IntoAside& operator=(const IntoAside&) = delete;
    void room(qint64 size) override {
        finish();
        const qint64 wanted = TextSwap::roomAfter(m_oldLength, size);
        if (wanted <= m_room)
            return;
        m_aside.makeRoom(wanted);
        m_room = wanted;
    }
    bool append(QByteArrayView utf8) override {
        if (m_refused || !m_lines.fits(utf8)) {
            m_refused = true;
            return false;
        }
        m_waiting.append(utf8);
        if (m_waiting.size() >= kStepBytes)
            stepWaiting();
        return true;
    }
    void appendFitting(QByteArrayView utf8) override {
        room(utf8.size());
        handOn();
        for (qsizetype at = 0; at < utf8.size(); at += kStepBytes)
            step(utf8.sliced(at, std::min<qsizetype>(kStepBytes, utf8.size() - at)));
        finish();  // the steps read `utf8`
        m_lines.goOn(utf8);
    }
    bool refused() const override { return m_refused; }
    // A step without room throws.
    bool outOfRoom() const override { return false; }
    void takeBack() override {
        finish();
        m_waiting.resize(0);
        // From the end, a step at a time, the length asked there: a step
        // that failed may have left some of its text.
        bool more = true;
        while (more) {
            handOver([this, &more] {
                const qint64 length = m_aside.length();
                if (length > m_oldLength)
                    m_aside.removeFrom(std::max(m_oldLength, length - kStepBytes));
                more = m_aside.length() > m_oldLength;
            });
            finish();
        }
        m_length = m_oldLength;
        m_lineCount = m_oldLineCount;
        m_afterCr = m_oldAfterCr;
        m_refused = false;
        m_lines = LineFit(m_column);
    }
    // Once the steps are done (appendFitting() returned, or after handOn()).
    QByteArrayView oldText() const override { return m_aside.range(0, m_oldLength); }
    // What waits to go in goes, and is in on return.
    void handOn() {
        stepWaiting();
        finish();
    }

private:
    // What waits goes in with a step of its own, while the text for the
    // next one is taken.
    void stepWaiting() {
        if (m_waiting.isEmpty())
            return;
        step(m_waiting);
        // Its room serves the text for the next step.
        std::swap(m_waiting, m_handedOn);
        m_waiting.resize(0);
    }
    // Hands `utf8` to a step of its own, once the one before has ended; it
    // is to live until the next step, or finish().
    void step(QByteArrayView utf8) {
        // More than the room told (a file that grew while it was read): the
        // room grows here, not in the step.
        room(m_length - m_oldLength + utf8.size());
        // Scintilla's index of line starts grows as a step's lines go in, by
        // a third of itself or more at a time, and one it cannot grow leaves
        // the document broken (every later change ignored): a step whose
        // lines could want a larger index than can be had is refused before
        // it goes in.
        bool afterCr = m_afterCr;
        const qint64 lines = m_lineCount + lineEnds(utf8, afterCr);
        if (!base::roomFor(std::size_t(lines * kIndexBytesALine)))
            throw std::bad_alloc();
        handOver([this, utf8] { m_aside.append(utf8); });
        m_length += utf8.size();
        m_lineCount = lines;
        m_afterCr = afterCr;
    }
    // Hands `change` to the user-interface thread with the document, which
    // comes back once the step has ended (finish()).
    void handOver(std::function<void()> change) {
        m_step = [this, change = std::move(change)] {
            const Owning owning(m_aside);
            change();
        };
        m_underWay = true;
        m_aside.handOver();
        m_here.handOver(m_step);
    }
    // Returns once the step under way has ended, its failure thrown here.
    void finish() {
        if (!std::exchange(m_underWay, false))
            return;
        const auto back = qScopeGuard([this] { m_aside.takeOver(); });
        m_here.waitForStep();
    }
    // The bytes a line start takes in an index grown by a third: eight a
    // line start in a large document, rounded up.
    static constexpr qint64 kIndexBytesALine = 12;

    const Owning m_owning;  // first: handed over last
    DocumentAside& m_aside;
    const platform::StepHere& m_here;
    const qint64 m_oldLength;
    qint64 m_length;  // the document's, as the steps handed on leave it
    const qint64 m_oldLineCount;
    qint64 m_lineCount;  // its lines, likewise
    const bool m_oldAfterCr;
    bool m_afterCr;  // whether it ends with a carriage return
    const qint64 m_column;
    LineFit m_lines;
    qint64 m_room = 0;
    bool m_refused = false;
    QByteArray m_waiting;   // taken, to go in with the next step
    QByteArray m_handedOn;  // going in with the step under way
    std::function<void()> m_step;
    bool m_underWay = false;  // a step was handed over and has not ended yet
};

// The appended text, given whole, after the old shown text (on the making
// thread); `startsUnder`: the old text is empty, its label's row
// (TextModel::appendingTo).
MadeText appending(AppendInto& into, qint64 column, bool asSource, text::DisplayText&& added, QByteArray&& source,
                   const text::EncodingRow* startsUnder) {
    TextModel::Appending appending = TextModel::appendingTo(asSource, added, source, column, startsUnder);
    added = {};
    source = {};
    MadeText made;
    into.room(appending.utf8.size());
    made.added = appending.utf8.size();
    made.piece = std::move(appending.piece);
    into.appendFitting(appending.utf8);
    appending.utf8 = {};  // let go of once in
    if (asSource && made.piece)
        made.oldAsBytes = base::copyOf(into.oldText());
    return made;
}

// The text `fill` hands on in pieces (TextSwap::appendInPieces), after the
// old shown text, which ends in a last line of `column` bytes, is its own
// bytes or not (`asSource`) and is empty or not (`startsUnder`, as
// appending() takes it), under the label `row`, in the text's byte order
// `order` (TextModel::orderForAppends()).
MadeText appendingInPieces(AppendInto& into, const Fill& fill, qint64 column, bool asSource,
                           const text::EncodingRow* startsUnder, int row, const text::EncodingRow* order) {
    if (asSource && text::isUtf8Row(row)) {
        // UTF-8 shown as it is: the pieces go in as they come.
        MadeText made;
        switch (putAsItComes(into, fill, made.added, startsUnder)) {
        case AsItCame::Loaded:
            return made;
        case AsItCame::Failed:
            return MadeText{.read = false};
        case AsItCame::LineTooLong:
        case AsItCame::Marked:
            break;
        }
        QByteArray bytes;
        if (!readWhole(fill, bytes))
            return MadeText{.read = false};
        text::DisplayText shown{bytes, text::DisplayMap::identity(bytes.size())};
        return appending(into, column, true, std::move(shown), std::move(bytes), startsUnder);
    }
    QByteArray bytes;
    if (!readWhole(fill, bytes))
        return MadeText{.read = false};
    text::DisplayText shown = text::toDisplay(bytes, TextModel::readingOf(order, row, bytes));
    return appending(into, column, asSource, std::move(shown), std::move(bytes), startsUnder);
}

}  // namespace

void TextSwap::appendBytes(const QByteArray& bytes) {
    appendAdded([bytes = QByteArray(bytes),
                 &row = TextModel::readingOf(model().orderForAppends(), model().label(), bytes)]() mutable {
        text::DisplayText shown = text::toDisplay(bytes, row);
        return Added{std::move(shown), std::exchange(bytes, {})};
    });
}

void TextSwap::appendText(QByteArray utf8) {
    appendAdded([this, utf8 = std::move(utf8)]() mutable {
        TextModel::Putting putting = model().puttingUtf8(std::exchange(utf8, {}));
        MappedPiece piece = putting.piece.source.isNull() ? model().pieceFor(putting.shown) : std::move(putting.piece);
        return Added{{std::move(putting.shown), std::move(piece.map)}, std::move(piece.source)};
    });
}

namespace {

// The bytes of characters as UTF-8, counted in shares at once: a pair of
// surrogates is four, a lone one three (U+FFFD). Room is made with this.
qint64 utf8Size(QStringView characters) {
    const std::size_t shares = characters.size() >= base::kPageSharesFrom ? base::parallelShares() : 1;
    std::vector<qint64> counts(shares);
    base::runInParallel(shares, [&](std::size_t share) {
        const qsizetype from = characters.size() * qsizetype(share) / qsizetype(shares);
        const qsizetype to = characters.size() * qsizetype(share + 1) / qsizetype(shares);
        qint64 count = 0;
        for (qsizetype at = from; at < to; ++at) {
            const char16_t unit = characters[at].unicode();
            if (unit < 0x80)
                count += 1;
            else if (unit < 0x800)
                count += 2;
            else if (QChar::isHighSurrogate(unit) && at + 1 < characters.size() &&
                     QChar::isLowSurrogate(characters[at + 1].unicode()))
                count += 4;
            else if (!(QChar::isLowSurrogate(unit) && at > 0 && QChar::isHighSurrogate(characters[at - 1].unicode())))
                count += 3;
        }
        counts[share] = count;
    });
    qint64 size = 0;
    for (const qint64 count : counts)
        size += count;
    return size;
}

// Characters converted to UTF-8 this many at a time.
constexpr qsizetype kCharactersAPiece = qsizetype{1} << 20;

}  // namespace

void TextSwap::appendCharacters(const QString& characters) {
    // Other labels write characters through their converter, whole.
    if (!text::isUtf8Row(model().label())) {
        appendText(characters.toUtf8());
        return;
    }
    // UTF-8 writes every character as its UTF-8, made in pieces as they go
    // in: the characters, their whole UTF-8 and the new document are never
    // held at once.
    appendInPieces([characters](const Room& room, const Append& append) {
        room(utf8Size(characters));
        for (qsizetype at = 0; at < characters.size();) {
            qsizetype length = std::min(kCharactersAPiece, characters.size() - at);
            if (at + length < characters.size() && characters.at(at + length - 1).isHighSurrogate())
                --length;  // a pair kept whole
            append(QStringView(characters).sliced(at, length).toUtf8());
            at += length;
        }
        return true;
    });
}

void TextSwap::appendAdded(const std::function<Added()>& added) {
    refuseWhileLent();
    showBytesFirst();
    const Before before = beforeAppending();
    const auto making = [&](AppendInto& into) {
        Added text = added();
        return appending(into, before.column, before.asSource, std::move(text.shown), std::move(text.source),
                         before.startsUnder);
    };
    if (!model().onlyAppendsDone()) {
        appendAside(before, making);
        return;
    }
    MadeText made = makeNew([&](const LoadingOrder& order) {
        IntoNewDocument into(order, before.shown);
        MadeText made = making(into);
        made.text = into.take();
        return made;
    });
    showMade(std::move(made), true, model().label());
}

namespace {

// The bytes of the shown text's last line, which an append continues.
qint64 lastLineLength(QsciScintillaBase& view) {
    const qint64 length = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const qint64 lastLine =
        view.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(length));
    return length - view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine));
}

}  // namespace

TextSwap::Before TextSwap::beforeAppending() {
    // In one piece, so that nothing the area reads meanwhile moves
    // Scintilla's gap under the making.
    return {m_view.shown().whole(), lastLineLength(scintilla()), model().shownAsSource(),
            model().byteLength() == 0 ? &text::encodingRow(model().label()) : nullptr};
}

bool TextSwap::appendInPieces(const std::function<bool(const Room&, const Append&)>& fill) {
    refuseWhileLent();
    showBytesFirst();
    const Before before = beforeAppending();
    const int row = model().label();
    const text::EncodingRow* order = model().orderForAppends();
    const auto making = [&](AppendInto& into) {
        return appendingInPieces(into, fill, before.column, before.asSource, before.startsUnder, row, order);
    };
    if (!model().onlyAppendsDone())
        return appendAside(before, making);
    MadeText made = makeNew([&](const LoadingOrder& order) {
        IntoNewDocument into(order, before.shown);
        MadeText made = making(into);
        if (made.read)
            made.text = into.take();
        return made;
    });
    if (!made.read)
        return false;
    showMade(std::move(made), true, model().label());
    return true;
}

TextSwap::Kept TextSwap::keep() {
    QsciScintillaBase& view = scintilla();
    return {view.SendScintilla(QsciScintillaBase::SCI_GETANCHOR),
            view.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
            view.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                               view.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)),
            view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), m_view.markedRanges()};
}

void TextSwap::putBack(const Kept& kept) {
    m_view.placeSelection(kept.anchor, kept.caret);
    QsciScintillaBase& view = scintilla();
    view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                       view.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, kept.firstLine));
    view.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, kept.xOffset);
}

// The shown document put aside for an append, the view showing an empty
// document in its place meanwhile and the area busy, as while a replacement
// is made (a copy of the old text to show would cost as much time and room
// as the text before the append); made and destroyed on the user-interface
// thread.
class TextSwap::Aside {
public:
    // The hidden view that holds the document is made before the document
    // leaves the view: where it cannot be had (std::bad_alloc), or cannot
    // take the document, the view shows it as before.
    Aside(TextSwap& swap, const Kept& kept, qint64 oldLength)
        : m_swap(swap), m_kept(kept), m_oldLength(oldLength), m_aside(std::in_place), m_wrapHeld(swap.m_view) {
        m_document = swap.swapIn(swap.newDocument());
        try {
            m_aside->hold(m_document);
        } catch (...) {
            comeBack();
            throw;
        }
        swap.m_view.setReplacing(true);
    }
    // Back as it was where the append did not come in: what went in before a
    // failure goes, here, where the append did not take it back itself.
    ~Aside() {
        if (m_document) {
            if (m_aside->length() > m_oldLength)
                m_aside->removeFrom(m_oldLength);
            comeBack();
        }
        shown();
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    DocumentAside& document() { return *m_aside; }
    // Shown again, with what was appended, its lines not wrapped until the
    // area has followed the append (shown()).
    void comeBack() {
        m_aside.reset();
        m_swap.swapIn(std::move(m_document)).reset();
    }
    // Wrapped again, with what the user had of it, the area no longer busy.
    void shown() {
        if (std::exchange(m_shown, true))
            return;
        m_wrapHeld.restore();
        m_swap.putBack(m_kept);
        m_swap.m_view.setReplacing(false);
    }

private:
    TextSwap& m_swap;
    const Kept& m_kept;  // the append's, which outlives this
    const qint64 m_oldLength;
    std::optional<DocumentAside> m_aside;
    WrapHeld m_wrapHeld;
    bool m_shown = false;
    ScintillaDocument m_document;  // until it comes back
};

bool TextSwap::appendAside(const Before& before, const std::function<MadeText(AppendInto& into)>& making) {
    const qint64 oldLength = before.shown.size();
    const Kept kept = keep();
    // The pixels stay until the append is in, as a replacement's do.
    scintilla().viewport()->setUpdatesEnabled(false);
    const auto shown = qScopeGuard([this] { scintilla().viewport()->setUpdatesEnabled(true); });
    Aside aside(*this, kept, oldLength);
    const AsideEnd end{oldLength, aside.document().lineCount(), before.column, before.shown.endsWith('\r')};
    MadeText made;
    {
        // The making owns the document while it runs, but for its steps.
        aside.document().handOver();
        const auto back = qScopeGuard([&] { aside.document().takeOver(); });
        whileLent([&](const platform::StepHere& here) {
            if (const Pause pause = makingPause.load())
                pause();
            IntoAside into(aside.document(), here, end);
            made = making(into);
            if (made.read)
                into.handOn();
        });
    }
    if (!made.read)
        return false;
    aside.comeBack();
    // One step of Scintilla's undo history, apart from the user's typing
    // before and after it: a marker, without a copy of the text, which the
    // area undoes and redoes from the model's History.
    scintilla().SendScintilla(QsciScintillaBase::SCI_ADDUNDOACTION, 0UL, 0L);
    if (made.oldAsBytes)
        model().mapAs(*made.oldAsBytes);
    // Scintilla told nothing of this change: the reader's units follow here.
    m_view.unitsInserted(oldLength, made.added);
    model().appended(oldLength, made.added, std::move(made.piece));
    aside.shown();
    m_view.tellAccessibleInserted(oldLength, made.added);
    m_view.tellTextChange();
    return true;
}

}  // namespace editor
