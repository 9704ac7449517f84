// Arbitrary bytes as a parameter file: the reader never crashes, and whatever it
// accepts is a set-up within the module's ranges that writes out and reads back
// as the same set-up (the line settings by their values, whichever form the
// input gave them in).
#include "ParameterFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ParameterRead read = ParseParameterFile(bytes);
    if (const ParameterError* e = std::get_if<ParameterError>(&read)) {
        if (e->message.isEmpty())
            std::abort();
        return 0;
    }
    const ModuleSetup& setup = std::get<ModuleSetup>(read);
    if (CheckSetup(setup))
        std::abort();
    const ParameterRead again = ParseParameterFile(ParameterFileBytes(setup));
    const ModuleSetup* back = std::get_if<ModuleSetup>(&again);
    if (!back || !back->SameSettings(setup) || back->id != setup.id || back->tool != setup.tool)
        std::abort();
    // Read as a restore reads it, the same set-up with nothing left aside.
    QList<LeftSetting> left;
    const ParameterRead lenient = ParseParameterFile(bytes, &left);
    const ModuleSetup* same = std::get_if<ModuleSetup>(&lenient);
    if (!same || !left.isEmpty() || !same->SameSettings(setup))
        std::abort();
    return 0;
}
