// Delete All Tags, Replace, the two rewrites and the search on texts whose
// bytes are not ASCII-transparent: each gives what it gives on the same
// characters in UTF-8, written back in the text's own encoding, and bytes no
// edit touches (an invalid sequence among them) stay as they were.

#include "text/character_text.h"
#include "text/date_rewrite.h"
#include "text/delete_tags.h"
#include "text/encodings.h"
#include "text/find.h"
#include "text/regex.h"
#include "text/replace.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace text;

namespace {

const EncodingRow& rowNamed(const char* name) {
    for (int row = 1; row <= kEncodingRows; ++row)
        if (qstrcmp(encodingRow(row).name, name) == 0)
            return encodingRow(row);
    qFatal("no encodings row %s", name);
}

// No row of the list is stateful; the operations take any ICU converter.
const EncodingRow kIso2022Jp{0, "ISO-2022-JP", Converter::Icu, "ISO-2022-JP"};
// One that shifts to write a noncharacter ("+//4-" is U+FFFE).
const EncodingRow kUtf7{0, "UTF-7", Converter::Icu, "UTF-7"};

// An encoding and bytes that form no character in it.
struct Encoding {
    const char* name;
    const EncodingRow* row;
    QByteArray invalid;
    // A text's leading byte-order mark, which stays first, and the row that
    // writes the characters after it: the row itself where none is given.
    QByteArray mark = {};
    const EncodingRow* writes = nullptr;
};

const Encoding kEncodings[] = {
    {"UTF-16LE", &rowNamed("UTF16LE"), QByteArray("\x00\xDC", 2)},          // a lone trail surrogate
    {"UTF-32BE", &rowNamed("UTF32BE"), QByteArray("\x00\x11\x00\x00", 4)},  // past U+10FFFF
    {"ISO-2022-JP", &kIso2022Jp, QByteArray("\xFF")},                       // not a 7-bit byte
    {"Shift-JIS", &rowNamed("ShiftJIS"), QByteArray("\x82\x41")},           // an unmapped pair ending in "A"
    {"UTF16, little-endian mark", &rowNamed("UTF16"), QByteArray("\x00\xDC", 2), QByteArray("\xFF\xFE"),
     &rowNamed("UTF16LE")},
};

const Encoding& encodingNamed(const QString& name) {
    for (const Encoding& e : kEncodings)
        if (name == QLatin1String(e.name))
            return e;
    qFatal("no encoding %s", qPrintable(name));
}

// Where the text holds the invalid sequence.
constexpr char16_t kInvalid = u'\uE000';

// A bookmark file whose bytes tempt a byte-wise scan in every one of the
// encodings: "ア" is 83 41 ("A") in Shift-JIS, "キ" 83 4C ("L"), "テスト"
// holds "e", "X" and "g"; in ISO-2022-JP "湿" is "<>" and "チ" "%A"; in
// UTF-16 and UTF-32 every ASCII character has NUL bytes beside it.
const QString kBookmarks = QStringLiteral(
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
    "<DL><p>\r\n"
    "\t<DT><A HREF=\"http://a.example/\" ADD_DATE=\"1234567890\" LAST_MODIFIED=\"1234567891\">日本 湿</A>\r\n"
    "\t<DT><A HREF=\"b\" ADD_DATE=\"1111111111\">x\uE000y アDD_DATE=\"5\" キAST_MODIFIED=\"7\" &amp; テスト チ</A>\r\n"
    "<script>var a = 1;\r\n</script>\r\n"
    "</DL><p>\r\n");

// The characters in the encoding, the invalid sequence where they hold kInvalid.
QByteArray inEncoding(const QString& characters, const Encoding& encoding) {
    QByteArray bytes = encoding.mark;
    const QStringList parts = characters.split(QChar(kInvalid));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            bytes += encoding.invalid;
        bytes += encode(parts[i], encoding.writes ? *encoding.writes : *encoding.row);
    }
    return bytes;
}

using Operation = std::function<QByteArray(const QByteArray&, const EncodingRow&)>;

// The new text, or what went wrong in its place.
QByteArray succeeded(const TextResult& result) {
    return result ? *result.bytes : (result.error + QLatin1Char(' ') + result.detail).toUtf8();
}

Operation replacing(const QString& search, const QString& replacement, RegexOptions options) {
    return [=](const QByteArray& bytes, const EncodingRow& row) {
        return succeeded(Module1::rep_cmd(bytes, row, search, replacement, options));
    };
}

const Operation kDeleteTags = [](const QByteArray& bytes, const EncodingRow& row) {
    return succeeded(Module1::deltg_cmd(bytes, row));
};

