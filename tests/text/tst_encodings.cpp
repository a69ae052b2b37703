// The encodings list: every row's name and converter, conversions both ways,
// and labelling that never touches the bytes.

#include "app/core/encode_syurui.h"
#include "app/core/module1.h"
#include "text/encodings.h"

#include <QHash>
#include <QTest>

#include <string_view>

using namespace text;

class TestEncodings : public QObject {
    Q_OBJECT
private slots:
    void everyRow_data();
    void everyRow();
    void labellingKeepsBytes_data();
    void labellingKeepsBytes();
    void displayMapsEveryCharacterToItsBytes_data();
    void displayMapsEveryCharacterToItsBytes();
    void displayAcrossChunksKeepsEveryCharacter_data();
    void displayAcrossChunksKeepsEveryCharacter();
    void everyCharacterKeepsItsBytesAtAChunkEdge_data();
    void everyCharacterKeepsItsBytesAtAChunkEdge();
    void utf8DisplayIsTheBytesThemselves();
    void quickDisplayReadsAsEveryCharacterDoes_data();
    void quickDisplayReadsAsEveryCharacterDoes();
    void largeTextsReadInSharesAsWhole_data();
    void largeTextsReadInSharesAsWhole();
    void onlyRowsReadQuicklyGivePieces();
    void mapEditsMatchTheEditedText_data();
    void mapEditsMatchTheEditedText();
    void unmarkedUtf16And32AreBigEndian();
    void wellFormedUtf8ReadsAsItsText_data();
    void wellFormedUtf8ReadsAsItsText();
    void byteOrderMarkIsACharacter_data();
    void byteOrderMarkIsACharacter();
    void noncharactersShowAsOneCharacter_data();
    void noncharactersShowAsOneCharacter();
};

