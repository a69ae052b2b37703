#pragma once
// What the text area holds, apart from how it is shown: the document's
// bytes, their label, where the bytes stand behind the shown UTF-8 (the map
// and the display breaks), and the history of edits with the bytes each one
// inserted or removed. It needs no window: the view (TextArea) shows the
// text, turns Scintilla's notices into the calls below (an insertion or a
// removal of shown text at a position, made anew or by undo or redo) and
// asks the model for the bytes, their positions and what to show.
//
// Where the shown UTF-8 is the bytes themselves (a UTF-8 label, no display
// breaks) the model keeps no copy: it reads them through ShownBuffer, the
// view's shown text in place. Otherwise it keeps the bytes beside the shown
// text as a MappedText, which follows every edit.

#include "editor/core/history.h"
#include "editor/core/mapped_text.h"
#include "text/encodings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

// The shown UTF-8 where the view keeps it, read only. What it hands out
// stays valid until the shown text next changes.
class ShownBuffer {
public:
    virtual qint64 length() const = 0;
    // `length` bytes from `from`, in place.
    virtual const char* range(qint64 from, qint64 length) const = 0;
    // The whole text in place.
    virtual QByteArray whole() const = 0;

protected:
    ~ShownBuffer() = default;
};

class TextModel {
public:
    explicit TextModel(const ShownBuffer& shown) : m_shown(shown) {}

    // The document.
    QByteArray bytes() const;
    // The bytes without a copy: valid only until the document next changes.
    QByteArray bytesInPlace() const;
    qint64 byteLength() const;
    int label() const { return m_row; }
    // The shown text is the bytes themselves.
    bool shownAsSource() const { return !m_mapped; }
    // A byte-order mark that starts a text whose label reads one
    // (text::leadingMarkLength) when the text is shown whole is kept apart
    // from the shown text (showingFor): its bytes stay the document's first,
    // and no shown position stands for them, so that no caret, selection or
    // edit reaches them. So is one that starts the bytes the program
    // appends to an empty text (appendingTo), and one keepOrder() puts in.
    // Whether the bytes read in the byte order the text is written in: not
    // so where an edit left a "UTF16" or "UTF32" text read big-endian
    // starting with the little-endian mark's bytes (a U+FFFE first).
    bool readsInItsOrder() const;
    // After a user's edit: a text that no longer reads in its order
    // (readsInItsOrder()), a big-endian one left starting with U+FFFE, is
    // given its order's mark, kept apart as one it came with, so that it
    // reads as shown; the edit's last step takes it out with its undo and
    // puts it back with its redo. Throws std::bad_alloc, nothing changed,
    // where the bytes' larger block cannot be had.
    void keepOrder();
    // Before a user's edit that may leave the text so (keepOrder() after
    // it): room in the bytes' block for what its `shownInserted` bytes of
    // shown text can stand for and for the mark, so that keepOrder() needs
    // no larger block after the edit; throws std::bad_alloc, nothing
    // changed, where it cannot be had.
    void makeRoomToKeepOrder(qint64 shownInserted);
    // The row that reads bytes the program appends to the text: the text's
    // own byte order where it has bytes, else the order the appended bytes'
    // own mark gives (text::rowReading). A piece read by its own start
    // would read otherwise than the whole text. The text's order is taken
    // here, on the model's thread; the row is then told by readingOf(),
    // which may run on any.
    // The row that reads the bytes as they are: the label's, or for "UTF16"
    // and "UTF32" the row of the text's byte order. A copy's bytes go back
    // as they are only into a text the same row reads: a copy of a
    // little-endian text put into a big-endian one of the same label would
    // read otherwise.
    int bytesRow() const { return m_reading->row; }
    const text::EncodingRow* orderForAppends() const { return byteLength() > 0 ? m_reading : nullptr; }
    static const text::EncodingRow& readingOf(const text::EncodingRow* order, int row, QByteArrayView added) {
        return order ? *order : text::rowReading(text::encodingRow(row), added);
    }
    // A new text could be shown as loaded: a UTF-8 label, and no line too
    // long to show whole (a new one would most likely have it too) nor a
    // mark kept apart (a new one would most likely start with one too).
    bool showsLoaded() const { return text::isUtf8Row(m_row) && !m_mapped; }

    // Positions. A byte offset of the document as a position of the shown
    // text, and back; an offset inside a character counts as the boundary
    // after it.
    qint64 shownPosition(qint64 byteOffset) const;
    qint64 byteOffset(qint64 shownPosition) const;
    // Display breaks: whether there are any, whether one is at a shown
    // position, how many come before one, and shown text without them
    // (`from`: the shown position `shown` starts at; only where hasBreaks()).
    bool hasBreaks() const { return m_mapped && !m_mapped->breaks().isEmpty(); }
    bool isBreak(qint64 shownPosition) const { return m_mapped && m_mapped->breaks().contains(shownPosition); }
    qint64 breaksBefore(qint64 shownPosition) const;
    QByteArray withoutBreaks(QByteArrayView shown, qint64 from) const;

