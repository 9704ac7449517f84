/*
 * Looks names up in the register map by address, with the channel helpers all going through
 * ValueName.
 */
#include "ValueNames.h"

#include "RegisterMap.h"

QString ValueName(uint16_t address)
{
    switch (address) {
    case Reg::TemperatureHundredths1: address = Reg::TemperatureTenths1; break;
    case Reg::TemperatureHundredths2: address = Reg::TemperatureTenths2; break;
    default: break;
    }
    // An address the map lacks gives a null QString.
    const RegisterInfo* info = FindRegister(address);
    return info ? QString::fromLatin1(info->key) : QString();
}

// Any channel but 1 is taken as channel 2.
QString TemperatureName(int channel)
{
    return ValueName(channel == 1 ? Reg::TemperatureTenths1 : Reg::TemperatureTenths2);
}

QString ResistanceName(int channel) { return ValueName(channel == 1 ? Reg::Resistance1 : Reg::Resistance2); }

QString ModuleTemperatureName() { return ValueName(Reg::ModuleTemperature); }
