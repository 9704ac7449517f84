#pragma once
// The record a calibration leaves, from the values it worked with: the window
// and the command line both build it here, so that a calibration reads the same
// in the records whichever front did it. Values are spelt as write and history
// spell them: offsets in degrees with two decimals, B values whole, references
// in degrees, mean resistances in ohm with one decimal.

#include "ProductionRecord.h"

#include <cstdint>
#include <optional>

struct CalibrationFacts
{
    QString tool; // "zrv7716-cli 1.0", "zrv7716 1.0"
    std::optional<qint64> moduleId;
    int station = 0;
    QString line; // "9600 8N1"
    QString batch;
    int channel = 1;
    bool twoPoint = false;
    // The references in 0.01 degree: the bath of a one-point calibration, or
    // the first and second bath of a two-point one.
    std::optional<int64_t> reference1;
    std::optional<int64_t> reference2;
    // The channel's mean resistance in each bath (two points), ohm.
    std::optional<double> ohms1;
    std::optional<double> ohms2;
    // The registers before and after: the offset in 0.01 degree, the B value as
    // held. An "after" the module did not confirm (no read back) stays empty;
    // a run refused before writing has after equal to before.
    std::optional<int> offsetBefore, offsetAfter;
    std::optional<int> bBefore, bAfter;
    bool passed = false;
    QString reason; // why it failed; empty on PASS
};

// Job "calibrate"; values: offsetN, then bN (two points); then the references
// and resistances it used, the same before and after ("point1", "ohms1",
// "point2", "ohms2"; "at" for one point).
ProductionRecord CalibrationRecord(const CalibrationFacts& facts);

// "25.00", "-1.25": a value in 0.01 degree as the records spell it.
QString HundredthsRecordText(int64_t hundredths);