Operation rewriting(DateField field) {
    return [=](const QByteArray& bytes, const EncodingRow& row) {
        std::mt19937_64 generator(7);  // the same draws for every run
        const auto rewritten = rewriteDates(bytes, row, field, {}, generator);
        return rewritten ? rewritten->text : QByteArray("stopped");
    };
}

// Characters as UTF-16 or UTF-32 code units, written here rather than by a
// converter, so that a noncharacter is surely its own units.
enum class Units { Utf16LittleEndian, Utf16BigEndian, Utf32BigEndian };

QByteArray unitsOf(const QString& characters, Units units) {
    QByteArray out;
    const auto put = [&out](char32_t unit, int width, bool little) {
        for (int i = 0; i < width; ++i)
            out.append(char(unit >> 8 * (little ? i : width - 1 - i) & 0xFF));
    };
    if (units == Units::Utf32BigEndian) {
        for (char32_t cp : characters.toUcs4())
            put(cp, 4, false);
    } else {
        for (QChar unit : characters)
            put(unit.unicode(), 2, units == Units::Utf16LittleEndian);
    }
    return out;
}

// Rows that read noncharacters, and the bytes of characters in each.
struct NoncharacterForm {
    const char* row;
    std::function<QByteArray(const QString&)> in;
};
const NoncharacterForm kNoncharacterForms[] = {
    {"UTF16LE", [](const QString& c) { return unitsOf(c, Units::Utf16LittleEndian); }},
    {"UTF16", [](const QString& c) { return "\xFE\xFF" + unitsOf(c, Units::Utf16BigEndian); }},
    {"UTF32", [](const QString& c) { return unitsOf(c, Units::Utf32BigEndian); }},
    {"UTF-7", [](const QString& c) { return encode(c, kUtf7); }},
};

const EncodingRow& noncharacterRow(const QString& name) {
    return name == u"UTF-7"_qs ? kUtf7 : rowNamed(name.toLatin1());
}

// The text of one Replace after another over the same characters, read once.
QByteArray replacedTwice(const QByteArray& bytes, const EncodingRow& row, const char* first,
                         const char* firstReplacement, const char* second, const char* secondReplacement) {
    RegexOptions options;
    options.replaceAllMatches = true;
    CharacterText characters(bytes, row);
    for (const auto& step : {std::pair{first, firstReplacement}, std::pair{second, secondReplacement}}) {
        const Regex regex(QByteArray(step.first), options, /*utf8=*/true);
        const QByteArray replacement(step.second);
        characters.edit([&](QByteArray utf8, EditLog& log) { return regex.replace(utf8, replacement, &log); });
    }
    return std::move(characters).takeBytes();
}

}  // namespace

Q_DECLARE_METATYPE(Operation)

class TestCharacterOperations : public QObject {
    Q_OBJECT
private slots:
    void whichRowsAreReadByteForByte_data();
    void whichRowsAreReadByteForByte();
    void operationsWorkOnCharacters_data();
    void operationsWorkOnCharacters();
    void examples_data();
    void examples();
    void findsCharactersAtTheirBytes_data();
    void findsCharactersAtTheirBytes();
    void mixedTextsAgreeWithUtf8_data();
    void mixedTextsAgreeWithUtf8();
    void stoppedRewriteGivesNothing();
    void noncharactersAreReadAsTheyAre_data();
    void noncharactersAreReadAsTheyAre();
    void findsNoncharactersByThemselves_data();
    void findsNoncharactersByThemselves();
};

void TestCharacterOperations::whichRowsAreReadByteForByte_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("transparent");
    for (const char* name : {"UTF8", "SystemDefault", "UCS4", "ASCII", "WindowsLatin1", "ISOLatin9", "KOI8_R",
                             "MacRoman", "MacChineseSimp", "DOSThai"})
        QTest::newRow(name) << name << true;
    // Byte order, trail bytes of ASCII, an ASCII byte that reads otherwise,
    // or a byte beyond ASCII that reads as ASCII.
    for (const char* name : {"UTF16", "UTF16LE", "UTF32BE", "ShiftJIS", "DOSJapanese", "DOSChineseTrad", "DOSKorean",
                             "WindowsKoreanJohab", "MacJapanese", "MacKorean", "MacSymbol", "MacArabic", "DOSLatinUS"})
        QTest::newRow(name) << name << false;
}

void TestCharacterOperations::whichRowsAreReadByteForByte() {
    QFETCH(QString, name);
    QFETCH(bool, transparent);
    QCOMPARE(isAsciiTransparent(rowNamed(name.toLatin1())), transparent);
    QVERIFY(!isAsciiTransparent(kIso2022Jp));
}

