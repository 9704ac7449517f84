#include "ControlLayout.h"

#include "CaptionFrame.h"
#include "SongFont.h"
#include "Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

QWidget* Create(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Frame: return new CaptionFrame;
    case ControlKind::Label: return new QLabel;
    case ControlKind::TextBox: return new QLineEdit;
    case ControlKind::MultiLineTextBox: return new QPlainTextEdit;
    case ControlKind::List: return new QComboBox;
    case ControlKind::Button: return new QPushButton;
    case ControlKind::CheckBox: return new QCheckBox;
    }
    return nullptr;
}

void SetTextColour(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    w->setPalette(palette);
}

QString Translated(const QString& source)
{
    return source.isEmpty() ? source : QCoreApplication::translate(kLayoutContext, source.toUtf8().constData());
}

// What the layout last set, kept on the control to tell it from a text the program set since.
constexpr const char* kCaptionSet = "zrvLayoutCaption";
constexpr const char* kToolTipSet = kLayoutToolTipProperty;
constexpr int kSourceTextRole = Qt::UserRole + 0x4C54; // a list entry as written

bool HasCaption(ControlKind kind)
{
    return kind == ControlKind::Frame || kind == ControlKind::Label || kind == ControlKind::Button ||
           kind == ControlKind::CheckBox;
}

QString Caption(QWidget* w)
{
    if (auto* frame = qobject_cast<QGroupBox*>(w))
        return frame->title();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return QString();
}

void SetCaption(QWidget* w, const QString& text)
{
    if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
}

void SetTexts(QWidget* w, const LayoutRow& row, bool first)
{
    if (HasCaption(row.kind)) {
        const QVariant set = w->property(kCaptionSet);
        if (first || (set.isValid() && Caption(w) == set.toString())) {
            const QString caption = Translated(row.text);
            SetCaption(w, caption);
            w->setProperty(kCaptionSet, caption);
        }
    }
    const QVariant tipSet = w->property(kToolTipSet);
    if (first || (tipSet.isValid() && w->toolTip() == tipSet.toString())) {
        const QString tip = Translated(row.toolTip);
        w->setToolTip(tip);
        w->setProperty(kToolTipSet, tip);
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < list->count(); ++i) {
            QVariant source = list->itemData(i, kSourceTextRole);
            if (!source.isValid()) {
                source = list->itemText(i);
                list->setItemData(i, source, kSourceTextRole);
            }
            list->setItemText(i, Translated(source.toString()));
        }
    }
}

// Sets a window's layout texts again whenever the language changes.
class LayoutTextsFollowLanguage final : public QObject
{
public:
    LayoutTextsFollowLanguage(QWidget* window, std::span<const LayoutRow> table)
        : QObject(window), window(window), table(table)
    {
        window->installEventFilter(this);
    }
    bool For(std::span<const LayoutRow> t) const { return t.data() == table.data(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && event->type() == QEvent::LanguageChange)
            TranslateLayoutTexts(window, table);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window;
    std::span<const LayoutRow> table;
};

// The row's face in the current language; text boxes set their characters one pixel closer (SetContent).
void SetFont(QWidget* w, const LayoutRow& row)
{
    const double size = row.pointSize > 0 ? row.pointSize : QApplication::font().pointSizeF();
    QFont font = WindowFont(size, row.bold);
    if (qobject_cast<QLineEdit*>(w))
        font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    w->setFont(font);
}

void SetContent(QWidget* w, const LayoutRow& row)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setAlignment(row.alignment);
    } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
        // The boxes are tight for their 14.25 pt text: 25 pixels high, and six
        // half-em characters ("-20.48") fill a 57-pixel offset box. So the text
        // takes the one spare pixel QLineEdit keeps inside its frame on either
        // side, and its characters sit one pixel closer together.
        box->setContentsMargins(0, 0, 0, 0);
        box->setTextMargins(-1, 0, -1, 0);
        box->setAlignment(row.alignment);
        box->setText(row.text);
    } else if (auto* log = qobject_cast<QPlainTextEdit*>(w)) {
        log->setTabChangesFocus(true);
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        if (list->count() == 0 && !row.entries.isEmpty()) {
            list->addItems(row.entries);
            list->setCurrentIndex(-1);
        }
    }
    SetTexts(w, row, true);
}

} // namespace

QHash<QString, QWidget*> ApplyLayout(QWidget* window, std::span<const LayoutRow> table)
{
    QHash<QString, QWidget*> controls;
    std::vector<std::pair<int, QWidget*>> tabStops;

    for (const LayoutRow& row : table) {
        QWidget* w = window->findChild<QWidget*>(row.name);
        if (!w) {
            w = Create(row.kind);
            w->setObjectName(row.name);
        }
        QWidget* parent = row.parent.isEmpty() ? window : controls.value(row.parent);
        Q_ASSERT_X(parent, "ApplyLayout", "a frame comes before the controls inside it");
        w->setParent(parent);
        w->setGeometry(TwipsToPixels(row.left), TwipsToPixels(row.top), TwipsToPixels(row.width),
                       TwipsToPixels(row.height));
        SetFont(w, row);
        if (row.textColour.isValid())
            SetTextColour(w, row.textColour);
        SetContent(w, row);
        if (row.hidden) {
            w->setVisible(false);
            w->setFocusPolicy(Qt::NoFocus);
        } else {
            w->setVisible(true);
        }
        if (row.tabIndex >= 0 && (w->focusPolicy() & Qt::TabFocus))
            tabStops.emplace_back(row.tabIndex, w);
        controls.insert(row.name, w);
    }

    std::stable_sort(tabStops.begin(), tabStops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);

    // A follower has no meta-object of its own, so it is told from the window's other children by its type.
    const QObjectList& children = window->children();
    if (std::none_of(children.begin(), children.end(), [&](QObject* child) {
            const auto* follower = dynamic_cast<const LayoutTextsFollowLanguage*>(child);
            return follower && follower->For(table);
        }))
        new LayoutTextsFollowLanguage(window, table);
    return controls;
}

void TranslateLayoutTexts(QWidget* window, std::span<const LayoutRow> table)
{
    for (const LayoutRow& row : table)
        if (QWidget* w = window->findChild<QWidget*>(row.name)) {
            SetFont(w, row);
            SetTexts(w, row, false);
        }
}
