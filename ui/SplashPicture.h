#pragma once
// The splash window's background picture in a language, as the build drew it
// (SplashArt): decoding it costs the program no font of its own.

#include "Language.h"
#include "SplashArt.h"

#include <QPixmap>
#include <QString>

// The resource that holds the picture in a language.
QString SplashPictureResource(Language language);

// The picture in that language; drawn here after all if the resource is missing.
QPixmap SplashPicture(Language language);
