// Replace with patterns built from the fuzzer's bytes in the grammar a
// search may run byte by byte, at the places its start filter finds:
// literals, classes, the shorthand types, groups of alternatives (empty
// ones too) and every kind of repeat, over texts made of the pattern's own
// characters, line ends and bytes beyond ASCII. Each gives, within the
// time limit, what the same pattern gives read character by character
// everywhere (an empty lookahead at its end).

#include "fuzz_input.h"
#include "replace_checks.h"

#include <array>

namespace {

constexpr std::array kLiterals{"a", "A", "b", "s", "k", "_", "-", ".", "=", "\"", "<", " ", "\\.", "\\-"};
constexpr std::array kTypes{"\\d", "\\s",  "\\w",  "\\D",    "\\S",    "\\W",
                            ".",   "[ab]", "[^a]", "[a-c_]", "[\\d.]", "[^\\s<]"};
constexpr std::array kRepeats{"?", "*", "+", "{2}", "{0,2}", "{1,3}", "{2,}"};
constexpr std::array kAnchors{"^", "$", "\\b", "\\B"};
// What a text is made of: the literals' characters and what the types
// tell apart, line ends, and two characters an ASCII letter matches
// without regard to case (long s, Kelvin sign), whole and cut.
constexpr std::array kPieces{"a",
                             "A",
                             "b",
                             "s",
                             "k",
                             "_",
                             "-",
                             ".",
                             "=",
                             "\"",
                             "<",
                             " ",
                             "1",
                             "\r",
                             "\n",
                             "\r\n",
                             "\t",
                             "\xC5\xBF",
                             "\xE2\x84\xAA",
                             "\xE9",
                             "\xC5"};

class PatternOfBytes {
public:
    explicit PatternOfBytes(FuzzInput& in) : m_in(in) {}

    QByteArray alternatives(int depth) {
        QByteArray out = sequence(depth);
        while (!m_in.empty() && m_in.byte() % 4 == 0)
            out += "|" + sequence(depth);
        return out;
    }

private:
    QByteArray sequence(int depth) {
        QByteArray out;
        const int items = m_in.byte() % 5;
        for (int i = 0; i < items; ++i)
            out += item(depth);
        return out;
    }

    QByteArray item(int depth) {
        const std::uint8_t choice = m_in.byte();
        QByteArray out;
        switch (choice % 8) {
        case 0:
        case 1:
        case 2:
            out = kLiterals[choice / 8 % kLiterals.size()];
            break;
        case 3:
        case 4:
            out = kTypes[choice / 8 % kTypes.size()];
            break;
        case 5:
            return kAnchors[choice / 8 % kAnchors.size()];
        default:
            out = depth > 0 ? (choice & 0x80 ? "(?:" : "(") + alternatives(depth - 1) + ")" : QByteArray("a");
        }
        const std::uint8_t repeat = m_in.byte();
        if (repeat % 3 == 0) {
            out += kRepeats[repeat / 3 % kRepeats.size()];
            if (repeat & 0x40)
                out += repeat & 0x80 ? "?" : "+";
        }
        return out;
    }

    FuzzInput& m_in;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const int row = flags & 8 ? 86 : 23;  // UTF-8, or a single-byte row
    const text::RegexOptions options{
        .replaceAllMatches = bool(flags & 1), .caseSensitive = bool(flags & 2), .dotMatchAll = bool(flags & 4)};
    const QByteArray pattern = PatternOfBytes(in).alternatives(3);
    QByteArray subject;
    while (!in.empty())
        subject += kPieces[in.byte() % kPieces.size()];
    const QString search = QString::fromLatin1(pattern);
    const QString replacement = QStringLiteral("[$0]");
    const text::TextResult result = checkedReplace(subject, row, search, replacement, options);
    checkSameEverywhere(result, subject, row, search, replacement, options);
    return 0;
}
