// The text area's model without a window: edits of the shown text, made
// and undone and redone as Scintilla makes them, keep the bytes exactly,
// keep positions linked and put back the bytes an edit removed.

#include "editor/core/encoding_rows.h"
#include "editor/core/text_model.h"
#include "text/display_breaks.h"
#include "text/encodings.h"

#include <QTest>

#include <algorithm>
#include <vector>

namespace {

using editor::TextModel;
using Turn = TextModel::Turn;

// The shown text as a plain byte string, which the test edits as Scintilla
// edits its own.
class PlainShown final : public editor::ShownBuffer {
public:
    QByteArray text;
    qint64 length() const override { return text.size(); }
    const char* range(qint64 from, qint64) const override { return text.constData() + from; }
    QByteArray whole() const override { return QByteArray::fromRawData(text.constData(), text.size()); }
};

// A model beside its shown text, edited as the text area edits them: the
// shown text and Scintilla's undo history (one action an insertion or a
// removal, a marker for the program's append) are played here.
struct Area {
    PlainShown shown;
    TextModel model{shown};
    struct Action {
        enum { Inserted, Removed, Appended } kind;
        qint64 position;
        QByteArray text;  // shown; none for an append
    };
    std::vector<Action> actions;
    std::size_t done = 0;

    void set(const QByteArray& bytes, int row) {
        TextModel::Showing showing = TextModel::showingFor(bytes, row);
        (void)model.documentReplaced();
        shown.text = showing.utf8;
        model.replaced(std::move(showing.mapped), row);
        actions.clear();
        done = 0;
    }
    void record(Action action) {
        actions.resize(done);
        actions.push_back(std::move(action));
        done = actions.size();
    }
    // Scintilla tells an insertion once it is made, with the text where it
    // now is; a removal before it is made.
    void insertShown(qint64 position, const QByteArray& utf8, Turn turn) {
        shown.text.insert(position, utf8);
        model.inserted(position, utf8.size(), shown.text.constData() + position, turn, false);
    }
    void removeShown(qint64 position, qint64 length, Turn turn) {
        model.removed(position, length, turn, false);
        shown.text.remove(position, length);
    }
    // Characters typed at a shown position, as the label writes them.
    void type(qint64 position, const QString& characters) { insert(position, model.shownFor(characters)); }
    // Shown UTF-8 put in as it is (by Scintilla's own edits).
    void insert(qint64 position, const QByteArray& utf8) {
        insertShown(position, utf8, Turn::New);
        record({Action::Inserted, position, utf8});
    }
    void remove(qint64 position, qint64 length) {
        const QByteArray text = shown.text.mid(position, length);
        removeShown(position, length, Turn::New);
        record({Action::Removed, position, text});
    }
    // The program's append: the shown text after the last line, one step.
    void append(const QByteArray& bytes) {
        const qint64 position = shown.text.size();
        const qint64 lastLine = shown.text.lastIndexOf('\n') + 1;
        TextModel::Appending appending =
            model.appendingFor(text::toDisplay(bytes, model.label()), bytes, position - lastLine);
        shown.text += appending.utf8;
        model.appended(position, appending.utf8.size(), std::move(appending.piece));
        record({Action::Appended, position, {}});
    }
    bool undo() {
        if (done == 0)
            return false;
        const Action& action = actions[--done];
        if (action.kind == Action::Inserted) {
            removeShown(action.position, action.text.size(), Turn::Undo);
        } else if (action.kind == Action::Removed) {
            insertShown(action.position, action.text, Turn::Undo);
        } else {
            editor::History::Step* step = model.appendInTurn(true);
            const QByteArray undone = shown.text.mid(step->position, step->length);
            shown.text.truncate(step->position);
            model.appendUndone(*step, undone);
        }
        return true;
    }
    bool redo() {
        if (done == actions.size())
            return false;
        const Action& action = actions[done++];
        if (action.kind == Action::Inserted) {
            insertShown(action.position, action.text, Turn::Redo);
        } else if (action.kind == Action::Removed) {
            removeShown(action.position, action.text.size(), Turn::Redo);
        } else {
            editor::History::Step* step = model.appendInTurn(false);
            const QByteArray text = model.appendToRedo(*step);
            shown.text += text;
            model.appendRedone(*step, text);
        }
        return true;
    }
    // What is shown, display breaks left out.
    QByteArray shownWithoutBreaks() const {
        return model.hasBreaks() ? model.withoutBreaks(shown.text, 0) : shown.text;
    }
};

// One edit of a script: characters typed at a shown position, shown bytes
// removed, bytes appended, an undo or a redo.
struct Edit {
    enum { Type, Remove, Append, Undo, Redo } kind;
    qint64 position = 0;
    qint64 length = 0;
    QString typed{};
    QByteArray appended{};
};
using Script = QList<Edit>;

// A line of words without line ends, long enough to be shown in display
// lines.
QByteArray flatLine() {
    QByteArray line;
    while (line.size() < 20000)
        line += "<DT><A HREF=\"https://example.org/\">caf\xC3\xA9</A> ";
    return line;
}

}  // namespace

