/*
 * Turns a stored setting into a list position; WholeNumber yields nothing for absent or
 * non-decimal text, which both callers read as 0.
 */
#include "StoredPositions.h"

#include <optional>

namespace {

std::optional<int> WholeNumber(const QVariant& stored)
{
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    const int value = stored.toString().trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

int PortPositionFromStore(const QVariant& stored, int entryCount)
{
    const int position = WholeNumber(stored).value_or(0);
    if (position < 0)
        return -1;
    // With 4 entries, 3 stays 3 and 4 becomes 0; an empty list also gives 0.
    return position >= entryCount ? 0 : position;
}

int BaudPositionFromStore(const QVariant& stored, int entryCount)
{
    const int position = WholeNumber(stored).value_or(0);
    return position < 0 || position >= entryCount ? 0 : position;
}