void TestEncodings::everyRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Converter>("converter");
    QTest::addColumn<QString>("sample");          // one character beyond ASCII, or empty
    QTest::addColumn<QByteArray>("sampleBytes");  // its bytes in the row, when known
    QTest::addColumn<bool>("hasLetters");         // the row can write ASCII letters

    const auto icu = Converter::Icu, table = Converter::Table, utf8 = Converter::Utf8;
    struct Case {
        int row;
        const char* name;
        Converter converter;
        const char* sample;  // UTF-8
        QByteArray bytes;
        bool letters = true;
    };
    const Case fallback{0, "", utf8, "é", "\xC3\xA9"};
    // clang-format off
    const Case cases[] = {
        {1, "ASCII", icu, "", ""},
        {2, "DOSArabic", icu, "ع", "\xE3"},
        {3, "DOSBalticRim", icu, "é", "\x82"},
        {4, "DOSCanadianFrench", icu, "é", "\x82"},
        {5, "DOSChineseSimplif", icu, "中", "\xD6\xD0"},
        {6, "DOSChineseTrad", icu, "中", "\xA4\xA4"},
        {7, "DOSCyrillic", icu, "Ж", "\xEA"},
        {8, "DOSGreek", icu, "Ω", "\x97"},
        {9, "DOSGreek1", icu, "Ω", "\xD5"},
        {10, "DOSGreek2", icu, "Ω", "\xD5"},
        {11, "DOSHebrew", icu, "א", "\x80"},
        {12, "DOSIcelandic", icu, "é", "\x82"},
        {13, "DOSJapanese", icu, "あ", "\x82\xA0"},
        {14, "DOSKorean", icu, "가", "\xB0\xA1"},
        {15, "DOSLatin1", icu, "é", "\x82"},
        {16, "DOSLatin2", icu, "é", "\x82"},
        {17, "DOSLatinUS", icu, "é", "\x82"},
        {18, "DOSNordic", icu, "é", "\x82"},
        {19, "DOSPortuguese", icu, "é", "\x82"},
        {20, "DOSRussian", icu, "Ж", "\x86"},
        {21, "DOSThai", icu, "ก", "\xA1"},
        {22, "DOSTurkish", icu, "é", "\x82"},
        {23, "ISOLatin1", icu, "é", "\xE9"},
        {24, "ISOLatin2", icu, "ő", "\xF5"},
        {25, "ISOLatin3", icu, "ĝ", "\xF8"},
        {26, "ISOLatin4", icu, "ą", "\xB1"},
        {27, "ISOLatin5", icu, "ş", "\xFE"},
        {28, "ISOLatin6", icu, "ą", "\xB1"},
        {29, "ISOLatin7", icu, "ą", "\xE0"},
        {30, "ISOLatin8", icu, "ŵ", "\xF0"},
        {31, "ISOLatin9", icu, "€", "\xA4"},
        {32, "ISOLatinArabic", icu, "ع", "\xD9"},
        {33, "ISOLatinCyrillic", icu, "Ж", "\xB6"},
        {34, "ISOLatinGreek", icu, "Ω", "\xD9"},
        {35, "ISOLatinHebrew", icu, "א", "\xE0"},
        {36, "KOI8_R", icu, "Ж", "\xF6"},
        {37, "MacArabic", table, "ع", "\xD9"},
        {38, "MacArmenian", utf8, fallback.sample, fallback.bytes},
        {39, "MacBengali", utf8, fallback.sample, fallback.bytes},
        {40, "MacBurmese", utf8, fallback.sample, fallback.bytes},
        {41, "MacCeltic", utf8, fallback.sample, fallback.bytes},
        {42, "MacCentralEurRoman", icu, "é", "\x8E"},
        {43, "MacChineseSimp", table, "中", "\xD6\xD0"},
        {44, "MacChineseTrad", table, "中", "\xA4\xA4"},
        {45, "MacCroatian", table, "é", "\x8E"},
        {46, "MacCyrillic", icu, "Ж", "\x86"},
        {47, "MacDevanagari", utf8, fallback.sample, fallback.bytes},
        {48, "MacDingbats", table, "✓", "\x33", false},
        {49, "MacEthiopic", utf8, fallback.sample, fallback.bytes},
        {50, "MacExtArabic", utf8, fallback.sample, fallback.bytes},
        {51, "MacGaelic", utf8, fallback.sample, fallback.bytes},
        {52, "MacGeorgian", utf8, fallback.sample, fallback.bytes},
        {53, "MacGreek", icu, "Ω", "\xBF"},
        {54, "MacGujarati", utf8, fallback.sample, fallback.bytes},
        {55, "MacGurmukhi", utf8, fallback.sample, fallback.bytes},
        {56, "MacHebrew", table, "א", "\xE0"},
        {57, "MacIcelandic", table, "é", "\x8E"},
        {58, "MacJapanese", table, "あ", "\x82\xA0"},
        {59, "MacKannada", utf8, fallback.sample, fallback.bytes},
        {60, "MacKhmer", utf8, fallback.sample, fallback.bytes},
        {61, "MacKorean", table, "가", "\xB0\xA1"},
        {62, "MacLaotian", utf8, fallback.sample, fallback.bytes},
        {63, "MacMalayalam", utf8, fallback.sample, fallback.bytes},
        {64, "MacMongolian", utf8, fallback.sample, fallback.bytes},
        {65, "MacOriya", utf8, fallback.sample, fallback.bytes},
        {66, "MacRoman", icu, "é", "\x8E"},
        {67, "MacRomanLatin1", utf8, fallback.sample, fallback.bytes},
        {68, "MacRomanian", table, "é", "\x8E"},
        {69, "MacSinhalese", utf8, fallback.sample, fallback.bytes},
        {70, "MacSymbol", table, "α", "\x61", false},
        {71, "MacTamil", utf8, fallback.sample, fallback.bytes},
        {72, "MacTelugu", utf8, fallback.sample, fallback.bytes},
        {73, "MacThai", table, "ก", "\xA1"},
        {74, "MacTibetan", utf8, fallback.sample, fallback.bytes},
        {75, "MacTurkish", icu, "é", "\x8E"},
        {76, "MacVietnamese", utf8, fallback.sample, fallback.bytes},
        {77, "ShiftJIS", icu, "あ", "\x82\xA0"},
        {78, "SystemDefault", utf8, "é", "\xC3\xA9"},
        {79, "UCS4", utf8, "é", "\xC3\xA9"},
        {80, "UTF16", icu, "é", QByteArray("\x00\xE9", 2)},
        {81, "UTF16BE", icu, "é", QByteArray("\x00\xE9", 2)},
        {82, "UTF16LE", icu, "é", QByteArray("\xE9\x00", 2)},
        {83, "UTF32", icu, "é", QByteArray("\x00\x00\x00\xE9", 4)},
        {84, "UTF32BE", icu, "é", QByteArray("\x00\x00\x00\xE9", 4)},
        {85, "UTF32LE", icu, "é", QByteArray("\xE9\x00\x00\x00", 4)},
        {86, "UTF8", utf8, "é", "\xC3\xA9"},
        {87, "WindowsANSI", icu, "€", "\x80"},
        {88, "WindowsArabic", icu, "ع", "\xDA"},
        {89, "WindowsBalticRim", icu, "ą", "\xE0"},
        {90, "WindowsCyrillic", icu, "Ж", "\xC6"},
        {91, "WindowsGreek", icu, "Ω", "\xD9"},
        {92, "WindowsHebrew", icu, "א", "\xE0"},
        {93, "WindowsKoreanJohab", table, "가", "\x88\x61"},
        {94, "WindowsLatin1", icu, "€", "\x80"},
        {95, "WindowsLatin2", icu, "ő", "\xF5"},
        {96, "WindowsLatin5", icu, "ş", "\xFE"},
        {97, "WindowsVietnamese", icu, "đ", "\xF0"},
    };
    // clang-format on
    static_assert(std::size(cases) == kEncodingRows);
    for (const Case& c : cases)
        QTest::addRow("%d %s", c.row, c.name) << c.row << QString::fromLatin1(c.name) << c.converter
                                              << QString::fromUtf8(c.sample) << c.bytes << c.letters;
}

void TestEncodings::everyRow() {
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(Converter, converter);
    QFETCH(QString, sample);
    QFETCH(QByteArray, sampleBytes);
    QFETCH(bool, hasLetters);

    const EncodingRow& entry = encodingRow(row);
    QCOMPARE(entry.row, row);
    QCOMPARE(QString::fromLatin1(entry.name), name);
    QCOMPARE(entry.converter, converter);
    // Only the fallback rows lack a converter; they read as the system default.
    const bool fallback = entry.converterName == nullptr;
    QCOMPARE(fallback, converter == Converter::Utf8 && row != 78 && row != 79 && row != 86);
    QCOMPARE(isUtf8Row(row), converter == Converter::Utf8);

    if (!sampleBytes.isEmpty()) {
        QCOMPARE(encode(sample, row), sampleBytes);
        QCOMPARE(decode(sampleBytes, row), sample);
    }
    const QString text = (hasLetters ? QStringLiteral("<DT>Bookmarks 2024 ") : QStringLiteral(" ")) + sample;
    const QByteArray bytes = encode(text, row);
    QCOMPARE(decode(bytes, row), text);
    QCOMPARE(encode(decode(bytes, row), row), bytes);
    QCOMPARE(QString::fromUtf8(toDisplay(bytes, row).utf8), text);
}

