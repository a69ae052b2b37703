// TextSwap (textarea_swap.h): the making of a new text off the
// user-interface thread, the swap that shows it, and what the area lets go
// of.
//
// - A replacement of bytes shown as themselves (a UTF-8 label, no display
//   breaks: the bytes are Scintilla's document) by others (setBytes,
//   replaceInPieces, Clear) is made beside the old text, which stays shown
//   and goes after the swap. Replace hands its new text on in pieces as it
//   makes it, into the new document (replaceInPieces): the old document, a
//   whole result and the new document are never held at once.
// - A relabelling, and a replacement of bytes kept apart from what is shown
//   (bytes and map), let the old shown text go first, the bytes kept (a
//   relabelling of the area's own bytes copies them apart first): held
//   beside the display text, its map and the new document, the old
//   document would add a whole text to a relabelling's peak. The old
//   document is freed on the making thread, before the new one is made;
//   its pixels stay until the new text is in. The new text shows from the
//   top, with no undo of the old one.
// - The date rewrite's worker reads the shown text while it fills its new
//   document (orderLoading, showLoaded), which is swapped in for it.

#include "editor/textarea_swap.h"

#include "base/parallel.h"
#include "base/room.h"
#include "editor/quiet_notices.h"
#include "editor/rewrite_loading.h"
#include "editor/textarea_making.h"
#include "platform/while_answering.h"
#include "text/display_breaks.h"

#include <QAccessible>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace editor {

TextSwap::TextSwap(SwapView& view) : m_view(view) {}

TextSwap::~TextSwap() = default;

void TextSwap::refuseWhileLent() const {
    if (isLent())
        throw std::logic_error("the text area's text is lent");
}

TextSwap::Loan::Loan(TextSwap& swap)
    : m_view(&swap.scintilla()), m_swap(&swap), m_bytes(swap.model().bytesInPlace()), m_label(swap.model().label()) {
    ++swap.m_lent;
}

TextSwap::Loan::Loan(Loan&& other) noexcept
    : m_view(std::exchange(other.m_view, nullptr)),
      m_swap(other.m_swap),
      m_bytes(std::move(other.m_bytes)),
      m_label(other.m_label) {}

TextSwap::Loan::~Loan() {
    if (m_view)
        m_swap->loanReturned();
}

TextSwap::Loan TextSwap::lend() { return Loan(*this); }

void TextSwap::loanReturned() {
    if (--m_lent > 0 || !std::exchange(m_showAgainWhenReturned, false))
        return;
    showBytesAgainLater();
}

void TextSwap::editNotFollowed() {
    m_editFailed = true;
    showBytesAgainLater();
}

void TextSwap::editedUnfollowed() {
    if (std::exchange(m_showAgainAtEdit, false))
        showBytesAgainLater();
}

void TextSwap::showBytesAgainLater() {
    QMetaObject::invokeMethod(
        &scintilla(), [this] { showBytesAgain(); }, Qt::QueuedConnection);
}

void TextSwap::showBytesAgain() {
    if (isLent()) {
        // The work that reads the text, or makes a new one from it, goes
        // on undisturbed: the bytes are shown again once it is done.
        m_showAgainWhenReturned = true;
        return;
    }
    // A whole new text that came in meanwhile shows the bytes already.
    if (m_editFailed) {
        try {
            remakeFromBytes();
        } catch (...) {
            // No room (or lent meanwhile): told below, and tried again.
            m_showAgainAtEdit = true;
            if (m_bytesUnshown)
                m_view.showNothing();
        }
    }
    m_view.tellEditNotFollowed();
}

bool TextSwap::inShownText(const QByteArray& bytes) const {
    if (bytes.isEmpty())
        return false;
    // Either side of Scintilla's gap, read where they are: neither read
    // moves the gap.
    const qint64 length = scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const qint64 gap = scintilla().SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION);
    const auto within = [&bytes](const char* from, qint64 size) {
        return from && bytes.constData() >= from && bytes.constData() <= from + size;
    };
    return within(m_view.shown().range(0, gap), gap) || within(m_view.shown().range(gap, length - gap), length - gap);
}

