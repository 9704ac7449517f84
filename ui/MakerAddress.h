#pragma once
// The maker's web address: the main window's caption shows it in capitals, the
// splash shows it as a link.

#include <QString>

inline const QString kMakerWebAddress = QStringLiteral("www.velquor.example");
