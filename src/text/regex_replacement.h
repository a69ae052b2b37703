#pragma once
// The replacement of Replace, parsed once: literal bytes and group
// references in order. It understands $N, ${N} and \N (group N; an unset
// group gives nothing), \xHH, \x{H...}, \t, \n, \r, \\ and \$; any
// other "$" or backslash stands for itself.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <vector>

namespace text {

class RegexReplacement {
public:
    // utf8: \x{H...} writes the character as UTF-8; otherwise as one byte
    // (none above 0xFF).
    RegexReplacement(QByteArrayView text, bool utf8);

    // An offset of a group that took no part in the match (PCRE2_UNSET).
    static constexpr std::size_t kUnset = ~std::size_t{0};

    // Appends the replacement of one match to out (anything with
    // append(QByteArrayView)): ovector holds the start and end of the match
    // and of each group, `pairs` of them set.
    template <class Out>
    void appendTo(Out& out, const char* subject, const std::size_t* ovector, int pairs) const {
        for (const Piece& piece : m_pieces) {
            if (piece.group < 0) {
                out.append(piece.literal);
            } else if (piece.group < pairs && ovector[2 * piece.group] != kUnset) {
                const std::size_t start = ovector[2 * piece.group];
                out.append(QByteArrayView(subject + start, qsizetype(ovector[2 * piece.group + 1] - start)));
            }
        }
    }

private:
    struct Piece {
        QByteArray literal;
        int group = -1;  // -1: a literal piece
    };

    void flush();
    // Reads the digits at text[i...] as a group number; returns the index after them.
    qsizetype group(QByteArrayView text, qsizetype i);
    // The escape whose letter is at text[i]; returns the index after it.
    qsizetype escape(QByteArrayView text, qsizetype i, bool utf8);
    // \xH, \xHH or \x{H...} after the "x" at text[i-1]; returns the index
    // after it, or 0 when it is none of these (or names no character the
    // text can hold).
    qsizetype hexEscape(QByteArrayView text, qsizetype i, bool utf8);

    std::vector<Piece> m_pieces;
    QByteArray m_literal;
};

}  // namespace text
