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
    qint64 position = 0;
    qint64 length = 0;
    bool placed = true;
    if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
        // Both come as int: found whole again within the text, from where
        // the edit can be where more than one place fits. An insertion told
        // before it is made, and a removal told after, have nothing here to
        // bound their length: taken as told (a key's insertion is measured
        // once it is made).
        const ToldEdit told{toldPosition, toldLength, SendScintilla(SCI_GETLENGTH),
                            bool(type & (SC_MOD_INSERTTEXT | SC_MOD_BEFOREDELETE))};
        if (const std::optional<WideEdit> edit = wideEdit(told, [this] { return editPlaces(); })) {
            position = edit->position;
            length = edit->length;
            m_units.modifying(type, position, length);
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
        followModification(position, type, text, length);
    } catch (...) {
        m_swap.editNotFollowed();
    }
}

std::vector<qint64> TextView::editPlaces() {
    const auto send = [this](unsigned int message, qint64 w = 0) {
        return qint64(SendScintilla(message, static_cast<unsigned long>(w)));
    };
    std::vector<qint64> places;
    const auto add = [&places](qint64 place) {
        if (place >= 0)
            places.push_back(place);
    };
    for (qint64 i = 0, n = send(SCI_GETSELECTIONS); i < n; ++i) {
        const qint64 caret = send(SCI_GETSELECTIONNCARET, i);
        add(caret);
        add(send(SCI_GETSELECTIONNANCHOR, i));
        // A line's own commands (delete, duplicate, transpose) change it
        // and its neighbours, wherever the caret is in it.
        const qint64 line = send(SCI_LINEFROMPOSITION, caret);
        for (qint64 near = std::max<qint64>(line - 1, 0); near <= line + 2; ++near)
            add(send(SCI_POSITIONFROMLINE, near));
    }
    if (m_key) {
        add(m_key->from);
        add(m_key->to);
        if (m_key->insert.type != 0) {
            add(m_key->insert.position);
            add(m_key->insert.position + m_key->insert.length);
        }
        for (const qint64 place : m_key->places)
            add(place);
    }
    for (const qint64 place : m_model.placesInTurn())
        add(place);
    return places;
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
                this, [this, how] { userEdit([&] { m_key->append = how; }); }, Qt::QueuedConnection);
    } else if (m_key && (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) {
        // These notices carry no text: an insertion is read from the buffer
        // once it is made, which is by the next notice or the edit's end.
        followKeyInsert();
        if (type & SC_MOD_BEFOREINSERT) {
            m_key->insert = {position, length, type, SendScintilla(SCI_GETLENGTH)};
        } else {
            tellAccessibleRemoving(position, length);
            followRemove(position, length, type);
        }
        m_key->changed = true;
    }
}

void TextView::followKeyInsert() {
    auto [position, length, type, textBefore] = std::exchange(m_key->insert, {});
    // None in turn: told by its type, as an insertion of a multiple of
    // 4 GiB is told as 0 bytes.
    if (type == 0)
        return;
    if (const qint64 whole = insertedLength(length, SendScintilla(SCI_GETLENGTH) - textBefore); whole != length) {
        length = whole;
        m_units.clear();
    }
    if (length == 0)
        return;
    followInsert(position, length, type, shownPointer(position, length));
    tellAccessibleInserted(position, length);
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

void TextView::userEdit(const std::function<void()>& edit, bool placeBreaks, std::vector<qint64> places) {
    // The text is lent to work that reads it, or a new text is being made
    // from it: it must not change meanwhile (TextSwap).
    if (isLent())
        return;
    // An edit made within another one's handling is followed by that one.
    if (m_key) {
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
        m_key->places = std::move(places);
        const auto end = qScopeGuard([this, &changed, placeBreaks] {
            try {
                if (m_swap.followsEdits()) {
                    followKeyInsert();
                    followAppendUndoOrRedo();
                    afterUserEdit(placeBreaks);
                }
            } catch (...) {
                m_swap.editNotFollowed();
            }
            changed = m_key->changed;
            m_key.reset();
        });
        edit();
    }
    if (changed)
        emit TextChange();
}

void TextView::afterUserEdit(bool placeBreaks) {
    if (m_key->undone) {
        // Breaks placed after an edit go with it.
        while (m_key->undone && m_key->undoneOnlyBreaks && SendScintilla(SCI_CANUNDO)) {
            m_key->undone = false;
            SendScintilla(SCI_UNDO);
            followKeyInsert();
            followAppendUndoOrRedo();
        }
    } else if (m_key->redone) {
        while (m_model.nextRedoPlacesBreaks()) {
            SendScintilla(SCI_REDO);
            followKeyInsert();
        }
    } else if (placeBreaks && m_key->from >= 0) {
        placeBreaksAround(m_key->from, m_key->to);
    }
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
    auto oldAt = oldStripped.rbegin();
    auto wantedAt = wanted.rbegin();
    while (oldAt != oldStripped.rend() || wantedAt != wanted.rend()) {
        if (wantedAt == wanted.rend() || (oldAt != oldStripped.rend() && *oldAt > *wantedAt)) {
            const std::int64_t k = oldStripped.rend() - oldAt - 1;
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start + old[std::size_t(k)]), 1L);
            ++oldAt;
        } else if (oldAt == oldStripped.rend() || *wantedAt > *oldAt) {
            // After the old breaks before it, all still there.
            const std::int64_t before = oldStripped.rend() - oldAt;
            SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(start + *wantedAt + before), "\n");
            followKeyInsert();
            ++wantedAt;
        } else {
            ++oldAt;
            ++wantedAt;
        }
    }
    followKeyInsert();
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
    auto* self = const_cast<TextView*>(this);
    const auto send = [self](unsigned int message, qint64 w = 0) {
        return qint64(self->SendScintilla(message, static_cast<unsigned long>(w)));
    };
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
