#pragma once
// Positions of a text of 2 GiB and more where they pass through the int of
// an interface around Scintilla, whose own positions are 64-bit.
//
// QScintilla tells a modification's position and length as int, so that a
// value of 2^31 or more comes as its low 32 bits. The text's length bounds
// what it can have been: below 4 GiB it is found again whole. In a longer
// text more than one value may fit, and a user's edit is followed at the
// place the area computed for the change before Scintilla made it
// (KnownChange: from the selection or caret of a typed key, the program's
// own edit, the step of the area's history an undo or redo takes), which
// the notice confirms. A command whose changes cannot be computed so is
// refused in such a text before Scintilla gets it, and any other change
// there (one that passed the area's edits by) is refused by Scintilla's
// read-only document before it is made; a notice that still fits no
// computed change is not followed, and the bytes are shown again.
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
    // removal told before it is made); else it is taken as given (measured
    // by how much the text grew or shrank, or an insertion told before it
    // is made, in a text it cannot take to 4 GiB).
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

// A change the area lets Scintilla make, computed before Scintilla gets
// the command, in 64 bits: where, and how many bytes it removes or inserts.
struct KnownChange {
    bool inserting = false;
    qint64 position = 0;
    qint64 length = 0;
    bool operator==(const KnownChange&) const = default;
};
// Whether a notice, its position and length as told, tells `change`.
bool tells(const KnownChange& change, bool inserting, qint64 toldPosition, qint64 toldLength, qint64 wrap = kToldWrap);
// Of the changes still to come, in the order Scintilla makes them, the
// first a notice tells (those before it were not made: a removal of an
// empty selection, an overtyped line end); nullopt where none does.
std::optional<std::size_t> toldChange(const std::vector<KnownChange>& coming, bool inserting, qint64 toldPosition,
                                      qint64 toldLength, qint64 wrap = kToldWrap);
// The most the text grows at any point while the changes are made: an
// insertion right after a removal at its place (typing over a selection)
// adds only what the removal did not take, and nothing else takes away.
qint64 mostGrowth(const std::vector<KnownChange>& changes);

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
