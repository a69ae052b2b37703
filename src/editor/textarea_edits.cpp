// The text area following edits of its shown text: the bytes, the map, the
// display breaks and the undo history move with every insertion and removal,
// and display breaks are placed around a user's edit.

#include "base/parallel.h"
#include "editor/core/wide_positions.h"
#include "editor/quiet_notices.h"
#include "editor/textarea_view.h"
#include "platform/guards.h"

#include <QKeyEvent>
#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace editor {

void KeyEdits::inserted(qint64 position, qint64 length) {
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
    if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
        // A change of no one's edit, or one not followed, is followed from
        // its notice after it; a reader's units move before it, where it can
        // be only one place.
        const std::optional<WideEdit> wide =
            wideEdit({position, length, SendScintilla(SCI_GETLENGTH), bool(type & SC_MOD_BEFOREDELETE), m_toldWrap});
        if (wide)
            m_units.modifying(type, wide->position, wide->length);
        else
            m_units.clear();
        return;
    }
    WideEdit edit;
    bool placed = true;
    if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) {
        // Told after the change, outside a user's edit (whose changes are
        // followed from the notices before them, and those of no one's
        // edit from these): followed only where one place fits it. An
        // insertion has its text in the text now, and a removal told after
        // it is made has nothing here to bound its length: taken as told.
        const std::optional<WideEdit> wide =
            wideEdit({position, length, SendScintilla(SCI_GETLENGTH), bool(type & SC_MOD_INSERTTEXT), m_toldWrap});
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

void TextView::keyNotice(qint64 position, int type, const char* text, qint64 length) {
    // The change told before this one is made by now.
    followPending();
    KeyEdits& key = *m_key;
    const bool inserting = type & SC_MOD_BEFOREINSERT;
    const qint64 textLength = SendScintilla(SCI_GETLENGTH);
    // Each notice is one of Scintilla's undo actions, made, undone or redone
    // (an insertion its check refused is one too, of no bytes).
    if (type & SC_PERFORMED_UNDO)
        ++key.undoneActions;
    else if (!(type & SC_PERFORMED_REDO))
        ++key.actions;
    if (key.ignoring > 0) {
        // Taking the edit back: the undo of a change the area never followed.
        --key.ignoring;
        return;
    }
    if (key.unplaced) {
        // After a change no place was proven for, none is followed: the edit
        // goes back whole.
        ++key.unfollowed;
        return;
    }
    key.changed = true;
    const EditEvidence::Read read = [this](qint64 from, qint64 count) { return shownBytes(from, count); };
    const QByteArrayView inserted = inserting && text ? QByteArrayView(text, length) : QByteArrayView();
    Placing placing = placeBefore(
        {inserting, position, length, textLength, m_toldWrap}, inserted, [this] { return editPlaces(); }, read);
    if (placing.at) {
        const auto [at, placedLength] = *placing.at;
        m_units.modifying(type, at, placedLength);
        if (inserting) {
            key.pending = {.type = type, .textBefore = textLength, .position = at, .length = placedLength};
        } else {
            tellAccessibleRemoving(at, placedLength);
            followRemove(at, placedLength, type);
        }
        return;
    }
    // A removal told as none where none of 4 GiB fits: one of no bytes, the
    // undo of an insertion its check refused.
    if (!placing.evidence && !inserting && length == 0)
        return;
    m_units.clear();
    if (!placing.evidence) {
        // No place fits what Scintilla tells.
        key.unplaced = true;
        ++key.unfollowed;
        return;
    }
    std::vector<QString> removedTexts;
    if (!inserting && QAccessible::isActive())
        for (const qint64 at : placing.evidence->positions())
            removedTexts.push_back(shownText(at, std::min(at + std::min(length, kToldTextBytes), textLength)));
    key.pending = {.type = type,
                   .textBefore = textLength,
                   .length = length,
                   .evidence = std::move(placing.evidence),
                   .removedTexts = std::move(removedTexts)};
}

void TextView::followPending() {
    KeyEdits::Pending pending = std::exchange(m_key->pending, {});
    if (pending.type == 0)
        return;
    const qint64 textLength = SendScintilla(SCI_GETLENGTH);
    const bool inserting = pending.type & SC_MOD_BEFOREINSERT;
    // A change of no bytes (an insertion its check refused, or the undo of
    // one) leaves nothing to follow.
    if (textLength == pending.textBefore)
        return;
    if (pending.evidence) {
        const std::optional<WideEdit> placed =
            pending.evidence->placed(textLength, [this](qint64 from, qint64 count) { return shownBytes(from, count); });
        if (!placed) {
            m_key->unplaced = true;
            // Counted where it was told, unless it was Scintilla's undo or
            // redo, which is not taken back by undo.
            if (!(pending.type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)))
                ++m_key->unfollowed;
            return;
        }
        if (inserting) {
            followInsert(placed->position, placed->length, pending.type,
                         shownPointer(placed->position, placed->length));
            tellAccessibleInserted(placed->position, placed->length);
            return;
        }
        followRemove(placed->position, placed->length, pending.type);
        const std::vector<qint64> positions = pending.evidence->positions();
        const auto at = std::find(positions.begin(), positions.end(), placed->position);
        if (QAccessible::isActive() && at != positions.end() && !pending.removedTexts.empty()) {
            const QString& removed = pending.removedTexts[std::size_t(at - positions.begin())];
            QAccessibleTextRemoveEvent told(this, readerOffset(accessibleOffset(placed->position)), removed);
            QAccessible::updateAccessibility(&told);
        }
        return;
    }
    // A placed insertion, told modulo the wrap: as long as the text grew.
    qint64 length = pending.length;
    if (const qint64 whole = insertedLength(length, textLength - pending.textBefore, m_toldWrap); whole != length) {
        length = whole;
        m_units.clear();
    }
    if (length == 0)
        return;
    followInsert(pending.position, length, pending.type, shownPointer(pending.position, length));
    tellAccessibleInserted(pending.position, length);
}

