/*
 * Puts a widget's face on the one TextView it holds as a child: the area's operations are handed
 * to the view, which keeps the bytes, their label and the caret, so nothing here has to be kept in
 * step with them. The constructor ties the two together by focus, keys and the change signal, and
 * font or palette changes are passed down as they come. It also installs an accessibility factory
 * that gives an area a frame without name or description, leaving those to the view.
 */
#include "editor/textarea.h"

#include "editor/textarea_view.h"
#include "platform/controls/design.h"
#include "text/document_file.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>

namespace editor {

namespace {

// The area itself is a nameless frame to assistive technology: its view is
// the text, under the area's name (TextAreaAccessible), and a screen reader
// reads that once.
class Frame final : public QAccessibleWidget {
public:
    explicit Frame(QWidget* area) : QAccessibleWidget(area, QAccessible::Client) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name || t == QAccessible::Description ? QString() : QAccessibleWidget::text(t);
    }
};

// Qt tries its installed factories for objects of other classes too: null for whatever is not a
// TextArea lets it go on to the next one.
QAccessibleInterface* frameInterface(const QString&, QObject* object) {
    auto* area = qobject_cast<TextArea*>(object);
    return area ? new Frame(area) : nullptr;
}

}  // namespace

TextArea::TextArea(QWidget* parent) : QWidget(parent), m_view(new TextView(this)) {
    // The static is initialised once, with the first area made, so that later areas do not install
    // the factory again. The comma gives the void call a value to initialise it with.
    static const bool factoryInstalled = (QAccessible::installFactory(frameInterface), true);
    Q_UNUSED(factoryInstalled);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The focus, the tab order and the keys are the view's.
    setFocusPolicy(m_view->focusPolicy());
    // With the proxy, setFocus() on the area gives the focus to the view, so callers need not know
    // there are two widgets.
    setFocusProxy(m_view);
    connect(m_view, &TextView::TextChange, this, &TextArea::TextChange);
}

TextArea::~TextArea() = default;

QWidget* TextArea::make(const platform::DesignRow& row, QWidget* parent) {
    auto* area = new TextArea(parent);
    area->m_view->configure(row);
    return area;
}

QByteArray TextArea::bytes() const { return m_view->bytes(); }
qint64 TextArea::byteLength() const { return m_view->byteLength(); }
int TextArea::label() const { return m_view->label(); }
int TextArea::bytesRow() const { return m_view->bytesRow(); }
QMimeData* TextArea::copyOfAll() const { return m_view->copyOfAll(); }

void TextArea::setBytes(const QByteArray& bytes, int row) { m_view->setBytes(bytes, row); }
// The named parameter is an lvalue here: without std::move the const overload would be taken and
// the bytes not given up.
void TextArea::setBytes(QByteArray&& bytes, int row) { m_view->setBytes(std::move(bytes), row); }
void TextArea::setLabel(int row) { m_view->setLabel(row); }
void TextArea::appendBytes(const QByteArray& bytes) { m_view->appendBytes(bytes); }
void TextArea::appendText(QByteArray utf8) { m_view->appendText(std::move(utf8)); }
void TextArea::appendCharacters(const QString& characters) { m_view->appendCharacters(characters); }

bool TextArea::appendFile(const QString& path) {
    // The reader does not touch the view itself: it tells the size through `room` and hands on
    // each piece through `append`, and its own result goes back to the view as the outcome.
    return m_view->appendInPieces([&](const TextView::Room& room, const TextView::Append& append) {
        return text::readDocumentInPieces(path, room, append);
    });
}

bool TextArea::replaceInPieces(
    const std::function<bool(const QByteArray& bytes, const Room& room, const Append& append)>& make) {
    return m_view->replaceInPieces(make);
}

void TextArea::readAside(const std::function<void(const QByteArray& bytes)>& work) { m_view->readAside(work); }

void TextArea::selectBytes(ByteRange range) { m_view->selectBytes(range); }
void TextArea::placeCaret(qint64 byteOffset) { m_view->placeCaret(byteOffset); }
void TextArea::showEnd() { m_view->showEnd(); }
void TextArea::colourBytes(ByteRange range, const QColor& colour) { m_view->colourBytes(range, colour); }

// Clear removes the selection only, not the document. A command without a case here does nothing.
void TextArea::perform(platform::EditCommand command) {
    switch (command) {
    case platform::EditCommand::Undo:
        m_view->undo();
        break;
    case platform::EditCommand::Cut:
        m_view->cut();
        break;
    case platform::EditCommand::Copy:
        m_view->copy();
        break;
    case platform::EditCommand::Paste:
        m_view->paste();
        break;
    case platform::EditCommand::Clear:
        m_view->removeSelectedText();
        break;
    case platform::EditCommand::SelectAll:
        m_view->selectAll();
        break;
    }
}

void TextArea::setReadOnly(bool readOnly) { m_view->setReadOnly(readOnly); }

void TextArea::changeEvent(QEvent* event) {
    // The view sets a font of its own as it is made, so it does not take
    // the area's by inheritance.
    if (event->type() == QEvent::FontChange)
        m_view->setFont(font());
    else if (event->type() == QEvent::PaletteChange)
        m_view->setPalette(palette());
    // The base class gets the event in each case, also the two passed on above.
    QWidget::changeEvent(event);
}

}  // namespace editor