    // What to show. For characters written in the label: the UTF-8 their
    // bytes read as; for UTF-8 another program gives, read as
    // text::fromUtf8 reads it, the same.
    QByteArray shownFor(QStringView characters) const;
    QByteArray shownForUtf8(const QByteArray& utf8) const;
    // For bytes under a label: the UTF-8 to show (the bytes themselves
    // where they show as they are), and the bytes and map behind it where
    // they differ, display breaks placed in lines too long to show whole.
    struct Showing {
        QByteArray utf8;
        std::optional<MappedText> mapped;
    };
    static Showing showingFor(const QByteArray& bytes, int row);
    // For shown text appended after a last line of `column` bytes, standing
    // for `source`: the UTF-8 to show, display breaks placed where it makes
    // a line too long, and what it stands for where the text is kept as
    // bytes and map (from here on, where it needs breaks). For appended().
    struct Appending {
        QByteArray utf8;
        std::optional<MappedPiece> piece;
    };
    Appending appendingFor(const text::DisplayText& added, const QByteArray& source, qint64 column);
    // The same for a text shown as its own bytes so far or not, changing
    // nothing: where the piece comes with a text shown as its own bytes,
    // that text is kept as bytes and map from then on (mapAs, before
    // appended()). Reads nothing of the model, so it may run on any thread.
    // `startsUnder`: the text is empty, its label's row; a mark the row
    // reads that starts `source` is kept apart (MappedPiece::mark), none of
    // the UTF-8 shown for it.
    static Appending appendingTo(bool shownAsSource, const text::DisplayText& added, const QByteArray& source,
                                 qint64 column, const text::EncodingRow* startsUnder = nullptr);
    // The bytes and map of shown text a user inserted, in the label.
    MappedPiece pieceFor(const QByteArray& shownText) const;
    // The bytes, map and breaks behind the shown text from `from`, where the
    // shown text is not the bytes themselves (!shownAsSource()).
    MappedPiece pieceOf(qint64 from, qint64 length) const { return m_mapped->pieceOf(from, length); }
    // For bytes of this text's label put in as they are (a copy of this
    // program's, under the same label): the UTF-8 to show for them, read
    // as the text reads, and the piece they are behind it.
    struct Putting {
        QByteArray shown;
        MappedPiece piece;
    };
    Putting puttingBytes(const QByteArray& bytes) const;
    // For characters put in (typed, pasted from another program, given as
    // UTF-8 read as text::fromUtf8 reads it): the bytes the label writes
    // for them and the UTF-8 those show as, the piece behind it. The shown
    // text alone can stand for other bytes than these (a noncharacter shows
    // as U+FFFD, as bytes that form no character do), so the insertion of
    // exactly that text takes these bytes. Where the label is read as UTF-8
    // the shown text is the bytes, and no piece is given (its source null).
    Putting puttingCharacters(QStringView characters) const;
    Putting puttingUtf8(const QByteArray& utf8) const;

    // Whole-text changes, once shown.
    // The shown text was replaced: by the bytes themselves (no mapped), or
    // by text standing for mapped bytes; the label is `row`.
    void replaced(std::optional<MappedText> mapped, int row);
    // What a replaced text leaves behind, as large as the text at most: its
    // mapping and history, for the caller to let go of where freeing them
    // holds nobody up.
    struct LeftBehind {
        std::optional<MappedText> mapped;
        History history;
    };
    // A new document is shown: its history and mapping go, the label stays.
    [[nodiscard]] LeftBehind documentReplaced();
    // An empty text in a new document, kept as bytes and map unless its
    // label shows bytes as they are.
    [[nodiscard]] LeftBehind startEmpty();
    // The text a replacement left is shown again, as it was, under `row`.
    void takeBack(LeftBehind&& left, int row);
    // From here on the shown text is kept as bytes and map; so far it is
    // its own bytes (read from the shown buffer, copied; or given, a copy
    // of the shown text made before).
    void mapAsShown();
    void mapAs(const QByteArray& shownBytes);
    // The program appended `length` bytes of shown text at `position`
    // (appendingFor's piece, none where the shown text is its own bytes):
    // one step of history, undone and redone as a whole, a mark it brought
    // to an empty text with it.
    void appended(qint64 position, qint64 length, std::optional<MappedPiece> piece);
    // Whether every action Scintilla can undo is one of the program's
    // appends, done, which a new document can be given again as markers
    // (appendsDone() of them): nothing else of the history is lost with the
    // document.
    bool onlyAppendsDone() const { return m_history.onlyAppendsDone(); }
    std::size_t appendsDone() const { return m_history.doneCount(); }