MadeText TextSwap::makeNew(const std::function<MadeText(const LoadingOrder&)>& making) {
    const LoadingOrder order;
    std::optional<MadeText> made;
    whileLent([&] {
        if (const Pause pause = makingPause.load())
            pause();
        made = making(order);
    });
    return *std::move(made);
}

void TextSwap::readAside(const std::function<void(const QByteArray& bytes)>& work) {
    const QByteArray bytes = model().bytesInPlace();  // unchanged while lent
    whileLent([&] { work(bytes); });
}

void TextSwap::whileLent(const std::function<void()>& work) {
    whileLent([&work](const platform::StepHere&) { work(); });
}

void TextSwap::whileLent(const std::function<void(const platform::StepHere& here)>& work) {
    // The work reads what is shown, and only one new text comes at a time.
    refuseWhileLent();
    const Loan loan = lend();
    platform::runWhileAnswering(scintilla(), work);
}

void TextSwap::setLabel(int row) { replaceBy(model().bytesInPlace(), row); }

void TextSwap::replaceBy(QByteArray bytes, int row) {
    refuseWhileLent();
    // The area's own bytes under another label (a relabelling): shown again
    // as they were should the new text fail.
    const bool own = model().shownAsSource()
                         ? inShownText(bytes)
                         : !bytes.isEmpty() && bytes.constData() == model().bytesInPlace().constData();
    if (!own && model().shownAsSource())
        replaceBeside(std::move(bytes), row);
    else
        replaceAfterShownGoes(std::move(bytes), row, own);
}

void TextSwap::replaceBeside(QByteArray&& bytes, int row) {
    // The shown text is the bytes themselves: it stays, shown and readable,
    // until the new text is in, and a new text that fails leaves it as it
    // was. It goes after the swap, where freeing it holds nobody up.
    const auto handedOn = qScopeGuard([&] {
        if (!bytes.isNull())
            m_lettingGo.anything([gone = std::exchange(bytes, {})] {});
    });
    const std::size_t wanted = roomWanted(bytes.size());
    if (!base::roomFor(wanted))
        throw std::bad_alloc();
    MadeText made = makeNew([&](const LoadingOrder& order) { return replacing(order, std::exchange(bytes, {}), row); });
    showMade(std::move(made), false, row);
}

void TextSwap::replaceAfterShownGoes(QByteArray bytes, int row, bool own) {
    // Where Scintilla keeps them, they go with the old text: copied apart
    // on the making thread first.
    const bool inOldText = own && model().shownAsSource();
    const int oldRow = model().label();
    // The old shown text goes first, its bytes kept apart from it until the
    // new text is in: Scintilla writes a new document's room whole as it
    // makes it, and the old document held beside a relabelling's display
    // text, its map and the new document would add a whole text to its
    // peak. A room that the old shown text's going does not make up is
    // refused before it goes.
    const std::size_t wanted = roomWanted(bytes.size());
    if (!base::roomFor(std::size_t(
            std::max<qint64>(qint64(wanted) - scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH), 1))) ||
        (inOldText && !base::roomFor(std::size_t(bytes.size()))))
        throw std::bad_alloc();
    // Its pixels stay until the new text is in; a reader is told the area
    // is busy meanwhile.
    scintilla().viewport()->setUpdatesEnabled(false);
    const auto shown = qScopeGuard([this] {
        m_view.setReplacing(false);
        scintilla().viewport()->setUpdatesEnabled(true);
    });
    OldText old = letOldGo();
    // The area's own bytes, once the new text holds what it needs of them,
    // go where freeing them holds nobody up.
    const auto handedOn = qScopeGuard([&] {
        if (!bytes.isNull())
            m_lettingGo.anything([gone = std::exchange(bytes, {})] {});
    });
    std::optional<MadeText> made;
    try {
        made = makeNew([&](const LoadingOrder& order) {
            std::optional<QByteArray> copied;
            if (inOldText) {
                copied = base::copyOf(bytes);
                bytes = *copied;
            }
            // The old shown text's room goes before the new one is made: the
            // two are never held at once.
            old.letShownGoHere(order, copied);
            if (const Pause pause = shownWentPause.load())
                pause();
            if (!base::roomFor(wanted))
                throw std::bad_alloc();
            return replacing(order, own ? QByteArray(bytes) : std::exchange(bytes, {}), row);
        });
    } catch (...) {
        if (old.isHeld()) {
            // Failed before the old text went: it comes back whole.
            old.takeBack(oldRow);
            m_view.tellAccessibleInserted(0, scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            if (inOldText)
                bytes = {};  // a view of it, no copy
        } else {
            old.bytesBack(oldRow);
            showKeptBytes();
        }
        throw;
    }
    showMade(*std::move(made), false, row);
}

