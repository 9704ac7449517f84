/*
 * Translates between bit rates and small integer codes through two parallel tables, which either
 * lookup fills on first use.
 */
#include "Global.h"

namespace Global {

bool TablesReady = false;
std::array<QString, BaudTableSize> BaudStr;
std::array<int16_t, BaudTableSize> BaudVal;

void InitCommTables()
{
    if (TablesReady)
        return;
    // A rate's position is its code, 50 giving 0 and 9600 giving 12, so inserting or moving an
    // entry renumbers others.
    static constexpr const char* rates[BaudTableSize] = {
        "50",   "75",   "110",  "134",   "150",   "300",   "600",    "1200",   "1800",   "2400",
        "4800", "7200", "9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"};
    for (int i = 0; i < BaudTableSize; ++i) {
        BaudStr[i] = QString::fromLatin1(rates[i]);
        BaudVal[i] = static_cast<int16_t>(i);
    }
    TablesReady = true;
}

int GetBaudCode(int32_t Baudrate)
{
    InitCommTables();
    for (int i = 0; i < BaudTableSize; ++i)
        if (BaudStr[i].toInt() == Baudrate)
            return BaudVal[i];
    // 0 would not do here, being the code of 50 bit/s.
    return -1;
}

int32_t BaudRateOfCode(int BaudCode)
{
    InitCommTables();
    for (int i = 0; i < BaudTableSize; ++i)
        if (BaudVal[i] == BaudCode)
            return BaudStr[i].toInt();
    return 0;
}

} // namespace Global