KnownPlaces TextView::editPlaces() {
    if (!m_key || m_key->at == EditAt::Anywhere)
        return std::nullopt;
    if (m_placingBreaks)
        return m_key->places;
    if (m_key->at == EditAt::Turn)
        return m_model.placesInTurn();
    std::vector<qint64> places = m_key->places;
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i) {
        const qint64 caret = send(SCI_GETSELECTIONNCARET, i);
        places.push_back(caret);
        places.push_back(send(SCI_GETSELECTIONNANCHOR, i));
        // Backspace takes the character before the caret.
        places.push_back(send(SCI_POSITIONBEFORE, caret));
    }
    return places;
}

QByteArray TextView::shownBytes(qint64 from, qint64 length) const {
    if (length <= 0)
        return {};
    return QByteArray(shownPointer(from, length), length);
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
                this, [this, how] { userEdit([&] { m_key->append = how; }, EditAt::Turn); }, Qt::QueuedConnection);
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
    if (turn == TextModel::Turn::Undo) {
        m_key->undone = true;
        m_key->undoneOnlyBreaks = m_key->undoneOnlyBreaks && step && step->breaksOnly;
    } else if (turn == TextModel::Turn::Redo) {
        m_key->redone = true;
    }
}

void TextView::followInsert(qint64 position, qint64 length, int type, const char* shownText) {
    if (m_key)
        m_key->inserted(position, length);
    const TextModel::Turn turn = turnOf(type);
    noteTurn(turn, m_model.inserted(position, length, shownText, turn, m_placingBreaks));
}

void TextView::followRemove(qint64 position, qint64 length, int type) {
    if (m_key)
        m_key->removed(position, length);
    const TextModel::Turn turn = turnOf(type);
    noteTurn(turn, m_model.removed(position, length, turn, m_placingBreaks));
}

