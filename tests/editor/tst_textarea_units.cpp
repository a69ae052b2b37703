// A reader's units of the shown text, counted in blocks, against Scintilla's
// own count of the same text: well-formed and broken UTF-8 alike, across
// edits that move, merge and empty the blocks.

#include "editor/textarea_units.h"

#include <Qsci/qsciscintilla.h>

#include <QRandomGenerator>
#include <QTest>

#include <iterator>

namespace {

using Sci = QsciScintillaBase;

// Pieces of text: ASCII, characters of two, three and four bytes, and
// bytes that form no character (lone leads and trail bytes, a surrogate,
// overlong forms, beyond U+10FFFF), noncharacters and their neighbours.
// clang-format off
const char* const kPieces[] = {
    "a", "<DT><A HREF=\"https://example.org/\">", "\r\n", "\n", " ",
    "\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "\xCE\xB1\xCE\xB2",
    "\xFF", "\x80", "\xC3", "\xE6\x97", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF",
    "\xF4\x90\x80\x80", "\xEF\xBF\xBE", "\xF3\xBF\xBF\xBF", "\xBF\xBF",
    "\xEF\xB7\x90", "\xEF\xB7\xB0", "\xF0\x9F\xBF\xBE", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD",
};
// clang-format on
constexpr int kWellFormedPieces = 9;  // the first ones

struct Area {
    QsciScintilla sci;
    editor::ShownUnits units{sci};
    Area() {
        sci.SendScintilla(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
        QObject::connect(&sci, &Sci::SCN_MODIFIED, &sci,
                         [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                             units.modifying(type, position, length);
                         });
    }
    qint64 length() { return sci.SendScintilla(Sci::SCI_GETLENGTH); }
    // A character boundary at or after a position, as Scintilla sees it.
    qint64 boundary(qint64 at) {
        if (at <= 0)
            return 0;
        return sci.SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(at - 1));
    }
};

QByteArray randomText(QRandomGenerator& random, qint64 size) {
    QByteArray text;
    while (text.size() < size)
        text += kPieces[random.bounded(int(std::size(kPieces)))];
    return text;
}

}  // namespace

class TestTextAreaUnits : public QObject {
    Q_OBJECT
private slots:
    void countsAsScintillaAcrossEdits_data();
    void countsAsScintillaAcrossEdits();
    void countedAtOnceAsScintillaCounts();
};

void TestTextAreaUnits::countsAsScintillaAcrossEdits_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("one block") << 3000;
    QTest::newRow("many blocks") << 400 * 1024;
}

void TestTextAreaUnits::countsAsScintillaAcrossEdits() {
    QFETCH(int, size);
    QRandomGenerator random(20261212);
    Area area;
    const QByteArray text = randomText(random, size);
    area.sci.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
    area.units.clear();
    // What differs from Scintilla's count after an edit, if anything.
    const auto mismatch = [&]() -> QString {
        const qint64 length = area.length();
        for (int probe = 0; probe < 12; ++probe) {
            const qint64 at = probe == 0 ? length : area.boundary(qint64(random.bounded(quint64(length) + 1)));
            const qint64 expected = area.sci.SendScintilla(Sci::SCI_COUNTCODEUNITS, 0UL, long(at));
            const qint64 units = area.units.unitsBefore(at);
            if (units != expected)
                return QStringLiteral("%1 units before %2, Scintilla counts %3").arg(units).arg(at).arg(expected);
            const qint64 back = area.units.positionAt(expected);
            if (back != at)
                return QStringLiteral("%1 units lead to %2, not %3").arg(expected).arg(back).arg(at);
        }
        const qint64 all = area.sci.SendScintilla(Sci::SCI_COUNTCODEUNITS, 0UL, long(length));
        if (area.units.positionAt(all + 5) != length)
            return QStringLiteral("units beyond the end lead to %1").arg(area.units.positionAt(all + 5));
        return {};
    };
    const auto check = [&](const char* after) {
        const QString wrong = mismatch();
        return wrong.isEmpty() ? wrong : QLatin1String(after) + QLatin1String(": ") + wrong;
    };
    const QString asSet = check("the text as set");
    QVERIFY2(asSet.isEmpty(), qPrintable(asSet));
    for (int round = 0; round < 60; ++round) {
        const qint64 length = area.length();
        // Half the edits land around where blocks start.
        qint64 at = random.bounded(quint64(length) + 1);
        if (round % 2 && length > 70000)
            at = std::min<qint64>(
                length, (qint64(1 + random.bounded(int(length / 65536))) << 16) + qint64(random.bounded(24)) - 12);
        at = area.boundary(at);
        if (random.bounded(2) == 0) {
            const QByteArray piece = randomText(random, random.bounded(round % 7 == 0 ? 200000 : 40));
            area.sci.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(at), piece.constData());
            const QString wrong = check("an insertion");
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        } else {
            const qint64 to = area.boundary(at + qint64(random.bounded(round % 5 == 0 ? 150000 : 30)));
            area.sci.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(at), long(to - at));
            const QString wrong = check("a removal");
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
}

// A new text's blocks, enough of them to be counted on several threads at
// once, where the stretches that are not well-formed are left to Scintilla:
// each question asked of a text not counted yet.
void TestTextAreaUnits::countedAtOnceAsScintillaCounts() {
    QRandomGenerator random(20261214);
    Area area;
    // Well-formed but for a broken piece every 200 KiB or so.
    QByteArray text;
    while (text.size() < (3 << 20)) {
        text += kPieces[random.bounded(kWellFormedPieces)];
        if (random.bounded(20000) == 0)
            text += kPieces[kWellFormedPieces + random.bounded(int(std::size(kPieces)) - kWellFormedPieces)];
    }
    area.sci.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
    const qint64 length = area.length();
    for (int probe = 0; probe < 8; ++probe) {
        const qint64 at = probe == 0 ? length : area.boundary(qint64(random.bounded(quint64(length) + 1)));
        const qint64 expected = area.sci.SendScintilla(Sci::SCI_COUNTCODEUNITS, 0UL, long(at));
        area.units.clear();
        QCOMPARE(area.units.unitsBefore(at), expected);
        area.units.clear();
        QCOMPARE(area.units.positionAt(expected), at);
    }
}

QTEST_MAIN(TestTextAreaUnits)
#include "tst_textarea_units.moc"