void TestEncodings::labellingKeepsBytes_data() {
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("row");
    for (int row = 1; row <= kEncodingRows; ++row)
        QTest::addRow("row %d", row) << qint64(row) << row;
    for (qint64 outside : {0, -1, 98, 1000})
        QTest::addRow("outside %lld", outside) << outside << kSystemDefaultRow;
}

void TestEncodings::labellingKeepsBytes() {
    QFETCH(qint64, stored);
    QFETCH(int, row);
    // Invalid in every multi-byte row: a lone lead byte, a stray continuation
    // byte, an odd length for UTF-16, a value beyond Unicode for UTF-32.
    const QByteArray bytes("A\x82\xFF\xFE\x00\x11\x80\xC3", 8);
    Module1::encode_numbr = stored;
    const LabelledText labelled = Module1::encode_syurui(bytes);
    QCOMPARE(labelled.row, row);
    QCOMPARE(labelled.bytes, bytes);
    QCOMPARE(labelled.bytes.constData(), bytes.constData());  // shared, not copied
    QCOMPARE(Module1::encode_syurui({}).bytes, QByteArray());
    QCOMPARE(Module1::encode_numbr, stored);
    // Reading such bytes never fails and maps every byte.
    const DisplayText shown = toDisplay(bytes, row);
    QCOMPARE(shown.map.shownLength(), shown.utf8.size());
    QCOMPARE(shown.map.sourceLength(), bytes.size());
}

namespace {

// A run of characters as a test writes it: how many, and their widths.
struct RunOf {
    std::int64_t count;
    int shownWidth;
    int sourceWidth;
};
using RunsOf = std::vector<RunOf>;

DisplayMap mapOf(const RunsOf& runs) {
    DisplayMap map;
    for (const RunOf& run : runs)
        map.append(run.shownWidth, run.sourceWidth, run.count);
    return map;
}

// Every character boundary of a map, (shown, source), from its runs.
std::vector<std::pair<std::int64_t, std::int64_t>> boundariesOf(const DisplayMap& map) {
    std::vector<std::pair<std::int64_t, std::int64_t>> boundaries;
    const auto& runs = map.runs();
    for (qsizetype i = 0; i + 1 < runs.size(); ++i) {
        for (auto at = runs[i]; at.shown < runs[i + 1].shown; at.shown += at.shownWidth, at.source += at.sourceWidth)
            boundaries.emplace_back(at.shown, at.source);
    }
    boundaries.emplace_back(map.shownLength(), map.sourceLength());
    return boundaries;
}

}  // namespace

namespace text {
char* toString(const DisplayMap& map) {
    QByteArray out;
    for (const DisplayMap::Run& run : map.runs())
        out += QByteArray::number(run.shown) + ':' + QByteArray::number(run.source) + ' ' +
               QByteArray::number(run.shownWidth) + '/' + QByteArray::number(run.sourceWidth) + ", ";
    return qstrdup(out.constData());
}
}  // namespace text

Q_DECLARE_METATYPE(RunsOf)

void TestEncodings::displayMapsEveryCharacterToItsBytes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<RunsOf>("runs");

    QTest::newRow("Latin-1, runs switching width")
        << 23
        << QByteArray(
               "ab\xE9\xE9"
               "c\xFC")
        << QStringLiteral("abééc\u00FC") << RunsOf{{2, 1, 1}, {2, 2, 1}, {1, 1, 1}, {1, 2, 1}};
    QTest::newRow("ASCII invalid byte") << 1
                                        << QByteArray(
                                               "a\xFF"
                                               "b")
                                        << QStringLiteral("a\uFFFDb") << RunsOf{{1, 1, 1}, {1, 3, 1}, {1, 1, 1}};
    QTest::newRow("empty") << 23 << QByteArray() << QString() << RunsOf{};
    QTest::newRow("UTF16 odd length") << 80
                                      << QByteArray(
                                             "\x00"
                                             "A\x00",
                                             3)
                                      << QStringLiteral("A\uFFFD") << RunsOf{{1, 1, 2}, {1, 3, 1}};
    QTest::newRow("UTF16 big-endian mark") << 80
                                           << QByteArray(
                                                  "\xFE\xFF\x00"
                                                  "A",
                                                  4)
                                           << QStringLiteral(
                                                  "\uFEFF"
                                                  "A")
                                           << RunsOf{{1, 3, 2}, {1, 1, 2}};
    QTest::newRow("UTF16 little-endian mark") << 80
                                              << QByteArray(
                                                     "\xFF\xFE"
                                                     "A\x00",
                                                     4)
                                              << QStringLiteral(
                                                     "\uFEFF"
                                                     "A")
                                              << RunsOf{{1, 3, 2}, {1, 1, 2}};
    QTest::newRow("UTF16 surrogate pair") << 81
                                          << QByteArray(
                                                 "\xD8\x3D\xDE\x00\x00"
                                                 "a",
                                                 6)
                                          << QStringLiteral("\U0001F600a") << RunsOf{{1, 4, 4}, {1, 1, 2}};
    QTest::newRow("UTF16 lone surrogate") << 81
                                          << QByteArray(
                                                 "\xD8\x3D\x00"
                                                 "a",
                                                 4)
                                          << QStringLiteral("\uFFFDa") << RunsOf{{1, 3, 2}, {1, 1, 2}};
    QTest::newRow("UTF32 mark, cut at the end") << 83
                                                << QByteArray(
                                                       "\xFF\xFE\x00\x00"
                                                       "A\x00\x00\x00"
                                                       "B\x00",
                                                       10)
                                                << QStringLiteral(
                                                       "\uFEFF"
                                                       "A\uFFFD")
                                                << RunsOf{{1, 3, 4}, {1, 1, 4}, {1, 3, 2}};
    QTest::newRow("Shift-JIS") << 77 << QByteArray("x\x82\xA0\x82\xA2y") << QStringLiteral("xあいy")
                               << RunsOf{{1, 1, 1}, {2, 3, 2}, {1, 1, 1}};
    QTest::newRow("Shift-JIS cut at the end")
        << 77 << QByteArray("x\x82") << QStringLiteral("x\uFFFD") << RunsOf{{1, 1, 1}, {1, 3, 1}};
    QTest::newRow("Johab lone lead byte")
        << 93 << QByteArray("\x88\x61\x88") << QStringLiteral("가\uFFFD") << RunsOf{{1, 3, 2}, {1, 3, 1}};
    QTest::newRow("Mac table: DEL is DEL") << 45 << QByteArray("a\x7F") << QStringLiteral("a\x7F") << RunsOf{{2, 1, 1}};
    QTest::newRow("Mac double-byte table, ASCII") << 44 << QByteArray("a") << QStringLiteral("a") << RunsOf{{1, 1, 1}};
    // A code read as two code points: the boundary between them is one of
    // the map's, and the bytes belong to the last.
    QTest::newRow("Mac table, one code read as two characters")
        << 56 << QByteArray("a\x81") << QStringLiteral("a\u05F2\u05B7") << RunsOf{{1, 1, 1}, {1, 2, 0}, {1, 2, 1}};
    QTest::newRow("UTF-8 row: the identity") << 86
                                             << QByteArray(
                                                    "\xC3\xA9"
                                                    "a")
                                             << QStringLiteral("éa") << RunsOf{{3, 1, 1}};
}