    // Edits of the shown text, in the order Scintilla makes them: a new
    // edit, or Scintilla's undo or redo of one. `showsOnly`: the view's own
    // change of how the bytes show, never of the bytes: a display break,
    // which stands for no bytes (nothing `given`), or shown text read again
    // (readAgain(), `given` its bytes). Each returns the step of history Scintilla undoes or redoes
    // with it (nullptr for a new edit); throws std::logic_error where the
    // history is out of step with Scintilla's and the bytes can no longer
    // follow (the view then shows its bytes anew).
    enum class Turn { New, Undo, Redo };
    // `shownText`: the `length` bytes inserted, where they now are;
    // `given`: the bytes a new insertion stands for (puttingBytes()), where
    // they are not the shown text written in the label (where they would
    // put a UTF-16 or UTF-32 text's units out of step, keepsUnitsInStep(),
    // the shown text is written so).
    const History::Step* inserted(qint64 position, qint64 length, const char* shownText, Turn turn, bool showsOnly,
                                  const MappedPiece* given = nullptr);
    const History::Step* removed(qint64 position, qint64 length, Turn turn, bool showsOnly);
    // The program's appends, which the view undoes and redoes itself: the
    // step an undo or redo reaches now (its marker), or nullptr where that
    // is not the step in turn (the history then cleared; throws where the
    // bytes can no longer follow).
    History::Step* appendInTurn(bool undoing);
    // The append at the end of the shown text was taken out (undo); its
    // shown text is kept for its redo.
    void appendUndone(History::Step& step, QByteArray shownText);
    // The shown text a redo of the append puts back, and the bytes it puts
    // back once shown.
    QByteArray appendToRedo(History::Step& step) { return std::exchange(step.undoneText, {}); }
    void appendRedone(const History::Step& step, const QByteArray& shownText);
    // Whether the step a redo does next only changed how the bytes show.
    bool nextRedoShowsOnly() const { return m_history.next() && m_history.next()->showsOnly; }
    // The step an undo or a redo takes now (History::inTurn()).
    const History::Step* stepInTurn(bool undoing) const { return m_history.inTurn(undoing); }

    // Display breaks around an edit: the breaks the shown text from `start`
    // to `end` has (its offsets in the shown text, and as offsets of the
    // text without them) and those it should have (in the text without
    // them); nullopt where they are as they should be. A text shown as its
    // own bytes is kept as bytes and map from here on where the region now
    // needs breaks.
    struct Rebreak {
        std::vector<std::int64_t> old;
        std::vector<std::int64_t> oldStripped;
        std::vector<std::int64_t> wanted;
    };
    std::optional<Rebreak> rebreak(qint64 start, qint64 end);

    // After an edit, given the places where what its changes put in or
    // closed up meets the bytes it left (`ends`, byte offsets of the
    // document as it now is; where they were too many to tell apart, the
    // first, and `wholeTo`, to which the whole is read again): the shown
    // text around them that no longer reads as the bytes there do, where
    // bytes before an end now form a code unit or character with bytes
    // after it (an odd
    // last byte of a UTF-16 text and the bytes put after it, a lead byte
    // of Shift-JIS and the byte now after it, a surrogate and the one now
    // next to it). Each stretch is the shown text from `from` to `to`,
    // with the fresh reading of the bytes it stands for (the same bytes):
    // from a character before the end (the most a character's reading looks
    // ahead) to the first place after it where the fresh reading and the
    // shown text meet again, found in a reach that doubles, so that the
    // bytes read are those near the end and those whose pairing it changed.
    // In order from the first; none where the shown text reads as its bytes.
    struct ReadAgain {
        qint64 from = 0;
        qint64 to = 0;
        QByteArray shown;
        MappedPiece piece;
    };
    std::vector<ReadAgain> readAgain(std::vector<qint64> ends, qint64 wholeTo = -1) const;

private:
    const History::Step* stepInTurn(bool inserting, qint64 position, qint64 length, Turn turn);
    // Whether bytes given to go in at a shown position keep the code units
    // of a UTF-16 or UTF-32 text in step: whole units, or put in at its
    // end. A piece cut inside a unit (a copy of an odd last byte) put in
    // where bytes follow would change how every unit after it reads, to the
    // text's end; it goes in as it reads, written in the label.
    bool keepsUnitsInStep(const MappedPiece& piece, qint64 position) const;

    // The label's row and the byte order a text of "UTF16" or "UTF32" is
    // read and written in, decided from its mark when it is shown
    // (text::rowReading): an edit writes in it whatever the bytes it
    // follows start with.
    void labelled(int row);

    const ShownBuffer& m_shown;
    int m_row = text::kSystemDefaultRow;
    const text::EncodingRow* m_reading = &text::encodingRow(text::kSystemDefaultRow);
    // The bytes behind the shown text where they are not the shown text:
    // labels that are not UTF-8, and text shown with display breaks.
    std::optional<MappedText> m_mapped;
    History m_history;
};

}  // namespace editor