bool TextSwap::replaceInPieces(const std::function<bool(const QByteArray& bytes, const Room&, const Append&)>& make) {
    refuseWhileLent();
    const int row = model().label();
    const QByteArray bytes = model().bytesInPlace();  // unchanged while lent
    const Fill fill = [&](const Room& room, const Append& append) { return make(bytes, room, append); };
    if (!model().showsLoaded()) {
        QByteArray made;
        bool read = false;
        whileLent([&] { read = readWhole(fill, made); });
        if (!read)
            return false;
        setBytes(std::move(made), row);
        return true;
    }
    // The pieces go into the new document as they come, beside the old
    // text, which stays shown until the new one is in.
    MadeText made = makeNew([&](const LoadingOrder& order) {
        const QByteArray none;
        IntoNewDocument into(order, none);
        MadeText made;
        switch (putAsItComes(into, fill, made.added, &text::encodingRow(row))) {
        case AsItCame::Loaded:
            made.text = into.take();
            return made;
        case AsItCame::Failed:
            return MadeText{.read = false};
        case AsItCame::LineTooLong:
        case AsItCame::Marked:
            break;
        }
        // The new text again, whole, for display breaks or its mark kept
        // apart.
        QByteArray all;
        if (!readWhole(fill, all))
            return MadeText{.read = false};
        return replacing(order, std::move(all), row);
    });
    if (!made.read)
        return false;
    showMade(std::move(made), false, row);
    return true;
}

void TextSwap::remakeFromBytes() {
    refuseWhileLent();
    // Made beside the shown text, which goes only once the new one is in:
    // where there is no room for it, nothing changes.
    const QByteArray bytes = model().bytesInPlace();
    const int row = model().label();
    const bool inShown = model().shownAsSource();
    MadeText made = makeNew([&](const LoadingOrder& order) {
        return replacing(order, inShown ? base::copyOf(bytes) : QByteArray(bytes), row);
    });
    showMade(std::move(made), false, row);
}

void TextSwap::showKeptBytes() {
    // What the area shows stands for none of its bytes until they are
    // shown again.
    m_editFailed = true;
    m_bytesUnshown = true;
    try {
        remakeFromBytes();
    } catch (...) {
        // The command that failed tells its own failure; the bytes stay as
        // the document (what is saved and counted), and are shown again at
        // the next edit or before the next append.
        m_showAgainAtEdit = true;
        m_view.tellTextChange();
    }
}

void TextSwap::showBytesFirst() {
    if (m_editFailed)
        remakeFromBytes();
}

