// The text area following edits of its shown text: the bytes, the map, the
// display breaks and the undo history move with every insertion and removal,
// and display breaks are placed around a user's edit.

#include "base/parallel.h"
#include "editor/core/wide_positions.h"
#include "editor/quiet_notices.h"
#include "editor/textarea_view.h"
#include "platform/guards.h"

#include <Qsci/qscicommand.h>

#include <QScopeGuard>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

namespace editor {

namespace {

// The bytes that are not ASCII, eight at a time: 0.1 s a GiB of ASCII.
qint64 bytesPastAscii(QByteArrayView bytes) {
    constexpr quint64 high = 0x8080808080808080ULL;
    qint64 count = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (const quint64 set = word & high)
            count += std::popcount(set);
    }
    for (; i < bytes.size(); ++i)
        count += uchar(bytes[i]) >= 0x80;
    return count;
}

qint64 tabsIn(QByteArrayView bytes) {
    qint64 count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, '\t', std::size_t(end - at))))) {
        ++count;
        ++at;
    }
    return count;
}

}  // namespace

void KeyEdits::inserted(qint64 position, qint64 length) {
    if (!manyEnds) {
        for (qint64& end : ends)
            end += end > position ? length : 0;
        ends.push_back(position);
        ends.push_back(position + length);
    }
    manyEnds = manyEnds || ends.size() > kMostEnds;
    if (from < 0) {
        from = position;
        to = position + length;
        return;
    }
    if (from > position)
        from += length;
    if (to >= position)
        to += length;
    from = std::min(from, position);
    to = std::max(to, position + length);
}

void KeyEdits::removed(qint64 position, qint64 length) {
    const auto moved = [&](qint64 offset) {
        return offset <= position ? offset : offset >= position + length ? offset - length : position;
    };
    if (!manyEnds) {
        for (qint64& end : ends)
            end = moved(end);
        ends.push_back(position);
    }
    manyEnds = manyEnds || ends.size() > kMostEnds;
    from = from < 0 ? position : std::min(moved(from), position);
    to = to < 0 ? position : std::max(moved(to), position);
}

void TextView::onModified(int toldPosition, int type, const char* text, int toldLength) {
    const qint64 position = toldOf(quint32(toldPosition), m_toldWrap);
    const qint64 length = toldOf(quint32(toldLength), m_toldWrap);
    if (m_key && !m_loading && m_swap.followsEdits() && (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) {
        try {
            keyNotice(position, type, text, length);
        } catch (...) {
            m_swap.editNotFollowed();
        }
        return;
    }
    const qint64 textLength = SendScintilla(SCI_GETLENGTH);
    if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
        // A change of no one's edit, or one not followed, is followed from
        // its notice after it, measured by how the text grew or shrank; a
        // reader's units move before it, where it can be only one place.
        m_lengthBefore = textLength;
        const std::optional<WideEdit> wide =
            wideEdit({position, length, textLength, bool(type & SC_MOD_BEFOREDELETE), m_toldWrap});
        if (wide)
            m_units.modifying(type, wide->position, wide->length);
        else
            m_units.clear();
        return;
    }
    WideEdit edit;
    bool placed = true;
    if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) {
        // Told after the change, outside a user's edit: followed only where
        // one place fits it, as long as the text grew or shrank since the
        // notice before it (a length told as int is only its low 32 bits).
        const qint64 before = std::exchange(m_lengthBefore, -1);
        const qint64 measured = before < 0 ? length : std::abs(textLength - before);
        const std::optional<WideEdit> wide = wideEdit({position, measured, textLength, false, m_toldWrap});
        if (wide) {
            edit = *wide;
            m_units.modifying(type, edit.position, edit.length);
        } else {
            placed = false;
            m_units.clear();
        }
    }
    switch (editFollowing(placed, m_loading, m_swap.followsEdits())) {
    case EditFollowing::Ignored:
        return;
    case EditFollowing::Unfollowed:
        m_swap.editedUnfollowed();
        return;
    case EditFollowing::NotFollowed:
        m_swap.editNotFollowed();
        return;
    case EditFollowing::Follow:
        break;
    }
    try {
        followModification(edit.position, type, text, edit.length);
    } catch (...) {
        m_swap.editNotFollowed();
    }
}