void TestEncodings::displayMapsEveryCharacterToItsBytes() {
    QFETCH(int, row);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(RunsOf, runs);
    const DisplayText display = toDisplay(bytes, row);
    QCOMPARE(display.utf8, shown.toUtf8());  // fromUtf8 would drop a leading U+FEFF
    QCOMPARE(display.map, mapOf(runs));
    // Every boundary maps both ways, and an offset inside a character finds
    // the boundary after it.
    const auto boundaries = boundariesOf(display.map);
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const auto [shownAt, sourceAt] = boundaries[i];
        QCOMPARE(display.map.sourceAt(shownAt), sourceAt);
        if (i == 0 || boundaries[i - 1].second != sourceAt)  // a character with no bytes of its own
            QCOMPARE(display.map.shownAt(sourceAt), shownAt);
        if (i > 0 && shownAt - boundaries[i - 1].first > 1)
            QCOMPARE(display.map.sourceAt(shownAt - 1), sourceAt);
        if (i > 0 && sourceAt - boundaries[i - 1].second > 1)
            QCOMPARE(display.map.shownAt(sourceAt - 1), shownAt);
    }
}

// Characters cut by the converter's chunks (64 KiB of source) keep their
// bytes: a long run of two-byte characters after one byte, an invalid byte
// and a surrogate pair at the edge.
// ASCII copied in runs must give the very text and map that reading every
// character through the row gives, around characters of other widths,
// bytes that form no character, and pairs split by ASCII.
void TestEncodings::quickDisplayReadsAsEveryCharacterDoes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("bytes");
    std::uint32_t seed = 12345;
    const auto noise = [&seed](int n, int highShare) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const int value = int(seed >> 24);
            bytes += char(value % 100 < highShare ? 0x80 | value : 0x20 + value % 0x5F);
        }
        return bytes;
    };
    const QByteArray bookmarks =
        "<DT><A HREF=\"https://example.org/caf\xC3\xA9\" ADD_DATE=\"1200000000\">Caf\xC3\xA9 \xE6\x97\xA5\xE6"
        "\x9C\xAC \xF0\x9F\x98\x80</A>\r\n<DD>na\xEFve\n";
    // clang-format off
    const struct {
        const char* name;
        int row;
        QByteArray bytes;
    } cases[] = {
        {"Latin-1 row, bookmarks", 94, bookmarks.repeated(50)},
        {"Latin-1 row, every byte", 94, [] { QByteArray all; for (int b = 0; b < 256; ++b) all += char(b); return all; }()},
        {"Latin-1 row, noise", 94, noise(5000, 30)},
        {"Latin-1 row, noise over several pieces", 94, noise(300000, 5)},
        {"Latin-1 row, ASCII longer than a piece", 94, QByteArray("\xE9") + QByteArray(100000, 'a') + "\xE9"},
        {"Cyrillic row, noise", 90, noise(5000, 50)},
        {"Shift-JIS, bookmarks", 77, bookmarks.repeated(50)},
        {"Shift-JIS, lead byte then ASCII", 77, QByteArray("a\x82 b\x82\x40" "c\x82\x40\x40" "d\x82")},
        {"Shift-JIS, lead byte at the end", 77, QByteArray("abc\x82")},
        {"Shift-JIS, noise", 77, noise(20000, 40)},
        {"Shift-JIS, a stretch longer than one reading", 77, QByteArray("x") + QByteArray("\x82\xA0").repeated(40000)},
        {"Korean row, noise", 14, noise(20000, 60)},
        {"Mac Roman, bookmarks", 66, bookmarks.repeated(10)},
        {"Mac Korean table, bookmarks", 61, bookmarks.repeated(10)},
    };
    // clang-format on
    for (const auto& c : cases)
        QTest::newRow(c.name) << c.row << c.bytes;
}

