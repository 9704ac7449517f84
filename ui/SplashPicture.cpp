/*
 * Loads the splash picture held in the resources for a language, and draws it afresh when that
 * copy is missing or not 800 × 641 pixels.
 */
#include "SplashPicture.h"

#include <QImage>

QString SplashPictureResource(Language language)
{
    return QStringLiteral(":/splash/splash-%1.png").arg(LanguageCode(language));
}

QPixmap SplashPicture(Language language)
{
    QImage picture(SplashPictureResource(language));
    if (picture.isNull() || picture.size() != QSize(kSplashPictureWidth, kSplashPictureHeight))
        picture = DrawSplashArt();
    return QPixmap::fromImage(picture);
}