void TextView::keyNotice(qint64 position, int type, const char*, qint64 length) {
    // The change told before this one is made by now.
    followPending();
    KeyEdits& key = *m_key;
    const bool inserting = type & SC_MOD_BEFOREINSERT;
    const qint64 textLength = SendScintilla(SCI_GETLENGTH);
    const std::optional<WideEdit> at = placedChange(inserting, position, length, textLength, type);
    if (!at) {
        // Not what the view computed, nor one place: nothing of the edit is
        // followed from here on, and the bytes are shown again.
        m_units.clear();
        m_swap.editNotFollowed();
        return;
    }
    key.changed = true;
    m_units.modifying(type, at->position, at->length);
    if (inserting) {
        key.pending = {.type = type, .textBefore = textLength, .position = at->position, .length = at->length};
    } else {
        tellAccessibleRemoving(at->position, at->length);
        followRemove(at->position, at->length, type);
    }
}

std::optional<WideEdit> TextView::placedChange(bool inserting, qint64 position, qint64 length, qint64 textLength,
                                               int type) {
    KeyEdits& key = *m_key;
    std::optional<KnownChange> known;
    if (key.at == EditAt::Turn) {
        // An undo or a redo of the area's own history: its step in turn.
        const bool undoing = type & SC_PERFORMED_UNDO;
        if (const History::Step* step = m_model.stepInTurn(undoing)) {
            const KnownChange change{undoing != step->inserted, step->position, step->length};
            if (tells(change, inserting, position, length, m_toldWrap))
                known = change;
        }
    } else if (key.at == EditAt::Known) {
        if (const std::optional<std::size_t> i = toldChange(key.coming, inserting, position, length, m_toldWrap)) {
            known = key.coming[*i];
            key.coming.erase(key.coming.begin(), key.coming.begin() + qsizetype(*i) + 1);
        }
    }
    if (known)
        return WideEdit{known->position, known->length};
    // Where the view computed nothing (or Scintilla makes other than it
    // computed), only where one place fits the notice, in a text of less
    // than 4 GiB.
    return wideEdit({position, length, textLength, !inserting, m_toldWrap});
}

void TextView::followPending() {
    KeyEdits::Pending pending = std::exchange(m_key->pending, {});
    if (pending.type == 0)
        return;
    const qint64 textLength = SendScintilla(SCI_GETLENGTH);
    // An insertion Scintilla's check refused grew the text by none.
    const qint64 length = pending.length;
    if (length == 0 || textLength == pending.textBefore)
        return;
    followInsert(pending.position, length, pending.type, shownPointer(pending.position, length));
    tellAccessibleInserted(pending.position, length);
}

void TextView::tellEditNotFollowed() {
    // Told as the window's text area (TextArea1_TextChange), which a view
    // standing alone is told as.
    const QWidget* area = qobject_cast<const TextArea*>(parentWidget()) ? parentWidget() : this;
    platform::reportUnexpected(area->objectName() + QLatin1String("_TextChange"));
}

void TextView::showNothing() {
    // Bytes kept unshown: what was typed in the meantime, which stands for
    // none of them, goes again, with its undo.
    const UndoNotRecorded unrecorded(*this);
    removeEnd(0);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void TextView::followModification(qint64 position, int type, const char* text, qint64 length) {
    if (type & SC_MOD_INSERTTEXT) {
        followInsert(position, length, type, text);
        emit TextChange();
    } else if (type & SC_MOD_DELETETEXT) {
        followRemove(position, length, type);
        emit TextChange();
    } else if (type & SC_MOD_CONTAINER) {
        // An append's marker: nothing may change the text while Scintilla
        // undoes or redoes, so the append follows once it is done.
        const int how = type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO);
        if (m_key)
            m_key->append = how;
        else
            QMetaObject::invokeMethod(
                this, [this, how] { userEdit([&] { m_key->append = how; }, {.at = EditAt::Turn}); },
                Qt::QueuedConnection);
    }
}

namespace {

// What Scintilla's notice says the edit is: a new one, or its undo or redo
// of one.
TextModel::Turn turnOf(int type) {
    if (type & QsciScintillaBase::SC_PERFORMED_UNDO)
        return TextModel::Turn::Undo;
    if (type & QsciScintillaBase::SC_PERFORMED_REDO)
        return TextModel::Turn::Redo;
    return TextModel::Turn::New;
}

}  // namespace