Q_DECLARE_METATYPE(Script)

class TestTextModel : public QObject {
    Q_OBJECT
private slots:
    void editsKeepBytes_data();
    void editsKeepBytes();
    void positionsFollowEdits();
    void rebreakMapsATextThatNeedsBreaks();
};

void TestTextModel::editsKeepBytes_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("edited");  // the bytes after the script
    const auto type = [](qint64 at, const char* utf8) { return Edit{Edit::Type, at, 0, QString::fromUtf8(utf8)}; };
    const auto remove = [](qint64 at, qint64 length) { return Edit{Edit::Remove, at, length}; };
    const auto append = [](const QByteArray& bytes) { return Edit{Edit::Append, 0, 0, {}, bytes}; };
    const Edit undo{Edit::Undo};
    const Edit redo{Edit::Redo};
    QTest::newRow("UTF-8, an invalid byte removed") << "UTF8"
                                                    << QByteArray(
                                                           "ab\xFF"
                                                           "cd")
                                                    << Script{type(2, "\xC3\xA9"), remove(4, 1)}
                                                    << QByteArray(
                                                           "ab\xC3\xA9"
                                                           "cd");
    QTest::newRow("UTF-8, undone and redone") << "UTF8"
                                              << QByteArray(
                                                     "ab\xFF"
                                                     "cd")
                                              << Script{type(2, "\xC3\xA9"), remove(4, 1), undo, undo, redo}
                                              << QByteArray(
                                                     "ab\xC3\xA9\xFF"
                                                     "cd");
    // Latin-1 shows \xE9 as the two bytes of \xC3\xA9.
    QTest::newRow("Latin-1, typed and removed") << "ISOLatin1" << QByteArray("caf\xE9 x")
                                                << Script{type(5, "\xC3\xBC"), remove(3, 2)} << QByteArray("caf\xFC x");
    QTest::newRow("Latin-1, a character it cannot write")
        << "ISOLatin1" << QByteArray("ab") << Script{type(1, "\xE2\x82\xAC")}
        << QByteArray(
               "a\x1A"
               "b");
    // ASCII shows \xFF as U+FFFD; its removal undone puts \xFF back, not
    // the bytes ASCII writes for U+FFFD.
    QTest::newRow("ASCII, a substitute removed and put back") << "ASCII"
                                                              << QByteArray(
                                                                     "a\xFF"
                                                                     "b")
                                                              << Script{remove(1, 3), type(1, "z"), undo, undo}
                                                              << QByteArray(
                                                                     "a\xFF"
                                                                     "b");
    QTest::newRow("Shift-JIS, a two-byte character")
        << "ShiftJIS" << QByteArray("\x82\xA0|") << Script{type(3, "\xE3\x81\x84"), remove(0, 3)}
        << QByteArray("\x82\xA2|");
    // Shift-JIS shows the lead byte without its second as U+FFFD.
    QTest::newRow("Shift-JIS, a broken pair put back")
        << "ShiftJIS" << QByteArray("\x82\xA0\x82\r\n") << Script{remove(3, 3), undo, remove(0, 3)}
        << QByteArray("\x82\r\n");
    QTest::newRow("UTF-16LE, in the byte order of its mark")
        << "UTF16LE" << QByteArray("\xFF\xFE<\0", 4) << Script{type(4, "a"), type(5, "\xF0\x9F\x98\x80")}
        << QByteArray("\xFF\xFE<\0a\0=\xD8\0\xDE", 10);
    QTest::newRow("UTF-16, a lone surrogate put back") << "UTF16LE"
                                                       << QByteArray(
                                                              "a\0\0\xD8"
                                                              "b\0",
                                                              6)
                                                       << Script{remove(1, 3), undo, redo, undo}
                                                       << QByteArray(
                                                              "a\0\0\xD8"
                                                              "b\0",
                                                              6);
    // A leading mark is no part of the shown text: position 0 is after it,
    // and what goes in there or is taken out from there leaves it first.
    QTest::newRow("UTF-8 mark, typed at the start and the start removed")
        << "UTF8"
        << QByteArray(
               "\xEF\xBB\xBF"
               "ab")
        << Script{type(0, "x"), remove(0, 2), undo, redo}
        << QByteArray(
               "\xEF\xBB\xBF"
               "b");
    QTest::newRow("UTF16 little-endian mark, all removed and typed")
        << "UTF16"
        << QByteArray(
               "\xFF\xFE"
               "a\0",
               4)
        << Script{remove(0, 1), type(0, "\xC3\xA9"), undo, undo, redo} << QByteArray("\xFF\xFE", 2);
    QTest::newRow("UTF32 big-endian mark, appended to")
        << "UTF32" << QByteArray("\0\0\xFE\xFF", 4) << Script{append(QByteArray("\0\0\0a", 4)), type(0, "b")}
        << QByteArray("\0\0\xFE\xFF\0\0\0b\0\0\0a", 12);
    QTest::newRow("appends, Latin-1") << "ISOLatin1" << QByteArray("\xE9")
                                      << Script{append("\xE8\r\n"), type(0, "x"), undo, undo, redo, redo}
                                      << QByteArray("x\xE9\xE8\r\n");
    QTest::newRow("appends, UTF-8") << "UTF8" << QByteArray("a\r") << Script{append("\n\xFF"), undo, redo, append("z")}
                                    << QByteArray(
                                           "a\r\n\xFF"
                                           "z");
    // In a text with display breaks, a byte stands as many shown positions
    // further on as there are breaks before it.
    const QByteArray line = flatLine();
    const std::vector<std::int64_t> breaks = text::placeBreaks(line);
    const auto shownAt = [&](qint64 byte) {
        return byte + std::count_if(breaks.begin(), breaks.end(), [&](std::int64_t at) { return at <= byte; });
    };
    const qint64 typedAt = line.indexOf("<DT>", 9000);
    const qint64 removedAt = line.indexOf("<DT>", 9500);
    QTest::newRow("display breaks, typed and removed")
        << "UTF8" << line << Script{remove(shownAt(removedAt), 2), type(shownAt(typedAt), "x"), undo, redo}
        << line.left(typedAt) + "x" + line.mid(typedAt, removedAt - typedAt) + line.mid(removedAt + 2);
    QTest::newRow("display breaks, appended as a long line")
        << "UTF8" << QByteArray("start\n") << Script{append(line), type(0, "x"), undo, undo, redo, redo}
        << "x" + QByteArray("start\n") + line;
}

