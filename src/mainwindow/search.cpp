/*
 * Searches the main text for the characters in TextField4. Both functions take the text's bytes
 * and hand them, with the needle and the row of the text's encoding, to the finders, whose answers
 * are byte positions that the area colours or selects directly. One marks every hit and ends with
 * the caret after the text; the other selects a single hit and keeps the follow-on position in
 * tochuu.
 */
#include "mainwindow/search.h"

#include "app/core/module1.h"
#include "editor/textarea.h"
#include "mainwindow/window1.h"
#include "mainwindow/working_state.h"
#include "platform/guards.h"
#include "text/encodings.h"
#include "text/find.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include <array>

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
        // The offsets were counted in haystack, so they fit the area only while its bytes stay the
        // same.
        for (const text::Occurrence& occurrence : found)
            w.TextArea1->colourBytes({occurrence.offset, occurrence.length}, Qt::red);
        // An empty selection at the byte count puts the caret after the last byte: {120, 0} for a
        // text of 120 bytes.
        w.TextArea1->selectBytes({haystack.size(), 0});
        w.Label2->setText(QStringLiteral("find (%1) items.").arg(found.size()));
        // Ends the working state before the buttons are redrawn. The scope guard calls hyo_edt_on
        // again on the way out, so it must bear a second call.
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
        w.TextArea1->selectBytes({next.selStart, next.selLength});
        tochuu = next.tochuu;
    });
}

}  // namespace Module1
