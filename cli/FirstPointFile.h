#pragma once
// The state file of a two-point calibration between its two baths: the first
// point's temperature and resistance readings, with the channel and the module's
// ID, so that the second step finishes on the same module and channel.
//
//   {"format": "zrv7716-first-point", "version": 1, "time": "2026-...Z",
//    "id": 14975, "channel": 1, "celsius": "0.00", "resistances": [32108, ...],
//    "sensor-fault": false}

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct FirstPoint
{
    uint16_t id = 0;
    int channel = 1;
    int64_t celsiusHundredths = 0;
    QList<int> resistances; // 1 to kMaxCalibrationReadings, each 0..65535
    bool sensorFault = false;
    bool operator==(const FirstPoint&) const = default;
};

inline constexpr qsizetype kMaxFirstPointBytes = 16 * 1024;

QByteArray FirstPointBytes(const FirstPoint& point);
// None with a sentence naming the file when the bytes are not a first point of
// this program, or of another channel than wanted.
std::optional<FirstPoint> ParseFirstPoint(const QByteArray& bytes, int channel, const QString& path, QString& error);

// Written through QSaveFile; read with the size bounded.
bool WriteFirstPoint(const QString& path, const FirstPoint& point, QString& error);
std::optional<FirstPoint> ReadFirstPoint(const QString& path, int channel, QString& error);