// Each operation on the text in each encoding against the same operation on
// the same characters in UTF-8, where kInvalid stands for the invalid bytes.
void TestCharacterOperations::operationsWorkOnCharacters_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<Operation>("operation");
    const struct {
        const char* name;
        Operation operation;
    } operations[] = {
        {"Delete All Tags", kDeleteTags},
        {"Replace, groups and characters the row may lack",
         replacing(QStringLiteral("(日本|テスト)"), QStringLiteral("[$1é\\x{FEFF}]"), {true, false, false})},
        {"Replace, letters that are trail bytes", replacing(QStringLiteral("[aelx]"), QStringLiteral("_"), {true})},
        {"Replace, first match, dot-all", replacing(QStringLiteral("</A>.*?<DT>"), {}, {false, true, true})},
        {"Replace, line starts", replacing(QStringLiteral("^\\t"), QStringLiteral("  "), {true})},
        {"Rewrite ADD_DATE", rewriting(DateField::AddDate)},
        {"Rewrite LAST_MODIFIED", rewriting(DateField::LastModified)},
    };
    for (const Encoding& encoding : kEncodings)
        for (const auto& operation : operations)
            QTest::addRow("%s: %s", encoding.name, operation.name) << encoding.name << operation.operation;
}

void TestCharacterOperations::operationsWorkOnCharacters() {
    QFETCH(QString, encoding);
    QFETCH(Operation, operation);
    const Encoding& e = encodingNamed(encoding);
    const QString expected =
        QString::fromUtf8(operation(kBookmarks.toUtf8(), encodingRow(kSystemDefaultRow)));  // kInvalid stays
    QVERIFY(expected != kBookmarks);
    QVERIFY(expected.contains(QChar(kInvalid)));

    const QByteArray result = operation(inEncoding(kBookmarks, e), *e.row);
    QCOMPARE(decode(result, *e.row), decode(inEncoding(expected, e), *e.row));  // readable when it fails
    QCOMPARE(result, inEncoding(expected, e));
}

// The faults as users met them, spelled out.
void TestCharacterOperations::examples_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("tags off UTF-16LE") << "UTF16LE" << QByteArray("<\0p\0>\0H\0i\0<\0/\0p\0>\0", 18) << kDeleteTags
                                       << QByteArray("H\0i\0\r\0", 6);
    QTest::newRow("tags off marked UTF-16, little-endian")
        << "UTF16" << QByteArray("\xFF\xFE<\0b\0>\0H\0i\0", 12) << kDeleteTags << QByteArray("\xFF\xFEH\0i\0", 6);
    // After a leading mark, a line starts as anywhere else.
    QTest::newRow("leading blanks after a UTF-8 mark")
        << "UTF8" << QByteArray("\xEF\xBB\xBF     x") << kDeleteTags << QByteArray("\xEF\xBB\xBF  x");
    QTest::newRow("leading blanks after a UTF-16 little-endian mark")
        << "UTF16" << QByteArray("\xFF\xFE \0 \0 \0 \0x\0", 12) << kDeleteTags << QByteArray("\xFF\xFE \0 \0x\0", 8);
    QTest::newRow("replace in UTF-32BE") << "UTF32BE" << QByteArray("\0\0\0H\0\0\0i", 8)
                                         << replacing("hi", "Yo!", {true}) << QByteArray("\0\0\0Y\0\0\0o\0\0\0!", 12);
    QTest::newRow("Shift-JIS trail byte is no letter")
        << "ShiftJIS" << QByteArray("\x83\x41 a") << replacing("a", "b", {true}) << QByteArray("\x83\x41 b");
    QTest::newRow("Shift-JIS: what the row lacks becomes its substitute")
        << "ShiftJIS" << QByteArray("a") << replacing("a", "\xE2\x82\xAC", {true}) << QByteArray("\xFC\xFC");
}

void TestCharacterOperations::examples() {
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(Operation, operation);
    QFETCH(QByteArray, expected);
    QCOMPARE(operation(bytes, rowNamed(encoding.toLatin1())), expected);
}

// Find all and find next report byte ranges of whole characters: a search
// text's bytes inside other characters are no occurrence.
void TestCharacterOperations::findsCharactersAtTheirBytes_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("needle");
    for (const Encoding& encoding : kEncodings)
        for (const char* needle : {"A", "e", "DATE=\"", "\x03 テスト\r\n チ<"})
            QTest::addRow("%s: %s", encoding.name, needle) << encoding.name << QString::fromUtf8(needle);
}

