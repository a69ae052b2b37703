#pragma once
// The multi-line text area that holds a document as bytes labelled with a
// text encoding (a row of the encodings list).
//
// The bytes are the document: what is saved and what its size counts. The
// area shows them read in the label's encoding; a user's edit changes the
// bytes in that encoding, and every byte the edit does not touch is kept
// exactly, line ends (CR, LF, CR LF) and bytes not valid in the label
// included. Relabelling changes only what is shown.
//
// For UTF-8 labels Scintilla's own buffer holds the bytes, so an edit costs
// no copy of the text however large it is. For other labels the area keeps
// the source bytes beside the shown UTF-8 and the map between the two
// (text::DisplayMap), and patches both on each edit. The map keeps one entry
// per run of characters of equal widths (ASCII, most of a bookmark file, is
// one such run), so it stays small and an edit stays quick in a large text.
//
// What the area shows is always what its bytes read as in the label: text
// typed, put in by an input method, pasted or dropped is first written in
// the label's encoding, and a character the label has no bytes for goes in
// and shows as the substitute its bytes now hold.
//
// Whole-text changes (setBytes, appendBytes, appendTyped) move the text into
// Scintilla once, with Scintilla's modification notices held back:
// QScintilla would otherwise copy the text and convert it to UTF-16 for its
// accessibility notices on every change, whether anyone listens or not. A
// user's edits (keys, input methods, the Edit commands, drops) are followed
// from the notices Scintilla sends before each change for the same reason,
// and TextChange comes once the edit is done. While assistive technology
// listens, the area tells it of each change itself and answers its queries
// through TextAreaAccessible, which finds offsets without counting from the
// start of the text.

#include "text/encodings.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QByteArray>
#include <QStringView>

#include <optional>
#include <utility>

namespace platform {

// While a user's edit is handled: whether it changed the text, and its
// insertion (shown position, length) not yet followed. Declared outside the class, as
// Clang cannot default-construct a nested class with member initialisers
// while the enclosing class is still being defined.
struct TextAreaKeyEdits {
    bool changed = false;
    std::pair<qint64, qint64> insert;
};

class TextArea : public QsciScintilla, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);
    ~TextArea() override;

    QByteArray bytes() const;
    // The bytes without a copy: valid only until the document next changes,
    // for a caller that reads them at once.
    QByteArray bytesInPlace() const;
    qint64 byteLength() const;
    int label() const { return m_row; }

    // Replaces the document by bytes labelled with an encodings row.
    void setBytes(const QByteArray& bytes, int row);
    // Appends bytes that are in the current label's encoding.
    void appendBytes(const QByteArray& bytes);
    // Inserts characters at a shown position as typing does: written in the
    // label's encoding, and shown as those bytes read.
    void insertText(qint64 shownPosition, QStringView characters);
    // Appends characters so, through the whole-text path.
    void appendText(QStringView characters);
    // Reads the same bytes in another encoding.
    void setLabel(int row);
    // Puts the caret at the end and keeps it in view while the lines there
    // are wrapped.
    void showEnd();

    // A byte offset of the document as a position of the shown text, and
    // back; an offset inside a character counts as the boundary after it.
    qint64 shownPosition(qint64 byteOffset) const;
    qint64 byteOffset(qint64 shownPosition) const;

    // For assistive technology: a shown position as an offset in UTF-16 code
    // units of the shown text, and back; the shown text between two positions.
    qint64 accessibleOffset(qint64 shownPosition) const;
    qint64 shownAtAccessibleOffset(qint64 offset) const;
    QString shownText(qint64 from, qint64 to) const;
    // Replaces shown text as a user's edit does.
    void replaceShown(qint64 from, qint64 to, const QByteArray& utf8);

    // Edit commands, followed as a user's edits are.
    void cut() override;
    void paste() override;
    void undo() override;
    void redo() override;
    void removeSelectedText() override;

signals:
    // The document changed, by the user or by the program.
    void TextChange();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Scintilla's own paste, drop, copy and drag: the characters come in as
    // the label writes them and go out with a leading U+FEFF kept.
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

private:
    void accessibilityActiveChanged(bool active) override;
    bool shownAsSource() const;  // the shown buffer is the source bytes
    QByteArray shown() const;
    // The UTF-8 the area shows for characters written in its label.
    QByteArray shownFor(QStringView characters) const;
    // Shows UTF-8 in place of the shown text, or after it.
    void display(const QByteArray& utf8, bool replace);
    void onModified(int position, int type, const char* text, int length);
    void followModification(int position, int type, const char* text, int length);
    // An edit the source bytes could not follow (out of memory, a converter
    // failure): the area goes back to showing its bytes, once Scintilla is
    // done with the edit, and the failure is told.
    void editNotFollowed();
    // Make the source bytes and the map follow an edit of the shown text.
    void followInsert(qint64 position, const QByteArray& shownText);
    void followDelete(qint64 position, qint64 length);
    void followKeyInsert();
    // Runs a user's edit with Scintilla's notices after each change held
    // back; TextChange comes once, at the end, if the text changed.
    template <typename Edit>
    void userEdit(Edit&& edit);
    void tellAccessibleInserted(qint64 position, qint64 length);
    void tellAccessibleRemoving(qint64 position, qint64 length);
    void tellAccessibleCaret();
    bool characterIndexReady() const;

    int m_row = text::kSystemDefaultRow;
    // Only for labels that are not UTF-8.
    QByteArray m_source;
    text::DisplayMap m_map;
    bool m_loading = false;     // the program itself is replacing the shown text
    bool m_editFailed = false;  // an edit was not followed; the bytes are shown again shortly
    std::optional<TextAreaKeyEdits> m_key;
    int m_keepCaretInView = 0;      // paints after showEnd() that bring the caret back
    bool m_characterIndex = false;  // Scintilla keeps UTF-16 line starts for a reader
    qint64 m_caretOffsetTold = -1;
};

}  // namespace platform
