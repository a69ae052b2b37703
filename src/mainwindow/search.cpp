#include "mainwindow/search.h"

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "mainwindow/window1.h"
#include "mainwindow/working_state.h"
#include "platform/guards.h"
#include "text/encodings.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include <array>

namespace window1 {

namespace {

// The indicator that draws a coloured range's text in its colour.
constexpr int kColourIndicator = QsciScintillaBase::INDIC_CONTAINER;

long send(const editor::TextArea& area, unsigned int message, std::int64_t w = 0, std::int64_t l = 0) {
    return area.SendScintilla(message, static_cast<unsigned long>(w), static_cast<long>(l));
}

}  // namespace

void selectBytes(editor::TextArea& area, text::Occurrence range) {
    send(area, QsciScintillaBase::SCI_SETSEL, area.shownPosition(range.offset),
         area.shownPosition(range.offset + range.length));
}

text::Occurrence selectedBytes(const editor::TextArea& area) {
    const std::int64_t start = area.byteOffset(send(area, QsciScintillaBase::SCI_GETSELECTIONSTART));
    const std::int64_t end = area.byteOffset(send(area, QsciScintillaBase::SCI_GETSELECTIONEND));
    return {start, end - start};
}

void colourBytes(editor::TextArea& area, text::Occurrence range, const QColor& colour) {
    const std::int64_t from = area.shownPosition(range.offset);
    const std::int64_t length = area.shownPosition(range.offset + range.length) - from;
    send(area, QsciScintillaBase::SCI_SETINDICATORCURRENT, kColourIndicator);
    if (colour == Qt::black) {
        send(area, QsciScintillaBase::SCI_INDICATORCLEARRANGE, from, length);
        return;
    }
    send(area, QsciScintillaBase::SCI_INDICSETSTYLE, kColourIndicator, QsciScintillaBase::INDIC_TEXTFORE);
    area.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(kColourIndicator), colour);
    send(area, QsciScintillaBase::SCI_INDICATORFILLRANGE, from, length);
}

QColor colourAt(const editor::TextArea& area, std::int64_t byteOffset) {
    const std::int64_t position = area.shownPosition(byteOffset);
    if (!send(area, QsciScintillaBase::SCI_INDICATORVALUEAT, kColourIndicator, position))
        return Qt::black;
    const long bgr = send(area, QsciScintillaBase::SCI_INDICGETFORE, kColourIndicator);
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

}  // namespace window1

namespace {

// The search field's characters, found in the main text as its encoding reads it.
QString searchFor(const Window1& w) { return text::searchText(w.TextField4->text()); }

}  // namespace

namespace Module1 {

void fndal(Window1& w) {
    platform::guarded("Err. repall (modl1).", [&] {
        // "Search", "ichi reset", "Reset", "SearchAll": they stay disabled.
        const std::array<QToolButton*, 4> testButtons{w.BevelButton12, w.BevelButton11, w.BevelButton10,
                                                      w.BevelButton8};
        for (QToolButton* button : testButtons)
            button->setEnabled(false);
        w.TextArea1->setFocus();
        // A failure must not leave the window in the light working state.
        const auto leave = qScopeGuard([&w] { platform::guarded("Err. repall (modl1).", [&w] { hyo_edt_on(w); }); });
        hyo_edt_off(w);
        const QString needle = searchFor(w);
        const QByteArray haystack = w.TextArea1->bytes();
        const std::vector<text::Occurrence> found =
            text::findAll(haystack, needle, text::encodingRow(w.TextArea1->label()));
        for (const text::Occurrence& occurrence : found)
            window1::colourBytes(*w.TextArea1, occurrence, Qt::red);
        window1::selectBytes(*w.TextArea1, {haystack.size(), 0});
        w.Label2->setText(QStringLiteral("find (%1) items.").arg(found.size()));
        hyo_edt_on(w);
        for (QToolButton* button : testButtons)
            button->repaint();
    });
}

void fndbx(Window1& w, std::int64_t start) {
    platform::guarded("Err. rep (modl1).", [&] {
        w.TextArea1->setFocus();
        const QString needle = searchFor(w);
        const QByteArray haystack = w.TextArea1->bytes();
        const text::FindNext next = text::findNext(haystack, needle, start, text::encodingRow(w.TextArea1->label()));
        window1::selectBytes(*w.TextArea1, {next.selStart, next.selLength});
        tochuu = next.tochuu;
    });
}

}  // namespace Module1
