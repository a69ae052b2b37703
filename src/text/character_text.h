#pragma once
// The operations that look for ASCII (tags, line ends, attribute names, a
// search text) read the bytes of an ASCII-transparent row as they are
// (isAsciiTransparent). A text in any other row they read as its characters:
// a CharacterText holds them as UTF-8, as they are (toCharacters: a
// noncharacter, which the text area shows as U+FFFD, as itself), lets an
// operation written for such bytes edit them, and makes the same edits in
// the labelled bytes. Bytes that no edit touches are copied as they were,
// invalid sequences included; what an edit puts in is written in the row's
// encoding, a character the row has no bytes for as its substitute.
//
// In a stateful encoding (shift or escape sequences) an edit also rewrites
// the characters around it up to the nearest places where the text reads as
// from the initial state, so that the bytes after it read as before.

#include "text/display_map.h"
#include "text/edit_log.h"
#include "text/encodings.h"

#include <QByteArray>

namespace text {

class CharacterText {
public:
    CharacterText(QByteArray bytes, const EncodingRow& row);

    const QByteArray& characters() const { return m_characters; }
    const DisplayMap& map() const { return m_map; }

    // Runs edit(characters, log), whose result is the characters with the
    // replacements it logged made; the bytes follow. The characters are
    // handed over, so an edit in place costs no copy.
    template <class Edit>
    void edit(Edit&& edit) {
        EditLog log;
        QByteArray before = m_encoder.stateful() ? m_characters : QByteArray();  // shared, not copied
        QByteArray after = edit(std::move(m_characters), log);
        m_characters = carry(log, before, std::move(after));
    }

    QByteArray takeBytes() && { return std::move(m_bytes); }

private:
    // Makes the logged edits in the bytes and the map; returns the
    // characters the bytes now read as.
    QByteArray carry(const EditLog& log, const QByteArray& before, QByteArray after);
    QByteArray carryStateful(const EditLog& log, const QByteArray& before, QByteArray after);

    const EncodingRow& m_row;
    QByteArray m_bytes;
    QByteArray m_room;  // the bytes before the last edit, room for the next
    QByteArray m_characters;
    DisplayMap m_map;
    Encoder m_encoder;
};

}  // namespace text
