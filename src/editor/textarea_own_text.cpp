// Scintilla's commands that write back the text's own characters (Ctrl+D,
// Ctrl+T, Ctrl+U, Ctrl+Shift+U) write what the area shows. Where the shown
// text is not the bytes, one character can stand for bytes of its own
// (under a label other than UTF-8, U+FFFD for bytes that form no character
// or for a noncharacter), and a line feed can be a display break, which
// stands for none: written back as shown, they would become U+FFFD's
// bytes and a line end. So the ranges such a command copies are read with
// what they stand for before it runs, and its insertion of exactly a
// range's text takes that; a case change, which leaves U+FFFD and line
// feeds as they are, gives each it puts back what the one it took out in
// its place stood for.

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
    if (m_model.shownAsSource())
        return own;
    const bool standIns = !text::isUtf8Row(m_model.label());
    const auto standsForOther = [this, standIns](qint64 from, qint64 to) {
        return to > from &&
               ((standIns && QByteArrayView(shownPointer(from, to - from), to - from).contains(kStandIn)) ||
                m_model.breaksBefore(to) > m_model.breaksBefore(from));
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
            own.caseChange = standsForOther(send(SCI_GETSELECTIONNSTART, i), send(SCI_GETSELECTIONNEND, i));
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
        if (standsForOther(from, to))
            own.copies.push_back(givenOf(from, to));
    return own;
}

std::optional<MappedPiece> TextView::caseChanged(QByteArrayView text, const KeyEdits::Given& takenOut) const {
    // What each U+FFFD and each line feed taken out stood for, in order.
    const QByteArray& out = takenOut.shown;
    const MappedPiece& outPiece = takenOut.piece;
    std::vector<MappedPiece> standIns;
    std::vector<bool> breaks;
    for (qsizetype at = 0; at < out.size(); ++at) {
        if (out[at] == '\n') {
            breaks.push_back(std::binary_search(outPiece.breaks.begin(), outPiece.breaks.end(), at));
        } else if (QByteArrayView(out).sliced(at).startsWith(kStandIn)) {
            const auto from = qsizetype(outPiece.map.sourceAt(at));
            const auto to = qsizetype(outPiece.map.sourceAt(at + kStandIn.size()));
            MappedPiece standIn{outPiece.source.sliced(from, to - from), {}, {}};
            standIn.map.append(int(kStandIn.size()), int(to - from));
            standIns.push_back(std::move(standIn));
            at += kStandIn.size() - 1;
        }
    }
    // The text put back, written as the label writes it but for those.
    MappedPiece piece;
    std::size_t standIn = 0;
    std::size_t lineFeed = 0;
    qsizetype written = 0;
    const auto writeUpTo = [&](qsizetype at) {
        if (at > written)
            appendPiece(piece, m_model.pieceFor(text.sliced(written, at - written).toByteArray()));
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == '\n') {
            if (lineFeed == breaks.size())
                return std::nullopt;
            if (breaks[lineFeed++]) {
                writeUpTo(at);
                appendPiece(piece, displayBreak());
                written = at + 1;
            }
        } else if (text.sliced(at).startsWith(kStandIn)) {
            if (standIn == standIns.size())
                return std::nullopt;
            writeUpTo(at);
            appendPiece(piece, standIns[standIn++]);
            written = at + kStandIn.size();
            at += kStandIn.size() - 1;
        }
    }
    writeUpTo(text.size());
    if (standIn != standIns.size() || lineFeed != breaks.size())
        return std::nullopt;
    return piece;
}

KeyEdits::Given TextView::givenOf(qint64 from, qint64 to) const {
    return {QByteArray(shownPointer(from, to - from), to - from), m_model.pieceOf(from, to - from)};
}

}  // namespace editor
