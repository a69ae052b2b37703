#include "platform/controls/form.h"

#include "platform/controls/canvas.h"
#include "platform/controls/events.h"
#include "platform/controls/fonts.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/list_accessible.h"
#include "platform/controls/listbox.h"
#include "platform/controls/progresswheel.h"
#include "platform/controls/timer.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// A tab panel's pages and a list's rows, one per CR LF separated line.
QStringList lines(const char* text) {
    const QString all = QString::fromUtf8(text);
    return all.isEmpty() ? QStringList() : all.split(QStringLiteral("\r\n"));
}

bool showsCaption(Kind kind) {
    switch (kind) {
    case Kind::Label:
    case Kind::GroupBox:
    case Kind::BevelButton:
    case Kind::PushButton:
    case Kind::CheckBox:
        return true;
    default:
        return false;
    }
}

bool hasFont(Kind kind) {
    switch (kind) {
    case Kind::Canvas:
    case Kind::Rectangle:
    case Kind::HTMLViewer:
    case Kind::ProgressBar:
    case Kind::ProgressWheel:
    case Kind::Timer:
        return false;
    default:
        return true;
    }
}

// Colours hold in every state: the disabled byte count keeps its grey.
void setColors(QWidget* control, const DesignRow& row) {
    QPalette palette = control->palette();
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, QColor(row.textColor));
    if (row.backColor) {
        for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(role, QColor(*row.backColor));
    }
    if (row.borderColor)
        palette.setColor(QPalette::WindowText, QColor(*row.borderColor));
    control->setPalette(palette);
}

QToolButton* iconButton(const DesignRow& row, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(row.caption));
    const QPixmap icon = row.picture ? row.picture() : QPixmap();
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(icon.deviceIndependentSize().toSize());
    }
    const bool caption = !button->text().isEmpty();
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                               : caption     ? Qt::ToolButtonTextBesideIcon
                                             : Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// An open list owns the keys that choose a row or close it: Return and
// Enter choose the row under the keyboard, Escape closes the list, and the
// window's default and cancel buttons (window-wide shortcuts) never see
// them then. The system sends the keys to the list's own window or to the
// window under it while the list holds the keyboard: each claims them.
class OpenListKeys : public QObject {
public:
    explicit OpenListKeys(QComboBox* list) : QObject(list), m_list(list) {
        list->installEventFilter(this);
        list->view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && m_list->view()->isVisible()) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                event->accept();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    QComboBox* m_list;
};

}  // namespace

Form::Form(QWidget* content, QSize designSize)
    : m_content(content), m_contentDesign(QPoint(), designSize), m_layout(new AnchorLayout(content)) {}

void Form::create(std::span<const DesignRow> rows) {
    for (const DesignRow& row : rows) {
        QWidget* container = m_content;
        QRect containerDesign = m_contentDesign;
        QWidget* host = m_content;
        if (*row.parent) {
            container = get<QWidget>(row.parent);
            containerDesign = m_designRects.value(QLatin1String(row.parent));
            auto* panel = qobject_cast<QTabWidget*>(container);
            host = panel ? panel->widget(row.page - 1) : container;
        }
        QObject* control = make(row, host);
        control->setObjectName(QLatin1String(row.name));
        m_controls.insert(keyOf(row.name, row.index), control);

        auto* widget = qobject_cast<QWidget*>(control);
        if (!widget)
            continue;
        if (row.accessibleName)
            widget->setAccessibleName(QString::fromUtf8(row.accessibleName));
        else if (showsCaption(row.kind) && *row.caption)
            widget->setAccessibleName(QString::fromUtf8(row.caption));
        // The field of an editable list takes the keyboard: it is the list.
        if (auto* list = qobject_cast<QComboBox*>(widget); list && list->lineEdit())
            list->lineEdit()->setAccessibleName(list->accessibleName());
        if (hasFont(row.kind)) {
            setTextFont(widget, QString::fromUtf8(row.font));
            setTextSize(widget, row.size);
            setBold(widget, row.bold);
        }
        setColors(widget, row);
        if (!row.acceptFocus)
            widget->setFocusPolicy(Qt::NoFocus);
        if (widget->focusPolicy() != Qt::NoFocus)
            m_tabStops.push_back({widget, row.tabIndex});
        widget->setEnabled(row.enabled);
        if (!row.visible)
            widget->hide();
        const QRect design(row.left, row.top, row.width, row.height);
        m_designRects.insert(QLatin1String(row.name), design);
        m_layout->add(widget, container, design, containerDesign, row.locks);
    }
    setTabOrder();
}

