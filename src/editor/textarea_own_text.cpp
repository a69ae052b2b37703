// Scintilla's commands that write back the text's own characters (Ctrl+D,
// Ctrl+T, Ctrl+U, Ctrl+Shift+U) write what the area shows. Under a label
// other than UTF-8, one character can stand for bytes of its own (U+FFFD
// for bytes that form no character or for a noncharacter), which would be
// written back as U+FFFD. So the ranges such a command copies are read with
// their bytes before it runs, and its insertion of exactly a range's text
// takes them; a case change, which leaves U+FFFD as it is, gives each U+FFFD
// it writes back the bytes of the one it took out in its place.

#include "editor/textarea_view.h"
#include "text/encodings.h"

#include <QByteArrayView>

namespace editor {

namespace {

// U+FFFD, which every character standing for bytes of its own shows as.
constexpr QByteArrayView kStandIn("\xEF\xBF\xBD");

}  // namespace

KeyEdits::OwnText TextView::ownTextOf(int command) const {
    KeyEdits::OwnText own;
    if (m_model.shownAsSource() || text::isUtf8Row(m_model.label()))
        return own;
    const auto holdsStandIn = [this](qint64 from, qint64 to) {
        return to > from && QByteArrayView(shownPointer(from, to - from), to - from).contains(kStandIn);
    };
    std::vector<std::pair<qint64, qint64>> ranges;
    const auto lineOf = [this, &ranges](qint64 line) {
        ranges.emplace_back(send(SCI_POSITIONFROMLINE, line), send(SCI_GETLINEENDPOSITION, line));
    };
    const qint64 n = send(SCI_GETSELECTIONS);
    switch (command) {
    case SCI_UPPERCASE:
    case SCI_LOWERCASE:
        for (qint64 i = 0; i < n && !own.caseChange; ++i)
            own.caseChange = holdsStandIn(send(SCI_GETSELECTIONNSTART, i), send(SCI_GETSELECTIONNEND, i));
        return own;
    case SCI_SELECTIONDUPLICATE:
        // Each selection; where all are empty, each caret's line.
        if (!send(SCI_GETSELECTIONEMPTY)) {
            for (qint64 i = 0; i < n; ++i)
                ranges.emplace_back(send(SCI_GETSELECTIONNSTART, i), send(SCI_GETSELECTIONNEND, i));
            break;
        }
        [[fallthrough]];
    case SCI_LINEDUPLICATE:
        for (qint64 i = 0; i < n; ++i)
            lineOf(send(SCI_LINEFROMPOSITION, send(SCI_GETSELECTIONNCARET, i)));
        break;
    case SCI_LINETRANSPOSE:
        if (const qint64 line = send(SCI_LINEFROMPOSITION, send(SCI_GETCURRENTPOS)); line > 0) {
            lineOf(line);
            lineOf(line - 1);
        }
        break;
    default:
        break;
    }
    for (const auto& [from, to] : ranges)
        if (holdsStandIn(from, to))
            if (std::optional<KeyEdits::Given> given = givenOf(from, to))
                own.copies.push_back(std::move(*given));
    return own;
}

std::optional<MappedPiece> TextView::caseChanged(QByteArrayView text, const KeyEdits::Given& takenOut) const {
    std::vector<QByteArrayView> standIns;
    const QByteArray& out = takenOut.shown;
    for (qsizetype at = out.indexOf(kStandIn); at >= 0; at = out.indexOf(kStandIn, at + kStandIn.size())) {
        const auto from = qsizetype(takenOut.piece.map.sourceAt(at));
        const auto to = qsizetype(takenOut.piece.map.sourceAt(at + kStandIn.size()));
        standIns.push_back(QByteArrayView(takenOut.piece.source).sliced(from, to - from));
    }
    QByteArray bytes;
    std::size_t paired = 0;
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(kStandIn, from);
        const qsizetype end = at < 0 ? text.size() : at;
        if (end > from)
            bytes += m_model.puttingUtf8(text.sliced(from, end - from).toByteArray()).piece.source;
        if (at < 0)
            break;
        if (paired == standIns.size())
            return std::nullopt;
        bytes += standIns[paired++];
        from = at + kStandIn.size();
    }
    if (paired != standIns.size())
        return std::nullopt;
    // Bytes that do not read back as the text (a row whose bytes depend on
    // what comes before them) are left to be written as it shows.
    TextModel::Putting putting = m_model.puttingBytes(bytes);
    if (QByteArrayView(putting.shown) != text)
        return std::nullopt;
    return std::move(putting.piece);
}

std::optional<KeyEdits::Given> TextView::givenOf(qint64 from, qint64 to) const {
    const QByteArrayView shown(shownPointer(from, to - from), to - from);
    const qint64 start = byteOffset(from);
    TextModel::Putting putting =
        m_model.puttingBytes(QByteArrayView(m_model.bytesInPlace()).sliced(start, byteOffset(to) - start).toByteArray());
    // Bytes that do not read as the range alone (display breaks in it) are
    // left to be written as they show.
    if (QByteArrayView(putting.shown) != shown)
        return std::nullopt;
    return KeyEdits::Given{std::move(putting.shown), std::move(putting.piece)};
}

}  // namespace editor
