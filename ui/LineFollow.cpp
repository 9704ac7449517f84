#include "LineFollow.h"

#include "ConnectionPanel.h"
#include "ModuleLists.h"
#include "ModuleLineCodes.h"

#include <QComboBox>
#include <QPushButton>

bool FollowLine(ConnectionPanel& panel, const LineCodes& line)
{
    const int rateEntry = panel.Combt->findText(kBaudEntries.value(line.baudCode));
    // The PC's lists: stop bits "1" and "2", parity "None", "Odd", "Even" in the module's code order.
    const int stopEntry = line.stopCode == 0 ? 0 : line.stopCode == 2 ? 1 : -1;
    const int parityEntry = line.parityCode >= 0 && line.parityCode < panel.Parity->count() ? line.parityCode : -1;
    panel.cmdClosePort_Click();
    if (rateEntry < 0 || stopEntry < 0 || parityEntry < 0)
        return false;
    panel.Combt->setCurrentIndex(rateEntry);
    panel.StopBit->setCurrentIndex(stopEntry);
    panel.Parity->setCurrentIndex(parityEntry);
    panel.cmdOpenPort_Click();
    return panel.cmdClosePort->isEnabled(); // the panel's own sign of an open port
}
