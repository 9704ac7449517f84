/*
 * Compares the bar's present look with the one last painted and asks for a repaint of the
 * differing parts only. Range, value and step changes arrive in sliderChange and either wait for
 * the last Batch to end or go straight to UpdateChanged. Only paintEvent records a new look, so
 * several changes before one paint are all measured against what is on screen.
 */
#include "LeanScrollBar.h"

#include <QRegion>
#include <QStyleOptionSlider>

namespace {
// A handle's frame and shadow may reach a pixel or two past its rectangle.
constexpr int kHandleMargin = 3;
} // namespace

LeanScrollBar::LeanScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

QRect LeanScrollBar::SubControl(QStyle::SubControl control) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
}

LeanScrollBar::Look LeanScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = SubControl(QStyle::SC_ScrollBarSlider);
    look.size = size();
    look.state = option.state;
    look.active = option.activeSubControls;
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    look.empty = minimum() == maximum();
    return look;
}

// Batches may nest: the count lets only the last one to end compare and repaint. The bar must
// outlive them.
LeanScrollBar::Batch::Batch(LeanScrollBar* bar) : bar(bar) { ++bar->held; }

LeanScrollBar::Batch::~Batch()
{
    if (--bar->held == 0 && bar->pending) {
        bar->pending = false;
        bar->UpdateChanged();
    }
}

void LeanScrollBar::sliderChange(SliderChange change)
{
    const bool rangeOrValue = change == SliderRangeChange || change == SliderValueChange || change == SliderStepsChange;
    // Before the first paint there is no recorded look to compare with, so the base class handles
    // the change, as it does other kinds such as orientation.
    if (!rangeOrValue || !painted) {
        QScrollBar::sliderChange(change);
        return;
    }
    if (held > 0) {
        pending = true;
        return;
    }
    UpdateChanged();
}

void LeanScrollBar::UpdateChanged()
{
    const Look now = CurrentLook();
    // These differences can alter any part of the bar, so it is repainted whole.
    if (now.size != shown.size || now.state != shown.state || now.active != shown.active || now.empty != shown.empty) {
        update();
        return;
    }
    QRegion dirty;
    if (now.handle != shown.handle) {
        // Both places are needed, to erase the old handle and draw the new one. A handle moving
        // from rows 10–29 to 12–31 dirties rows 7–34, margins included.
        dirty += shown.handle.adjusted(-kHandleMargin, -kHandleMargin, kHandleMargin, kHandleMargin);
        dirty += now.handle.adjusted(-kHandleMargin, -kHandleMargin, kHandleMargin, kHandleMargin);
    }
    // A style may draw an arrow differently at the end it points to.
    if (now.atMinimum != shown.atMinimum || now.atMaximum != shown.atMaximum) {
        dirty += SubControl(QStyle::SC_ScrollBarSubLine);
        dirty += SubControl(QStyle::SC_ScrollBarAddLine);
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void LeanScrollBar::paintEvent(QPaintEvent* event)
{
    // Whatever differs from the last paint was asked for, so the bar now shows this.
    shown = CurrentLook();
    painted = true;
    QScrollBar::paintEvent(event);
}