void TestTextModel::editsKeepBytes() {
    QFETCH(QString, label);
    QFETCH(QByteArray, bytes);
    QFETCH(Script, script);
    QFETCH(QByteArray, edited);
    const int row = rowNamed(label.toLatin1());
    Area area;
    area.set(bytes, row);
    // What the bytes read as, but for a leading mark, which is not shown.
    const qsizetype mark = text::leadingMarkLength(bytes, text::encodingRow(row));
    const auto inStep = [&] {
        return area.shownWithoutBreaks() == text::toDisplay(area.model.bytes(), row).utf8.mid(mark > 0 ? 3 : 0) &&
               area.model.byteOffset(0) == mark && area.model.shownPosition(mark) == 0 &&
               area.model.byteLength() == area.model.bytes().size() &&
               area.model.shownPosition(area.model.byteLength()) == area.shown.text.size() &&
               area.model.byteOffset(area.shown.text.size()) == area.model.byteLength();
    };
    QVERIFY(inStep());
    QByteArray last = bytes;  // where redoing everything leads
    for (const Edit& edit : script) {
        switch (edit.kind) {
        case Edit::Type:
            area.type(edit.position, edit.typed);
            last = area.model.bytes();
            break;
        case Edit::Remove:
            area.remove(edit.position, edit.length);
            last = area.model.bytes();
            break;
        case Edit::Append:
            area.append(edit.appended);
            last = area.model.bytes();
            break;
        case Edit::Undo:
            QVERIFY(area.undo());
            break;
        case Edit::Redo:
            QVERIFY(area.redo());
            break;
        }
        QVERIFY(inStep());
    }
    QCOMPARE(area.model.bytes(), edited);
    // Undoing everything gives the bytes back, redoing everything those of
    // the last edit.
    while (area.undo())
        QVERIFY(inStep());
    QCOMPARE(area.model.bytes(), bytes);
    while (area.redo())
        QVERIFY(inStep());
    QCOMPARE(area.model.bytes(), last);
}

