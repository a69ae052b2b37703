#pragma once
// Replace: one regular-expression replace over the whole main text with the
// patterns and options of the "Replace All" page.

#include "text/labelled_text.h"
#include "text/regex.h"
#include "text/text_result.h"

#include <QString>

#include <optional>

namespace Module1 {

// The new text, or the error box "Err. repcmd (mod1)." for an empty or
// refused search pattern or a search the engine gave up on; the text is
// then to be left as it was. The patterns match the text's characters: a
// text labelled UTF-8, or read as characters (text::CharacterText), is
// matched character by character; any other ASCII-transparent row byte by
// byte, the patterns written in its encoding. A leading byte-order mark the
// row reads (text::leadingMarkLength) stays first: the patterns match the
// text after it ("^" where it ends), in the byte order it gives;
// PiecewiseReplace likewise.
text::TextResult rep_cmd(const QByteArray& bytes, const text::EncodingRow& encoding, const QString& searchFor,
                         const QString& replaceWith, text::RegexOptions options);
text::TextResult rep_cmd(const text::LabelledText& text, const QString& searchFor, const QString& replaceWith,
                         text::RegexOptions options);
// The same over a UTF-8 text, its new text handed on as it is made
// (text::Regex::handOn) rather than given back, for a new text that goes
// into a document as it comes: as often as asked. Where `append` asks for no
// more, the search is kept for the next hand-on of the same text (a
// document that stopped taking the text and takes it again whole); one
// handed on whole lets it go, and another text is searched anew.
class PiecewiseReplace {
public:
    PiecewiseReplace(const QString& searchFor, const QString& replaceWith, text::RegexOptions options);
    // How a hand-on ended: the new text went whole; it stopped where
    // `append` asked for no more, what went being its front only; or it
    // failed, with the error box's text (a failure of `room` or `append` is
    // told as the replacement's). What a stop means is for whoever asked.
    struct HandedOn {
        enum class End { Whole, Stopped, Failed };
        End end = End::Whole;
        QString error;  // where it failed
    };
    HandedOn handOn(const QByteArray& utf8, const text::Regex::Room& room, const text::Regex::Append& append);

private:
    QString m_searchFor;
    QByteArray m_replacement;
    text::RegexOptions m_options;
    std::optional<text::Regex::Found> m_found;  // after a hand-on that `append` stopped
};

}  // namespace Module1