void TestEncodings::quickDisplayReadsAsEveryCharacterDoes() {
    QFETCH(int, row);
    QFETCH(QByteArray, bytes);
    const DisplayText quick = toDisplay(bytes, row);
    const DisplayText each = toDisplayCharacterByCharacter(bytes, encodingRow(row));
    QCOMPARE(quick.utf8, each.utf8);
    QCOMPARE(quick.map.runs(), each.map.runs());
    // Given in pieces (whole, in one, for rows not read the quick way),
    // the same text and map, its size told before the first piece.
    qint64 told = -1;
    QByteArray pieces;
    const DisplayMap map = toDisplayInPieces(
        bytes, encodingRow(row), [&](qint64 size) { told = size; },
        [&](QByteArrayView piece) {
            QVERIFY(told >= 0);
            pieces += piece;
        });
    QCOMPARE(pieces, each.utf8);
    QCOMPARE(told, each.utf8.size());
    QCOMPARE(map.runs(), each.map.runs());
}

// A text past 32 MiB is read in shares at once, each from a place where
// reading starts afresh; the text and map are those of reading it whole,
// and so are those given in pieces. A single-byte row gives its pieces as
// it reads the whole text, one after another.
void TestEncodings::largeTextsReadInSharesAsWhole_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("bytes");
    constexpr qsizetype kLarge = 33 * 1024 * 1024;
    std::uint32_t seed = 777;
    QByteArray noise(kLarge, Qt::Uninitialized);
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        const int value = int(seed >> 24);
        byte = char(value % 100 < 30 ? 0x80 | value : 0x20 + value % 0x5F);
    }
    // Two-byte characters in stretches longer than any share's first bytes,
    // with two ASCII bytes, where a share can begin, now and then.
    const QByteArray kana = (QByteArray("\x82\xA0").repeated(3000) + "ab").repeated(int(kLarge / 6002) + 1);
    QTest::newRow("Latin-1 row, noise") << 94 << noise;
    QTest::newRow("Shift-JIS, noise") << 77 << noise;
    QTest::newRow("Shift-JIS, kana with ASCII now and then") << 77 << kana;
}

void TestEncodings::largeTextsReadInSharesAsWhole() {
    QFETCH(int, row);
    QFETCH(QByteArray, bytes);
    DisplayText pieces;
    qint64 told = -1;
    pieces.map = toDisplayInPieces(
        bytes, encodingRow(row), [&](qint64 size) { told = size; },
        [&](QByteArrayView piece) { pieces.utf8 += piece; });
    QCOMPARE(told, pieces.utf8.size());
    const DisplayText whole = row == 94 ? pieces : toDisplayCharacterByCharacter(bytes, encodingRow(row));
    const DisplayText shares = toDisplay(bytes, row);
    QVERIFY(shares.utf8 == whole.utf8);  // not compared byte by byte in the log
    QVERIFY(shares.map == whole.map);
    QVERIFY(pieces.utf8 == whole.utf8);
    QVERIFY(pieces.map == whole.map);
}

void TestEncodings::onlyRowsReadQuicklyGivePieces() {
    QVERIFY(displaysInPieces(encodingRow(94)));                  // Windows Latin-1
    QVERIFY(displaysInPieces(encodingRow(90)));                  // a Cyrillic row
    QVERIFY(displaysInPieces(encodingRow(77)));                  // Shift-JIS, measured first
    QVERIFY(!displaysInPieces(encodingRow(61)));                 // a table of the program's own
    QVERIFY(!displaysInPieces(encodingRow(kSystemDefaultRow)));  // UTF-8, shown as it is
}

void TestEncodings::displayAcrossChunksKeepsEveryCharacter_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RunsOf>("runs");
    constexpr int kChunk = 1 << 16;
    QByteArray kana = "x";
    for (int i = 0; i < 3 * kChunk / 2; ++i)
        kana += "\x82\xA0";
    QTest::newRow("Shift-JIS, odd start") << 77 << kana << RunsOf{{1, 1, 1}, {3 * kChunk / 2, 3, 2}};
    QByteArray brokenAtEdge(kChunk - 1, 'a');
    brokenAtEdge += "\x82";  // a lead byte at the chunk's end, and no trail byte after it
    brokenAtEdge += QByteArray(kChunk, ' ');
    QTest::newRow("Shift-JIS, lone lead byte at the edge")
        << 77 << brokenAtEdge << RunsOf{{kChunk - 1, 1, 1}, {1, 3, 1}, {kChunk, 1, 1}};
    QByteArray pairAtEdge = QByteArray(kChunk - 2, '\0');
    for (int i = 0; i < (kChunk - 2) / 2; ++i)
        pairAtEdge[2 * i + 1] = 'a';
    pairAtEdge += QByteArray(
        "\xD8\x3D\xDE\x00\x00"
        "b",
        6);
    QTest::newRow("UTF16, surrogate pair at the edge")
        << 81 << pairAtEdge << RunsOf{{(kChunk - 2) / 2, 1, 2}, {1, 4, 4}, {1, 1, 2}};
}

void TestEncodings::displayAcrossChunksKeepsEveryCharacter() {
    QFETCH(int, row);
    QFETCH(QByteArray, bytes);
    QFETCH(RunsOf, runs);
    const DisplayText display = toDisplay(bytes, row);
    QCOMPARE(display.map, mapOf(runs));
    QCOMPARE(display.utf8, decode(bytes, row).toUtf8());
}

