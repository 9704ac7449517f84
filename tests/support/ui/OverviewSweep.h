#pragma once
// One sweep of the module overview over a real line: the stations first to
// last, with no refresh after it, waited for in real time; and the stations the
// overview then lists, in its order.

#include "BusOverviewWindow.h"
#include "FormControl.h"

#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QTest>

// False when the sweep did not end within waitMs; the overview's status says why.
inline bool SweepOnce(BusOverviewWindow& overview, int first, int last, int waitMs = 60000)
{
    Named<QSpinBox>(overview, "refreshBox")->setValue(0);
    Named<QSpinBox>(overview, "firstBox")->setValue(first);
    Named<QSpinBox>(overview, "lastBox")->setValue(last);
    Named<QPushButton>(overview, "startButton")->click();
    return QTest::qWaitFor([&] { return Named<QPushButton>(overview, "startButton")->isEnabled(); }, waitMs);
}

inline QStringList ListedStations(const BusOverviewWindow& overview)
{
    QStringList stations;
    for (int row = 0; row < Named<QTableWidget>(overview, "moduleTable")->rowCount(); ++row)
        stations << Named<QTableWidget>(overview, "moduleTable")->item(row, 0)->text();
    return stations;
}