void TextView::noteTurn(TextModel::Turn turn, const History::Step* step) {
    if (!m_key)
        return;
    if (turn == TextModel::Turn::New) {
        m_key->newAfterUndo = m_key->newAfterUndo || m_key->undone;
    } else if (turn == TextModel::Turn::Undo) {
        m_key->undone = true;
        m_key->undoneOnlyShowing = m_key->undoneOnlyShowing && step && step->showsOnly;
    } else if (turn == TextModel::Turn::Redo) {
        m_key->redone = true;
    }
}

void TextView::followInsert(qint64 position, qint64 length, int type, const char* shownText) {
    if (m_key)
        m_key->inserted(position, length);
    const TextModel::Turn turn = turnOf(type);
    // The bytes the area puts in as they are, where this is their text.
    std::optional<KeyEdits::Given> given;
    const QByteArrayView text(shownText, length);
    if (m_key && !m_ownShowing && m_key->given && text == QByteArrayView(m_key->given->shown))
        given = std::exchange(m_key->given, std::nullopt);
    // Or the text's own, written back by Scintilla's command: a copy of a
    // range, or a range changed in case. A stretch the area reads again
    // comes with its bytes.
    const MappedPiece* piece = given ? &given->piece : m_readAgain;
    std::optional<MappedPiece> changedCase;
    if (m_key && !piece && !m_ownShowing) {
        for (const KeyEdits::Given& copy : m_key->own.copies)
            if (text == QByteArrayView(copy.shown))
                piece = &copy.piece;
        if (!piece && m_key->takenOut && m_key->own.caseChange)
            if ((changedCase = caseChanged(text, *std::exchange(m_key->takenOut, std::nullopt))))
                piece = &*changedCase;
    }
    noteTurn(turn, m_model.inserted(position, length, shownText, turn, m_ownShowing, piece));
}

void TextView::followRemove(qint64 position, qint64 length, int type) {
    if (m_key)
        m_key->removed(position, length);
    // Read while Scintilla and the bytes still hold it.
    if (m_key && m_key->own.caseChange && !m_ownShowing)
        m_key->takenOut = givenOf(position, position + length);
    const TextModel::Turn turn = turnOf(type);
    noteTurn(turn, m_model.removed(position, length, turn, m_ownShowing));
}

bool TextView::userEdit(const std::function<void()>& edit, EditPlan plan, bool placeBreaks) {
    // The text is lent to work that reads it, or a new text is being made
    // from it: it must not change meanwhile (TextSwap).
    if (isLent())
        return false;
    // An edit made within another one's handling is followed by that one;
    // where the two are known differently, only where one place fits.
    if (m_key) {
        if (m_key->at != plan.at || !plan.exact) {
            m_key->at = EditAt::Anywhere;
            m_key->coming.clear();
        }
        m_key->coming.insert(m_key->coming.end(), plan.changes.begin(), plan.changes.end());
        edit();
        return true;
    }
    // An edit that comes while a composition is shown ends it first.
    if (plan.edits && !m_composing && compositionShown())
        endComposition();
    if (!admits(plan))
        return false;
    // What Scintilla's own commands write as a line end (Ctrl+D, moving,
    // splitting or joining lines; Return sets it in its plan) is the
    // text's own.
    const bool commandEdits = plan.command != 0 && plan.edits;
    if (commandEdits)
        lineEndInUse();
    // An edit that may change how the first bytes of a "UTF16" or "UTF32"
    // text read (keepOrder() after it) finds the room for a mark before it
    // is made: where there is none, it is refused, the text as it was.
    const bool orderByMark = text::encodingRow(m_model.label()).littleEndianByMark != nullptr;
    const bool mayMisread = orderByMark && plan.at != EditAt::Turn && plan.edits &&
                            !(plan.at == EditAt::Known && plan.exact &&
                              std::all_of(plan.changes.begin(), plan.changes.end(),
                                          [](const KnownChange& change) { return change.position >= 1; }));
    // What Scintilla's command writes back of the text's own is read before
    // it runs, with the bytes it stands for.
    KeyEdits::OwnText own;
    if (mayMisread || commandEdits) {
        try {
            if (mayMisread)
                m_model.makeRoomToKeepOrder(mostInserted(plan));
            if (commandEdits)
                own = ownTextOf(plan.command);
        } catch (const std::bad_alloc&) {
            tellNoRoomForEdit();
            return false;
        }
    }
    constexpr long afterChange = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_PERFORMED_UNDO |
                                 SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO |
                                 SC_MULTILINEUNDOREDO | SC_STARTACTION;
    bool changed = false;
    {
        // A text of 4 GiB or more is Scintilla's to change only here, and
        // only for an edit that changes it.
        if (plan.edits)
            liftWideReadOnly();
        const auto guarded = qScopeGuard([this] { keepWideReadOnly(); });
        const QuietNotices quiet(*this, ~afterChange);
        m_key.emplace();
        m_key->at = plan.at == EditAt::Known && !plan.exact ? EditAt::Anywhere : plan.at;
        m_key->coming = std::move(plan.changes);
        m_key->own = std::move(own);
        m_coming.clear();
        const auto end = qScopeGuard([this, &changed, placeBreaks] {
            try {
                if (m_swap.followsEdits())
                    afterUserEdit(placeBreaks);
            } catch (...) {
                m_swap.editNotFollowed();
            }
            changed = m_key->changed;
            m_key.reset();
            m_coming.clear();
        });
        edit();
    }
    if (changed)
        emit TextChange();
    return true;
}