namespace {

// The display of pieces read one after the other: each piece's characters
// read alone, then joined.
DisplayText joined(const std::vector<QByteArray>& pieces, int row) {
    DisplayText all;
    QHash<QByteArray, DisplayText> read;  // a piece repeated is read once
    for (const QByteArray& piece : pieces) {
        const auto known = read.constFind(piece);
        const DisplayText& one = known != read.constEnd() ? *known : *read.insert(piece, toDisplay(piece, row));
        all.utf8 += one.utf8;
        const auto& runs = one.map.runs();
        for (qsizetype i = 0; i + 1 < runs.size(); ++i)
            all.map.append(runs[i].shownWidth, runs[i].sourceWidth,
                           (runs[i + 1].shown - runs[i].shown) / runs[i].shownWidth);
    }
    return all;
}

}  // namespace

// Whatever stands where the converter's 64 KiB chunks meet (a character
// split by the edge, a lone or paired surrogate, a cut or invalid sequence)
// reads exactly as it reads anywhere else: same characters, same bytes. The
// text is filler up to the edge piece, which starts a few bytes before the
// edge, then filler again; or, for "only", nothing but the piece repeated
// across two edges.
void TestEncodings::everyCharacterKeepsItsBytesAtAChunkEdge_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("before");  // bytes of the piece before the edge; 0: the text is only the piece

    struct Row {
        int row;
        QByteArray filler;  // one character, never the rest of a piece's
        std::vector<std::pair<const char*, QByteArray>> pieces;
        std::vector<int> before;
    };
    const auto b = [](const char* bytes, int size) { return QByteArray(bytes, size); };
    // clang-format off
    const Row rows[] = {
        {81, b("\0a", 2), {{"lone high", b("\xD8\x3D", 2)}, {"lone low", b("\xDE\x00", 2)},
                           {"pair", b("\xD8\x3D\xDE\x00", 4)}, {"two highs, a pair", b("\xD8\x3D\xD8\x3D\xDE\x00", 6)},
                           {"low then high", b("\xDC\x00\xD8\x00", 4)}},
         {2, 4, 6}},
        {82, b("a\0", 2), {{"lone high", b("\x3D\xD8", 2)}, {"lone low", b("\x00\xDE", 2)},
                           {"pair", b("\x3D\xD8\x00\xDE", 4)}, {"two highs, a pair", b("\x3D\xD8\x3D\xD8\x00\xDE", 6)},
                           {"low then high", b("\x00\xDC\x00\xD8", 4)}},
         {2, 4, 6}},
        {80, b("\0a", 2), {{"lone high", b("\xD8\x3D", 2)}, {"pair", b("\xD8\x3D\xDE\x00", 4)}}, {2, 4}},
        {84, b("\0\0\0a", 4), {{"astral", b("\0\x01\xF6\x00", 4)}, {"surrogate code", b("\0\0\xD8\x00", 4)},
                               {"beyond Unicode", b("\0\x11\0\0", 4)}},
         {4, 8}},
        {85, b("a\0\0\0", 4), {{"astral", b("\x00\xF6\x01\0", 4)}, {"surrogate code", b("\0\xD8\0\0", 4)},
                               {"beyond Unicode", b("\0\0\x11\0", 4)}},
         {4, 8}},
        {83, b("\0\0\0a", 4), {{"astral", b("\0\x01\xF6\x00", 4)}}, {4}},
        {77, b(" ", 1), {{"kana", b("\x82\xA0", 2)}, {"lone lead", b("\x82", 1)}, {"lead, bad trail", b("\x82\x20", 2)}},
         {1, 2, 3}},
        {5, b(" ", 1), {{"hanzi", b("\xD6\xD0", 2)}, {"lone lead", b("\xD6", 1)}}, {1, 2}},
        {14, b(" ", 1), {{"hangul", b("\xB0\xA1", 2)}, {"lone lead", b("\xB0", 1)}}, {1, 2}},
        {93, b(" ", 1), {{"johab", b("\x88\x61", 2)}, {"lone lead", b("\x88", 1)}}, {1, 2}},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (const auto& [name, piece] : r.pieces) {
            for (int before : r.before)
                QTest::addRow("row %d, %s, %d before the edge", r.row, name, before)
                    << r.row << r.filler << piece << before;
            const std::string_view named(name);
            if ((r.row == 81 || r.row == 82 || r.row == 84) && named != "low then high")
                QTest::addRow("row %d, only %s", r.row, name) << r.row << r.filler << piece << 0;
        }
    }
}

void TestEncodings::everyCharacterKeepsItsBytesAtAChunkEdge() {
    QFETCH(int, row);
    QFETCH(QByteArray, filler);
    QFETCH(QByteArray, piece);
    QFETCH(int, before);
    constexpr int kChunk = 1 << 16;
    std::vector<QByteArray> pieces;
    if (before == 0) {
        pieces.assign(2 * kChunk / piece.size() + 3, piece);
    } else {
        pieces.push_back(filler.repeated((kChunk - before) / filler.size()));
        pieces.push_back(piece);
        pieces.push_back(filler.repeated(64));
    }
    QByteArray bytes;
    for (const QByteArray& p : pieces)
        bytes += p;
    const DisplayText expected = joined(pieces, row);
    const DisplayText display = toDisplay(bytes, row);
    QCOMPARE(display.utf8, expected.utf8);
    QCOMPARE(display.map, expected.map);
}

