#include "SongFont.h"

#include "LanguageSwitcher.h"

const QStringList& SongFamilies()
{
    static const QStringList families = {
        QStringLiteral("宋体"),
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("WenQuanYi Micro Hei"),
    };
    return families;
}

namespace {
// The captions were sized for Song's narrow Latin letters: the Latin face is drawn
// a little narrower so that "Read CH1" keeps to its 80-pixel button.
constexpr int kEnglishStretch = 80;
} // namespace

const QStringList& FamiliesFor(Language language)
{
    static const QStringList latinFirst =
        QStringList{
            QStringLiteral("Times New Roman"),
            QStringLiteral("Liberation Serif"),
            QStringLiteral("DejaVu Sans Condensed"),
        } +
        SongFamilies();
    return language == Language::English ? latinFirst : SongFamilies();
}

QFont SongFont(double pointSize, bool bold) { return WindowFont(Language::Chinese, pointSize, bold); }

QFont WindowFont(Language language, double pointSize, bool bold)
{
    QFont font;
    font.setFamilies(FamiliesFor(language));
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    if (language == Language::English)
        font.setStretch(kEnglishStretch);
    return font;
}

QFont WindowFont(double pointSize, bool bold) { return WindowFont(ApplicationLanguage().Current(), pointSize, bold); }