// Byte offsets and shown positions stay linked through edits, an offset
// inside a character finding the boundary after it.
void TestTextModel::positionsFollowEdits() {
    Area area;
    area.set("a\xE9\xE9z", rowNamed("ISOLatin1"));  // shown: a é é z
    QCOMPARE(area.model.shownPosition(2), 3);
    QCOMPARE(area.model.byteOffset(5), 3);
    QCOMPARE(area.model.byteOffset(2), 2);  // inside the first é: the boundary after it
    area.insert(0, "\xE2\x82\xAC");         // € has no Latin-1 byte: one substitute byte for three shown
    QCOMPARE(area.model.bytes(), QByteArray("\x1A"
                                            "a\xE9\xE9z"));
    QCOMPARE(area.model.shownPosition(3), 6);
    QCOMPARE(area.model.byteOffset(6), 3);
    // A UTF-8 text shown as its own bytes: positions are offsets, and the
    // bytes are read where the shown text is, not copied.
    area.set("caf\xC3\xA9", rowNamed("UTF8"));
    QVERIFY(area.model.shownAsSource());
    QCOMPARE(area.model.shownPosition(4), 4);
    QCOMPARE(area.model.bytesInPlace().constData(), area.shown.text.constData());
}

// An edit that makes a line of a text shown as its own bytes too long to
// show whole: the model keeps the text as bytes and map from then on, and
// tells where the region should have breaks; one with breaks as they
// should be asks for nothing.
void TestTextModel::rebreakMapsATextThatNeedsBreaks() {
    Area area;
    area.set("short line\n", rowNamed("UTF8"));
    QVERIFY(!area.model.rebreak(0, area.shown.text.size()));
    const QByteArray line = flatLine();
    area.type(0, QString::fromUtf8(line));
    QVERIFY(area.model.shownAsSource());
    const std::optional<TextModel::Rebreak> breaks = area.model.rebreak(0, line.size());
    QVERIFY(breaks);
    QVERIFY(!area.model.shownAsSource());
    QVERIFY(breaks->old.empty());
    QCOMPARE(breaks->wanted, text::placeBreaks(line));
    QCOMPARE(area.model.bytes(), line + "short line\n");
    // Shown with its breaks, the same text asks for none.
    area.set(line, rowNamed("UTF8"));
    QVERIFY(area.model.hasBreaks());
    QVERIFY(!area.model.rebreak(0, area.shown.text.indexOf("\n", 8000)));
}

QTEST_MAIN(TestTextModel)
#include "tst_text_model.moc"