// Members of a control set share their name; the index tells them apart.
QString Form::keyOf(const char* name, int index) {
    return index < 0 ? QString::fromLatin1(name) : QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QObject* Form::make(const DesignRow& row, QWidget* parent) const {
    if (row.make)
        return row.make(row, parent);
    switch (row.kind) {
    case Kind::Canvas: {
        auto* canvas = new Canvas(parent);
        if (row.picture)
            canvas->setBackdrop(row.picture());
        return canvas;
    }
    case Kind::TabPanel: {
        auto* panel = new QTabWidget(parent);
        for (const QString& page : lines(row.caption))
            panel->addTab(new QWidget, page);
        return panel;
    }
    case Kind::Rectangle: {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        frame->setAutoFillBackground(true);
        return frame;
    }
    case Kind::Label:
        return new QLabel(QString::fromUtf8(row.caption), parent);
    case Kind::GroupBox:
        return new QGroupBox(QString::fromUtf8(row.caption), parent);
    case Kind::BevelButton:
        return iconButton(row, parent);
    case Kind::PushButton: {
        auto* button = new QPushButton(QString::fromUtf8(row.caption), parent);
        button->setAutoDefault(false);
        // A window's keys press the button wherever the focus is in it: Escape
        // its cancel button, Return and Enter its default button for as long
        // as it is the default one.
        const auto pressOn = [button](Qt::Key key, bool (*stillPressed)(const QPushButton*)) {
            new QShortcut(QKeySequence(key), button->window(), button, [button, stillPressed] {
                if (button->isEnabled() && stillPressed(button))
                    button->animateClick();
            });
        };
        if (row.cancel)
            pressOn(Qt::Key_Escape, [](const QPushButton*) { return true; });
        if (row.defaultButton) {
            button->setDefault(true);
            const auto isDefault = [](const QPushButton* pressed) { return pressed->isDefault(); };
            pressOn(Qt::Key_Return, isDefault);
            pressOn(Qt::Key_Enter, isDefault);
        }
        return button;
    }
    case Kind::TextField: {
        auto* field = new QLineEdit(QString::fromUtf8(row.caption), parent);
        field->setReadOnly(row.readOnly);
        field->setMaxLength(row.limitText > 0 ? row.limitText : std::numeric_limits<int>::max());
        takeDropsAsCopies(field);
        return field;
    }
    case Kind::CheckBox:
        return new QCheckBox(QString::fromUtf8(row.caption), parent);
    case Kind::PopupMenu:
    case Kind::ComboBox: {
        nameListsByTheirNames();
        auto* list = new QComboBox(parent);
        if (row.kind == Kind::ComboBox) {
            list->setEditable(true);
            takeDropsAsCopies(list->lineEdit());
            list->setCompleter(nullptr);
            list->setInsertPolicy(QComboBox::NoInsert);
        }
        list->addItems(lines(row.caption));
        list->setCurrentIndex(list->count() ? row.listIndex : -1);
        new OpenListKeys(list);
        return list;
    }
    case Kind::TextArea:
        // The editor's, above this layer: its row names the maker.
        throw std::logic_error(std::string("a text area row names no maker: ") + row.name);
    case Kind::HTMLViewer:
        return new HtmlViewer(parent);
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, row.maximum);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case Kind::ProgressWheel:
        return new ProgressWheel(parent);
    case Kind::Timer: {
        auto* timer = new Timer(m_content);
        timer->setPeriod(row.period);
        return timer;
    }
    case Kind::ListBox: {
        auto* list = new ListBox(parent);
        list->setDefaultRowHeight(row.rowHeight);
        for (const QString& text : lines(row.caption))
            list->addRow(text);
        return list;
    }
    }
    throw std::logic_error("unknown control kind");
}

namespace {

// Qt moves a control in the tab order with its children up to the last that
// takes the focus. A control made of several that hands the focus to one of
// them (a text area to its view) would leave the rest behind, its view's
// viewport among them, through which Shift+Tab from the control that then
// follows them gives the focus back to the view. The last of them takes
// the focus while the order is made, so that the control moves whole; the
// widgets so held are returned.
std::vector<QWidget*> holdTogether(const std::vector<QWidget*>& controls) {
    std::vector<QWidget*> held;
    for (QWidget* control : controls) {
        QWidget* proxy = control->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (!proxy || !control->isAncestorOf(proxy))
            continue;
        QWidget* last = proxy;
        for (QWidget* next = proxy->nextInFocusChain(); next != proxy && control->isAncestorOf(next);
             next = next->nextInFocusChain())
            last = next;
        if (last->focusPolicy() == Qt::NoFocus && !last->focusProxy()) {
            last->setFocusPolicy(Qt::TabFocus);
            held.push_back(last);
        }
    }
    return held;
}

}  // namespace

// The Tab key visits the controls of one parent in their design order, also
// where one parent's controls come from several tables; Shift+Tab visits
// them backwards.
void Form::setTabOrder() const {
    std::vector<TabStop> stops = m_tabStops;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.tabIndex < b.tabIndex; });
    std::vector<QWidget*> controls;
    for (const TabStop& stop : stops)
        controls.push_back(stop.control);
    const std::vector<QWidget*> held = holdTogether(controls);
    QHash<QWidget*, QWidget*> previous;  // by parent
    for (QWidget* control : controls) {
        QWidget*& before = previous[control->parentWidget()];
        if (before)
            QWidget::setTabOrder(before, control);
        before = control;
    }
    for (QWidget* widget : held)
        widget->setFocusPolicy(Qt::NoFocus);
}

}  // namespace platform
