// The encodings list: every row's name and converter, conversions both ways,
// and labelling that never touches the bytes.

#include "app/module1.h"
#include "text/encodings.h"
#include "text/labelled_text.h"

#include <QTest>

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
    void utf8DisplayIsTheBytesThemselves();
    void unmarkedUtf16And32AreBigEndian();
};

void TestEncodings::everyRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Converter>("converter");
    QTest::addColumn<QString>("sample");       // one character beyond ASCII, or empty
    QTest::addColumn<QByteArray>("sampleBytes");  // its bytes in the row, when known
    QTest::addColumn<bool>("hasLetters");       // the row can write ASCII letters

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
    static_assert(std::size(cases) == kEncodingRows);
    for (const Case& c : cases)
        QTest::addRow("%d %s", c.row, c.name) << c.row << QString::fromLatin1(c.name) << c.converter
                                              << QString::fromUtf8(c.sample) << c.bytes << c.letters;
}

void TestEncodings::everyRow()
{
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

void TestEncodings::labellingKeepsBytes_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("row");
    for (int row = 1; row <= kEncodingRows; ++row)
        QTest::addRow("row %d", row) << qint64(row) << row;
    for (qint64 outside : {0, -1, 98, 1000})
        QTest::addRow("outside %lld", outside) << outside << kSystemDefaultRow;
}

void TestEncodings::labellingKeepsBytes()
{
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
    // Reading such bytes never fails and covers every byte.
    const DisplayText shown = toDisplay(bytes, row);
    if (!shown.boundaries.empty()) {
        QCOMPARE(shown.boundaries.front().second, 0);
        QCOMPARE(shown.boundaries.back(), std::make_pair(std::int64_t(shown.utf8.size()), std::int64_t(bytes.size())));
    }
}

void TestEncodings::displayMapsEveryCharacterToItsBytes_data()
{
    using Boundaries = std::vector<std::pair<std::int64_t, std::int64_t>>;
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Boundaries>("boundaries");

    QTest::newRow("Latin-1") << 23 << QByteArray("a\xE9" "b") << QStringLiteral("aéb")
                             << Boundaries{{0, 0}, {1, 1}, {3, 2}, {4, 3}};
    QTest::newRow("ASCII invalid byte") << 1 << QByteArray("a\xFF" "b") << QStringLiteral("a\uFFFDb")
                                        << Boundaries{{0, 0}, {1, 1}, {4, 2}, {5, 3}};
    QTest::newRow("UTF16 odd length") << 80 << QByteArray("\x00" "A\x00", 3) << QStringLiteral("A\uFFFD")
                                      << Boundaries{{0, 0}, {1, 2}, {4, 3}};
    QTest::newRow("Shift-JIS") << 77 << QByteArray("x\x82\xA0y") << QStringLiteral("xあy")
                               << Boundaries{{0, 0}, {1, 1}, {4, 3}, {5, 4}};
    QTest::newRow("Johab lone lead byte") << 93 << QByteArray("\x88\x61\x88") << QStringLiteral("가\uFFFD")
                                          << Boundaries{{0, 0}, {3, 2}, {6, 3}};
    QTest::newRow("Mac table: DEL is DEL") << 45 << QByteArray("a\x7F") << QStringLiteral("a\x7F")
                                           << Boundaries{{0, 0}, {1, 1}, {2, 2}};
    QTest::newRow("Mac double-byte table, ASCII") << 44 << QByteArray("a") << QStringLiteral("a")
                                              << Boundaries{{0, 0}, {1, 1}};
}

void TestEncodings::displayMapsEveryCharacterToItsBytes()
{
    using Boundaries = std::vector<std::pair<std::int64_t, std::int64_t>>;
    QFETCH(int, row);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(Boundaries, boundaries);
    const DisplayText display = toDisplay(bytes, row);
    QCOMPARE(QString::fromUtf8(display.utf8), shown);
    QCOMPARE(display.boundaries, boundaries);
}

void TestEncodings::utf8DisplayIsTheBytesThemselves()
{
    QByteArray big(20 * 1024 * 1024, 'a');
    big[5] = '\xFF';  // invalid UTF-8 stays as it is
    for (int row : {78, 79, 86, 38}) {
        const DisplayText shown = toDisplay(big, row);
        QCOMPARE(shown.utf8.constData(), big.constData());
        QVERIFY(shown.boundaries.empty());
    }
}

void TestEncodings::unmarkedUtf16And32AreBigEndian()
{
    QCOMPARE(decode(QByteArray("\x00" "A", 2), 80), QStringLiteral("A"));
    QCOMPARE(decode(QByteArray("\xFF\xFE" "A\x00", 4), 80), QStringLiteral("\uFEFF" "A"));
    QCOMPARE(decode(QByteArray("\x00\x00\x00" "A", 4), 83), QStringLiteral("A"));
    QCOMPARE(decode(QByteArray("\xFF\xFE\x00\x00" "A\x00\x00\x00", 8), 83), QStringLiteral("\uFEFF" "A"));
    // A marked big-endian text comes back byte for byte.
    const QByteArray marked("\xFE\xFF\x00" "A", 4);
    QCOMPARE(encode(decode(marked, 80), 80), marked);
}

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
