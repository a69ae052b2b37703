#pragma once
// Positions of a text of 2 GiB and more where they pass through the int of
// an interface around Scintilla, whose own positions are 64-bit.
//
// QScintilla tells a modification's position and length as int, so that a
// value of 2^31 or more comes as its low 32 bits. The text's length bounds
// what it can have been: below 4 GiB it is found again whole. In a longer
// text more than one value may fit, and an edit is followed only at a place
// it is proven to be at, and only where exactly one is: the one place where
// the view knows the edit starts (the caret of a typed key, the place the
// program edits, the step an undo takes: knownPlace), or the one place
// where the bytes show it, what the text held around each place before the
// edit against what it holds after (EditEvidence). A guess is never taken:
// where no single place is proven, the edit is not followed, and the view
// takes it back.
//
// A screen reader counts the text in int code units (Qt's
// QAccessibleTextInterface): it is offered the text's first INT_MAX units,
// and an offset beyond them is told as that end, never wrapped.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace editor {

// What a notice's int carries of a value: the value modulo 2^32. Tests act
// out texts of 4 GiB and more with small ones, told modulo a small power of
// two.
inline constexpr qint64 kToldWrap = qint64{1} << 32;

// A value as a notice tells it.
inline qint64 toldOf(qint64 value, qint64 wrap = kToldWrap) { return value & (wrap - 1); }

// The values from `from` to `to` told as `told`, in order.
std::vector<qint64> valuesTold(qint64 told, qint64 from, qint64 to, qint64 wrap = kToldWrap);

// The one value from 0 to `limit` whose low 32 bits are those of `told`;
// nullopt where there is none, or more than one.
std::optional<qint64> toldWide(int told, qint64 limit);

// An edit as Scintilla's notice tells it, position and length as told.
struct ToldEdit {
    qint64 position = 0;
    qint64 length = 0;
    qint64 textLength = 0;  // the shown text's length at the notice
    // The length lies within the text at the notice, after the position (a
    // removal told before it is made, an insertion told after); else it is
    // taken as told (an insertion told before it is made is measured once
    // it is made: insertedLength()).
    bool lengthInText = false;
    qint64 wrap = kToldWrap;
};
struct WideEdit {
    qint64 position = 0;
    qint64 length = 0;
    bool operator==(const WideEdit&) const = default;
};
// Where a told edit is, where only one place fits it (and, for a length
// within the text, only one end); nullopt where none fits, or more than one.
std::optional<WideEdit> wideEdit(const ToldEdit& told);

// Where the view knows an edit of its starts: at one of these places,
// exactly; nullopt where it does not know (Scintilla's own commands, which
// edit wherever they work: a case change inside a selection, Tab over
// lines, a line's commands).
using KnownPlaces = std::optional<std::vector<qint64>>;
// Of the values that fit a notice, the one the view knows the edit starts
// at, where exactly one is.
std::optional<qint64> knownPlace(const std::vector<qint64>& fitting, const KnownPlaces& places);

// An edit told before it is made where more than one place fits it: what
// the shown text holds around each, read before it is made, so that once it
// is the bytes show where it was. Where it was, its bytes are as the edit
// leaves them; elsewhere they are so only where the text repeats itself
// there, and then two places fit and none is taken.
class EditEvidence {
public:
    // `length` bytes of the shown text from `from`, as it is when asked
    // (within the text).
    using Read = std::function<QByteArray(qint64 from, qint64 length)>;
    // The bytes read on either side of each place.
    static constexpr qint64 kAround = 64;

    // An insertion at one of `positions` whose text begins with
    // `insertedStart` (as much of it as is told), into a text `textLength`
    // long.
    static EditEvidence insertion(std::vector<qint64> positions, QByteArrayView insertedStart, qint64 textLength,
                                  const Read& read);
    // A removal at one of `positions` of a length told as `toldLength`.
    static EditEvidence removal(std::vector<qint64> positions, qint64 toldLength, qint64 textLength, const Read& read,
                                qint64 wrap = kToldWrap);

    std::vector<qint64> positions() const;
    // Once made, the text now `textLength` long: where it was, where the
    // bytes show exactly one place; nullopt where none or more than one do,
    // or nothing was made.
    std::optional<WideEdit> placed(qint64 textLength, const Read& read) const;

private:
    struct Around {
        qint64 position = 0;
        QByteArray before;  // the bytes before the place
        // The bytes the edit leaves after the place: those at it (an
        // insertion), or after each length the removal can have.
        std::vector<std::pair<qint64, QByteArray>> after;
    };
    bool m_inserts = false;
    qint64 m_textBefore = 0;
    QByteArray m_insertedStart;
    std::vector<Around> m_around;
};

// A change told before Scintilla makes it, in a user's edit: its position
// and length as told.
struct ToldBefore {
    bool inserting = false;
    qint64 position = 0;
    qint64 length = 0;
    qint64 textLength = 0;  // the shown text's length now, before it
    qint64 wrap = kToldWrap;
};
// Where it is: placed now where one place fits it, or the view knows it
// starts at exactly one of those that fit (a removal's end proven as its
// place is; an insertion's length as told, measured once it is made); else
// the evidence that is to place it once it is made; neither where no place
// fits what is told.
struct Placing {
    std::optional<WideEdit> at{};
    std::optional<EditEvidence> evidence{};
};
// `inserted`: the text an insertion puts in, as much as is told; `places`
// asked for only where more than one place fits.
Placing placeBefore(const ToldBefore& told, QByteArrayView inserted, const std::function<KnownPlaces()>& places,
                    const EditEvidence::Read& read);

// An insertion told before it is made as `told` bytes (its value modulo
// `wrap`), once made: the text grew by `grown`.
qint64 insertedLength(qint64 told, qint64 grown, qint64 wrap = kToldWrap);

// What the area does with an edit of its shown text Scintilla tells.
enum class EditFollowing {
    Follow,       // its bytes, map and history follow it
    NotFollowed,  // it cannot be followed: the bytes are to be shown again
    Unfollowed,   // none is followed until the bytes are shown again, tried again now
    Ignored,      // the area makes the change itself (an append) and follows it so
};
EditFollowing editFollowing(bool placed, bool loading, bool followsEdits);

// Whether an insertion told as `told` bytes (the int Scintilla's insertion
// check carries) goes into a document that holds `holds` bytes and has
// `length` now. Told as int, a length of 2 GiB and more reads negative, and
// one of 4 GiB and more as its low 32 bits: where the text inserted is
// known (`known`, the sizes of the texts handed to Scintilla for this
// edit), a length with the same low bits is taken as that text's.
bool insertionFits(int told, qint64 length, qint64 holds, const std::vector<qint64>& known = {});

// A code unit offset as a reader is told it.
int readerOffset(qint64 units);

}  // namespace editor