void TextView::userEdit(const std::function<void()>& edit, EditAt at, bool placeBreaks, std::vector<qint64> places) {
    // The text is lent to work that reads it, or a new text is being made
    // from it: it must not change meanwhile (TextSwap).
    if (isLent())
        return;
    // An edit made within another one's handling is followed by that one;
    // where the two start at different kinds of places, the bytes alone
    // place what they change.
    if (m_key) {
        if (m_key->at != at)
            m_key->at = EditAt::Anywhere;
        m_key->places.insert(m_key->places.end(), places.begin(), places.end());
        edit();
        return;
    }
    constexpr long afterChange = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_PERFORMED_UNDO |
                                 SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO |
                                 SC_MULTILINEUNDOREDO | SC_STARTACTION;
    bool changed = false;
    {
        const QuietNotices quiet(*this, ~afterChange);
        m_key.emplace();
        m_key->at = at;
        m_key->begun = at;
        m_key->places = std::move(places);
        m_coming.clear();
        m_keptSelections = keptSelections();
        // Scintilla's own command, in a text where a notice can fit more
        // than one place, is one undo action of its own: what taking it
        // back undoes is this command alone, never typing before it that
        // Scintilla would have joined to it.
        const bool ownAction = at == EditAt::Anywhere && SendScintilla(SCI_GETLENGTH) >= m_toldWrap;
        if (ownAction)
            SendScintilla(SCI_BEGINUNDOACTION);
        const auto end = qScopeGuard([this, &changed, placeBreaks, ownAction] {
            if (ownAction)
                SendScintilla(SCI_ENDUNDOACTION);
            try {
                if (m_swap.followsEdits())
                    afterUserEdit(placeBreaks);
            } catch (...) {
                m_swap.editNotFollowed();
            }
            changed = m_key->changed;
            m_key.reset();
            m_coming.clear();
            m_keptSelections.reset();
        });
        edit();
    }
    if (changed)
        emit TextChange();
}

void TextView::afterUserEdit(bool placeBreaks) {
    followPending();
    if (m_key->unplaced || m_key->refused) {
        // Taken back whole, as though it had not been made: one box says so.
        if (m_key->begun == EditAt::Turn || !takeBackEdit()) {
            m_swap.editNotFollowed();
            return;
        }
        QMetaObject::invokeMethod(
            this, [this] { tellEditNotFollowed(); }, Qt::QueuedConnection);
        return;
    }
    followAppendUndoOrRedo();
    m_key->at = EditAt::Turn;
    if (m_key->undone) {
        // Breaks placed after an edit go with it.
        while (m_key->undone && m_key->undoneOnlyBreaks && SendScintilla(SCI_CANUNDO)) {
            m_key->undone = false;
            SendScintilla(SCI_UNDO);
            followPending();
            followAppendUndoOrRedo();
        }
    } else if (m_key->redone) {
        while (m_model.nextRedoPlacesBreaks()) {
            SendScintilla(SCI_REDO);
            followPending();
        }
    } else if (placeBreaks && m_key->from >= 0) {
        placeBreaksAround(m_key->from, m_key->to);
    }
    if (m_key->unplaced)
        m_swap.editNotFollowed();
}

bool TextView::takeBackEdit() {
    KeyEdits& key = *m_key;
    const int actions = key.actions;
    const bool unfollowed = key.unfollowed > 0;
    // The undo of what the area followed is followed as any undo; that of
    // the changes it did not follow, Scintilla's last, is not.
    key.at = EditAt::Turn;
    key.places.clear();
    key.ignoring = key.unfollowed;
    key.unplaced = false;
    key.refused = false;
    key.undoneActions = 0;
    while (key.undoneActions < actions) {
        if (!SendScintilla(SCI_CANUNDO))
            return false;
        SendScintilla(SCI_UNDO);
        followPending();
        if (key.unplaced || key.refused)
            return false;
    }
    if (key.ignoring > 0)
        return false;
    followAppendUndoOrRedo();
    if (unfollowed)
        m_units.clear();
    if (m_keptSelections)
        putBack(*m_keptSelections);
    return true;
}

