#pragma once
// A header of the trend's summary table that sizes its sections as Qt's own
// header does, room for bold text included, without making the bold CJK face.
//
// Qt measures every section with the header's font made bold, so that a
// highlighted section's text would fit; this table highlights nothing and never
// draws bold, but the measure alone loads a bold CJK face (a CFF collection of
// about 1 MB of FreeType tables and more of HarfBuzz's) that stays loaded. The
// Latin letters are measured in the bold Latin face as before; the CJK
// characters, which are one em wide in any weight, in the regular face the
// header draws with. The sections come out as wide and high as before.

#include <QHeaderView>

class TrendSummaryHeader : public QHeaderView
{
public:
    // As QTableView makes its own headers: clickable sections, highlighted ones.
    explicit TrendSummaryHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// The width `text` takes in `font` made bold, as QFontMetrics(bold).size() gives
// it: what `font` draws in its Latin face measured in that face's bold, the rest
// (drawn by fallback faces, CJK ones) measured in `font` itself.
int BoldTextWidth(const QFont& font, const QString& text);
