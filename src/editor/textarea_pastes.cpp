// The area's pastes, drops and middle clicks: one insertion, at one place,
// over several selections or as a rectangle's rows. Scintilla's own would
// end the text at a NUL and write its line ends as the document's
// (QScintilla converts them whatever SCI_SETPASTECONVERTENDINGS says); the
// area puts in every byte, and only the line ends between a rectangle's
// rows, which place them, go in as none.

#include "editor/textarea_view.h"
#include "platform/core/mime_text.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

namespace {

// A rectangle's rows, as shown offsets: what lies between its line ends
// (CR LF, CR or LF, each one), those at its end left out.
std::vector<std::pair<qint64, qint64>> rowsOf(QByteArrayView shown) {
    const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    qint64 end = shown.size();
    while (end > 0 && lineEnd(shown[end - 1]))
        --end;
    std::vector<std::pair<qint64, qint64>> rows;
    for (qint64 from = 0;;) {
        qint64 to = from;
        while (to < end && !lineEnd(shown[to]))
            ++to;
        rows.emplace_back(from, to);
        if (to >= end)
            return rows;
        from = to + (shown[to] == '\r' && shown[to + 1] == '\n' ? 2 : 1);
    }
}

}  // namespace

void TextView::pasteAtSelections(const KeyEdits::Given& text, bool rectangular) {
    const bool rectangle = send(SCI_SELECTIONISRECTANGLE);
    const qint64 main = send(SCI_GETMAINSELECTION);
    // Where the text goes: the start of the first range cleared, with its
    // virtual space.
    Insertion insertion{.text = text, .at = -1, .shaped = true, .rectangular = rectangular};
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i) {
        if (!rectangle && i != main)
            continue;
        const qint64 caret = send(SCI_GETSELECTIONNCARET, i);
        const qint64 anchor = send(SCI_GETSELECTIONNANCHOR, i);
        const qint64 caretSpace = send(SCI_GETSELECTIONNCARETVIRTUALSPACE, i);
        const qint64 anchorSpace = send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, i);
        const qint64 start = std::min(caret, anchor);
        insertion.cleared.emplace_back(start, std::max(caret, anchor));
        if (insertion.at < 0 || start < insertion.at) {
            insertion.at = start;
            insertion.space = caret < anchor   ? caretSpace
                              : anchor < caret ? anchorSpace
                                               : std::min(caretSpace, anchorSpace);
        }
    }
    put(std::move(insertion));
}

bool TextView::put(Insertion insertion) {
    const KeyEdits::Given& text = insertion.text;
    std::vector<std::pair<qint64, qint64>>& cleared = insertion.cleared;
    std::erase_if(cleared, [](const auto& range) { return range.second <= range.first; });
    // Taken out from the last on, so that each range still holds.
    std::sort(cleared.begin(), cleared.end(), std::greater<>());
    // In bytes, which display breaks placed afterwards do not move: before
    // where the text goes, and after it, once the ranges are out.
    qint64 at = insertion.at;
    qint64 before = byteOffset(at);
    qint64 after = byteLength() - before;
    EditPlan plan;
    for (const auto& [from, to] : cleared) {
        plan.changes.push_back({false, from, to - from});
        const qint64 bytes = byteOffset(to) - byteOffset(from);
        if (to <= at) {
            before -= bytes;
            at -= to - from;
        } else {
            after -= bytes;
        }
    }
    const qint64 space = insertion.space;
    if (space > 0)
        plan.changes.push_back({true, at, space});
    if (!text.shown.isEmpty())
        plan.changes.push_back({true, at + space, text.shown.size()});
    // Where the text does not go in at one place, planned as Scintilla's
    // paste: bounded by what it puts in.
    if (insertion.shaped)
        plan = {.at = EditAt::Anywhere, .exact = false, .putIn = text.shown, .landsAtX = insertion.landsAtX};
    bool taken = false;
    userEdit(
        [&] {
            SendScintilla(SCI_BEGINUNDOACTION);
            for (const auto& [from, to] : cleared)
                SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), long(to - from));
            insertInEdit(at, {QByteArray(space, ' '), {}});
            if (insertion.rectangular)
                putRowsInEdit(text, at + space);
            else
                insertInEdit(at + space, text);
            SendScintilla(SCI_ENDUNDOACTION);
            taken = true;
        },
        std::move(plan));
    if (!taken)
        return false;
    // The caret after the text, or at a rectangle's start; or the text
    // selected.
    const qint64 end = shownPosition(byteLength() - after);
    if (insertion.selects) {
        selectShown(shownPosition(before), end);
    } else {
        SendScintilla(SCI_GOTOPOS,
                      static_cast<unsigned long>(insertion.rectangular ? shownPosition(before) + space : end));
        keepCaretInView();
    }
    SendScintilla(SCI_CHOOSECARETX);
    return true;
}