void TestCharacterOperations::findsCharactersAtTheirBytes() {
    QFETCH(QString, encoding);
    QFETCH(QString, needle);
    const Encoding& e = encodingNamed(encoding);
    const QString sought = searchText(needle);
    // The occurrences among the characters, as offsets of the bytes before
    // them (what precedes a search text that starts in ASCII state).
    std::vector<Occurrence> expected;
    for (qsizetype at = kBookmarks.indexOf(sought); at >= 0; at = kBookmarks.indexOf(sought, at + sought.size())) {
        const qsizetype start = inEncoding(kBookmarks.left(at), e).size();
        expected.push_back({start, inEncoding(kBookmarks.left(at + sought.size()), e).size() - start});
    }
    QVERIFY(!expected.empty());
    const QByteArray bytes = inEncoding(kBookmarks, e);

    const std::vector<Occurrence> found = findAll(bytes, sought, *e.row);
    QCOMPARE(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].offset, expected[i].offset);
        QCOMPARE(found[i].length, expected[i].length);
    }
    // Find next steps through the same, then misses and starts again.
    std::int64_t tochuu = 0;
    for (const Occurrence& occurrence : expected) {
        const FindNext next = findNext(bytes, sought, tochuu, *e.row);
        QVERIFY(next.hit);
        QCOMPARE(next.selStart, occurrence.offset);
        QCOMPARE(next.selLength, occurrence.length);
        QCOMPARE(next.tochuu, occurrence.offset + occurrence.length + 1);
        tochuu = next.tochuu;
    }
    const FindNext miss = findNext(bytes, sought, tochuu, *e.row);
    QVERIFY(!miss.hit);
    QCOMPARE(miss.tochuu, 0);
    QCOMPARE(miss.selStart, tochuu - 1);
    QCOMPARE(findNext(bytes, sought, 0, *e.row).selStart, expected.front().offset);
}

// Texts of random pieces, so that edits fall at every kind of edge between
// runs of characters of one width, against the same operations in UTF-8.
void TestCharacterOperations::mixedTextsAgreeWithUtf8_data() {
    QTest::addColumn<QString>("encoding");
    for (const Encoding& encoding : kEncodings)
        QTest::newRow(encoding.name) << encoding.name;
}

void TestCharacterOperations::mixedTextsAgreeWithUtf8() {
    QFETCH(QString, encoding);
    const Encoding& e = encodingNamed(encoding);
    // In a stateful encoding an edit writes anew the characters that share
    // its shift state, so there the invalid bytes stand between ASCII.
    const QString invalid = e.row == &kIso2022Jp ? QStringLiteral("x\uE000x") : QString(QChar(kInvalid));
    const QString pieces[] = {u"<p>"_qs, u"</p>"_qs, u"a"_qs,     u"Bc"_qs,   u" "_qs,
                              u"\t"_qs,  u"\r\n"_qs, u"\r"_qs,    u"日本"_qs, u"ア"_qs,
                              u"テ"_qs,  invalid,    u"&amp;"_qs, u"<br>"_qs, u"ADD_DATE=\"12\""_qs};
    const Operation operations[] = {
        kDeleteTags,
        replacing(u"[a日]"_qs, u"<$0$0>"_qs, {true}),
        replacing(u"p>.?"_qs, {}, {true, true, true}),
        replacing(u"\\s+"_qs, u"_"_qs, {true}),
        rewriting(DateField::AddDate),
    };
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        QString characters;
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            characters += pieces[random() % std::size(pieces)];
        for (const Operation& operation : operations) {
            const QString expected = QString::fromUtf8(operation(characters.toUtf8(), encodingRow(kSystemDefaultRow)));
            QCOMPARE(decode(operation(inEncoding(characters, e), *e.row), *e.row),
                     decode(inEncoding(expected, e), *e.row));
            QCOMPARE(operation(inEncoding(characters, e), *e.row), inEncoding(expected, e));
        }
    }
}

void TestCharacterOperations::stoppedRewriteGivesNothing() {
    std::stop_source stop;
    stop.request_stop();
    std::mt19937_64 generator(1);
    const Encoding& e = encodingNamed("UTF-16LE");
    QVERIFY(!rewriteDates(inEncoding(kBookmarks, e), *e.row, DateField::AddDate, stop.get_token(), generator));
}