void TextView::tellNoRoomForEdit() {
    QMetaObject::invokeMethod(
        this,
        [] {
            platform::MsgBox(QStringLiteral(
                "There is not enough memory for this edit: it was not carried out, and the text is as it was."));
        },
        Qt::QueuedConnection);
}

qint64 TextView::mostInserted(const EditPlan& plan) {
    if (plan.at != EditAt::Known)
        return mostAdded(plan.command, plan.putIn, plan.landsAtX, plan.typed);
    qint64 most = 0;
    for (const KnownChange& change : plan.changes)
        most += change.inserting ? change.length : 0;
    return most;
}

bool TextView::admits(const EditPlan& plan) {
    // Scintilla checks no insertion of an undo or a redo, whose changes the
    // history computes.
    if (plan.at == EditAt::Turn || !plan.edits)
        return true;
    const qint64 most = plan.at == EditAt::Known ? mostGrowth(plan.changes)
                                                 : mostAdded(plan.command, plan.putIn, plan.landsAtX, plan.typed);
    // A text the edit could take to 4 GiB or more on its way counts as one
    // already: past 4 GiB, a change near its start fits two places.
    const bool computed = plan.at == EditAt::Known && plan.exact;
    if (!computed && SendScintilla(SCI_GETLENGTH) + most >= m_toldWrap) {
        tellRefusedWide();
        return false;
    }
    if (m_swap.holds(0, most))
        return true;
    QMetaObject::invokeMethod(
        this,
        [] {
            platform::MsgBox(QStringLiteral(
                "This edit could make the text longer than this text area holds (a text that came in under 1.5 GiB "
                "is kept in a form that stops at 2 GiB): it was not carried out, and the text is as it was. To go "
                "past that, save the text, then clear it and open the saved file."));
        },
        Qt::QueuedConnection);
    return false;
}

void TextView::tellRefusedWide() {
    // One box for a command, however many of its changes were refused.
    if (std::exchange(m_refusalTold, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refusalTold = false;
            platform::MsgBox(
                QStringLiteral("In a text of 4 GiB or more, or one this command could take to 4 GiB, only "
                               "typing, Backspace, Delete, Return, a word or part of a line deleted, Cut, a paste "
                               "or a drop at one caret or selection, Undo and Redo change the text: this command "
                               "was not carried out, and the text is as it was."));
        },
        Qt::QueuedConnection);
}

void TextView::setReadOnly(bool readOnly) {
    QsciScintilla::setReadOnly(readOnly);
    m_readOnly = readOnly;
    keepWideReadOnly();
}

void TextView::keepWideReadOnly() {
    const bool readOnly = m_readOnly || SendScintilla(SCI_GETLENGTH) >= m_toldWrap;
    if (bool(SendScintilla(SCI_GETREADONLY)) != readOnly)
        SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
}

bool TextView::liftWideReadOnly() {
    if (m_readOnly || !SendScintilla(SCI_GETREADONLY))
        return false;
    SendScintilla(SCI_SETREADONLY, 0UL);
    return true;
}

qint64 TextView::countIn(qint64 from, qint64 to, const std::function<qint64(QByteArrayView)>& count) const {
    // Either side of Scintilla's gap, which reading across would close.
    const qint64 gap = send(SCI_GETGAPPOSITION);
    qint64 counted = 0;
    for (const auto& [start, end] : {std::pair{from, std::min(to, gap)}, std::pair{std::max(from, gap), to}})
        if (end > start)
            counted += count(QByteArrayView(shownPointer(start, end - start), end - start));
    return counted;
}

