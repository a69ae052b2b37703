#pragma once
// The text a clipboard or a drop carries, read whole and offered lazily.
//
// QMimeData::text() reads the UTF-8 of "text/plain" with QString::fromUtf8,
// which drops a leading U+FEFF: a text that starts with a byte-order mark
// (an exported bookmark file often does) would lose it on its way in.
//
// A QMimeData given its text holds it as UTF-16, converted there and then.
// For a large text that is a conversion of all of it and twice its size in
// memory, and X11 has every selection offered as its primary one, each
// time the selection changes, whether it is ever pasted or not.

#include <QMimeData>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The plain text of the data, every character kept, as UTF-8 that reads as
// that text through text::fromUtf8; empty when it has none. These are the
// bytes the data carries where it carries UTF-8 (another program's text
// mostly does), without converting them to characters and back, so they
// can be ill-formed, as the bytes of another program can be. Text offered
// only in another character set that Qt can read ("text/plain;charset=
// utf-16") is read from it.
QByteArray mimeUtf8(const QMimeData& data);

// The plain text of data made in this process (`madeHere`: the clipboard is
// this program's) where the data holds it as characters: what a control of
// the program put there (QMimeData::setText keeps them as UTF-16), or a
// TextMime made from characters. Read without converting them, for a caller
// that converts a large text in pieces as it takes it. nullopt otherwise:
// mimeUtf8 reads the data's bytes as they are.
std::optional<QString> mimeCharacters(const QMimeData& data, bool madeHere);

// Whether the data offers text as Qt reads it (QMimeData::hasText(): plain
// text, or addresses read as their text) or under a "text/plain" type that
// names a character set ("text/plain;charset=utf-8" alone is what some
// programs offer, and QMimeData::hasText() does not see it).
bool offersText(const QMimeData& data);

// The text a paste takes from the data, read the one way for every way a
// paste comes in (Ctrl+V, the paste button, the middle click, a drop): the
// bytes of a copy under the text's own row (`row`: see offerBytes), to go in
// as they are; else characters held as such (see mimeCharacters); else the
// UTF-8 of the text it offers (see mimeUtf8), empty where it offers none.
struct PastedText {
    std::optional<QByteArray> bytes = {};
    std::optional<QString> characters = {};
    QByteArray utf8 = {};
};
PastedText pastedText(const QMimeData& data, int row, bool madeHere);

// A text's bytes as they are, for this program to take back exactly: offered
// beside the readable text under a type of the row that reads them (`row`, a
// row of the encodings list: for "UTF16" and "UTF32" texts, that of their
// byte order), where another program finds only that text. The bytes
// are shared, not copied.
void offerBytes(QMimeData& data, const QByteArray& bytes, int row);
// The bytes the data carries under that label's type; nullopt where it has
// none (another program's text, or a copy under another label).
std::optional<QByteArray> mimeBytes(const QMimeData& data, int row);

// Plain text made the first time it is asked for, offered as "text/plain"
// and, for other programs to get its bytes as they are, as
// "text/plain;charset=utf-8".
class TextMime : public QMimeData {
public:
    explicit TextMime(std::function<QString()> make) : m_make(std::move(make)) {}
    // Text given as UTF-8, read as text::fromUtf8 reads it only when asked
    // for as characters; a paste within the program takes the UTF-8 itself.
    explicit TextMime(QByteArray utf8);

    // The UTF-8 it was given, if any.
    const std::optional<QByteArray>& utf8() const { return m_utf8; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<QString()> m_make;
    std::optional<QByteArray> m_utf8;
    mutable std::optional<QString> m_text;
};

}  // namespace platform
