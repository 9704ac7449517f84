#pragma once
// Line noise for the --garbage fault: random bytes that never pass the CRC check.

#include <QByteArray>
#include <random>

QByteArray NoiseFrame(qsizetype length, std::mt19937& random);