qint64 TextView::blanksToX(qint64 x, qint64 virtualSpace) {
    // Scintilla pads a row with blanks to an x on screen, tabs and wide
    // characters included: as many as that x holds within its row, and a
    // little more for rounding.
    const double blank =
        std::max(1.0, SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, QByteArray(64, ' ').constData()) / 64.0 - 0.01);
    qint64 textStart = send(SCI_GETMARGINLEFT);
    for (qint64 margin = 0, n = send(SCI_GETMARGINS); margin < n; ++margin)
        textStart += send(SCI_GETMARGINWIDTHN, margin);
    const qint64 inRow = x - textStart + send(SCI_GETXOFFSET);
    return qint64(double(std::max<qint64>(0, inRow)) / blank) + virtualSpace + 2;
}

qint64 TextView::mostAdded(int command, QByteArrayView putIn, qint64 landsAtX, bool typed) {
    const qint64 tabWidth = std::max<qint64>(1, send(SCI_GETTABWIDTH));
    const qint64 indent = std::max(send(SCI_GETINDENT), tabWidth);
    constexpr qint64 eol = 2;
    // Rows of a rectangle, each at the caret's x on a line of its own, or on
    // a new one past the text's end.
    const qint64 rows = putIn.isEmpty() || typed ? 0 : putIn.count('\n') + putIn.count('\r') + 1;
    const auto lineOf = [this](qint64 position) { return send(SCI_LINEFROMPOSITION, position); };
    const auto xOf = [this](qint64 position) { return send(SCI_POINTXFROMPOSITION, 0, position); };
    // Put in where it was dropped or clicked, besides at the selections.
    qint64 most = landsAtX < 0 ? 0 : putIn.size() + rows * (eol + blanksToX(landsAtX, 0));
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i) {
        const qint64 start = send(SCI_GETSELECTIONNSTART, i);
        const qint64 end = send(SCI_GETSELECTIONNEND, i);
        const qint64 first = lineOf(start);
        const qint64 last = lineOf(end);
        const qint64 lines = last - first + 1;
        const qint64 caretSpace = send(SCI_GETSELECTIONNCARETVIRTUALSPACE, i);
        const qint64 anchorSpace = send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, i);
        // What goes in, and the selection's virtual space made real.
        most += putIn.size() + caretSpace + anchorSpace;
        if (rows > 0)
            most += rows * (eol + std::max(blanksToX(xOf(send(SCI_GETSELECTIONNCARET, i)), caretSpace),
                                           blanksToX(xOf(send(SCI_GETSELECTIONNANCHOR, i)), anchorSpace)));
        switch (command) {
        case 0:  // a paste, a drop, an input method's text: what goes in only
        case SCI_CLEAR:
        case SCI_DELWORDLEFT:
        case SCI_DELWORDRIGHT:
        case SCI_DELWORDRIGHTEND:
        case SCI_DELLINELEFT:
        case SCI_DELLINERIGHT:
        case SCI_LINEDELETE:
        case SCI_LINECUT:
            break;
        case SCI_UPPERCASE:
        case SCI_LOWERCASE:
            // A character's other case takes at most three times its bytes,
            // one byte for one where it is ASCII.
            most += 2 * countIn(start, end, bytesPastAscii);
            break;
        case SCI_TAB:
        case SCI_BACKTAB:
            // Each line's indent moved by one step at most (in, for Tab),
            // and rewritten in blanks where it was in tabs.
            most += (command == SCI_TAB ? lines * indent : 0) +
                    (tabWidth - 1) *
                        countIn(send(SCI_POSITIONFROMLINE, first), send(SCI_POSITIONFROMLINE, last + 1), tabsIn);
            break;
        case SCI_LINEDUPLICATE:
        case SCI_SELECTIONDUPLICATE:
            most += send(SCI_POSITIONFROMLINE, last + 1) - send(SCI_POSITIONFROMLINE, first) + eol;
            break;
        default: {
            // What the command does to whole lines, the lines next to them
            // included (a line's moves and swaps).
            const qint64 around =
                send(SCI_POSITIONFROMLINE, last + 2) - send(SCI_POSITIONFROMLINE, std::max<qint64>(0, first - 1));
            most += 3 * around + (lines + 2) * (indent + eol);
        }
        }
    }
    return most;
}

