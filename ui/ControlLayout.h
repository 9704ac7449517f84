#pragma once
// A window's layout as data: one row per control, applied by ApplyLayout.
// Positions and sizes are in twips; a control with a parent frame is placed
// relative to that frame's top-left corner, any other relative to the client area.

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

class QWidget;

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
// index order. Returns every control of the table by name.
QHash<QString, QWidget*> ApplyLayout(QWidget* window, std::span<const LayoutRow> table);
