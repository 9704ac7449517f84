#include "SplashLayout.h"

#include "MakerAddress.h"

#include <vector>

namespace {

using K = ControlKind;

const std::vector<LayoutRow> kLayout = {
    // The copyright strip across the bottom; its caption takes the default size.
    {.name = "Frame1", .kind = K::Frame, .left = 0, .top = 9630, .width = 12030, .height = 1005,
     .text = QT_TRANSLATE_NOOP("Layout", "版权信息")},
    {.name = "Label1", .kind = K::Label, .parent = "Frame1", .left = 135, .top = 270, .width = 7260, .height = 285,
     .text = QStringLiteral("Label1"), .pointSize = 9},
    // Sized to its text once laid out.
    {.name = "labURL", .kind = K::Label, .parent = "Frame1", .left = 5190, .top = 540, .width = 2160, .height = 180,
     .text = kMakerWebAddress, .pointSize = 9, .alignment = Qt::AlignRight | Qt::AlignVCenter},
};

} // namespace

std::span<const LayoutRow> SplashLayout() { return kLayout; }