TextView::EditPlan TextView::planReplacingSelections(QByteArrayView put) {
    EditPlan plan;
    const qint64 n = send(SCI_GETSELECTIONS);
    plan.exact = n == 1 && !send(SCI_SELECTIONISRECTANGLE) && !send(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0) &&
                 !send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0);
    for (qint64 i = 0; i < n; ++i) {
        const qint64 from = send(SCI_GETSELECTIONNSTART, i);
        const qint64 to = send(SCI_GETSELECTIONNEND, i);
        if (to > from)
            plan.changes.push_back({false, from, to - from});
        // Virtual space is made real as blanks before what goes in (only in
        // a plan that measures: an exact one has none).
        if (const qint64 space =
                send(SCI_GETSELECTIONNCARETVIRTUALSPACE, i) + send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, i);
            space > 0 && !put.isEmpty())
            plan.changes.push_back({true, from, space});
        if (!put.isEmpty())
            plan.changes.push_back({true, from, put.size()});
    }
    return plan;
}

TextView::EditPlan TextView::planOf(int command, QByteArrayView typed) {
    switch (command) {
    case QsciCommand::Undo:
    case QsciCommand::Redo:
        return {.at = EditAt::Turn};
    case 0:
    case QsciCommand::DeleteBack:
    case QsciCommand::DeleteBackNotLine:
    case QsciCommand::Delete:
    case QsciCommand::Newline:
        break;
    default:
        return {.at = EditAt::Anywhere, .exact = false, .edits = CaretMoves::edits(command), .command = command};
    }
    const QByteArray eol = command == QsciCommand::Newline ? lineEndInUse() : QByteArray();
    EditPlan plan = planReplacingSelections(command == QsciCommand::Newline ? QByteArrayView(eol) : typed);
    if (command == 0 && typed.isEmpty())
        plan.edits = false;
    if (send(SCI_GETSELECTIONS) != 1 || !send(SCI_GETSELECTIONEMPTY))
        return plan;
    // At a caret: Backspace takes the character before it, Delete and a
    // key typed in overtype the one after it (a key not at a line end).
    const qint64 caret = send(SCI_GETCURRENTPOS);
    const qint64 line = send(SCI_LINEFROMPOSITION, caret);
    if ((command == QsciCommand::DeleteBack && caret > 0) ||
        (command == QsciCommand::DeleteBackNotLine && caret > send(SCI_POSITIONFROMLINE, line))) {
        const qint64 before = send(SCI_POSITIONBEFORE, caret);
        plan.changes = {{false, before, caret - before}};
    } else if (command == QsciCommand::Delete && caret < send(SCI_GETLENGTH)) {
        plan.changes = {{false, caret, send(SCI_POSITIONAFTER, caret) - caret}};
    } else if (command == 0 && !typed.isEmpty() && send(SCI_GETOVERTYPE) &&
               caret < send(SCI_GETLINEENDPOSITION, line)) {
        plan.changes.insert(plan.changes.begin(), {false, caret, send(SCI_POSITIONAFTER, caret) - caret});
    }
    return plan;
}

void TextView::afterUserEdit(bool placeBreaks) {
    followPending();
    if (!m_key->undone && !m_key->redone && m_key->append == 0) {
        // A text read big-endian for want of a mark that the edit left
        // starting with the bytes of the little-endian one (a U+FFFE first)
        // is given the big-endian mark, kept apart from the shown text:
        // nothing shown changes, and the edit's undo and redo take it out
        // and put it back. Its room was made before the edit.
        m_model.keepOrder();
    }
    if (m_key->refused) {
        // Scintilla's own check refused an insertion the view's check let
        // through: what it made of the edit before stays, followed, and one
        // box says the rest was not taken.
        QMetaObject::invokeMethod(
            this, [this] { tellEditNotFollowed(); }, Qt::QueuedConnection);
    }
    followAppendUndoOrRedo();
    m_key->at = EditAt::Turn;
    if (m_key->undone) {
        // Breaks placed after an edit go with it.
        while (m_key->undone && m_key->undoneOnlyShowing && SendScintilla(SCI_CANUNDO)) {
            m_key->undone = false;
            SendScintilla(SCI_UNDO);
            followPending();
            followAppendUndoOrRedo();
        }
        if (m_key->newAfterUndo && placeBreaks)
            readAgainAround();
    } else if (m_key->redone) {
        while (m_model.nextRedoShowsOnly()) {
            SendScintilla(SCI_REDO);
            followPending();
        }
    } else if (placeBreaks && m_key->from >= 0) {
        readAgainAround();
        placeBreaksAround(m_key->from, m_key->to);
    }
}

