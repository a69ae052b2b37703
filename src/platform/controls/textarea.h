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
// the source bytes beside the shown UTF-8 and a table of the points where the
// two fall out of step, and patches both on each edit. Runs of characters
// that are one byte in both (ASCII, most of a bookmark file) take one entry
// of the table, so it stays small and an edit stays quick in a large text.

#include "text/encodings.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

namespace platform {

// A character boundary of a text area's shown text and of its source bytes.
// When linear, every byte up to the next step is a character of one byte in
// both.
struct TextStep {
    std::int64_t shown;
    std::int64_t source;
    bool linear;
};

class TextArea : public QsciScintilla {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);

    QByteArray bytes() const;
    qint64 byteLength() const;
    int label() const { return row_; }

    // Replaces the document by bytes labelled with an encodings row.
    void setBytes(const QByteArray& bytes, int row);
    // Appends bytes that are in the current label's encoding.
    void appendBytes(const QByteArray& bytes);
    // Reads the same bytes in another encoding.
    void setLabel(int row);

signals:
    // The document changed, by the user or by the program.
    void TextChange();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool shownAsSource() const;  // the shown buffer is the source bytes
    QByteArray shown() const;
    // Shows UTF-8 in place of the shown text, or after it.
    void display(const QByteArray& utf8, bool replace);
    void onModified(int position, int type, const char* text, int length);

    int row_ = text::kSystemDefaultRow;
    // Only for labels that are not UTF-8; steps_ begins at (0, 0) and ends at
    // the end of both texts.
    QByteArray source_;
    std::vector<TextStep> steps_;
    bool loading_ = false;  // the program itself is replacing the shown text
};

}  // namespace platform