TextSwap::OldText TextSwap::letOldGo() {
    // The old text as told to a reader goes with it, and the area is busy
    // until the new one is in.
    m_view.tellAccessibleRemoving(0, scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    m_view.setReplacing(true);
    const QuietNotices quiet(scintilla());
    return startEmpty();
}

std::optional<LoadingOrder> TextSwap::orderLoading(qint64 size) const {
    if (!model().showsLoaded())
        return std::nullopt;
    // Room for the text and for typing after it, as every new text has.
    return LoadingOrder(std::max<qint64>(size, 0) + kRoomToSpare);
}

RewriteLoading* TextSwap::orderRewrite(qint64 size) {
    std::optional<LoadingOrder> order = orderLoading(size);
    if (!order)
        return nullptr;
    return m_loadings.emplace_back(std::make_unique<RewriteLoading>(std::move(*order))).get();
}

void TextSwap::reapLoadings() {
    std::erase_if(m_loadings, [](const std::unique_ptr<RewriteLoading>& loading) {
        return loading->released && loading->done.load();
    });
}

bool TextSwap::showLoaded(LoadingText&& loaded) {
    refuseWhileLent();
    LoadingText taken = std::move(loaded);  // its document freed on return unless shown
    if (!taken.shownAsLoaded())
        return false;
    MadeText made;
    made.text = std::move(taken);
    showMade(std::move(made), false, model().label());
    if (!text::isUtf8Row(model().label()))
        setLabel(model().label());  // relabelled meanwhile: shown as the label reads it
    return true;
}

TextSwap::WrapHeld::WrapHeld(SwapView& view) : m_view(view), m_wrap(view.wrapping()) {
    view.setWrapping(QsciScintilla::WrapNone);
}

void TextSwap::WrapHeld::restore() {
    if (std::exchange(m_held, false))
        m_view.setWrapping(m_wrap);
}

ScintillaDocument TextSwap::swapIn(ScintillaDocument document) {
    const QuietNotices quiet(scintilla());
    m_view.setSwapping(true);
    const auto loaded = qScopeGuard([this] { m_view.setSwapping(false); });
    return adoptDocument(std::move(document));
}

void TextSwap::showMade(MadeText&& made, bool append, int row) {
    const bool told = QAccessible::isActive();
    const qint64 oldLength = scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const qint64 from = append ? oldLength : 0;
    Kept kept;
    if (append)
        kept = keep();
    else if (told)
        m_view.tellAccessibleRemoving(0, oldLength);
    WrapHeld wrapHeld(m_view);
    {
        // The old text goes where freeing it holds nobody up.
        const OldText old(*this, swapIn(made.text->takeDocument(scintilla())), oldLength,
                          append ? TextModel::LeftBehind() : model().documentReplaced());
        const QuietNotices quiet(scintilla());
        m_view.setSwapping(true);
        const auto loaded = qScopeGuard([this] { m_view.setSwapping(false); });
        if (!append) {
            // What is shown is the bytes again, whatever an edit not
            // followed or a failed replacement left.
            m_editFailed = false;
            m_showAgainAtEdit = false;
            m_bytesUnshown = false;
            m_view.unitsReplaced();
            model().replaced(std::move(made.mapped), row);
        } else {
            // The appends before this one are undone and redone by the area
            // itself, from markers: the new document gets them again.
            for (std::size_t k = 0; k < model().appendsDone(); ++k)
                scintilla().SendScintilla(QsciScintillaBase::SCI_ADDUNDOACTION, 0UL, 0L);
            if (made.oldAsBytes)
                model().mapAs(*made.oldAsBytes);
            m_view.unitsInserted(from, made.added);
            model().appended(from, made.added, std::move(made.piece));
            scintilla().SendScintilla(QsciScintillaBase::SCI_ADDUNDOACTION, 0UL, 0L);
            m_view.restoreMarks(kept.marks);
        }
    }
    wrapHeld.restore();
    m_view.setReplacing(false);
    if (append)
        putBack(kept);
    if (told)
        m_view.tellAccessibleInserted(from, scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH) - from);
    m_view.tellTextChange();
}

qint64 TextSwap::roomAfter(qint64 oldLength, qint64 size) {
    // The room for the text that comes is made once, with room to spare:
    // whenever an insertion or reading the text in place
    // (SCI_GETCHARACTERPOINTER adds a terminator) finds no room left,
    // Scintilla moves the whole text into a larger block first.
    //
    // Scintilla counts a larger room, and a larger index of line starts as
    // the text goes in, as made before it takes their blocks, so that a
    // block it cannot have leaves the document broken (the next read of
    // the text fails, or every later change is ignored). A room that cannot
    // be had now, with an eighth more for the line index (lines of 75 bytes
    // and more: bookmark exports run 100-300), is refused before Scintilla
    // is asked: the text as it was. The room grows by moving the text into
    // a new block before the old one goes.
    const qint64 wanted = oldLength + size + kRoomToSpare;
    if (!base::roomFor(std::size_t(wanted + size / 8)))
        throw std::bad_alloc();
    return wanted;
}

}  // namespace editor