// The text area shows a noncharacter as U+FFFD; the operations read it as
// itself: matched by itself and by ".", carried through a group and written
// back as the bytes it was. U+1FFFE is four bytes of UTF-8 where U+FFFD is
// three, so the characters' map must hold it at its own width for a second
// edit of the same characters to land where it should.
void TestCharacterOperations::noncharactersAreReadAsTheyAre_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("expected");
    const Operation twice = [](const QByteArray& bytes, const EncodingRow& row) {
        const EncodingRow& reading = rowReading(row, bytes);
        const qsizetype mark = leadingMarkLength(bytes, row);
        return bytes.first(mark) + replacedTwice(bytes.sliced(mark), reading, "(.)", "$1", "b", "c");
    };
    for (const NoncharacterForm& form : kNoncharacterForms) {
        const auto& in = form.in;
        for (const char32_t cp : {U'\uFFFE', U'\uFFFF', U'\uFDD0', U'\U0010FFFF', U'\U0001FFFE'}) {
            const QString c = QString::fromUcs4(&cp, 1);
            const QString hex = QString::number(std::uint32_t(cp), 16).toUpper();
            const QByteArray name = QByteArray(form.row) + " U+" + hex.toLatin1();
            const QString text = u"\u00E9a"_qs + c + u"b"_qs;
            QTest::addRow("%s: (.) to $1", name.constData())
                << form.row << in(text) << replacing(u"(.)"_qs, u"$1"_qs, {true}) << in(text);
            QTest::addRow("%s: by number", name.constData())
                << form.row << in(text) << replacing(u"\\x{"_qs + hex + u"}"_qs, u"X"_qs, {true})
                << in(u"\u00E9aXb"_qs);
            QTest::addRow("%s: a(.)b to $1", name.constData())
                << form.row << in(text) << replacing(u"a(.)b"_qs, u"$1"_qs, {true}) << in(u"\u00E9"_qs + c);
            QTest::addRow("%s: U+FFFD is another character", name.constData())
                << form.row << in(text) << replacing(u"\uFFFD"_qs, u"X"_qs, {true}) << in(text);
            QTest::addRow("%s: Delete All Tags", name.constData())
                << form.row << in(u"<b>"_qs + c + u"</b>&amp;"_qs + c + u"<br>x"_qs) << kDeleteTags
                << in(c + c + u"\rx"_qs);
            QTest::addRow("%s: a second edit of the same characters", name.constData())
                << form.row << in(text + c + u"b"_qs) << twice << in(text.chopped(1) + u"c"_qs + c + u"c"_qs);
        }
    }
}

void TestCharacterOperations::noncharactersAreReadAsTheyAre() {
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(Operation, operation);
    QFETCH(QByteArray, expected);
    const EncodingRow& row = noncharacterRow(encoding);
    const QByteArray result = operation(bytes, row);
    QCOMPARE(decode(result, rowReading(row, result)), decode(expected, rowReading(row, expected)));
    // Where the state shifts, untouched bytes keep their own shifts, which
    // may differ from those of the characters written at once.
    if (!Encoder(row, bytes).stateful())
        QCOMPARE(result.toHex(' '), expected.toHex(' '));
}

// The search finds a noncharacter by itself, at its bytes, and U+FFFD,
// which the text area shows for it, not there.
void TestCharacterOperations::findsNoncharactersByThemselves_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("noncharacter");
    for (const NoncharacterForm& form : kNoncharacterForms)
        for (const char32_t cp : {U'\uFFFE', U'\U0001FFFE'})
            if (!Encoder(noncharacterRow(QLatin1String(form.row)), {}).stateful())  // a shift's bytes aside
                QTest::addRow("%s U+%X", form.row, unsigned(cp)) << form.row << QString::fromUcs4(&cp, 1);
}

void TestCharacterOperations::findsNoncharactersByThemselves() {
    QFETCH(QString, encoding);
    QFETCH(QString, noncharacter);
    const EncodingRow& row = noncharacterRow(encoding);
    const auto& in =
        std::find_if(std::begin(kNoncharacterForms), std::end(kNoncharacterForms), [&](const NoncharacterForm& form) {
            return encoding == QLatin1String(form.row);
        })->in;
    const QString text = u"\u00E9a"_qs + noncharacter + u"b"_qs;
    const QByteArray bytes = in(text);
    const std::int64_t start = in(text.left(2)).size();
    const std::int64_t length = in(text.left(2) + noncharacter).size() - start;

    const std::vector<Occurrence> found = findAll(bytes, noncharacter, row);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].offset, start);
    QCOMPARE(found[0].length, length);
    const FindNext next = findNext(bytes, noncharacter, 0, row);
    QVERIFY(next.hit);
    QCOMPARE(next.selStart, start);
    QCOMPARE(next.selLength, length);
    QVERIFY(findAll(bytes, u"\uFFFD"_qs, row).empty());
    QVERIFY(!findNext(bytes, u"\uFFFD"_qs, 0, row).hit);
}

QTEST_GUILESS_MAIN(TestCharacterOperations)
#include "tst_character_operations.moc"
