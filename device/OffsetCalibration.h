#pragma once
// One-point calibration of a channel against a reference thermometer: the new
// offset is the current one plus the reference minus the mean of the readings,
// all in the offset register's 0.01 degree. Readings are the channel's
// temperature registers as read, in 0.1 degree, or in 0.01 degree when the
// "0.01度" box is ticked.

#include <QList>
#include <QString>
#include <cstdint>

enum class CalibrationError {
    None,
    ReferenceNotNumber, // the typed reference is not a number
    NoReadings,
    SensorError, // a reading is the failed-sensor value
    OutOfRange,  // the new offset does not fit -327.68..327.67
};

struct CalibrationInput
{
    int currentOffset = 0; // offset register, 0.01 degree
    QString reference;     // as typed, in degrees
    QList<int> readings;   // temperature registers
    bool hundredths = false;
};

struct CalibrationResult
{
    CalibrationError error = CalibrationError::None;
    int64_t reference = 0; // all in 0.01 degree
    int64_t mean = 0;      // rounded half away from zero
    int64_t spread = 0;    // highest minus lowest reading
    int64_t newOffset = 0; // fits the register when error is None
};

CalibrationResult ComputeCalibration(const CalibrationInput& input);

// The offset register as the offset boxes show and accept it ("-1.25").
QString OffsetText(int64_t offsetRegister);
