#include "text/replace.h"

#include <new>

text::TextResult Module1::rep_cmd(const text::LabelledText& text, const QString& searchFor, const QString& replaceWith,
                                  text::RegexOptions options) {
    const QString box = QStringLiteral("Err. repcmd (mod1).");
    if (searchFor.isEmpty())
        return {std::nullopt, box, QStringLiteral("empty search pattern")};
    try {
        const bool utf8 = text::isUtf8Row(text.row);
        auto bytes = [&](const QString& s) { return utf8 ? s.toUtf8() : text::encode(s, text.row); };
        const text::Regex regex(bytes(searchFor), options, utf8);
        return {regex.replace(text.bytes, bytes(replaceWith)), {}, {}};
    } catch (const text::RegexError& e) {
        return {std::nullopt, box, QString::fromStdString(e.what())};
    } catch (const std::exception& e) {  // out of memory, a converter missing
        return {std::nullopt, box, QString::fromLocal8Bit(e.what())};
    }
}
