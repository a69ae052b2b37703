#pragma once
// Positions of a text of 2 GiB and more where they pass through the int of
// an interface around Scintilla, whose own positions are 64-bit.
//
// QScintilla tells a modification's position and length as int, so that a
// value of 2^31 or more comes as its low 32 bits. The text's length bounds
// what it can have been: below 4 GiB it is found again whole. In a longer
// text more than one value may fit; an edit is then where the area knows it
// can be (the caret and the selections, whose places Scintilla gives whole,
// the place the program names, the step an undo or redo takes), and only
// where none of them tells it is the edit not followed (the area shows its
// bytes again, and says so).
//
// A screen reader counts the text in int code units (Qt's
// QAccessibleTextInterface): it is offered the text's first INT_MAX units,
// and an offset beyond them is told as that end, never wrapped.

#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace editor {

// The one value from 0 to `limit` whose low 32 bits are those of `told`;
// nullopt where there is none, or more than one.
std::optional<qint64> toldWide(int told, qint64 limit);

// An edit as Scintilla's notice tells it.
struct ToldEdit {
    int position = 0;
    int length = 0;
    qint64 textLength = 0;  // the shown text's length at the notice
    // The length lies within the text at the notice, after the position (a
    // removal told before it is made, an insertion told after); else it is
    // taken as told (an insertion told before it is made is measured once
    // it is made: insertedLength()).
    bool lengthInText = false;
};
struct WideEdit {
    qint64 position = 0;
    qint64 length = 0;
    bool operator==(const WideEdit&) const = default;
};
// Where a told edit is. Where more than one value fits its position (or
// the end of a length within the text), it is the one nearest one of
// `places`, asked for only then: the places the edit can start or end at.
// nullopt where none fits, or none lies within 2^31 of a place, or two lie
// as near.
std::optional<WideEdit> wideEdit(const ToldEdit& told, const std::function<std::vector<qint64>()>& places);

// An insertion told before it is made as `told` bytes (its low 32 bits),
// once made: the text grew by `grown`.
qint64 insertedLength(qint64 told, qint64 grown);

// What the area does with an edit of its shown text Scintilla tells.
enum class EditFollowing {
    Follow,       // its bytes, map and history follow it
    NotFollowed,  // it cannot be followed: the bytes are to be shown again
    Unfollowed,   // none is followed until the bytes are shown again, tried again now
    Ignored,      // the area makes the change itself (an append) and follows it so
};
EditFollowing editFollowing(bool placed, bool loading, bool followsEdits);

// A code unit offset as a reader is told it.
int readerOffset(qint64 units);

}  // namespace editor
