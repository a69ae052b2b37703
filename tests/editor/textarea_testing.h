#pragma once
// What the text area's tests share: encodings rows by name, Scintilla
// messages, keys pressed as a user presses them, the area beside Scintilla
// itself, and the one way a test reaches inside a text area.
//
// The editor's own tests drive its view (editor::TextView, the QScintilla
// widget with the area's bookkeeping) directly; the windows' tests hold a
// TextArea as the windows do, and reach its view through TextAreaTesting.

#include "editor/core/encoding_rows.h"
#include "editor/scintilla_messages.h"
#include "editor/textarea_view.h"
#include "text/encodings.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QKeySequence>
#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <utility>

// A text area's view, which the windows never reach.
class TextAreaTesting {
public:
    static editor::TextView& view(editor::TextArea& area) { return *area.m_view; }
    // Texts of 4 GiB and more acted out with small ones: Scintilla's notices
    // read as though they told positions and lengths modulo `wrap`.
    static void wrapToldPositions(editor::TextView& view, qint64 wrap) {
        view.m_toldWrap = wrap;
        view.keepWideReadOnly();
    }
    // Shown text replaced as a reader replaces it.
    static void replaceShown(editor::TextView& view, qint64 from, qint64 to, const QByteArray& utf8) {
        view.replaceShown(from, to, utf8);
    }
};

// Every selection as caret and anchor, or a rectangle's corners.
inline QList<std::pair<long, long>> selectionsOf(QsciScintillaBase& area) {
    QList<std::pair<long, long>> selections;
    if (area.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE)) {
        selections.append({area.SendScintilla(QsciScintillaBase::SCI_GETRECTANGULARSELECTIONCARET),
                           area.SendScintilla(QsciScintillaBase::SCI_GETRECTANGULARSELECTIONANCHOR)});
        return selections;
    }
    for (long i = 0, n = area.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS); i < n; ++i)
        selections.append(
            {area.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARET, static_cast<unsigned long>(i)),
             area.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNANCHOR, static_cast<unsigned long>(i))});
    return selections;
}

inline editor::TextView& viewOf(editor::TextArea& area) { return TextAreaTesting::view(area); }

// The shown text as characters.
inline QString shownOf(QsciScintillaBase& area) {
    const auto length = qsizetype(area.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* shown = reinterpret_cast<const char*>(area.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return text::fromUtf8(QByteArrayView(shown, length));
}
inline QsciScintillaBase& scintillaOf(editor::TextArea& area) { return viewOf(area); }

inline long send(QsciScintillaBase& area, unsigned int message, long w = 0, long l = 0) {
    return area.SendScintilla(message, static_cast<unsigned long>(w), l);
}

// Makes the selections an edit starts from, as words: "caret 5",
// "select 2 7" (anchor, caret), "select 1 3 13 15" (two),
// "rectangle 1 25" (anchor, caret).
inline void selectAs(QsciScintillaBase& area, const QString& selections) {
    const QStringList words = selections.split(QLatin1Char(' '));
    QList<long> at;
    for (qsizetype i = 1; i < words.size(); ++i)
        at.append(words[i].toLong());
    if (words[0] == QLatin1String("caret")) {
        send(area, QsciScintillaBase::SCI_GOTOPOS, at[0]);
    } else if (words[0] == QLatin1String("rectangle")) {
        send(area, QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, at[0]);
        send(area, QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, at[1]);
    } else {
        send(area, QsciScintillaBase::SCI_SETSELECTION, at[1], at[0]);
        for (qsizetype i = 2; i + 1 < at.size(); i += 2)
            send(area, QsciScintillaBase::SCI_ADDSELECTION, at[i + 1], at[i]);
    }
}

// A key as QKeySequence writes it ("Ctrl+Shift+Home").
inline void press(QWidget& widget, const QString& key) {
    const QKeyCombination combination = QKeySequence::fromString(key)[0];
    QTest::keyClick(&widget, combination.key(), combination.keyboardModifiers());
}

// A text area and Scintilla itself, the same size, showing the same text
// fully wrapped.
struct SideBySide {
    editor::TextView area;
    QsciScintilla scintilla;

    explicit SideBySide(const QByteArray& utf8) {
        scintilla.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
        for (int margin = 0; margin < 5; ++margin)
            scintilla.setMarginWidth(margin, 0);
        scintilla.setWrapMode(QsciScintilla::WrapWord);
        scintilla.SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0UL);
        for (QsciScintilla* view : {static_cast<QsciScintilla*>(&area), &scintilla}) {
            view->resize(320, 160);
            view->show();
        }
        // Laid out with their scroll bars, so that both wrap at one width:
        // each painted once it has its text, which sets its scroll bars.
        for (QsciScintilla* view : {static_cast<QsciScintilla*>(&area), &scintilla})
            QVERIFY(QTest::qWaitForWindowExposed(view));
        QSignalSpy areaPainted(&area, &QsciScintillaBase::SCN_PAINTED);
        QSignalSpy scintillaPainted(&scintilla, &QsciScintillaBase::SCN_PAINTED);
        area.setBytes(utf8, rowNamed("UTF8"));
        scintilla.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, utf8.constData());
        QTRY_VERIFY(!areaPainted.isEmpty() && !scintillaPainted.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(area.viewport()->width(), scintilla.viewport()->width());
        for (QsciScintillaBase* view :
             {static_cast<QsciScintillaBase*>(&area), static_cast<QsciScintillaBase*>(&scintilla)})
            send(*view, QsciScintillaBase::SCI_ENSUREVISIBLE,
                 send(*view, QsciScintillaBase::SCI_GETLINECOUNT) - 1);  // wraps every line
    }
};
