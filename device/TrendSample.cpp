#include "TrendSample.h"

#include <QLocale>

std::optional<double> ShownNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}