void TextView::readAgainAfter(const std::function<void()>& append) {
    const qint64 seam = send(SCI_GETLENGTH);
    append();
    if (!m_model.shownAsSource() && !text::isUtf8Row(m_model.label()))
        userEdit([&] { m_key->inserted(seam, 0); }, {.edits = true});
}

void TextView::readAgainAround() {
    std::vector<qint64> ends;
    if (m_key->manyEnds) {
        ends = {byteOffset(m_key->from)};
    } else {
        for (const qint64 end : m_key->ends)
            ends.push_back(byteOffset(end));
    }
    const std::vector<TextModel::ReadAgain> stretches =
        m_model.readAgain(std::move(ends), m_key->manyEnds ? byteOffset(m_key->to) : -1);
    if (stretches.empty())
        return;
    SendScintilla(SCI_BEGINUNDOACTION);
    m_ownShowing = true;
    const auto done = qScopeGuard([this] {
        m_ownShowing = false;
        m_readAgain = nullptr;
        SendScintilla(SCI_ENDUNDOACTION);
    });
    m_key->at = EditAt::Known;
    // From the last, so that the positions of those before still hold. The
    // fresh reading goes in first, then the old one comes out: where it
    // does not fit, nothing has changed.
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
        const qint64 at = it->from;
        const qint64 shown = it->shown.size();
        const qint64 lengthBefore = SendScintilla(SCI_GETLENGTH);
        m_readAgain = &it->piece;
        m_key->coming = {{true, at, shown}};
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(at), long(at));
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(shown), it->shown.constData());
        followPending();
        m_readAgain = nullptr;
        if (SendScintilla(SCI_GETLENGTH) != lengthBefore + shown)
            continue;
        m_key->coming = {{false, at + shown, it->to - it->from}};
        SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(at + shown), long(it->to - it->from));
    }
}

void TextView::insertionRefused() {
    // A display break that does not fit is left out: it stands for no
    // byte, and its line shows unbroken.
    if (m_ownShowing)
        return;  // a stretch read again that does not fit stays as it was
    if (m_key) {
        m_key->refused = true;
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { tellEditNotFollowed(); }, Qt::QueuedConnection);
}

void TextView::followAppendUndoOrRedo() {
    const int how = std::exchange(m_key->append, 0);
    if (how == 0)
        return;
    const bool undoing = how == SC_PERFORMED_UNDO;
    History::Step* step = m_model.appendInTurn(undoing);
    if (!step)
        return;
    const qint64 position = step->position;
    const qint64 length = step->length;
    m_key->changed = true;
    // The text is as it was right after the append (undo) or before it
    // (redo), so the append is the end of the text.
    const UndoNotRecorded unrecorded(*this);
    if (undoing) {
        m_key->undone = true;
        m_key->undoneOnlyShowing = false;
        QByteArray undoneText = base::copyOf({shownPointer(position, length), length});
        removeEnd(position);
        m_model.appendUndone(*step, std::move(undoneText));
        m_key->removed(position, length);
    } else {
        m_key->redone = true;
        const QByteArray text = m_model.appendToRedo(*step);
        appendInPlace(text, [&] { m_model.appendRedone(*step, text); });
        m_key->inserted(position, length);
    }
    // The caret where Scintilla's own undo or redo would leave it, in view.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(undoing ? position : position + length));
    keepCaretInView();
}

