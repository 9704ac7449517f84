/*
 * Sizes a header section by letting the style measure the caption in the regular font and then
 * correcting only the width, so the height stays the style's own. BoldTextWidth lays the caption
 * out to learn which face draws each character, groups neighbours of the same kind into runs and
 * sums their advances. The section's width then grows by the difference between that sum and the
 * regular width.
 */
#include "TrendSummaryHeader.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTextLayout>

#include <cmath>

TrendSummaryHeader::TrendSummaryHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

namespace {

// The family of the face the layout draws the character at `at` in (its font's own or a fallback).
QString DrawingFamily(const QTextLayout& layout, qsizetype at, qsizetype length)
{
    const QList<QGlyphRun> runs = layout.glyphRuns(static_cast<int>(at), static_cast<int>(length));
    // No glyph runs give an empty name, which normally differs from the Latin family, so such a
    // character is measured in the regular font.
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

} // namespace

int BoldTextWidth(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QTextLayout probe(QStringLiteral("A"), font);
    probe.beginLayout();
    probe.createLine();
    probe.endLayout();
    // The face the text's Latin letters are drawn in: bold, it has them too.
    const QString latinFamily = DrawingFamily(probe, 0, 1);
    QFont boldLatin = font;
    boldLatin.setFamilies({latinFamily});
    boldLatin.setBold(true);
    // Without merging, a character this face lacks cannot pull in a bold fallback face.
    boldLatin.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF bold(boldLatin);
    const QFontMetricsF regular(font);

    qreal width = 0;
    QString run;
    bool runInLatinFace = true;
    auto endRun = [&] {
        if (!run.isEmpty())
            width += runInLatinFace ? bold.horizontalAdvance(run) : regular.horizontalAdvance(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character in two units and must stay together; a high surrogate
        // ending the text counts as one.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const bool inLatinFace = DrawingFamily(layout, i, length) == latinFamily;
        // For "温度A" the first call ends an empty run and adds nothing, the second adds "温度" in
        // regular, and the call after the loop adds "A" in bold.
        if (inLatinFace != runInLatinFace) {
            endRun();
            runInLatinFace = inLatinFace;
        }
        run += text.mid(i, length);
        i += length;
    }
    endRun();
    return static_cast<int>(std::ceil(width));
}

QSize TrendSummaryHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return QSize();
    ensurePolished();
    const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // Measured in the regular font, then widened by what bold adds to the Latin letters.
    opt.fontMetrics = QFontMetrics(font());
    if (isSortIndicatorShown())
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    // With a styled width of 42, a bold width of 33 and a regular one of 30, the section becomes
    // 45 wide.
    size.rwidth() += BoldTextWidth(font(), opt.text) - opt.fontMetrics.size(0, opt.text).width();
    return size;
}
