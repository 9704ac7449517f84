/*
 * Searches kRegisterMap from its start by address or by key. The pointers returned lead into that
 * constant table, so they stay valid for the whole run and nobody frees them.
 */
#include "RegisterMap.h"

#include <QLatin1StringView>
#include <algorithm>

const RegisterInfo* FindRegister(uint16_t address)
{
    const auto* it = std::find_if(kRegisterMap.begin(), kRegisterMap.end(),
                                  [address](const RegisterInfo& r) { return r.address == address; });
    return it == kRegisterMap.end() ? nullptr : it;
}

const RegisterInfo* FindRegister(QStringView key)
{
    // The comparison is exact, case included: "Temp1" does not find "temp1".
    const auto* it = std::find_if(kRegisterMap.begin(), kRegisterMap.end(),
                                  [key](const RegisterInfo& r) { return key == QLatin1StringView(r.key); });
    return it == kRegisterMap.end() ? nullptr : it;
}

int RegisterDivisor(uint16_t address)
{
    const RegisterInfo* info = FindRegister(address);
    return info ? info->divisor : 1;
}