void TestEncodings::utf8DisplayIsTheBytesThemselves() {
    QByteArray big(20 * 1024 * 1024, 'a');
    big[5] = '\xFF';  // invalid UTF-8 stays as it is
    for (int row : {78, 79, 86, 38}) {
        const DisplayText shown = toDisplay(big, row);
        QCOMPARE(shown.utf8.constData(), big.constData());
        QCOMPARE(shown.map, DisplayMap::identity(big.size()));
    }
}

// Edits of the map as a text area makes them: inserting and removing at
// run edges, inside runs and at both ends gives the map of the edited text.
void TestEncodings::mapEditsMatchTheEditedText_data() {
    QTest::addColumn<QByteArray>("bytes");    // Latin-1
    QTest::addColumn<qint64>("at");           // a shown offset
    QTest::addColumn<qint64>("removeShown");  // then removes this many shown bytes there
    QTest::addColumn<QByteArray>("insert");   // Latin-1, inserted there
    QTest::addColumn<QByteArray>("expected");
    const QByteArray text(
        "ab\xE9\xE9"
        "cd\xFC");  // shown: a b é é c d ü
    QTest::newRow("insert at the start") << text << 0LL << 0LL << QByteArray("\xE9")
                                         << QByteArray(
                                                "\xE9"
                                                "ab\xE9\xE9"
                                                "cd\xFC");
    QTest::newRow("insert inside a run") << text << 1LL << 0LL << QByteArray("x\xE8")
                                         << QByteArray(
                                                "ax\xE8"
                                                "b\xE9\xE9"
                                                "cd\xFC");
    QTest::newRow("insert that joins runs") << text << 4LL << 0LL << QByteArray("\xE9")
                                            << QByteArray(
                                                   "ab\xE9\xE9\xE9"
                                                   "cd\xFC");
    QTest::newRow("insert at the end") << text << 10LL << 0LL << QByteArray("z")
                                       << QByteArray(
                                              "ab\xE9\xE9"
                                              "cd\xFCz");
    QTest::newRow("remove across runs") << text << 1LL << 6LL << QByteArray() << QByteArray("ad\xFC");
    QTest::newRow("remove a run, its neighbours join") << text << 2LL << 4LL << QByteArray() << QByteArray("abcd\xFC");
    QTest::newRow("remove everything") << text << 0LL << 10LL << QByteArray() << QByteArray();
    QTest::newRow("replace inside a wide run")
        << text << 4LL << 2LL << QByteArray("xy") << QByteArray("ab\xE9xycd\xFC");
    QTest::newRow("insert into empty") << QByteArray() << 0LL << 0LL << QByteArray("\xE9x") << QByteArray("\xE9x");
}

void TestEncodings::mapEditsMatchTheEditedText() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, at);
    QFETCH(qint64, removeShown);
    QFETCH(QByteArray, insert);
    QFETCH(QByteArray, expected);
    constexpr int kLatin1 = 23;
    // The map edited shares its table with another, as a copy does (a text
    // area's history keeps what an edit removed): the edit's first split then
    // has to grow a table of its own, and must not touch the copy.
    const DisplayMap original = toDisplay(bytes, kLatin1).map;
    DisplayMap map = original;
    QByteArray source = bytes;
    if (removeShown) {
        const auto [from, length] = map.remove(at, removeShown);
        source.remove(from, length);
    }
    if (!insert.isEmpty())
        source.insert(map.insert(at, toDisplay(insert, kLatin1).map), insert);
    QCOMPARE(source, expected);
    QCOMPARE(map, toDisplay(expected, kLatin1).map);
    QCOMPARE(original, toDisplay(bytes, kLatin1).map);
}

void TestEncodings::unmarkedUtf16And32AreBigEndian() {
    QCOMPARE(decode(QByteArray("\x00"
                               "A",
                               2),
                    80),
             QStringLiteral("A"));
    QCOMPARE(decode(QByteArray("\xFF\xFE"
                               "A\x00",
                               4),
                    80),
             QStringLiteral("\uFEFF"
                            "A"));
    QCOMPARE(decode(QByteArray("\x00\x00\x00"
                               "A",
                               4),
                    83),
             QStringLiteral("A"));
    QCOMPARE(decode(QByteArray("\xFF\xFE\x00\x00"
                               "A\x00\x00\x00",
                               8),
                    83),
             QStringLiteral("\uFEFF"
                            "A"));
    // A marked big-endian text comes back byte for byte.
    const QByteArray marked(
        "\xFE\xFF\x00"
        "A",
        4);
    QCOMPARE(encode(decode(marked, 80), 80), marked);
}

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"

void TestEncodings::wellFormedUtf8ReadsAsItsText_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("a mark and accents") << QByteArray(
                                               "\xEF\xBB\xBF"
                                               "caf\xC3\xA9 \xF0\x9F\x98\x80")
                                        << true;
    QTest::newRow("a noncharacter") << QByteArray(
                                           "a\xEF\xBF\xBE"
                                           "b")
                                    << true;
    QTest::newRow("an invalid byte") << QByteArray(
                                            "a\xFF"
                                            "b")
                                     << false;
    QTest::newRow("a sequence cut short") << QByteArray("a\xE3\x81") << false;
    QTest::newRow("an overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
}

// Bytes taken as they are where they are well-formed must be what reading
// them and writing the text back gives.
void TestEncodings::wellFormedUtf8ReadsAsItsText() {
    QFETCH(QByteArray, utf8);
    QFETCH(bool, unchanged);
    const QByteArray taken = wellFormedUtf8(utf8);
    QCOMPARE(taken, fromUtf8(utf8).toUtf8());
    QCOMPARE(taken == utf8, unchanged);
}