TextView::Selections TextView::keptSelections() {
    Selections kept;
    kept.rectangular = send(SCI_SELECTIONISRECTANGLE) != 0;
    if (kept.rectangular) {
        kept.ranges.push_back({send(SCI_GETRECTANGULARSELECTIONCARET), send(SCI_GETRECTANGULARSELECTIONANCHOR),
                               send(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE),
                               send(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)});
    } else {
        for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i)
            kept.ranges.push_back({send(SCI_GETSELECTIONNCARET, i), send(SCI_GETSELECTIONNANCHOR, i),
                                   send(SCI_GETSELECTIONNCARETVIRTUALSPACE, i),
                                   send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, i)});
        kept.main = send(SCI_GETMAINSELECTION);
    }
    kept.firstLine = send(SCI_GETFIRSTVISIBLELINE);
    kept.xOffset = send(SCI_GETXOFFSET);
    return kept;
}

void TextView::putBack(const Selections& kept) {
    if (kept.ranges.empty())
        return;
    if (kept.rectangular) {
        const Selections::Range& corners = kept.ranges.front();
        send(SCI_SETRECTANGULARSELECTIONANCHOR, corners.anchor);
        send(SCI_SETRECTANGULARSELECTIONCARET, corners.caret);
        send(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, corners.anchorSpace);
        send(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, corners.caretSpace);
    } else {
        for (std::size_t i = 0; i < kept.ranges.size(); ++i) {
            const Selections::Range& range = kept.ranges[i];
            send(i == 0 ? SCI_SETSELECTION : SCI_ADDSELECTION, range.caret, range.anchor);
            send(SCI_SETSELECTIONNCARETVIRTUALSPACE, qint64(i), range.caretSpace);
            send(SCI_SETSELECTIONNANCHORVIRTUALSPACE, qint64(i), range.anchorSpace);
        }
        send(SCI_SETMAINSELECTION, kept.main);
    }
    // QScintilla's own record of whether there is a selection, as
    // placeSelection() keeps it.
    emit QSCN_SELCHANGED(std::any_of(kept.ranges.begin(), kept.ranges.end(),
                                     [](const Selections::Range& range) { return range.caret != range.anchor; }));
    send(SCI_SETFIRSTVISIBLELINE, kept.firstLine);
    send(SCI_SETXOFFSET, kept.xOffset);
}

void TextView::insertionRefused() {
    // A display break that does not fit is left out: it stands for no
    // byte, and its line shows unbroken.
    if (m_placingBreaks)
        return;
    if (m_key) {
        m_key->refused = true;
        return;
    }
    if (std::exchange(m_refusalTold, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refusalTold = false;
            tellEditNotFollowed();
        },
        Qt::QueuedConnection);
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
        m_key->undoneOnlyBreaks = false;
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
    m_placingBreaks = true;
    const auto done = qScopeGuard([this] {
        m_placingBreaks = false;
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
            m_key->places = {at};
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(at), 1L);
            ++oldAt;
        } else if (oldAt == oldStripped.rend() || *wantedAt > *oldAt) {
            // After the old breaks before it, all still there.
            const std::int64_t before = oldStripped.rend() - oldAt;
            const qint64 at = start + *wantedAt + before;
            m_key->places = {at};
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

void TextView::reachOverBreak(const QKeyEvent& key) {
    if (!m_model.hasBreaks() || key.modifiers() != Qt::NoModifier)
        return;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (caret != SendScintilla(SCI_GETANCHOR))
        return;
    if (key.key() == Qt::Key_Backspace && caret >= 2 && m_model.isBreak(caret - 1)) {
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret),
                      SendScintilla(SCI_POSITIONBEFORE, static_cast<unsigned long>(caret - 1)));
    } else if (key.key() == Qt::Key_Delete && m_model.isBreak(caret) && caret + 1 < SendScintilla(SCI_GETLENGTH)) {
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
