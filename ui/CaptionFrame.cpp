#include "CaptionFrame.h"

#include <QPainter>

namespace {
constexpr int kCaptionIndent = 6; // from the frame's left edge to the caption text
constexpr int kCaptionGap = 2;    // blank space either side of the caption on the line
} // namespace

CaptionFrame::CaptionFrame(QWidget* parent) : QGroupBox(parent) {}

void CaptionFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int lineY = fm.height() / 2;
    const QRect box(0, lineY, width() - 2, height() - lineY - 2);

    // An etched line: a shadow line with a light one 1 pixel to the lower right.
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(box);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(box.translated(1, 1));

    if (title().isEmpty())
        return;
    const QRect captionRect(kCaptionIndent, 0, fm.horizontalAdvance(title()) + 2 * kCaptionGap, fm.height());
    p.fillRect(captionRect, palette().brush(backgroundRole()));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, title());
}