// A leading U+FEFF is read and written like any other character: a text that
// starts with a byte-order mark keeps it through decode and encode.
void TestEncodings::byteOrderMarkIsACharacter_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("reading");  // the row whose converter reads them
    QTest::newRow("UTF8") << 86
                          << QByteArray(
                                 "\xEF\xBB\xBF"
                                 "a")
                          << 86;
    QTest::newRow("SystemDefault") << 78
                                   << QByteArray(
                                          "\xEF\xBB\xBF"
                                          "a")
                                   << 78;
    QTest::newRow("UTF16, little-endian mark") << 80
                                               << QByteArray(
                                                      "\xFF\xFE"
                                                      "a\0",
                                                      4)
                                               << 82;
    QTest::newRow("UTF16, big-endian mark") << 80
                                            << QByteArray(
                                                   "\xFE\xFF\0"
                                                   "a",
                                                   4)
                                            << 81;
    QTest::newRow("UTF16LE") << 82
                             << QByteArray(
                                    "\xFF\xFE"
                                    "a\0",
                                    4)
                             << 82;
    QTest::newRow("UTF32, little-endian mark") << 83
                                               << QByteArray(
                                                      "\xFF\xFE\0\0"
                                                      "a\0\0\0",
                                                      8)
                                               << 85;
    QTest::newRow("UTF32BE") << 84
                             << QByteArray(
                                    "\0\0\xFE\xFF\0\0\0"
                                    "a",
                                    8)
                             << 84;
}

void TestEncodings::byteOrderMarkIsACharacter() {
    QFETCH(int, row);
    QFETCH(QByteArray, bytes);
    QFETCH(int, reading);
    const QString marked = QChar(0xFEFF) + QStringLiteral("a");
    QCOMPARE(decode(bytes, row), marked);
    QCOMPARE(&rowReading(encodingRow(row), bytes), &encodingRow(reading));
    QCOMPARE(encode(marked, reading), bytes);
    QCOMPARE(fromUtf8(marked.toUtf8()), marked);
}

// A noncharacter (U+FFFE, U+FFFF, U+FDD0..U+FDEF and the last two of every
// plane) is read by the converting rows, but the text area would take its
// UTF-8 for bytes that form no character and step through it a byte at a
// time: it shows as U+FFFD mapped to its own bytes, as bytes that form no
// character do, however the shown text is made (whole, character by
// character, in pieces) and in the map of a piece written with it. A row
// read as UTF-8 shows its bytes as they are.
void TestEncodings::noncharactersShowAsOneCharacter_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("characters");  // written in the row
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<RunsOf>("runs");
    const QString both = QStringLiteral(u"b\uFFFE\uFFFFa");
    const QByteArray twoReplaced(
        "b\xEF\xBF\xBD\xEF\xBF\xBD"
        "a");
    QTest::newRow("UTF16LE") << 82 << both
                             << QByteArray(
                                    "b\0\xFE\xFF\xFF\xFF"
                                    "a\0",
                                    8)
                             << twoReplaced << RunsOf{{1, 1, 2}, {2, 3, 2}, {1, 1, 2}};
    QTest::newRow("UTF16, big-endian") << 80 << both << QByteArray("\0b\xFF\xFE\xFF\xFF\0a", 8) << twoReplaced
                                       << RunsOf{{1, 1, 2}, {2, 3, 2}, {1, 1, 2}};
    QTest::newRow("UTF32, big-endian") << 83 << both << QByteArray("\0\0\0b\0\0\xFF\xFE\0\0\xFF\xFF\0\0\0a", 16)
                                       << twoReplaced << RunsOf{{1, 1, 4}, {2, 3, 4}, {1, 1, 4}};
    QTest::newRow("UTF16BE, U+FDD0 and U+FDEF")
        << 81 << QStringLiteral(u"\uFDD0\uFDEF\uFDF0") << QByteArray("\xFD\xD0\xFD\xEF\xFD\xF0")
        << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xB7\xB0") << RunsOf{{3, 3, 2}};
    QTest::newRow("UTF32LE, U+1FFFE and U+10FFFF")
        << 85 << QStringLiteral(u"\U0001FFFE\U0010FFFF\U0001FFFD")
        << QByteArray("\xFE\xFF\x01\0\xFF\xFF\x10\0\xFD\xFF\x01\0", 12)
        << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\xBF\xBD") << RunsOf{{2, 3, 4}, {1, 4, 4}};
    QTest::newRow("UTF8 row: the bytes as they are")
        << 86 << both << both.toUtf8() << both.toUtf8() << RunsOf{{8, 1, 1}};
}

void TestEncodings::noncharactersShowAsOneCharacter() {
    QFETCH(int, row);
    QFETCH(QString, characters);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    QFETCH(RunsOf, runs);
    const EncodingRow& entry = encodingRow(row);
    DisplayMap written;
    QCOMPARE(Encoder(entry, bytes).encode(characters, &written), bytes);
    QCOMPARE(decode(bytes, row), characters);  // read as the characters they are
    const DisplayText whole = toDisplay(bytes, row);
    QCOMPARE(whole.utf8, shown);
    QCOMPARE(whole.map, mapOf(runs));
    QCOMPARE(written.runs(), whole.map.runs());
    const DisplayText each = toDisplayCharacterByCharacter(bytes, entry);
    QCOMPARE(each.utf8, shown);
    QCOMPARE(each.map.runs(), whole.map.runs());
    QByteArray pieces;
    const DisplayMap map = toDisplayInPieces(
        bytes, entry, [](qint64) {}, [&](QByteArrayView piece) { pieces += piece; });
    QCOMPARE(pieces, shown);
    QCOMPARE(map.runs(), whole.map.runs());
}
