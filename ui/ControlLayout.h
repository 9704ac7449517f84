#pragma once
// A window's layout as data: one row per control, applied by ApplyLayout.
// Positions and sizes are in twips; a control with a parent frame is placed
// relative to that frame's top-left corner, any other relative to the client area.
// Captions, tooltips and list entries are shown in the current language: the
// table holds them as written (Chinese), marked for translation in the context
// "Layout"; text boxes' initial texts are values and never translated.

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

class QWidget;

inline constexpr const char* kLayoutContext = "Layout";
// The property on every control of a table that keeps the tooltip the layout set last.
inline constexpr const char* kLayoutToolTipProperty = "zrvLayoutToolTip";

enum class ControlKind { Frame, Label, TextBox, MultiLineTextBox, List, Button, CheckBox };

struct LayoutRow
{
    QString name{};
    ControlKind kind = ControlKind::Label;
    QString parent{};        // empty: the window's client area
    int left = 0, top = 0, width = 0, height = 0;
    QString text{};          // caption, or a text box's initial text
    QStringList entries{};   // a list's entries; empty when its floor fills them
    double pointSize = 0;    // 0: the application's default size
    bool bold = false;
    QString toolTip{};
    QColor textColour{};     // invalid: the system's default
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int tabIndex = -1;       // place in the window-wide tab order; -1 for none
    bool hidden = false;
};

// Makes every row's control that the window does not hold yet (found by object
// name), puts each into its parent frame at its place, and sets its text, font,
// colour, tooltip and visibility. Then chains the focusable controls in tab
// index order. Returns every control of the table by name. From then on the
// window sets the table's texts again on every change of language.
QHash<QString, QWidget*> ApplyLayout(QWidget* window, std::span<const LayoutRow> table);

// Sets the captions, tooltips and list entries of the table's controls in the
// current language. A caption or tooltip that the program has since replaced
// by one of its own is left alone.
void TranslateLayoutTexts(QWidget* window, std::span<const LayoutRow> table);