void TextView::putRowsInEdit(const KeyEdits::Given& text, qint64 at) {
    const qint64 x = send(SCI_POINTXFROMPOSITION, 0, at);
    const double blank = SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, QByteArray(64, ' ').constData()) / 64.0;
    QByteArray lineEnd;  // the text's, once a row goes past its end
    qint64 line = send(SCI_LINEFROMPOSITION, at);
    bool first = true;
    for (const auto& [from, to] : rowsOf(text.shown)) {
        if (!std::exchange(first, false)) {
            if (++line >= send(SCI_GETLINECOUNT)) {
                if (lineEnd.isNull())
                    lineEnd = lineEndInUse();
                insertInEdit(send(SCI_GETLENGTH), {lineEnd, {}});
            }
            at = send(SCI_POSITIONFROMPOINT, x, send(SCI_POINTYFROMPOSITION, 0, send(SCI_POSITIONFROMLINE, line)));
            // A shorter line padded out to the x.
            const qint64 shortBy = x - send(SCI_POINTXFROMPOSITION, 0, at);
            if (at == send(SCI_GETLINEENDPOSITION, line) && shortBy > 0 && blank > 0) {
                const auto blanks = qsizetype(std::ceil(double(shortBy) / blank));
                insertInEdit(at, {QByteArray(blanks, ' '), {}});
                at += blanks;
            }
        }
        insertInEdit(at, partOf(text, from, to));
        at += to - from;
    }
}

void TextView::insertInEdit(qint64 at, const KeyEdits::Given& text) {
    if (text.shown.isEmpty())
        return;
    // The insertion before is followed first, with the bytes it was given.
    followPending();
    m_key->given.reset();
    if (!text.piece.source.isNull())
        m_key->given = text;
    m_coming.push_back(text.shown.size());  // what Scintilla's insertion check is told of
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(at), long(at));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.shown.size()), text.shown.constData());
}

KeyEdits::Given TextView::partOf(const KeyEdits::Given& text, qint64 from, qint64 to) const {
    QByteArray shown = text.shown.sliced(from, to - from);
    if (text.piece.source.isNull())
        return {std::move(shown), {}};
    const qint64 start = text.piece.map.sourceAt(from);
    TextModel::Putting putting =
        m_model.puttingBytes(text.piece.source.sliced(start, text.piece.map.sourceAt(to) - start));
    // Bytes that do not read as the part alone go as it reads.
    if (putting.shown != shown)
        return {std::move(shown), {}};
    return {std::move(putting.shown), std::move(putting.piece)};
}

void TextView::paste() {
    const QMimeData* source = QApplication::clipboard()->mimeData();
    if (m_readOnly || !source || !platform::offersText(*source))
        return;
    if (const bool rectangular = isRectangle(*source); rectangular || SendScintilla(SCI_GETSELECTIONS) != 1) {
        pasteAtSelections(shownOf(*source), rectangular);
        return;
    }
    // In place of the selection, exactly: Scintilla's own paste would end it
    // at a NUL and write its line ends as the document's, and it lays out
    // the line the caret ends on before the area can place display breaks
    // in it, a second for each MiB of a text without line breaks.
    const qint64 from = send(SCI_GETSELECTIONSTART);
    put({.text = shownOf(*source), .at = from, .cleared = {{from, send(SCI_GETSELECTIONEND)}}});
}

void TextView::pasteSelectionAt(QMouseEvent& press) {
    // X11's primary selection goes in where the middle button is pressed,
    // exactly, as a paste does; a rectangle's rows from there.
    const QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* pasted =
        clipboard->supportsSelection() && !m_readOnly ? clipboard->mimeData(QClipboard::Selection) : nullptr;
    if (!pasted || !platform::offersText(*pasted)) {
        userEdit([&] { QsciScintilla::mousePressEvent(&press); },
                 {.at = EditAt::Anywhere, .exact = false, .edits = false});
        return;
    }
    const qint64 at = positionAtPoint(press.position());
    const bool rectangular = isRectangle(*pasted);
    put({.text = shownOf(*pasted),
         .at = at,
         .shaped = rectangular,
         .rectangular = rectangular,
         .landsAtX = rectangular ? qint64(press.position().x()) : -1});
}

KeyEdits::Given TextView::shownOf(const QMimeData& source) const {
    const platform::PastedText pasted = platform::pastedText(source, bytesRow(), false);
    TextModel::Putting putting = pasted.bytes        ? m_model.puttingBytes(*pasted.bytes)
                                 : pasted.characters ? m_model.puttingCharacters(*pasted.characters)
                                                     : m_model.puttingUtf8(pasted.utf8);
    return {std::move(putting.shown), std::move(putting.piece)};
}

bool TextView::canInsertFromMimeData(const QMimeData* source) const { return platform::offersText(*source); }

bool TextView::isRectangle(const QMimeData& source) const {
    // Scintilla tells a rectangle by the formats alone; it is shown them
    // without the text, which it would convert twice for nothing.
    QMimeData formats;
    for (const QString& format : source.formats())
        if (!format.startsWith(QLatin1String("text/plain")))
            formats.setData(format, QByteArray());
    bool rectangular = false;
    QsciScintilla::fromMimeData(&formats, rectangular);
    return rectangular;
}

qint64 TextView::positionAtPoint(const QPointF& point) {
    return SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(std::max(0.0, point.x())),
                         long(std::max(0.0, point.y())));
}

}  // namespace editor
