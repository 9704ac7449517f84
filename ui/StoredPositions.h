#pragma once
// The two list positions kept between runs ("Config"/"ComPort" and
// "Config"/"Baudrate"), as 0-based decimal text. The tool writes only positions
// it read from its lists; anything else found in the store is taken as absent.

#include <QVariant>

inline const QString kComPortKey = QStringLiteral("Config/ComPort");
inline const QString kBaudrateKey = QStringLiteral("Config/Baudrate");

// The position to select in a port list of entryCount entries: 0 when absent,
// not a whole number, or beyond the list; -1 (no entry) when negative.
int PortPositionFromStore(const QVariant& stored, int entryCount);

// The position to select in the baud list: 0 when absent, not a whole number or
// not one of the list's positions.
int BaudPositionFromStore(const QVariant& stored, int entryCount);
