/*
 * Moves single register values into and out of a ModuleSetup. Both directions find the field
 * through one table of member pointers, so a register added there works both ways. The hardware ID
 * is handled apart because its field is optional.
 */
#include "ModuleSetup.h"

#include "RegisterMap.h"

#include <array>

namespace {

struct SetupRegisterEntry
{
    uint16_t address;
    int ModuleSetup::*member;
    // Matters only when bits are taken in; on the way out the low 16 bits are the same either way.
    bool twosComplement;
};

// clang-format off
constexpr std::array<SetupRegisterEntry, 8> kSetupRegisters = {{
    {Reg::Station, &ModuleSetup::station, false},
    {Reg::BaudCode, &ModuleSetup::baudCode, false},
    {Reg::StopCode, &ModuleSetup::stopCode, false},
    {Reg::ParityCode, &ModuleSetup::parityCode, false},
    {Reg::Offset1, &ModuleSetup::offset1, true},
    {Reg::Offset2, &ModuleSetup::offset2, true},
    {Reg::BValue1, &ModuleSetup::b1, true},
    {Reg::BValue2, &ModuleSetup::b2, true},
}};
// clang-format on

const SetupRegisterEntry* Entry(uint16_t address)
{
    for (const SetupRegisterEntry& e : kSetupRegisters)
        if (e.address == address)
            return &e;
    return nullptr;
}

} // namespace

std::optional<uint16_t> SetupRegister(const ModuleSetup& setup, uint16_t address)
{
    if (address == Reg::HardwareId)
        return setup.id ? std::optional<uint16_t>(static_cast<uint16_t>(*setup.id)) : std::nullopt;
    const SetupRegisterEntry* e = Entry(address);
    if (!e)
        return std::nullopt;
    // A negative value wraps into two's complement: an offset of -50 gives 0xFFCE.
    return static_cast<uint16_t>(setup.*e->member);
}

bool TakeSetupRegister(ModuleSetup& setup, uint16_t address, uint16_t bits)
{
    if (address == Reg::HardwareId) {
        setup.id = bits;
        return true;
    }
    const SetupRegisterEntry* e = Entry(address);
    if (!e)
        return false;
    // 0xFFCE becomes -50 in an offset but would be 65486 in a field read unsigned.
    setup.*e->member = e->twosComplement ? static_cast<int16_t>(bits) : bits;
    return true;
}
