#include "text/replace.h"

#include "text/character_text.h"

#include <new>
#include <utility>

namespace {

// The bytes after a text's leading byte-order mark, in place: valid while
// the text is.
QByteArray afterMark(const QByteArray& bytes, qsizetype mark) {
    return mark == 0 ? bytes : QByteArray::fromRawData(bytes.constData() + mark, bytes.size() - mark);
}

// The replace over a text without a mark of its own, in the row that reads it.
text::TextResult replaceUnmarked(const QByteArray& bytes, const text::EncodingRow& encoding, const QString& searchFor,
                                 const QString& replaceWith, text::RegexOptions options) {
    const QString box = QStringLiteral("Err. repcmd (mod1).");
    try {
        if (text::isAsciiTransparent(encoding)) {
            const bool utf8 = encoding.converter == text::Converter::Utf8;
            auto inRow = [&](const QString& s) { return utf8 ? s.toUtf8() : text::encode(s, encoding); };
            const text::Regex regex(inRow(searchFor), options, utf8);
            return {regex.replace(bytes, inRow(replaceWith)), {}, {}};
        }
        const text::Regex regex(searchFor.toUtf8(), options, /*utf8=*/true);
        const QByteArray replacement = replaceWith.toUtf8();
        text::CharacterText characters(bytes, encoding);
        characters.edit([&](QByteArray utf8, text::EditLog& log) { return regex.replace(utf8, replacement, &log); });
        return {std::move(characters).takeBytes(), {}, {}};
    } catch (const text::RegexError& e) {
        return {std::nullopt, box, QString::fromStdString(e.what())};
    } catch (const std::exception& e) {  // out of memory, a converter missing
        return {std::nullopt, box, QString::fromLocal8Bit(e.what())};
    }
}

}  // namespace

text::TextResult Module1::rep_cmd(const QByteArray& bytes, const text::EncodingRow& encoding, const QString& searchFor,
                                  const QString& replaceWith, text::RegexOptions options) {
    if (searchFor.isEmpty())
        return {std::nullopt, QStringLiteral("Err. repcmd (mod1)."), QStringLiteral("empty search pattern")};
    // A leading byte-order mark stays first: the patterns match the text
    // after it ("^" matching where it ends), read in the byte order it
    // gives, so the new text reads as the old one did.
    const qsizetype mark = text::leadingMarkLength(bytes, encoding);
    text::TextResult result =
        replaceUnmarked(afterMark(bytes, mark), text::rowReading(encoding, bytes), searchFor, replaceWith, options);
    if (mark > 0 && result.bytes) {
        try {
            result.bytes->prepend(bytes.first(mark));
        } catch (const std::bad_alloc&) {
            return {std::nullopt, QStringLiteral("Err. repcmd (mod1)."), QStringLiteral("not enough memory")};
        }
    }
    return result;
}

Module1::PiecewiseReplace::PiecewiseReplace(const QString& searchFor, const QString& replaceWith,
                                            text::RegexOptions options)
    : m_searchFor(searchFor), m_replacement(replaceWith.toUtf8()), m_options(options) {}

Module1::PiecewiseReplace::HandedOn Module1::PiecewiseReplace::handOn(const QByteArray& utf8,
                                                                      const text::Regex::Room& room,
                                                                      const text::Regex::Append& append) {
    const HandedOn failed{HandedOn::End::Failed, QStringLiteral("Err. repcmd (mod1).")};
    if (m_searchFor.isEmpty())
        return failed;
    try {
        const text::Regex regex(m_searchFor.toUtf8(), m_options, /*utf8=*/true);
        // As rep_cmd: a leading mark goes first, the text after it searched.
        const qsizetype mark = text::leadingMarkLength(utf8, text::encodingRow(text::kSystemDefaultRow));
        const QByteArray subject = afterMark(utf8, mark);
        if (m_found && !m_found->isOf(subject))
            m_found.reset();  // found in another text: it is searched anew
        text::Regex::Found found = m_found ? *std::exchange(m_found, std::nullopt) : regex.find(subject);
        bool markTaken = mark == 0;
        const auto roomWithMark = [&](qint64 size) {
            room(size + mark);
            markTaken = markTaken || append(utf8.first(mark));
        };
        const auto appendAfterMark = [&](QByteArrayView piece) { return markTaken && append(piece); };
        if (regex.handOn(subject, found, m_replacement, roomWithMark, appendAfterMark) && markTaken)
            return {HandedOn::End::Whole, {}};
        m_found = std::move(found);
        return {HandedOn::End::Stopped, {}};
    } catch (const std::exception&) {  // a refused pattern, the time limit, out of memory
        return failed;
    }
}

text::TextResult Module1::rep_cmd(const text::LabelledText& text, const QString& searchFor, const QString& replaceWith,
                                  text::RegexOptions options) {
    return rep_cmd(text.bytes, text::encodingRow(text.row), searchFor, replaceWith, options);
}