void TextView::placeBreaksAround(qint64 from, qint64 to) {
    const auto lineOf = [this](qint64 position) {
        return static_cast<unsigned long>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    };
    const qint64 length = SendScintilla(SCI_GETLENGTH);
    // The breaks next to or inside what the edit changed are placed anew,
    // in the display lines around it.
    const auto touched = [&](qint64 position) {
        return position >= from - 1 && position <= to && m_model.isBreak(position);
    };
    qint64 start = from;
    while (true) {
        start = SendScintilla(SCI_POSITIONFROMLINE, lineOf(start));
        if (start == 0 || !touched(start - 1))
            break;
        --start;
    }
    qint64 end = to;
    while (true) {
        end = SendScintilla(SCI_GETLINEENDPOSITION, lineOf(end));
        if (end >= length || !touched(end))
            break;
        ++end;
    }
    const std::optional<TextModel::Rebreak> breaks = m_model.rebreak(start, end);
    if (!breaks)
        return;
    const std::vector<std::int64_t>& old = breaks->old;
    const std::vector<std::int64_t>& oldStripped = breaks->oldStripped;
    const std::vector<std::int64_t>& wanted = breaks->wanted;

    // From the end backwards, so that each offset still holds when used.
    SendScintilla(SCI_BEGINUNDOACTION);
    m_ownShowing = true;
    const auto done = qScopeGuard([this] {
        m_ownShowing = false;
        SendScintilla(SCI_ENDUNDOACTION);
    });
    // Each break is placed where the area puts it, exactly.
    m_key->at = EditAt::Known;
    auto oldAt = oldStripped.rbegin();
    auto wantedAt = wanted.rbegin();
    while (oldAt != oldStripped.rend() || wantedAt != wanted.rend()) {
        if (wantedAt == wanted.rend() || (oldAt != oldStripped.rend() && *oldAt > *wantedAt)) {
            const std::int64_t k = oldStripped.rend() - oldAt - 1;
            const qint64 at = start + old[std::size_t(k)];
            m_key->coming = {{false, at, 1}};
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(at), 1L);
            ++oldAt;
        } else if (oldAt == oldStripped.rend() || *wantedAt > *oldAt) {
            // After the old breaks before it, all still there.
            const std::int64_t before = oldStripped.rend() - oldAt;
            const qint64 at = start + *wantedAt + before;
            m_key->coming = {{true, at, 1}};
            SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(at), "\n");
            followPending();
            ++wantedAt;
        } else {
            ++oldAt;
            ++wantedAt;
        }
    }
    followPending();
}

void TextView::reachOverBreak(int command) {
    if (!m_model.hasBreaks())
        return;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (caret != SendScintilla(SCI_GETANCHOR))
        return;
    const bool back = command == QsciCommand::DeleteBack || command == QsciCommand::DeleteBackNotLine;
    if (back && caret >= 2 && m_model.isBreak(caret - 1)) {
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret),
                      SendScintilla(SCI_POSITIONBEFORE, static_cast<unsigned long>(caret - 1)));
    } else if (command == QsciCommand::Delete && m_model.isBreak(caret) && caret + 1 < SendScintilla(SCI_GETLENGTH)) {
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret),
                      SendScintilla(SCI_POSITIONAFTER, static_cast<unsigned long>(caret + 1)));
    }
}

QByteArray TextView::copiedWithoutBreaks(const QByteArray& copied, bool rectangular) const {
    // Scintilla copies its selections in turn, a rectangle's rows in order,
    // each followed by a line end.
    QByteArray eol = rectangular ? lineEnd() : QByteArray();
    std::vector<std::pair<qint64, qint64>> selections;
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i)
        selections.emplace_back(send(SCI_GETSELECTIONNSTART, i), send(SCI_GETSELECTIONNEND, i));
    if (rectangular)
        std::sort(selections.begin(), selections.end());
    // The copied text if it is these ranges of the shown text, without breaks.
    const auto fromRanges = [&](const std::vector<std::pair<qint64, qint64>>& ranges) -> std::optional<QByteArray> {
        const QByteArrayView all(copied);
        QByteArray out;
        qint64 at = 0;
        for (const auto& [from, to] : ranges) {
            const QByteArrayView shownRange(shownPointer(from, to - from), to - from);
            if (all.size() - at < shownRange.size() + eol.size() || all.sliced(at, shownRange.size()) != shownRange ||
                all.sliced(at + shownRange.size(), eol.size()) != QByteArrayView(eol))
                return std::nullopt;
            out += m_model.withoutBreaks(shownRange, from);
            out += eol;
            at += shownRange.size() + eol.size();
        }
        return at == all.size() ? std::optional(out) : std::nullopt;
    };
    if (std::optional<QByteArray> out = fromRanges(selections))
        return *out;
    // A line copy: the whole lines the selection is on.
    const qint64 first = send(SCI_LINEFROMPOSITION, send(SCI_GETSELECTIONSTART));
    const qint64 last = send(SCI_LINEFROMPOSITION, send(SCI_GETSELECTIONEND));
    eol.clear();
    if (std::optional<QByteArray> out =
            fromRanges({{send(SCI_POSITIONFROMLINE, first), send(SCI_POSITIONFROMLINE, last + 1)}}))
        return *out;
    return copied;
}

}  // namespace editor
