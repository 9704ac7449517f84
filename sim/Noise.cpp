#include "Noise.h"

#include "Module1.h"

QByteArray NoiseFrame(qsizetype length, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray noise(length, '\0');
    for (char& c : noise)
        c = static_cast<char>(byte(random));
    // A random frame passes the CRC once in 65536 tries; spoil it then.
    if (length >= 3 && CheckCRC(noise, static_cast<int16_t>(length)))
        noise[length - 1] = static_cast<char>(noise[length - 1] ^ 0x01);
    return noise;
}
